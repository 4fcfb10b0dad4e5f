/*
 * Ties the option panes to the main window. The constructor connects the controls and menus and
 * fills the window's hooks, through which the window later runs the start-up steps, passes
 * messages and shuts down. The tab strip holds the current tab, and the panes' visibility follows
 * it. Trackbar messages go from the hooked holders through the window's ProcMsg, and the window's
 * hook leads to ProcMsg here, which updates the numbers. The strip and the sliders can be released
 * before this object dies, so code that uses them checks for null first.
 */
#include "sessions/emulator_sessions.h"

#include "cart/header_fields.h"
#include "platform/file_system.h"
#include "platform/message_hook.h"
#include "platform/window_titles.h"
#include "sessions/emulator_runner.h"
#include "widgets/slider_hook.h"
#include "widgets/window_under_cursor.h"
#include "window/launch.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace quillon::sessions {

namespace {

// The order fixes the tab numbers that switchPaneToCurrentTab relies on: GenEm is 0, Genecyst 1
// and KGen 2.
const QString kTabCaptions = QStringLiteral("GenEm|Genecyst|KGen");

} // namespace

// The window becomes the QObject parent and so owns this object. The panes are built in the
// initializer list, before the body connects to them.
EmulatorSessions::EmulatorSessions(window::Launch& launch)
    : QObject(&launch), panes(launch.picfundo), m_launch(launch)
{
    GenSlider = std::make_unique<widgets::CTracBar32>();
    KGenSlider = std::make_unique<widgets::CTracBar32>();
    // The default source for IsEmulatorRunning; setWindowTitleSource can replace it.
    m_titles = [] { return platform::WindowTitles::topLevelTitles(); };
    connectPaneControls();
    connectMenus();
    fillHooks();
    // The slider hook calls into the window: it goes, with the objects on the window's
    // widgets, before the window is destroyed.
    connect(&launch, &window::Launch::destroying, this, [this] {
        // The destructor calls both release functions again, so they must cope with a second call.
        releaseTrackbars();
        releaseTabStrip();
    });
}

EmulatorSessions::~EmulatorSessions()
{
    releaseTrackbars();
    releaseTabStrip();
}

window::PaneStatusControls EmulatorSessions::statusControls() const
{
    // The values are matched by position, so their order must follow PaneStatusControls.
    return {panes.chkIPS, panes.cmbSave, panes.cmdDeletaSave, panes.cmbCartLang};
}

void EmulatorSessions::fillHooks()
{
    // The hooks capture this object without a guard, so they must not be called once it is gone.
    window::SessionsHooks& h = m_launch.hooks;
    h.createTabStrip = [this] { createTabStrip(); };
    h.createTrackbars = [this] { createTrackbars(); };
    h.setPaneDefaults = [this] { setPaneDefaults(); };
    h.hookSliders = [this] { hookSliders(); };
    h.setPanePictures = [this] { setPanePictures(); };
    // Only the message matters at start-up; the result is dropped.
    h.checkFirstRun = [this] { CheckFirstRun(); };
    h.paintTabs = [this] { paintTabs(); };
    // An X of -1 makes Picture1_MouseDown skip the click on the strip and just show the current
    // tab's pane.
    h.showCurrentPane = [this] { Picture1_MouseDown(0, 0, -1, 0); };
    h.saveEmuOptions = [this](const QString& section) { SaveEmuOptions(section); };
    h.releaseTrackbars = [this] { releaseTrackbars(); };
    h.releaseTabStrip = [this] { releaseTabStrip(); };
    h.jogosSalvos = [this] { JogosSalvos(); };
    h.procMsg = [this](qintptr hwnd, int message, qintptr wParam, qintptr lParam) {
        return ProcMsg(hwnd, message, wParam, lParam);
    };
}

