#pragma once

#include <QObject>

namespace quillon::window {
class Launch;
}

namespace quillon::tools {

class frmLista;

// The ROM-list generator attached to the main window: Tools "Create ROM List..." and the
// toolbar's list button (which runs the item) open frmLista modally.
class RomListGenerator : public QObject
{
    Q_OBJECT

public:
    explicit RomListGenerator(window::Launch& launch);

    // The generator attached to launch, attaching it when there is none yet.
    static RomListGenerator& of(window::Launch& launch);

    // Opens a fresh generator window and returns when it has closed.
    void mnu_lista_Click();

private:
    window::Launch& m_launch;
};

} // namespace quillon::tools
