#pragma once

#include "widgets/cmdx.h"
#include "window/rom_listing.h"

#include "widgets/entry_list.h"
#include <QDate>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace quillon::widgets {
class clsTrayIcon;
}

namespace quillon::window {

// The caption of mnu_lockcont that marks the interface as locked (compared exactly).
inline const QString kLockedCaption = QStringLiteral("Un&lock interface settings...");
// txtarquivo reads exactly this while the list shows the members of a ZIP archive.
inline const QString kZipFileCaption = QStringLiteral("ZIP file");
inline const QString kNormalArchiveCaption = QStringLiteral("Normal Archive");
inline const QString kReadOnlyArchive = QStringLiteral("Read-only archive");
inline const QString kSelectAFile = QStringLiteral("Select a file!");

// Steps of the window's life that belong to the emulator sessions and the launch. The
// sessions controller fills them in from Launch's constructor; an empty hook is skipped.
// Their place in the load step is fixed by startUp(), in the order listed here.
struct SessionsHooks
{
    // Load: EmuTabs on Picture1, captions "GenEm|Genecyst|KGen", tab 0, TabGen visible.
    std::function<void()> createTabStrip;
    // Load: GenSlider in SlidGen (5, 15, 108 x 20, 1..10), KGenSlider in SlidK (7, 15, 1..4).
    std::function<void()> createTrackbars;
    // Load: a start with a path; when it returns the program ends (no shut-down steps).
    std::function<void(const QString& path)> openAndLaunchRom;
    // Load: cmbCystSnd index 2, cmbCartLang and cmbSave cleared.
    std::function<void()> setPaneDefaults;
    // Load: SubclassSlider on SlidGen, then SlidK.
    std::function<void()> hookSliders;
    // Load: CmdCalib's joystick picture (resource ":/panes/joy.xpm").
    std::function<void()> setPanePictures;
    // Load: CheckFirstRun (result ignored).
    std::function<void()> checkFirstRun;
    // Load: EmuTabs.Paint once the window is shown.
    std::function<void()> paintTabs;
    // Picture1_MouseDown(0, 0, -1, 0): the pane of the current tab becomes the visible one.
    std::function<void()> showCurrentPane;
    // Unload, first: SaveEmuOptions("Cartridge") or SaveEmuOptions("Settings").
    std::function<void(const QString& section)> saveEmuOptions;
    // Unload: unhook and release both trackbars, then release EmuTabs.
    std::function<void()> releaseTrackbars;
    std::function<void()> releaseTabStrip;
    // Before the program exits: clean-ups of launches still waiting, innermost first.
    std::function<void()> finishPendingLaunches;
    // launch.JogosSalvos and launch.ProcMsg.
    std::function<void()> jogosSalvos;
    std::function<int(qintptr hwnd, int message, qintptr wParam, qintptr lParam)> procMsg;
};

// Steps that belong to the browser commands (favorites, the status refresh and the like).
struct BrowserHooks
{
    // Load: the Favorites menu from section "FAVORITE".
    std::function<void()> refreshFavoritesMenu;
    // The status refresh of the selected entry; without it only the empty-list rule runs.
    std::function<void()> updateRomStatus;
};

// The interface lock as stored: a password, and whether the lock also hides the menus.
struct StoredInterfaceLock
{
    bool locked = false;
    bool hidesMenus = false;
};

// Steps that belong to the interface settings and the layout editing.
struct LayoutHooks
{
    // Load: menu check marks, control places, window size and position from the settings.
    std::function<void()> loadInterfaceSettings;
    // Load: the stored lock; unbound, the interface is unlocked.
    std::function<StoredInterfaceLock()> storedInterfaceLock;
    // The run-time layout editing of one control (shift and button as masks); the controls'
    // mouse-press handlers call it while the interface is unlocked.
    std::function<void(QWidget* control, int shift, int button)> editControl;
};

// Toolbar buttons (20 x 20, picture only).
using ToolbarButton = widgets::CmdX;

// The main window `launch`. Every control and menu item is a public member named as the
// design names it, and each widget carries that name as its objectName, so the layout
// settings and the tests can find controls that other subsystems put on the window.
//
// Coordinates: the client area is the central widget (below the menu bar), in pixels.
// The window's own Left/Top/Width/Height are twips (15 to a pixel); Width and Height are a
// nominal outer size: client size plus kFrameWidthPx / kFrameHeightPx, the same whatever frame
// the window manager draws.
//
// Where other subsystems go:
//  - picfundo is the work area; the emulator panes put Picture1 (with TabGen, TabCyst, TabK),
//    Picture2..4, chkIPS, CmdForce, cmdDeletaSave and CmdLaunch on it at their design places.
//  - menu handlers of later subsystems connect to the QAction's triggered signal; the toolbar
//    buttons emit their item's triggered signal, so they run even while the item is disabled.
//  - `hooks` carries the load, unload and status steps of the emulator sessions.
class Launch : public QMainWindow
{
    Q_OBJECT

public:
    // Nominal borders, caption and menu bar of the window (pixels), fixed whatever the desktop.
    static constexpr int kFrameWidthPx = 8;
    static constexpr int kFrameHeightPx = 46;
    static constexpr int kToolbarHeight = 27;
    static constexpr int kStatusHeight = 17;