void EmulatorSessions::connectPaneControls()
{
    widgets::PictureBox* box = panes.Picture1;
    connect(box, &widgets::PictureBox::GotFocus, this, &EmulatorSessions::Picture1_GotFocus);
    connect(box, &widgets::PictureBox::LostFocus, this, &EmulatorSessions::Picture1_LostFocus);
    connect(box, &widgets::PictureBox::MouseMove, this,
            [this](int b, int s, double x, double y) { Picture1_MouseMove(b, s, x, y); });
    connect(box, &widgets::PictureBox::MouseDown, this,
            [this](int b, int s, double x, double y) { Picture1_MouseDown(b, s, x, y); });
    connect(box, &widgets::PictureBox::KeyDown, this, &EmulatorSessions::Picture1_KeyDown);
    connect(box, &widgets::PictureBox::Resize, this, &EmulatorSessions::Picture1_Resize);
    // Reactions hang on the state, so the option loads run them too.
    connect(panes.Check1, &QCheckBox::stateChanged, this, &EmulatorSessions::Check1_Click);
    // This handler and the next change each other's box; see Check3_Click for why that ends.
    connect(panes.Check3, &QCheckBox::stateChanged, this, &EmulatorSessions::Check3_Click);
    connect(panes.Check4, &QCheckBox::stateChanged, this, &EmulatorSessions::Check4_Click);
    connect(panes.CmdForce, &widgets::CmdX::Click, this, &EmulatorSessions::CmdForce_Click);
    // The runner keeps nothing but a reference to this object, so a temporary one per click is
    // enough.
    connect(panes.CmdCalib, &widgets::CmdX::Click, this,
            [this] { EmulatorRunner(*this).cmdCalib_Click(); });
    connect(panes.cmdDeletaSave, &widgets::CmdX::Click, this,
            &EmulatorSessions::cmdDeletaSave_Click);
    connect(panes.txtCmd, &QLineEdit::returnPressed, this, [this] { txtCmd_KeyPress(13); });
    // The window may have no timer; the hover polling is then simply absent.
    if (m_launch.Timer1) {
        connect(m_launch.Timer1, &QTimer::timeout, this, &EmulatorSessions::Timer1_Timer);
    }
}

// The window's menu actions must exist before this object is constructed, since connecting a null
// action has no effect.
void EmulatorSessions::connectMenus()
{
    window::Launch& l = m_launch;
    connect(l.mnu_savthiscart, &QAction::triggered, this, &EmulatorSessions::mnu_savthiscart_Click);
    connect(l.mnu_locateGen, &QAction::triggered, this, &EmulatorSessions::mnu_locateGen_Click);
    connect(l.mnu_locatenew, &QAction::triggered, this, &EmulatorSessions::mnu_locatenew_Click);
    connect(l.mnu_locateGenecyst, &QAction::triggered, this,
            &EmulatorSessions::mnu_locateGenecyst_Click);
    connect(l.mnu_locateKGen, &QAction::triggered, this, &EmulatorSessions::mnu_locateKGen_Click);
}

// ---------------------------------------------------------------- start-up and shut-down

void EmulatorSessions::createTabStrip()
{
    EmuTabs = std::make_unique<widgets::cTab>();
    // The hover clearing polls only while a tab is hot.
    EmuTabs->onHotChanged([timer = QPointer<QTimer>(m_launch.Timer1)](bool hot) {
        // The strip may outlive the timer; the guarded pointer then turns null and the callback
        // does nothing.
        if (timer)
            hot ? timer->start() : timer->stop();
    });
    EmuTabs->PicBox(panes.Picture1);
    EmuTabs->CurTab(0);
    EmuTabs->caption(kTabCaptions);
    // The panes were built hidden, so showing this one matches the tab 0 selected above.
    panes.TabGen->setVisible(true);
    // Paints the new strip and fits the panes to the box.
    Picture1_Resize();
}

void EmulatorSessions::createTrackbars()
{
    // The constructor already made both sliders, but releaseTrackbars drops them. The checks let
    // this step run after a release too.
    if (!GenSlider) {
        GenSlider = std::make_unique<widgets::CTracBar32>();
    }
    if (!KGenSlider) {
        KGenSlider = std::make_unique<widgets::CTracBar32>();
    }
    // The parent must be set before Create, as the trackbar is made as a child window of the
    // holder. At 5, 15 with a size of 108 by 20 it ends at 113, 35, inside the 125 by 40 holder
    // and below the 14 high labels.
    GenSlider->Parent(panes.SlidGen);
    GenSlider->Create(5, 15, 108, 20, false, 10);
    KGenSlider->Parent(panes.SlidK);
    KGenSlider->Create(7, 15, 108, 20, false, 4);
}

