/*
 * Lets the user rearrange the main window's controls with the mouse and connects the related menu
 * commands. Presses reach editHook either from a CmdX button's signal or through the event filter,
 * and editHook passes them to EditControl unless the interface is locked. The same filter keeps
 * sizing frames and the boxes inside the small panes fitted when something is resized. Controls
 * are found by object name, so they must exist before the constructor runs; one that is missing is
 * left out.
 */
#include "interface/interface_layout.h"
#include "interface/interface_settings.h"

#include "interface/layout_editing.h"
#include "interface/size_frame.h"
#include "platform/user_dialogs.h"
#include "widgets/cmdx.h"
#include "widgets/input_codes.h"
#include "window/launch.h"

#include <QMouseEvent>
#include <QWidget>

#include <exception>

namespace quillon::interface {

namespace {

// One row of the hook table. Both strings are object names looked up with findChild, so renaming a
// widget silently drops its row. A target lets a label stand for its neighbour: a press on Label1
// edits SlidGen.
struct Hook
{
    const char* control;
    const char* target; // nullptr: the control itself
};

// The controls whose presses edit the layout. List1 and Picture1 have handlers of their own
// that call back through editControl.
constexpr Hook kHooks[] = {
    {"Check1", nullptr},      {"Check2", nullptr},        {"Check3", nullptr},
    {"Check4", nullptr},      {"chkmodex", nullptr},      {"chknew", nullptr},
    {"chkKSom", nullptr},     {"cystDAC", nullptr},       {"cystexclusive", nullptr},
    {"cystfakez80", nullptr}, {"cystfm", nullptr},        {"cystforceFM", nullptr},
    {"cystFPU", nullptr},     {"cystskip", nullptr},      {"cystTSC", nullptr},
    {"cystvsync", nullptr},   {"cystZ80", nullptr},       {"chkIPS", nullptr},
    {"CmdCalib", nullptr},    {"cmdDeletaSave", nullptr}, {"CmdForce", nullptr},
    {"CmdLaunch", nullptr},   {"Picture2", nullptr},      {"Picture3", nullptr},
    {"Picture4", nullptr},    {"Picture5", nullptr},      {"SlidGen", nullptr},
    {"SlidK", nullptr},       {"Label1", "SlidGen"},      {"Label2", "SlidGen"},
    {"Label6", "SlidK"},      {"Label7", "SlidK"},        {"Label4", "Picture2"},
    {"Label5", "Picture3"},   {"Label9", "Picture4"},     {"txtCmd", "Picture4"},
    {"Label10", "Picture5"},
};

// Controls without a hook whose presses must not reach the hooked box they sit in.
constexpr const char* kUnhooked[] = {"Label3", "Label8", "cmbCartLang", "cmbSave", "cmbCystSnd"};

} // namespace

InterfaceLayout::InterfaceLayout(window::Launch& launch)
    : QObject(&launch), general(launch), interfaceLock(launch), m_launch(launch)
{
    setObjectName(QStringLiteral("InterfaceLayout"));
    attachInterfaceSettings(launch);
    widgets::CmdX::setSizeFrameTest(HasSizeFrame);
    connectMenus();
    bindCallbacks();
    installHooks();
}

InterfaceLayout& InterfaceLayout::of(window::Launch& launch)
{
    return window::attachedController<InterfaceLayout>(launch);
}

void InterfaceLayout::connectMenus()
{
    // An unexpected failure stops the command with its own text, never the program.
    auto item = [this](QAction* action, auto handler) {
        // The try block sits inside the slot because Qt does not support exceptions that leave a
        // slot and pass through its event loop. With this as context object, the connection ends
        // when the controller is destroyed.
        connect(action, &QAction::triggered, this, [handler] {
            try {
                handler();
            } catch (const std::exception& e) {
                platform::MsgBox(QString::fromLocal8Bit(e.what()), platform::kMsgCritical);
            }
        });
    };
    window::Launch& l = m_launch;
    item(l.mnu_savagora, [this] { general.mnu_savagora_Click(); });
    item(l.mnu_savcart, [this] { general.mnu_savcart_Click(); });
    item(l.mnu_save, [this] { general.mnu_save_Click(); });
    item(l.mnu_del, [this] { general.mnu_del_Click(); });
    item(l.mnu_delgeral, [this] { general.mnu_delgeral_Click(); });
    item(l.mnu_lockcont, [this] { interfaceLock.mnu_lockcont_Click(); });
}

void InterfaceLayout::bindCallbacks()
{
    // Their handlers test the lock before they call back.
    auto edit = [this](QWidget* control, int shift, int button) {
        // This goes straight to EditControl instead of editHook, which would test the lock a
        // second time.
        EditControl(m_launch, control, shift, button);
    };
    m_launch.layoutHooks.editControl = edit;
}

QWidget* InterfaceLayout::control(const char* name) const
{
    return m_launch.findChild<QWidget*>(QLatin1String(name));
}

void InterfaceLayout::installHooks()
{
    for (const Hook& hook : kHooks) {
        QWidget* w = control(hook.control);
        // A row without a target edits the pressed control itself. If either name finds no widget,
        // the row is skipped below.
        QWidget* target = hook.target ? control(hook.target) : w;
        if (!w || !target)
            continue;
        // A press handled here never goes on to the box the control sits in.
        w->setAttribute(Qt::WA_NoMousePropagation);
        // Buttons report presses through their signal, so they are kept out of m_targets;
        // otherwise the filter would handle the same press again.
        if (auto* button = qobject_cast<widgets::CmdX*>(w)) {
            // Its MouseDown follows the button's own sizing-frame test.
            connect(button, &widgets::CmdX::MouseDown, this,
                    [this, target](int Button, int Shift, float, float) {
                        editHook(target, Shift, Button);
                    });
            continue;
        }
        m_targets.insert(w, target);
        w->installEventFilter(this);
    }
    // Every target: its sizing frame follows its size.
    for (const Hook& hook : kHooks) {
        // This pass also reaches the buttons that the first loop skipped. Installing the same
        // filter again on a widget does not make it run twice, because Qt moves the existing entry
        // instead of adding one.
        if (QWidget* target = control(hook.target ? hook.target : hook.control))
            target->installEventFilter(this);
    }
    // These two get the filter but no entry in m_targets, so only their Resize and ChildAdded
    // events are acted on here and their presses pass through.
    for (QWidget* target : {static_cast<QWidget*>(m_launch.List1), control("Picture1")}) {
        if (target)
            target->installEventFilter(this);
    }
    for (const char* name : kUnhooked) {
        if (QWidget* w = control(name))
            w->setAttribute(Qt::WA_NoMousePropagation);
    }
    const std::pair<const char*, void (InterfaceLayout::*)()> panes[] = {
        {"Picture2", &InterfaceLayout::Picture2_Resize},
        {"Picture3", &InterfaceLayout::Picture3_Resize},
        {"Picture4", &InterfaceLayout::Picture4_Resize},
        {"Picture5", &InterfaceLayout::Picture5_Resize},
    };
    for (const auto& [name, handler] : panes) {
        if (QWidget* w = control(name)) {
            // The handler also runs once right away, since a pane that already has its final size
            // may send no further Resize event to fit its box.
            m_resizeHandlers.insert(w, handler);
            w->installEventFilter(this);
            (this->*handler)();
        }
    }
}

bool InterfaceLayout::editHook(QWidget* target, int Shift, int Button)
{
    // False tells the caller that no move took the press, so in a locked interface a check box
    // still works as a check box.
    if (m_launch.isLocked())
        return false;
    return EditControl(m_launch, target, Shift, Button);
}

bool InterfaceLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // value() gives a null pointer for a watched object without an entry, and the press then
        // goes on to the control.
        if (QWidget* target = m_targets.value(watched)) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const bool moved = editHook(target, widgets::shiftBitsOf(e->modifiers()),
                                        widgets::buttonBitsOf(e->button()));
            // A label has no use for the press; after a move it belongs to nobody.
            const bool label = watched->inherits("QLabel");
            // Returning true keeps the press from the control. Without it, moving Check1 would
            // also press the check box.
            if (moved || label) {
                event->accept();
                return true;
            }
        }
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) {
        if (SizeFrame* frame = SizeFrame::of(qobject_cast<QWidget*>(watched)))
            frame->fitToControl();
        if (event->type() == QEvent::Resize) {
            // Qt sends the Resize event after the widget has its new geometry, so the handler can
            // already measure the new width although the pane has not yet processed the event.
            if (auto handler = m_resizeHandlers.value(watched))
                (this->*handler)();
        }
    }
    return QObject::eventFilter(watched, event);
}

void InterfaceLayout::fitBox(const char* pane, const char* box, int less)
{
    QWidget* p = control(pane);
    QWidget* b = control(box);
    if (!p || !b)
        return;
    // contentsRect() leaves out the pane's border, and the box keeps its height. With a content
    // width of 84 and less = 2, the box becomes 82 wide.
    b->resize(p->contentsRect().width() - less, b->height());
}

void InterfaceLayout::Picture2_Resize()
{
    fitBox("Picture2", "cmbCartLang", 0);
}

void InterfaceLayout::Picture3_Resize()
{
    fitBox("Picture3", "cmbSave", 0);
}

void InterfaceLayout::Picture4_Resize()
{
    fitBox("Picture4", "txtCmd", 0);
}

void InterfaceLayout::Picture5_Resize()
{
    fitBox("Picture5", "cmbCystSnd", 2);
}

} // namespace quillon::interface