    explicit Launch(QWidget* parent = nullptr);
    ~Launch() override;

signals:
    // The window is going away; its widgets still exist. Controllers take their event filters
    // and hooks off its widgets here, so that nothing reaches the window while it is destroyed.
    void destroying();

public:
    // The load step; answers false when the program is to end at once (a start with a path).
    bool startUp(const QStringList& args);
    // Starts reading the folder the load step reopens (the first recent folder), while the
    // program builds its window; the load step's listing takes what was read. For a start
    // without a path only.
    static void readLastFolderAhead();
    // The unload step; runs once, later calls do nothing. Called from the window's close,
    // the application's quit and the termination signals.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }
    // Runs after the window has closed (its unload step done); the program ends itself here.
    std::function<void()> endProgram;

    SessionsHooks hooks;
    BrowserHooks browserHooks;
    LayoutHooks layoutHooks;
    // The date of the greeting step; tests set their own.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // ---- members other subsystems use ----
    QString Diret() const { return m_diret; }
    void setDiret(const QString& location);
    void MontaFile();
    void Ativado(bool enabled);
    void EnableFileCommands(bool enabled);
    void CheckSelectionChange();
    void UpdateRomStatus();
    void JogosSalvos();
    int ProcMsg(qintptr hwnd, int message, qintptr wParam, qintptr lParam);
    // Selects the entry of that name (the first entry when absent); false when absent.
    bool SelectRomByName(const QString& name);
    void AddRecentDir(const QString& location);
    bool isZipMode() const;
    bool isLocked() const;
    // The item of each radio group that carries the check mark (0 or 1).
    bool sortsByName() const { return mnu_sortsub[0]->isChecked(); }
    bool showsAllFiles() const { return mnu_showsub[0]->isChecked(); }
    // The location of the recent-folder item i ("" when empty); its menu text shows any "&"
    // of the path as text.
    QString recentDir(int index) const;
    // The selected entry's text, "" when nothing is selected.
    QString selectedEntry() const;
    // In ZIP mode, which of the members of the selected entry's exact name it is (1 the first):
    // members of one name are listed in archive order, so the rows of that name above it count.
    int selectedMemberOccurrence() const;

    // Twips geometry of the window (see the class comment).
    int formWidthTwips() const;
    int formHeightTwips() const;
    void setFormSizeTwips(int width, int height);
    int formLeftTwips() const;
    int formTopTwips() const;
    void moveFormTwips(double left, double top);

    // ---- handlers of this window ----
    void mnu_dirs_Click(int index);
    void mnu_opendir_Click();
    void mnu_openzip_Click();
    void mnu_settemp_Click();
    void mnu_showsub_Click(int index);
    void mnu_sortsub_Click(int index);
    void mnuTitle_Click(int index);
    void Form_Resize();
    void Form_MouseMove(int x);
    void Form_KeyDown(int keyCode);
    void picstatus_Paint(); // the strip paints itself; kept for callers that ask for it
    void btnProp_Click();
    void btnDeleta_Click();
    void btnheader_Click();
    void btncrc_Click();
    void Btnlista_Click();
    void BtnImagem_Click();
    void BtnSobre_Click();

    QString ShownEntry;
    std::unique_ptr<widgets::clsTrayIcon> TrayIcon;
    // Hover clearing of the emulator tab strip, every 300 ms while one of its tabs is hot.
    QTimer* Timer1 = nullptr;

    // ---- menus ----
    QMenu* mnu_file = nullptr;
    QAction* mnu_copy = nullptr;
    QAction* mnu_move = nullptr;
    QAction* mnu_delete = nullptr;
    QAction* mnu_ren = nullptr;
    QAction* mnu_infos = nullptr;

    QMenu* mnu_dir = nullptr;
    QAction* mnu_opendir = nullptr;
    QAction* mnu_openzip = nullptr;
    std::array<QAction*, 5> mnu_dirs{};

    QMenu* mnufavorite = nullptr;
    QAction* mnu_addfav = nullptr;
    QAction* mnu_orgfav = nullptr;
    QAction* bar15 = nullptr;
    QList<QAction*> mnu_fav; // item 0 exists from the start, hidden

    QMenu* mnu_conv = nullptr;
    QAction* mnu_convBIN = nullptr;
    QAction* mnu_convSMD = nullptr;
    QAction* mnu_convMD = nullptr;

