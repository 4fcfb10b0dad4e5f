#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QMenu;
class QMimeData;
class QMouseEvent;

namespace quillon::window {
class Launch;
}

namespace quillon::browser {

using window::Launch;

// What the mouse and the keyboard do on the ROM list beyond its own selection: launch on a
// double click or Enter, the File and Tools popups, the tooltip, dragging files out and
// dropping files in. In ZIP mode no drag starts and no drop is taken.
class RomListInteraction : public QObject
{
    Q_OBJECT

public:
    explicit RomListInteraction(Launch& launch);

    // The Launch command: by default a click of the window's CmdLaunch button.
    std::function<void()> launchCommand;
    // Shows a popup menu at a screen point and returns when it has closed.
    std::function<void(QMenu* menu, const QPoint& at)> popupMenu;
    // Runs a drag of data with the allowed action (Qt::MoveAction or Qt::CopyAction).
    std::function<void(QMimeData* data, Qt::DropAction allowed)> runDrag;

    void List1_DblClick();
    void List1_KeyUp(int keyCode, int shift);
    void List1_MouseDown(int button, int shift, const QPoint& pos);
    void List1_MouseMove(int buttons, int shift, const QPoint& pos);
    // The drag data: the selected file as a file URL; the allowed action by the Shift key.
    QMimeData* List1_OLEStartDrag(Qt::DropAction& allowed) const;
    void List1_OLEDragDrop(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowAt(const QPoint& pos) const;
    bool handlePress(QMouseEvent* event);

    Launch& m_launch;
    bool m_inBasePress = false;
    // Enter went down while the list had the focus; only its release launches.
    bool m_enterPressed = false;
};

} // namespace quillon::browser