void EmulatorSessions::setPaneDefaults()
{
    // Index 2 is 44100, the last rate the panes add to this list.
    panes.cmbCystSnd->setCurrentIndex(2);
    panes.cmbCartLang->clear();
    panes.cmbSave->clear();
}

void EmulatorSessions::hookSliders()
{
    // The callback is bound before the holders are hooked, so the first message caught already has
    // a receiver. It goes through the window's ProcMsg rather than straight to the one here.
    widgets::BindSliderProcMsg([this](platform::Hwnd hwnd, quint32 msg, quintptr wParam,
                                      quintptr lParam) {
        return qint32(m_launch.ProcMsg(qintptr(hwnd), int(msg), qintptr(wParam), qintptr(lParam)));
    });
    // The holder is hooked, not the trackbar, because a trackbar reports its movement to its
    // parent window as a horizontal scroll message.
    widgets::SubclassSlider(platform::hwndOf(panes.SlidGen));
    widgets::SubclassSlider(platform::hwndOf(panes.SlidK));
}

void EmulatorSessions::setPanePictures()
{
    const QPixmap joy(QStringLiteral(":/panes/joy.xpm"));
    // If the picture cannot be loaded, the button keeps what it shows.
    if (!joy.isNull()) {
        panes.CmdCalib->setPicture(widgets::StdPicture::icon(joy));
    }
}

void EmulatorSessions::paintTabs()
{
    if (EmuTabs) {
        EmuTabs->Paint();
    }
}

// Each holder is unhooked before its slider is destroyed, so no scroll message arrives for a
// slider that is half gone. The saved procedure is cleared only after both holders are unhooked.
void EmulatorSessions::releaseTrackbars()
{
    widgets::UnsubclassSlider(platform::hwndOf(panes.SlidGen));
    GenSlider.reset();
    widgets::UnsubclassSlider(platform::hwndOf(panes.SlidK));
    KGenSlider.reset();
    widgets::ClearSavedSliderProc();
    // An empty callback drops the captured pointer to this object.
    widgets::BindSliderProcMsg({});
}

void EmulatorSessions::releaseTabStrip()
{
    EmuTabs.reset();
}

// ---------------------------------------------------------------- strip and panes

void EmulatorSessions::Picture1_GotFocus()
{
    if (EmuTabs) {
        EmuTabs->GotFocus();
    }
}

void EmulatorSessions::Picture1_LostFocus()
{
    if (EmuTabs) {
        EmuTabs->LostFocus();
    }
}

void EmulatorSessions::Picture1_Paint()
{
    if (EmuTabs) {
        EmuTabs->Paint();
    }
}

void EmulatorSessions::Picture1_MouseMove(int, int, float X, float Y)
{
    if (EmuTabs) {
        EmuTabs->MouseMove(X, Y);
    }
}

void EmulatorSessions::Picture1_KeyDown(int KeyCode, int Shift)
{
    if (EmuTabs) {
        qint16 code = qint16(KeyCode);
        EmuTabs->KeyDown(code, qint16(Shift));
    }
    // The key may have changed the current tab. With -1 for both coordinates no click is made, and
    // only the pane is brought in line.
    Picture1_MouseDown(0, 0, -1, -1);
}

void EmulatorSessions::Picture1_MouseDown(int Button, int Shift, float X, float Y)
{
    // Runs for the calls without a real click too, from Picture1_KeyDown and the showCurrentPane
    // hook, as long as the layout is not locked.
    if (!m_launch.isLocked() && m_launch.layoutHooks.editControl)
        m_launch.layoutHooks.editControl(panes.Picture1, Shift, Button);
    // One coordinate of -1 is enough to skip the click: showCurrentPane passes -1 and 0.
    if (EmuTabs && X != -1 && Y != -1) {
        EmuTabs->Click(X, Y);
    }
    switchPaneToCurrentTab();
}

void EmulatorSessions::switchPaneToCurrentTab()
{
    if (!EmuTabs) {
        return;
    }
    const int tab = EmuTabs->CurTab();
    // A tab beyond the three panes leaves the visible pane as it was.
    if (tab > 2) {
        return;
    }
    // This choice reaches beyond the display: the launch rules read the panes' hidden flags to
    // decide which kinds of ROM may run.
    panes.TabGen->setVisible(tab == 0);
    panes.TabCyst->setVisible(tab == 1);
    panes.TabK->setVisible(tab == 2);
}