    QMenu* mnu_tool = nullptr;
    QAction* mnu_header = nullptr;
    QAction* mnu_crc = nullptr;
    QAction* mnu_getcrc = nullptr;
    QAction* mnu_split = nullptr;
    QAction* mnu_join = nullptr;
    QAction* mnu_joinany = nullptr;
    QAction* mnu_patch = nullptr;
    QAction* mnu_tirapatch = nullptr;
    QAction* mnu_ips2dyn = nullptr;
    QAction* mnu_criaIPS = nullptr;
    QAction* mnu_aplicaIPS = nullptr;
    QAction* mnu_lista = nullptr;

    QMenu* mnu_opt = nullptr;
    QMenu* mnu_sort = nullptr;
    std::array<QAction*, 2> mnu_sortsub{};
    QMenu* mnu_show = nullptr;
    std::array<QAction*, 2> mnu_showsub{};
    QMenu* mnuNomeCapt = nullptr;
    std::array<QAction*, 2> mnuTitle{};
    QMenu* mnu_directories = nullptr; // "Directories"
    QAction* mnu_locateGen = nullptr;
    QAction* mnu_locatenew = nullptr;
    QAction* mnu_locateGenecyst = nullptr;
    QAction* mnu_locateKGen = nullptr;
    QAction* mnu_locateSDD = nullptr;
    QAction* mnu_settemp = nullptr;
    QMenu* mnu_picprev = nullptr;
    QAction* mnu_preview = nullptr;
    QAction* mnu_previmg = nullptr;
    QAction* mnu_delprevimg = nullptr;
    QAction* mnuTray = nullptr;
    QAction* mnu_savagora = nullptr;
    QAction* mnu_savcart = nullptr;
    QAction* mnu_save = nullptr;
    QAction* mnu_savthiscart = nullptr;
    QAction* mnu_del = nullptr;
    QAction* mnu_delgeral = nullptr;
    QAction* mnu_savcont = nullptr;
    QAction* mnu_delcont = nullptr;
    QAction* mnu_lockcont = nullptr;
    QMenu* mnu_regtypes = nullptr;
    QAction* mnu_regbin = nullptr;
    QAction* mnu_regsmd = nullptr;
    QAction* mnu_regsplit = nullptr;
    QAction* mnu_regmd = nullptr;

    QMenu* mnu_ajuda = nullptr;
    QAction* mnu_docs = nullptr;
    QAction* mnu_sobre = nullptr;

    // ---- frame ----
    QWidget* Line1 = nullptr;
    QWidget* pictool = nullptr;
    ToolbarButton* btnProp = nullptr;
    ToolbarButton* btnDeleta = nullptr;
    ToolbarButton* btnheader = nullptr;
    ToolbarButton* btncrc = nullptr;
    ToolbarButton* Btnlista = nullptr;
    ToolbarButton* BtnImagem = nullptr;
    ToolbarButton* BtnSobre = nullptr;
    QWidget* picfundo = nullptr;
    widgets::EntryList* List1 = nullptr;
    QWidget* picstatus = nullptr;
    QLabel* txtFiles = nullptr;
    QLabel* txtbits = nullptr;
    QLabel* txtRAM = nullptr;
    QLabel* txtarquivo = nullptr;
    QLabel* txtTipo = nullptr;

    // Every menu control (menus, items, separators) in creation order, for the menu lock.
    const QList<QObject*>& menuControls() const { return m_menuControls; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildFrame();
    QMenu* addMenu(QMenu* parent, const char* name, const QString& caption);
    QAction* addItem(QMenu* menu, const char* name, const QString& caption);
    void addSeparator(QMenu* menu);
    ToolbarButton* addToolbarButton(const char* name, const QString& tip, int left);
    QLabel* addStatusLabel(const char* name, int left, int width);
    void setMenuPictures();
    void setButtonPictures();
    // Widens the controls whose places are too narrow for their captions in the window's font.
    void fitCaptions();
    void loadRecentFolders();
    void openLastFolder();
    void applyInterfaceLock();
    void takeKeyboard();
    void greet();
    void RefreshFavoritesMenu();
    void enforceLockedSize();
    void hideIntoTray();
    void setRecentDir(int index, const QString& location);
    int menuBarAllowance() const;

    QString m_diret;
    // How the last rebuild laid List1 out; SelectRomByName searches by it.
    ListLayout m_listLayout;
    QList<QObject*> m_menuControls;
    bool m_shutDown = false;
    bool m_lockResizePending = false;
};

// The controller of type Controller attached to launch (a direct child of the window), attached
// now when there is none yet: each controller is made once per window, whoever asks first.
template <typename Controller> Controller& attachedController(Launch& launch)
{
    if (auto* found = launch.findChild<Controller*>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new Controller(launch);
}

} // namespace quillon::window
