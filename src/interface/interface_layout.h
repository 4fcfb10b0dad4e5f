#pragma once

#include "interface/general_settings.h"
#include "interface/interface_lock.h"

#include <QHash>
#include <QObject>

class QWidget;

namespace quillon::window {
class Launch;
}

namespace quillon::interface {

// The interface settings and layout attached to the main window: the general settings
// commands, the interface lock and the layout-edit hooks on the movable controls, with the
// Resize handlers of the four small panes. Attach it after the emulator sessions and the ROM
// list interaction, whose controls and editControl callbacks it binds.
class InterfaceLayout : public QObject
{
    Q_OBJECT

public:
    explicit InterfaceLayout(window::Launch& launch);

    // The controller attached to launch, attaching it when there is none yet.
    static InterfaceLayout& of(window::Launch& launch);

    GeneralSettings general;
    InterfaceLock interfaceLock;

    // The MouseDown hook of every movable control: edits target unless the interface is
    // locked. Answers true when the press was taken by a move.
    bool editHook(QWidget* target, int Shift, int Button);

    // The small panes keep their box as wide as they are.
    void Picture2_Resize();
    void Picture3_Resize();
    void Picture4_Resize();
    void Picture5_Resize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectMenus();
    void bindCallbacks();
    void installHooks();
    void fitBox(const char* pane, const char* box, int less);
    QWidget* control(const char* name) const;

    window::Launch& m_launch;
    // Hooked control -> the control its presses frame and move.
    QHash<QObject*, QWidget*> m_targets;
    QHash<QObject*, void (InterfaceLayout::*)()> m_resizeHandlers;
};

} // namespace quillon::interface