void EmulatorSessions::Picture1_Resize()
{
    Picture1_Paint();
    // A box smaller than the margins gives empty panes, not negative sizes.
    const int width = std::max(0, panes.Picture1->ScaleWidth() - 3);
    // Leaves out the tab row and a margin of 2: a scale height of 186 gives 186 - 22 - 2 = 162.
    const int height = std::max(0, panes.Picture1->ScaleHeight() - EmulatorPanes::kPaneTop - 2);
    // Hidden panes are resized as well, so a later tab change needs no new layout.
    for (QFrame* pane : {panes.TabK, panes.TabCyst, panes.TabGen}) {
        pane->resize(width, height);
    }
}

void EmulatorSessions::Timer1_Timer()
{
    // The box gets no mouse move once the pointer has left it, so the timer looks for that. A
    // pointer over any other widget, a pane inside the box included, counts as having left, and
    // the strip is sent the position -1, -1.
    if (EmuTabs && widgets::windowUnderCursor() != panes.Picture1) {
        float x = -1;
        float y = -1;
        EmuTabs->MouseMove(x, y);
    }
}

void EmulatorSessions::Check1_Click()
{
    // Ticked means the joypad is disabled, so calibration is offered only while the box is clear.
    panes.CmdCalib->setEnabled(panes.Check1->checkState() == Qt::Unchecked);
}

// Clearing Check4 runs Check4_Click in turn, but that finds its box unchecked and does nothing, so
// the two handlers do not loop. Clearing Check3 leaves Check4 alone.
void EmulatorSessions::Check3_Click()
{
    if (panes.Check3->checkState() != Qt::Unchecked) {
        panes.Check4->setCheckState(Qt::Unchecked);
    }
}

void EmulatorSessions::Check4_Click()
{
    if (panes.Check4->checkState() != Qt::Unchecked) {
        panes.Check3->setCheckState(Qt::Unchecked);
    }
}

// Replaces the countries read from the file with the full choice and selects USA. Clearing first
// keeps repeated clicks from adding duplicates.
void EmulatorSessions::CmdForce_Click()
{
    panes.cmbCartLang->clear();
    panes.cmbCartLang->addItems(
        {QStringLiteral("USA"), QStringLiteral("Europe"), QStringLiteral("Japan")});
    panes.cmbCartLang->setCurrentIndex(0);
}

void EmulatorSessions::FillCountryCombo(const platform::BinaryFile& file)
{
    const QString names = cart::GetCountryNames(file);
    panes.cmbCartLang->clear();
    // Split keeps empty pieces: each name between two commas gets its item, even an empty one.
    panes.cmbCartLang->addItems(names.split(QLatin1Char(',')));
    // Splitting yields at least one piece even for an empty text, so index 0 exists.
    panes.cmbCartLang->setCurrentIndex(0);
}

// ---------------------------------------------------------------- frame-skip sliders

int EmulatorSessions::ProcMsg(qintptr, int uMsg, qintptr, qintptr lParam)
{
    // Only horizontal scroll messages from a control count. lParam carries that control's window
    // handle and is 0 when a window's own scroll bar sent the message.
    if (quint32(uMsg) != platform::kMsgHScroll || lParam == 0) {
        return 0;
    }
    // The handle tells the two trackbars apart. The position is read from the slider itself, not
    // from the message.
    if (GenSlider && platform::Hwnd(lParam) == GenSlider->GetTracBarHwnd()) {
        panes.Label3->setText(QString::number(GenSlider->GetTracBarPos()));
    } else if (KGenSlider && platform::Hwnd(lParam) == KGenSlider->GetTracBarHwnd()) {
        panes.Label8->setText(QString::number(KGenSlider->GetTracBarPos()));
    }
    return 0;
}

// Takes effect at the next running check. An empty source makes that check answer false.
void EmulatorSessions::setWindowTitleSource(WindowTitleSource source)
{
    m_titles = std::move(source);
}

QString EmulatorSessions::selectedFilePath() const
{
    // With nothing selected the entry is empty and the result is just the folder with its
    // separator, so callers that need a file must check the selection first.
    return platform::withTrailingSep(m_launch.Diret()) + m_launch.selectedEntry();
}

} // namespace quillon::sessions
