/*
 * Builds the option panes and the controls beside them as Qt child widgets at fixed pixel
 * positions, without layouts. Small helpers create, name and place one widget each; the
 * constructor calls them parent first and keeps the results in public members. Those members are
 * bare pointers, since the Qt parent owns each widget. No signal is connected here:
 * EmulatorSessions wires most controls once this object is complete, and attachLaunch wires the
 * launch button. The three panes share one spot in Picture1 and start hidden, so other code must
 * choose which one shows.
 */
#include "sessions/emulator_panes.h"

#include "cart/header_fields.h"
#include "sessions/saved_games.h"
#include "widgets/caption_fit.h"

namespace quillon::sessions {

namespace {

// Shared by the six labels around the two frame-skip sliders, so both panes explain the number in
// the same words.
const QString kFrameTip = QStringLiteral("Number of frames to skip (1=no skip)");

// Returns the widget with its own type, so a caller can create, place and store it in one
// expression without a cast. T must be a QWidget type.
template <typename T>
T* place(T* widget, const char* name, int left, int top, int width, int height)
{
    // The name is read as Latin-1, so it must not hold characters outside that set.
    widget->setObjectName(QLatin1String(name));
    // The position counts from the parent's top left corner, so moving a parent moves its children
    // along.
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The height is fixed at 17 and the width is 130 unless given. Two columns fit a pane that way: a
// box at 8 ends at 138, where the right column starts, and that one ends at 268 of 272.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QString& tip,
                    int left, int top, int width = 130)
{
    auto* box = place(new QCheckBox(caption, parent), name, left, top, width, 17);
    box->setToolTip(tip);
    return box;
}

// Labels are 14 high, which leaves room for a control placed at 15 or 16 in the same holder.
QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top,
              int width, const QString& tip = QString())
{
    auto* l = place(new QLabel(caption, parent), name, left, top, width, 14);
    l->setToolTip(tip);
    return l;
}

// A bare widget that groups controls, whose positions then count from the holder. Label3 at 75
// inside SlidGen at 140 thus stands at 215 in its pane.
QWidget* holder(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    return place(new QWidget(parent), name, left, top, width, height);
}

QFrame* pane(QWidget* parent, const char* name)
{
    // The starting size agrees with Picture1_Resize: a box of 275 by 186 gives 275 - 3 = 272 and
    // 186 - 22 - 2 = 162. Change both places together.
    auto* frame = place(new QFrame(parent), name, EmulatorPanes::kPaneLeft, EmulatorPanes::kPaneTop,
                        272, 162);
    frame->setFrameShape(QFrame::NoFrame);
    // Hidden explicitly, so showing the parent does not bring the pane up. The launch rules test
    // this same hidden flag to learn which pane is chosen.
    frame->hide();
    return frame;
}

widgets::CmdX* button(QWidget* parent, const char* name, const QString& caption, const QString& tip,
                      int left, int top, int width, int height)
{
    auto* b = place(new widgets::CmdX(parent), name, left, top, width, height);
    b->setCaption(caption);
    b->setToolTip(tip);
    return b;
}

} // namespace

