/*
 * Restores, saves and resets the positions and sizes of the main window and its movable controls.
 * A table gives each control a number and its design geometry; the number combined with a letter
 * forms the stored value names, and the design figures stand in for values that are absent.
 * attachInterfaceSettings creates the controller, ties its life to the window and sets the hooks
 * through which the window asks for the load and for the stored lock. Reset only deletes values
 * and recentres the window, so the controls return to their design places at the next load.
 */
#include "interface/interface_settings.h"

#include "interface/lock_values.h"

#include "platform/text_rules.h"
#include "platform/twips.h"
#include "platform/user_dialogs.h"
#include "services/settings_store.h"
#include "services/stored_numbers.h"
#include "window/launch.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <climits>
#include <cmath>

namespace quillon::interface {

using services::GetSetting;
using services::readBoolean;
using services::readSingle;
using services::readWhole;
using services::SaveSetting;
using services::singleText;

namespace {

const QString kSettings = QStringLiteral("Settings");

// Decides how a set is stored. Buttons are saved as whole-number offsets from their container;
// panes and contents are saved as positions within their parent. The load reads buttons and panes
// as whole numbers through kWholeReadOrder, and contents as fractional ones.
enum class Kind { Button, Pane, Content };

// One movable control with its default geometry. The number is part of the stored names, so
// renumbering a set would cut it off from the values users have already saved. The container is
// used only when buttons are saved.
struct LayoutSet
{
    int number;
    const char* control;
    const char* container;
    Kind kind;
    double x, y, w, h;
};

// The sets and their design geometry (pixels).
constexpr LayoutSet kSets[] = {
    {1, "cmdDeletaSave", "picfundo", Kind::Button, 614, 97, 36, 21},
    {2, "CmdForce", "picfundo", Kind::Button, 614, 49, 36, 21},
    {3, "CmdLaunch", "picfundo", Kind::Button, 5, 208, 494, 35},
    {5, "List1", "picfundo", Kind::Pane, 5, 11, 214, 186},
    {6, "Picture1", "picfundo", Kind::Pane, 224, 11, 275, 186},
    {7, "Picture2", "picfundo", Kind::Pane, 505, 32, 100, 41},
    {8, "Picture3", "picfundo", Kind::Pane, 505, 80, 100, 41},
    {9, "CmdCalib", "TabGen", Kind::Button, 222, 11, 33, 33},
    {10, "Picture5", "TabCyst", Kind::Content, 176, 107, 84, 45},
    {11, "SlidK", "TabK", Kind::Content, 19, 98, 122, 39},
    {12, "SlidGen", "TabGen", Kind::Content, 140, 99, 118, 39},
    {13, "Check1", "TabGen", Kind::Content, 19, 55, 93, 14},
    {14, "Check2", "TabGen", Kind::Content, 19, 77, 90, 14},
    {15, "Check3", "TabGen", Kind::Content, 19, 11, 76, 14},
    {16, "Check4", "TabGen", Kind::Content, 19, 33, 68, 14},
    {17, "chkmodex", "TabGen", Kind::Content, 19, 100, 111, 14},
    {18, "chknew", "TabGen", Kind::Content, 19, 120, 111, 14},
    {19, "cystFPU", "TabCyst", Kind::Content, 19, 13, 113, 16},
    {20, "cystTSC", "TabCyst", Kind::Content, 19, 38, 133, 16},
    {21, "cystfakez80", "TabCyst", Kind::Content, 19, 82, 113, 16},
    {22, "cystforceFM", "TabCyst", Kind::Content, 19, 104, 116, 16},
    {23, "cystexclusive", "TabCyst", Kind::Content, 19, 126, 97, 16},
    {24, "cystDAC", "TabCyst", Kind::Content, 176, 38, 71, 16},
    {25, "cystskip", "TabCyst", Kind::Content, 176, 59, 82, 16},
    {26, "cystvsync", "TabCyst", Kind::Content, 176, 82, 82, 16},
    {27, "chkKSom", "TabK", Kind::Content, 19, 16, 94, 16},
    {28, "cystfm", "TabCyst", Kind::Content, 176, 13, 71, 16},
};

// The order in which the load reads the whole-number sets.
constexpr int kWholeReadOrder[] = {1, 9, 2, 3, 5, 6, 7, 8};

// An unknown number falls back to the first set, so callers must pass numbers that are in the
// table; 4, for one, is not.
const LayoutSet& setNumber(int n)
{
    for (const LayoutSet& s : kSets) {
        if (s.number == n)
            return s;
    }
    return kSets[0];
}

QString key(char letter, int n)
{
    // Letter 'X' and number 12 give "X12", the left edge of SlidGen.
    return QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(n);
}

QString stored(const QString& name)
{
    return GetSetting(kSettings, name);
}

int rounded(double v)
{
    // A half goes to the even neighbour: 18.5 becomes 18 and 19.5 becomes 20.
    return int(platform::text_rules::RoundHalfEven(v));
}

} // namespace

// ---------------------------------------------------------------- the controller

InterfaceSettings::InterfaceSettings(window::Launch& launch) : m_launch(launch) {}

void attachInterfaceSettings(window::Launch& launch)
{
    auto* settings = new InterfaceSettings(launch);
    // The window owns the controller, so the plain pointer captured by the hooks below stays valid
    // as long as the window does.
    settings->setParent(&launch);
    launch.layoutHooks.loadInterfaceSettings = [settings] { settings->LoadInterfaceSettings(); };
    // The lock is read from the store on each call, not remembered. A non-empty password value
    // means locked, whatever its form, and "1" in the other value means that the menus are locked
    // too.
    launch.layoutHooks.storedInterfaceLock = [] {
        return window::StoredInterfaceLock{!GetLockValue(kLockPasswordValue).isEmpty(),
                                           GetLockValue(kLockMenuValue) == QLatin1String("1")};
    };
    QObject::connect(launch.mnu_savcont, &QAction::triggered, settings,
                     [settings] { settings->mnu_savcont_Click(); });
    QObject::connect(launch.mnu_delcont, &QAction::triggered, settings,
                     [settings] { settings->mnu_delcont_Click(); });
}

namespace {

QWidget* control(window::Launch& launch, const char* name)
{
    return launch.findChild<QWidget*>(QLatin1String(name));
}

void setLeft(QWidget* w, int v)
{
    w->move(v, w->y());
}
void setTop(QWidget* w, int v)
{
    w->move(w->x(), v);
}
void setWidth(QWidget* w, int v)
{
    // A negative stored size is raised to 0 before it reaches the widget.
    w->resize(std::max(0, v), w->height());
}
void setHeight(QWidget* w, int v)
{
    w->resize(w->width(), std::max(0, v));
}

void checkOne(const std::array<QAction*, 2>& group, std::optional<int> index, int byDefault)
{
    // The group has two items, so both the index and the default must be 0 or 1; the callers give
    // readWhole those same limits.
    const int i = index.value_or(byDefault);
    group[i]->setChecked(true);
}

} // namespace

void InterfaceSettings::LoadInterfaceSettings()
{
    window::Launch& l = m_launch;
    // A value that is absent or does not parse takes its default.
    l.mnu_save->setChecked(readBoolean(stored(QStringLiteral("savex"))).value_or(false));
    l.mnu_savcart->setChecked(readBoolean(stored(QStringLiteral("cart"))).value_or(false));
    l.mnuTray->setChecked(readBoolean(stored(QStringLiteral("tray"))).value_or(false));
    checkOne(l.mnu_sortsub, readWhole(stored(QStringLiteral("ordem")), 0, 1), 0);
    checkOne(l.mnu_showsub, readWhole(stored(QStringLiteral("show")), 0, 1), 1);
    checkOne(l.mnuTitle, readWhole(stored(QStringLiteral("title")), 0, 1), 0);

    // Whole numbers of sets 1 to 9, "WF" and "HF": 32-bit, so a wide window's size restores.
    auto whole = [](const QString& name, double byDefault) {
        return readWhole(stored(name), INT_MIN, INT_MAX).value_or(rounded(byDefault));
    };
    // Buttons and panes are handled in two passes, first positions and then sizes. The setters
    // change one figure at a time and keep the others, so a single absent value falls back alone:
    // without "W5", List1 becomes 214 wide but keeps its stored height.
    for (int n : kWholeReadOrder) {
        const LayoutSet& s = setNumber(n);
        QWidget* w = control(l, s.control);
        const int x = whole(key('X', n), s.x);
        const int y = whole(key('Y', n), s.y);
        if (w) {
            setLeft(w, x);
            setTop(w, y);
        }
    }
    for (int n : kWholeReadOrder) {
        const LayoutSet& s = setNumber(n);
        QWidget* w = control(l, s.control);
        const int width = whole(key('W', n), s.w);
        const int height = whole(key('H', n), s.h);
        if (w) {
            setWidth(w, width);
            setHeight(w, height);
        }
    }
    // The defaults are in twips, 1440 to the inch: at 96 dpi, 9900 by 5190 is 660 by 346 pixels.
    // This must come before the centring further down, which uses the form's size.
    l.setFormSizeTwips(whole(QStringLiteral("WF"), 9900), whole(QStringLiteral("HF"), 5190));

    auto single = [](const QString& name, double byDefault) {
        return readSingle(stored(name)).value_or(byDefault);
    };
    for (const LayoutSet& s : kSets) {
        // The other kinds were placed by the two passes above. Reading them again here would apply
        // their values twice.
        if (s.kind != Kind::Content)
            continue;
        const int n = s.number;
        QWidget* w = control(l, s.control);
        const double h = single(key('H', n), s.h);
        const double wd = single(key('W', n), s.w);
        const double x = single(key('X', n), s.x);
        const double y = single(key('Y', n), s.y);
        // The fractional values are rounded to pixels only now, and sizes below 0 become 0.
        if (w)
            w->setGeometry(rounded(x), rounded(y), std::max(0, rounded(wd)),
                           std::max(0, rounded(h)));
    }

    l.mnu_preview->setChecked(readBoolean(stored(QStringLiteral("showprev"))).value_or(true));
    // The centred position serves only as the default. It is worked out from the size restored
    // above, so a window saved wider than 9900 twips is still centred properly.
    const double left = single(QStringLiteral("LaunchX"), centredLeftTwips());
    const double top = single(QStringLiteral("LaunchY"), centredTopTwips());
    l.moveFormTwips(left, top);
}

void InterfaceSettings::mnu_savcont_Click()
{
    window::Launch& l = m_launch;
    auto whole = [](const QString& name, int v) {
        SaveSetting(kSettings, name, QString::number(v));
    };
    auto single = [](const QString& name, double v) {
        SaveSetting(kSettings, name, singleText(v));
    };

    // Buttons: their offset from the container's rectangle on the screen.
    for (int n : {1, 2, 3, 9}) {
        const LayoutSet& s = setNumber(n);
        QWidget* w = control(l, s.control);
        QWidget* container = control(l, s.container);
        // A set whose control or container is missing is skipped, and its earlier stored values
        // stay as they were.
        if (!w || !container)
            continue;
        // Both corners are taken in screen coordinates, so their difference does not depend on
        // where the window stands. With the container at (100, 200) and CmdForce at (714, 249), X2
        // is 614 and Y2 is 49, its design place.
        const QPoint offset = w->mapToGlobal(QPoint(0, 0)) - container->mapToGlobal(QPoint(0, 0));
        whole(key('X', n), offset.x());
        whole(key('Y', n), offset.y());
        whole(key('W', n), w->width());
        whole(key('H', n), w->height());
    }
    for (int n : {5, 6, 7, 8}) {
        if (QWidget* w = control(l, setNumber(n).control)) {
            single(key('X', n), w->x());
            single(key('Y', n), w->y());
        }
    }
    for (int n : {5, 6, 7, 8}) {
        if (QWidget* w = control(l, setNumber(n).control)) {
            single(key('W', n), w->width());
            single(key('H', n), w->height());
        }
    }
    // The form's size is saved in twips, the unit in which the load hands it back to
    // setFormSizeTwips. Its position is not part of this save.
    single(QStringLiteral("WF"), l.formWidthTwips());
    single(QStringLiteral("HF"), l.formHeightTwips());
    for (const LayoutSet& s : kSets) {
        if (s.kind != Kind::Content)
            continue;
        if (QWidget* w = control(l, s.control)) {
            single(key('H', s.number), w->height());
            single(key('W', s.number), w->width());
            single(key('X', s.number), w->x());
            single(key('Y', s.number), w->y());
        }
    }
}

void InterfaceSettings::mnu_delcont_Click()
{
    // The numbers come from the table itself, so a set added there is covered by the reset as
    // well.
    QList<int> numbers;
    for (const LayoutSet& s : kSets)
        numbers.append(s.number);
    for (int n : numbers) {
        services::DeleteSetting(kSettings, key('X', n));
        services::DeleteSetting(kSettings, key('Y', n));
    }
    for (int n : numbers) {
        services::DeleteSetting(kSettings, key('W', n));
        services::DeleteSetting(kSettings, key('H', n));
    }
    // These names carry no set number and must be listed by hand. Menu choices such as "showprev"
    // and "tray" are not among them and survive the reset.
    for (const char* name : {"WF", "HF", "LaunchX", "LaunchY", "prevX", "prevY"})
        services::DeleteSetting(kSettings, QLatin1String(name));
    // The window moves at once, using its present size. The controls stay where they are until the
    // restart, when the load finds no values and takes the defaults.
    m_launch.moveFormTwips(centredLeftTwips(), centredTopTwips());
    platform::MsgBox(QStringLiteral("Please, restart Quillon!"), platform::kMsgExclamation);
}

int InterfaceSettings::centredLeftTwips() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // primaryScreen() can return null, so it is tested before its geometry is read. At 96 dpi a
    // screen 1920 pixels wide is 28800 twips; a form of 9900 then gets (28800 - 9900) / 2 = 9450.
    const int screenTwips = screen ? platform::pixelsToTwips(screen->geometry().width()) : 0;
    return int(platform::text_rules::IntDiv(screenTwips - m_launch.formWidthTwips(), 2));
}

int InterfaceSettings::centredTopTwips() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenTwips = screen ? platform::pixelsToTwips(screen->geometry().height()) : 0;
    // The same halving for the height: 1080 pixels are 16200 twips at 96 dpi, and a form of 5190
    // gets a top of 5505.
    return int(platform::text_rules::IntDiv(screenTwips - m_launch.formHeightTwips(), 2));
}

} // namespace quillon::interface
