/*
 * Filters the events of the list and its viewport and turns them into List1_ handler calls with
 * plain button, shift and key numbers. Key events are taken from the list, mouse and drag events
 * from the viewport. The handlers reach the outside through launchCommand, popupMenu and runDrag,
 * which the constructor fills with defaults and which can be replaced. Two flags carry state
 * between events: m_inBasePress marks a press being sent on to the list, m_enterPressed an Enter
 * that went down here.
 */
#include "browser/rom_list_interaction.h"

#include "platform/file_ops.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "services/shell_file_operation.h"
#include "widgets/input_codes.h"
#include "window/launch.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace quillon::browser {

namespace {

// The button and shift values are bits tested with &, so they must agree with what
// widgets::buttonBitsOf and widgets::shiftBitsOf deliver; Shift and Ctrl together are 3.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kEnterKey = 13;

bool isEnterKeyEvent(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Return and the keypad's Enter count alike. Auto-repeat is left out, so a key held down is
    // one press and one release.
    return !key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

bool canPopUp(QMenu* menu)
{
    return menu && menu->menuAction()->isEnabled() && menu->menuAction()->isVisible();
}

// The dropped local files, in their order; empty when the data holds no file list.
QStringList droppedFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

RomListInteraction::RomListInteraction(Launch& launch) : QObject(&launch), m_launch(launch)
{
    // By default the Launch button of the emulator panes, found by its name when needed.
    launchCommand = [this] {
        if (auto* button = m_launch.findChild<widgets::CmdX*>(QStringLiteral("CmdLaunch")))
            emit button->Click();
    };
    popupMenu = [](QMenu* menu, const QPoint& at) { menu->exec(at); };
    runDrag = [this](QMimeData* data, Qt::DropAction allowed) {
        auto* drag = new QDrag(m_launch.List1);
        // The QDrag takes ownership of data, so the caller must not delete it after a drag has
        // run.
        drag->setMimeData(data);
        drag->exec(allowed);
    };
    widgets::EntryList* list = launch.List1;
    list->setMouseTracking(true);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    // The list's built-in dragging stays off; drags start from List1_MouseMove alone, with the
    // modifier keys it asks for.
    list->setDragEnabled(false);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    // Closing the window while it is destroyed still sends the list events.
    connect(&launch, &Launch::destroying, this, [this, list] {
        list->removeEventFilter(this);
        list->viewport()->removeEventFilter(this);
    });
    connect(list, &widgets::EntryList::itemDoubleClicked, this,
            &RomListInteraction::List1_DblClick);
}

int RomListInteraction::rowAt(const QPoint& pos) const
{
    const QModelIndex index = m_launch.List1->indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

void RomListInteraction::List1_DblClick()
{
    if (launchCommand)
        launchCommand();
}

void RomListInteraction::List1_KeyUp(int keyCode, int shift)
{
    Q_UNUSED(shift);
    if (keyCode == kEnterKey && !m_launch.selectedEntry().isEmpty())
        List1_DblClick();
    // Runs for every released key, because arrow keys and typing can move the selection as well.
    m_launch.CheckSelectionChange();
}

void RomListInteraction::List1_MouseDown(int button, int shift, const QPoint& pos)
{
    if (button == kRightButton) {
        // A right press first selects the row under the pointer, so the File popup acts on that
        // entry. Below the last entry rowAt gives -1 and the current row stays.
        const int row = rowAt(pos);
        if (row >= 0 && row < m_launch.List1->count())
            m_launch.List1->setCurrentRow(row);
    }
    if (!m_launch.isLocked() && m_launch.layoutHooks.editControl)
        m_launch.layoutHooks.editControl(m_launch.List1, shift, button);
    // Comes before the popups: canPopUp reads the enabled state of the menus, and popupMenu
    // returns only when the menu has closed.
    m_launch.CheckSelectionChange();
    // The position is relative to the viewport, while the popup needs a screen point.
    const QPoint at = m_launch.List1->viewport()->mapToGlobal(pos);
    if ((button & kMiddleButton) && canPopUp(m_launch.mnu_tool) && popupMenu)
        popupMenu(m_launch.mnu_tool, at);
    if ((button & kRightButton) && canPopUp(m_launch.mnu_file) && popupMenu)
        popupMenu(m_launch.mnu_file, at);
}

void RomListInteraction::List1_MouseMove(int buttons, int shift, const QPoint& pos)
{
    if (buttons == 0) {
        const int row = rowAt(pos);
        m_launch.List1->setToolTip(m_launch.List1->text(row));
        return;
    }
    // A drag needs the left button together with Shift or Ctrl; a plain left drag starts nothing
    // here.
    if ((buttons & kLeftButton) && (shift & (kShiftMask | kCtrlMask))) {
        if (m_launch.isZipMode() || m_launch.selectedEntry().isEmpty())
            return; // a member names no file that others could take
        Qt::DropAction allowed = Qt::CopyAction;
        QMimeData* data = List1_OLEStartDrag(allowed);
        if (runDrag)
            runDrag(data, allowed);
        else
            delete data;
    }
}

QMimeData* RomListInteraction::List1_OLEStartDrag(Qt::DropAction& allowed) const
{
    // Overwrites whatever the caller put in allowed: Shift held at this moment means move,
    // otherwise copy. The returned data belongs to the caller.
    allowed = platform::IsShiftKeyDown() ? Qt::MoveAction : Qt::CopyAction;
    auto* data = new QMimeData;
    const QString path = services::GetCurrentFolder(m_launch.Diret()) + m_launch.selectedEntry();
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

void RomListInteraction::List1_OLEDragDrop(const QMimeData* data)
{
    const QStringList files = droppedFiles(data);
    if (files.isEmpty()) {
        platform::MsgBox(QStringLiteral("You can only drop files! Action cancelled."),
                         platform::kMsgCritical);
        return;
    }
    const QString operation =
        platform::IsShiftKeyDown() ? QStringLiteral("move") : QStringLiteral("copy");
    // The paths are joined with a null character, which no file name can contain, so names with
    // spaces or commas stay whole.
    const QString source = files.join(QChar(0)).trimmed();
    // The list is rebuilt only when the operation reports success.
    if (services::ShellFileOperation(source, m_launch.Diret(), &m_launch, operation))
        m_launch.MontaFile();
}

// The list's own press handling runs first, so a left press has already selected; a press
// below the last entry keeps the selection it had.
bool RomListInteraction::handlePress(QMouseEvent* event)
{
    widgets::EntryList* list = m_launch.List1;
    const int before = list->currentRow();
    const bool wasSelected = !m_launch.selectedEntry().isEmpty();
    // sendEvent brings the same press through eventFilter again. The flag lets it pass on to the
    // viewport there; without it handlePress would call itself endlessly.
    m_inBasePress = true;
    QCoreApplication::sendEvent(list->viewport(), event);
    m_inBasePress = false;
    if (rowAt(event->position().toPoint()) < 0 && wasSelected && before >= 0) {
        list->setCurrentRow(before);
    }
    List1_MouseDown(widgets::buttonBitsOf(event->button()),
                    widgets::shiftBitsOf(event->modifiers()), event->position().toPoint());
    // The viewport has already had the press through sendEvent, so the original is consumed to
    // avoid a second delivery.
    return true;
}

bool RomListInteraction::eventFilter(QObject* watched, QEvent* event)
{
    widgets::EntryList* list = m_launch.List1;
    if (watched == list && isEnterKeyEvent(event) && event->type() == QEvent::KeyPress) {
        m_enterPressed = true;
        return false;
    }
    // If the release goes to another window, the remembered press must not make a later, unrelated
    // release launch something.
    if (watched == list && event->type() == QEvent::FocusOut)
        m_enterPressed = false;
    if (watched == list && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            // An Enter whose press closed a dialog arrives here released only: it launches
            // nothing, or Enter on a notice of the launch would open the next one. No Qt key
            // code is the handler's Enter code.
            const bool launchKey = isEnterKeyEvent(event) && m_enterPressed;
            // Cleared before the call, because a launch can show a notice and process further key
            // events before List1_KeyUp returns.
            m_enterPressed = false;
            List1_KeyUp(launchKey ? kEnterKey : key->key(), widgets::shiftBitsOf(key->modifiers()));
        }
        return false;
    }
    if (watched != list->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press sent on by handlePress: false lets the list handle it as usual.
        if (m_inBasePress)
            return false;
        return handlePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        List1_MouseMove(widgets::buttonBitsOf(move->buttons()),
                        widgets::shiftBitsOf(move->modifiers()), move->position().toPoint());
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (m_launch.isZipMode()) {
            drag->ignore();
        } else {
            // Set anew on each move, so the pointer follows Shift being pressed or released during
            // the drag.
            drag->setDropAction(platform::IsShiftKeyDown() ? Qt::MoveAction : Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (m_launch.isZipMode()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        List1_OLEDragDrop(drop->mimeData());
        return true;
    }
    default:
        return false;
    }
}

} // namespace quillon::browser