// Parents must be created before the controls inside them, as each pointer is passed on as soon as
// it is set. States set here reach no handler of EmulatorSessions, because its connections are
// made after this constructor ends.
EmulatorPanes::EmulatorPanes(QWidget* workArea)
{
    Picture1 = place(new widgets::PictureBox(workArea), "Picture1", 225, 5, 275, 186);
    TabGen = pane(Picture1, "TabGen");
    TabCyst = pane(Picture1, "TabCyst");
    TabK = pane(Picture1, "TabK");

    chknew = checkBox(TabGen, "chknew", QStringLiteral("Use GenNew"),
                      QStringLiteral("Use the faster and buggier GenEm version"), 8, 4);
    // Holds the frame-skip labels in its top row and, from y = 15, the trackbar that
    // createTrackbars adds. Its window is also the one hookSliders hooks, so the trackbar must
    // stay a direct child of it.
    SlidGen = holder(TabGen, "SlidGen", 140, 4, 125, 40);
    Label1 = label(SlidGen, "Label1", QStringLiteral("Display every"), 5, 0, 68, kFrameTip);
    // The number in the sentence "Display every N th frame", between Label1, which ends at 73, and
    // Label2, which starts at 92. The 0 stands until ProcMsg writes a trackbar position or other
    // code sets the text.
    Label3 = label(SlidGen, "Label3", QStringLiteral("0"), 75, 0, 16, kFrameTip);
    widgets::setShownCaptions(Label3, {QStringLiteral("10")});
    Label2 = label(SlidGen, "Label2", QStringLiteral("th frame"), 92, 0, 40, kFrameTip);
    // The caption is empty because the button shows a picture. Check1_Click turns the button off
    // while the joypad is disabled.
    CmdCalib = button(TabGen, "CmdCalib", QString(), QStringLiteral("Calibrate Joystick"), 150, 60,
                      40, 40);
    // Its stored picture: it shows on every start, the start with a path included.
    if (const QPixmap joy(QStringLiteral(":/panes/joy.xpm")); !joy.isNull())
        CmdCalib->setPicture(widgets::StdPicture::icon(joy));
    // The ampersand marks the shortcut letter, here Alt+J; it is not shown as text.
    Check1 = checkBox(TabGen, "Check1", QStringLiteral("Disable &Joypad"),
                      QStringLiteral("Disable PC-joypad support"), 8, 24);
    Check2 = checkBox(TabGen, "Check2", QStringLiteral("Disable &Sound"),
                      QStringLiteral("Disable all sound"), 8, 44);
    // Check3 and Check4 exclude each other through their handlers in EmulatorSessions. Both may be
    // off at once.
    Check3 = checkBox(TabGen, "Check3", QStringLiteral("Enable Z80"),
                      QStringLiteral("Enable Z80 Co-processor emulation needed for sound"), 8, 64);
    Check4 =
        checkBox(TabGen, "Check4", QStringLiteral("Fake Z80"),
                 QStringLiteral(
                     "Fake the Z80 coprocessor emulation so the games that require it run anyway"),
                 8, 84);
    chkmodex = checkBox(TabGen, "chkmodex", QStringLiteral("320x240 resolution"),
                        QStringLiteral("Use ModeX,  a slower video mode"), 8, 104);

    Picture5 = holder(TabCyst, "Picture5", 8, 4, 120, 40);
    Label10 = label(Picture5, "Label10", QStringLiteral("Sound rate:"), 0, 0, 80);
    cmbCystSnd = place(new QComboBox(Picture5), "cmbCystSnd", 0, 16, 80, 21);
    // The order matters, because setPaneDefaults selects by index: 2 is 44100. A rate inserted
    // earlier would change that default.
    cmbCystSnd->addItems(
        {QStringLiteral("11025"), QStringLiteral("22050"), QStringLiteral("44100")});
    cmbCystSnd->setToolTip(QStringLiteral("Set the sound quality"));
    cystvsync = checkBox(TabCyst, "cystvsync", QStringLiteral("Wait V. sync"),
                         QStringLiteral("Wait for the vertical sync to draw frames"), 8, 48);
    cystskip = checkBox(TabCyst, "cystskip", QStringLiteral("CPU skipper"),
                        QStringLiteral("Prevents idle loops in rom code, just for fast machines! "
                                       "Can introduce a compatibility problems..."),
                        8, 68);
    cystexclusive = checkBox(TabCyst, "cystexclusive", QStringLiteral("Exclusive mode"),
                             QStringLiteral("Freezes all windows programs to run faster"), 8, 88);
    cystDAC = checkBox(TabCyst, "cystDAC", QStringLiteral("No DAC"),
                       QStringLiteral("Disable all DAC sound"), 8, 108);
    cystfm = checkBox(TabCyst, "cystfm", QStringLiteral("No FM"),
                      QStringLiteral("Disable all FM sound"), 8, 128);
    cystforceFM =
        checkBox(TabCyst, "cystforceFM", QStringLiteral("Force FM"),
                 QStringLiteral("Forces the FM emulation on even if OPL3 is not detected"), 138, 8);
    cystfakez80 = checkBox(TabCyst, "cystfakez80", QStringLiteral("Enable Faked Z80"),
                           QStringLiteral("If a game locks without Z80, try this"), 138, 28);
    // The free place in the left column, between RDTSC profiling and faked Z80.
    cystZ80 =
        place(new QCheckBox(QStringLiteral("Disable Z80"), TabCyst), "cystZ80", 19, 60, 113, 16);
    cystZ80->setToolTip(QStringLiteral("Its emulation is needed for sound"));
    cystTSC = checkBox(TabCyst, "cystTSC", QStringLiteral("Enable RDTSC profiling"),
                       QStringLiteral("Don't use it in non-pentium processors!"), 138, 68);
    cystFPU = checkBox(TabCyst, "cystFPU", QStringLiteral("Enable FPU copies"),
                       QStringLiteral("Video Speed-up for Pentium processors"), 138, 88);

    // The KGen twin of SlidGen: labels on top, its trackbar below, and a window hooked for scroll
    // messages. ProcMsg writes to Label8 here.
    SlidK = holder(TabK, "SlidK", 8, 4, 125, 40);
    Label6 = label(SlidK, "Label6", QStringLiteral("Display every"), 7, 0, 68, kFrameTip);
    Label8 = label(SlidK, "Label8", QStringLiteral("0"), 77, 0, 16, kFrameTip);
    widgets::setShownCaptions(Label8, {QStringLiteral("10")});
    Label7 = label(SlidK, "Label7", QStringLiteral("th frame"), 94, 0, 40, kFrameTip);
    chkKSom = checkBox(TabK, "chkKSom", QStringLiteral("Disable Sound"),
                       QStringLiteral("Disable all sound, but not the Z80"), 8, 50);

    // From here on the parent is the work area, so these controls stay visible whichever pane is
    // shown. Their column starts at 505, just right of Picture1, which ends at 225 + 275 = 500.
    Picture2 = holder(workArea, "Picture2", 505, 32, 100, 41);
    Label4 = label(Picture2, "Label4", QStringLiteral("Country:"), 0, 0, 80,
                   QStringLiteral("Game main country lock"));
    cmbCartLang = place(new QComboBox(Picture2), "cmbCartLang", 0, 16, 100, 21);
    // These are not the list's contents: FillCountryCombo and CmdForce_Click each clear the list
    // and fill it.
    widgets::setShownCaptions(cmbCartLang, {cart::kNotFound, QStringLiteral("USA"),
                                            QStringLiteral("Europe"), QStringLiteral("Japan")});
    // The buttons beside the Country and Saved Games boxes stand far enough right that the boxes
    // widen toward them, not out of the column, to show their longest texts.
    CmdForce = button(workArea, "CmdForce", QStringLiteral("Force"),
                      QStringLiteral("Force another language"), 614, 49, 36, 21);
    // A launch applies stored patches only when this box is both enabled and ticked, so disabling
    // it is enough to leave them out.
    chkIPS = place(new QCheckBox(QStringLiteral("Activate dynamic patch"), workArea), "chkIPS", 505,
                   126, 145, 17);
    window::setReadOnlyMarker(chkIPS, QString());
    Picture3 = holder(workArea, "Picture3", 505, 80, 100, 41);
    Label5 = label(Picture3, "Label5", QStringLiteral("Saved Games:"), 0, 0, 80);
    cmbSave = place(new QComboBox(Picture3), "cmbSave", 0, 16, 100, 21);
    widgets::setShownCaptions(cmbSave, {kNoSavedGames});
    // A child of the work area, not of Picture3, so its position must be matched by hand: the
    // list's top is 80 + 16 = 96 there, and the button stands at 97.
    cmdDeletaSave = button(workArea, "cmdDeletaSave", QStringLiteral("Delete"),
                           QStringLiteral("Delete the selected saved game"), 614, 97, 36, 21);
    CmdLaunch = button(workArea, "CmdLaunch", QStringLiteral("Launch!"),
                       QStringLiteral("Run this game!"), 5, 208, 494, 35);
    CmdLaunch->setFontSize(13.5f);
    Picture4 = holder(workArea, "Picture4", 505, 150, 142, 40);
    Label9 = label(Picture4, "Label9", QStringLiteral("Additional Comand-line:"), 0, 0, 160,
                   QStringLiteral("Type extra command-line parameters here"));
    // Enter in this field leads to txtCmd_KeyPress, which starts the text as a command of its own
    // and clears it on success.
    txtCmd = place(new QLineEdit(Picture4), "txtCmd", 0, 16, 142, 21);
    txtCmd->setToolTip(QStringLiteral("Extra command-line parameters (press ENTER to execute it "
                                      "as a independent command)"));
}

} // namespace quillon::sessions
