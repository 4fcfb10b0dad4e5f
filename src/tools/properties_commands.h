#pragma once

#include <QObject>
#include <QPointer>

namespace quillon::window {
class Launch;
}

namespace quillon::tools {

class frmProp;

// The header editor and the properties dialog, attached to the main window: "Set Header
// Information..." (also the toolbar's btnheader) and "Properties..." (also btnProp).
class PropertiesCommands : public QObject
{
    Q_OBJECT

public:
    explicit PropertiesCommands(window::Launch& launch);

    // The commands attached to launch, attaching them when there are none yet.
    static PropertiesCommands& of(window::Launch& launch);

    // With an entry selected: the header editor, modally, then the status refresh.
    void mnu_header_Click();
    // The properties dialog, modeless; when one is open it is brought to the front instead.
    // Then the status refresh.
    void mnu_infos_Click();

    // The open properties dialog, nullptr when none is open.
    frmProp* propertiesDialog() const;

private:
    window::Launch& m_launch;
    QPointer<frmProp> m_prop;
};

} // namespace quillon::tools
