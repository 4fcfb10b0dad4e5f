// The main window's load and unload steps, its frame layout, the tray and the refresh key.
#include "window/launch.h"

#include "platform/close_by_code.h"
#include "platform/folder_entries.h"
#include "platform/process_folder.h"
#include "platform/twips.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "services/settings_store.h"
#include "services/stored_numbers.h"
#include "services/zip_access.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/radio_menus.h"
#include "widgets/tab_order.h"
#include "widgets/tray_icon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPixmap>

#include <climits>

namespace quillon::window {

using platform::MsgBox;
using services::GetSetting;
using services::SaveSetting;

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kTrayTip = QStringLiteral("Click here to activate Quillon");

// The command line as one path: the arguments joined by blanks; double quotes are taken out
// only when the text as given names no file (quotes are legal in file names here).
QString commandLinePath(const QStringList& args)
{
    QString text = args.join(QLatin1Char(' '));
    if (text.trimmed().isEmpty())
        return QString();
    if (!QFileInfo::exists(text)) {
        const QString unquoted = QString(text).remove(QLatin1Char('"'));
        if (!unquoted.trimmed().isEmpty())
            text = unquoted;
    }
    return QFileInfo(text).absoluteFilePath();
}

// Greeting days ("ddmm") and their titles.
struct Greeting
{
    const char* day;
    const char* title;
};
constexpr Greeting kGreetings[] = {
    {"1403", "Happy birthday, Tavik! - Quillon"},
    {"0207", "Happy birthday to Tavik's mother! - Quillon"},
    {"2110", "Happy birthday to Tavik's brother! - Quillon"},
};

QWidget* findTopLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- load

bool Launch::startUp(const QStringList& args)
{
    // What became of the settings store is said before any other message.
    services::ReportStoreNotices();
    ShownEntry = QStringLiteral(" ");
    TrayIcon = std::make_unique<widgets::clsTrayIcon>();
    connect(TrayIcon.get(), &widgets::clsTrayIcon::MouseMove, this, &Launch::Form_MouseMove);
    RefreshFavoritesMenu();
    if (hooks.createTabStrip)
        hooks.createTabStrip();
    if (hooks.createTrackbars)
        hooks.createTrackbars();

    const QString path = commandLinePath(args);
    if (!path.isEmpty()) {
        takeKeyboard();
        m_shutDown = true; // this path ends the program without the unload steps
        // The window shows during the run; its toolbar shows its pictures there too.
        setButtonPictures();
        fitCaptions();
        if (hooks.openAndLaunchRom)
            hooks.openAndLaunchRom(path);
        return false;
    }

    if (hooks.setPaneDefaults)
        hooks.setPaneDefaults();
    if (hooks.hookSliders)
        hooks.hookSliders();
    setMenuPictures();
    widgets::SetRadioMenus({{mnu_sortsub[0], mnu_sortsub[1]},
                            {mnu_showsub[0], mnu_showsub[1]},
                            {mnuTitle[0], mnuTitle[1]}});
    if (hooks.setPanePictures)
        hooks.setPanePictures();
    setButtonPictures();
    if (layoutHooks.loadInterfaceSettings)
        layoutHooks.loadInterfaceSettings();
    loadRecentFolders();
    openLastFolder();
    platform::dropReadAhead();
    if (hooks.checkFirstRun)
        hooks.checkFirstRun();
    applyInterfaceLock();
    takeKeyboard();
    show();
    QCoreApplication::processEvents();
    // The panes have their restored sizes now that the window shows.
    fitCaptions();
    if (hooks.paintTabs)
        hooks.paintTabs();
    CheckSelectionChange();
    if (!services::CheckUnzipDllVersion())
        MsgBox(QStringLiteral("The unzipping dlls found in your system are outdated. Get the "
                              "latest version in info-ZIP or Quillon's homepage (read docs)"),
               platform::kMsgCritical);
    greet();
    return true;
}

void Launch::takeKeyboard()
{
    // Tab walks the controls as they stand; the arrow keys move through the list at once.
    widgets::orderTabsByPlace(this);
    List1->setFocus();
}

void Launch::RefreshFavoritesMenu()
{
    if (browserHooks.refreshFavoritesMenu)
        browserHooks.refreshFavoritesMenu();
}

void Launch::setMenuPictures()
{
    const std::pair<QAction*, const char*> pictures[] = {
        {mnu_copy, "copia.xpm"},    {mnu_delete, "lixo.xpm"}, {mnu_infos, "prop.xpm"},
        {mnu_opendir, "pasta.xpm"}, {mnu_header, "edit.xpm"}, {mnu_crc, "arrumar.xpm"},
        {mnu_lista, "lista.xpm"},   {mnu_move, "move.xpm"},   {mnu_sobre, "sobre.xpm"},
    };
    // Each item keeps its caption, shortcut and check mark beside the picture.
    for (const auto& [item, name] : pictures)
        widgets::SetMenuItemBitmap(
            item, widgets::menuPicture(QImage(QStringLiteral(":/icons/") + QLatin1String(name))));
}

void Launch::setButtonPictures()
{
    const std::pair<ToolbarButton*, const char*> pictures[] = {
        {btnProp, "prop.xpm"},   {btnDeleta, "lixo.xpm"}, {btnheader, "edit.xpm"},
        {btncrc, "arrumar.xpm"}, {Btnlista, "lista.xpm"}, {BtnImagem, "camera.xpm"},
        {BtnSobre, "sobre.xpm"},
    };
    // The buttons leave out their mask colour (green) themselves.
    for (const auto& [button, name] : pictures)
        button->setPicture(
            widgets::StdPicture::bitmap(QPixmap(QStringLiteral(":/icons/") + QLatin1String(name))));
}

void Launch::loadRecentFolders()
{
    for (int i = 0; i <= 4; ++i) {
        const QString value = GetSetting(kSettings, QStringLiteral("dir%1").arg(i));
        if (value.isEmpty())
            break;
        setRecentDir(i, value);
    }
}

void Launch::readLastFolderAhead()
{
    // The setting is read there too: the store is safe to share, and its opening takes a while.
    platform::readRegularFilesAhead([] {
        const QString value = GetSetting(kSettings, QStringLiteral("dir0"));
        // An archive is not read so; a location that is gone fails there.
        return value.isEmpty() || services::IsZipArchive(value) ? QString()
                                                                : services::GetCurrentFolder(value);
    });
}

void Launch::openLastFolder()
{
    const QString value = GetSetting(kSettings, QStringLiteral("dir0"));
    if (value.isEmpty())
        return;
    setDiret(value);
    // The folder that holds the location: up to and including its last "/".
    const qsizetype slash = value.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        platform::setProcessFolder(value.left(slash + 1));
}

void Launch::applyInterfaceLock()
{
    const StoredInterfaceLock stored =
        layoutHooks.storedInterfaceLock ? layoutHooks.storedInterfaceLock() : StoredInterfaceLock{};
    if (!stored.locked)
        return;
    mnu_lockcont->setText(kLockedCaption);
    if (!stored.hidesMenus)
        return;
    // Every menu control of the tree, those added after the window was built included.
    std::function<void(const QList<QAction*>&)> hideAll = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            const QString name = action->objectName();
            if (name != QLatin1String("mnu_opt") && name != QLatin1String("mnu_lockcont"))
                action->setVisible(false);
            if (QMenu* sub = action->menu())
                hideAll(sub->actions());
        }
    };
    hideAll(menuBar()->actions());
    pictool->setVisible(false);
}

void Launch::greet()
{
    const QString day = today().toString(QStringLiteral("ddMM"));
    for (const Greeting& g : kGreetings) {
        if (day == QLatin1String(g.day)) {
            setWindowTitle(QString::fromUtf8(g.title));
            return;
        }
    }
}

// ---------------------------------------------------------------- unload

void Launch::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (mnu_save->isChecked() && hooks.saveEmuOptions) {
        // Per-cartridge values with nothing selected would belong to no entry.
        if (!mnu_savcart->isChecked())
            hooks.saveEmuOptions(kSettings);
        else if (!selectedEntry().isEmpty())
            hooks.saveEmuOptions(QStringLiteral("Cartridge"));
    }
    // The preview stores its position as it closes.
    if (mnu_preview->isChecked())
        platform::closeByCode(findTopLevel(QStringLiteral("frmPic")));
    SaveSetting(kSettings, QStringLiteral("LaunchX"), QString::number(formLeftTwips()));
    SaveSetting(kSettings, QStringLiteral("LaunchY"), QString::number(formTopTwips()));
    if (hooks.releaseTrackbars)
        hooks.releaseTrackbars();
    if (hooks.releaseTabStrip)
        hooks.releaseTabStrip();
    Timer1->stop();
    // Every other window closes once, by code: those that refuse the user's close accept it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w))
            platform::closeByCode(w);
    }
    // Launches still waiting for their emulator clean up before the program goes.
    if (hooks.finishPendingLaunches)
        hooks.finishPendingLaunches();
}

void Launch::closeEvent(QCloseEvent* event)
{
    shutdown();
    event->accept();
    // The program ends with its main window, whatever loop is running and whatever window is
    // left.
    if (endProgram)
        endProgram();
}

// ---------------------------------------------------------------- keys

void Launch::Form_KeyDown(int keyCode)
{
    if (keyCode == Qt::Key_F5)
        MontaFile();
}

bool Launch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        Form_Resize();
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Key preview: the window sees each key once, before the control with the focus; the
        // key goes on to that control. A key re-sent to parents is not seen again.
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool firstReceiver = focus ? widget == focus : widget == this;
        if (firstReceiver && widget->window() == this)
            Form_KeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- geometry in twips

int Launch::menuBarAllowance() const
{
    // Once shown the client area starts below the real menu bar.
    if (isVisible() && centralWidget()->y() > 0)
        return centralWidget()->y();
    return menuBar()->sizeHint().height();
}

int Launch::formWidthTwips() const
{
    return platform::pixelsToTwips(width() + kFrameWidthPx);
}

int Launch::formHeightTwips() const
{
    return platform::pixelsToTwips(height() - menuBarAllowance() + kFrameHeightPx);
}

void Launch::setFormSizeTwips(int width, int height)
{
    const int clientWidth = std::max(1, platform::twipsToWholePixels(width) - kFrameWidthPx);
    const int clientHeight = std::max(1, platform::twipsToWholePixels(height) - kFrameHeightPx);
    resize(clientWidth, clientHeight + menuBarAllowance());
}

int Launch::formLeftTwips() const
{
    return platform::pixelsToTwips(pos().x());
}

int Launch::formTopTwips() const
{
    return platform::pixelsToTwips(pos().y());
}

void Launch::moveFormTwips(double left, double top)
{
    move(platform::twipsToPixelsHalfEven(left), platform::twipsToPixelsHalfEven(top));
}

// ---------------------------------------------------------------- resize and tray

void Launch::Form_Resize()
{
    if (!isMinimized()) {
        QWidget* client = centralWidget();
        const int cw = client->width();
        const int ch = client->height();
        const int workHeight = ch - pictool->height() - picstatus->height();
        // A negative height would fail: the work area then keeps its previous height.
        picfundo->resize(cw, workHeight >= 0 ? workHeight : picfundo->height());
        Line1->setGeometry(0, 0, cw, 1);
        pictool->resize(cw, pictool->height());
        picstatus->move(0, ch - picstatus->height());
        picstatus->resize(cw, picstatus->height());
        pictool->update();
        BtnSobre->move(pictool->width() - BtnSobre->width() - 4, BtnSobre->y());
    }
    if (isLocked())
        enforceLockedSize();
}

void Launch::enforceLockedSize()
{
    // Deferred, and only when the size differs, so a window manager's resize is not fought
    // from inside its own resize event.
    if (m_lockResizePending)
        return;
    m_lockResizePending = true;
    QTimer::singleShot(0, this, [this] {
        m_lockResizePending = false;
        if (isMinimized() || isMaximized() || isFullScreen())
            return;
        // An absent value is the default; one that is no number leaves that dimension.
        const auto readTwips = [](const QString& key, const QString& byDefault, int current) {
            return services::readWhole(GetSetting(kSettings, key, byDefault), INT_MIN, INT_MAX)
                .value_or(current);
        };
        const int w = readTwips(QStringLiteral("WF"), QStringLiteral("9900"), formWidthTwips());
        const int h = readTwips(QStringLiteral("HF"), QStringLiteral("5190"), formHeightTwips());
        if (w != formWidthTwips() || h != formHeightTwips())
            setFormSizeTwips(w, h);
    });
}

void Launch::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized() && mnuTray->isChecked() && TrayIcon && TrayIcon->available()) {
        // Hiding from inside the state change upsets some window managers: defer it.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hideIntoTray();
        });
    }
    Form_Resize();
}

void Launch::hideIntoTray()
{
    hide();
    TrayIcon->PoeNoTray(this, kTrayTip);
}

void Launch::Form_MouseMove(int x)
{
    if (x != widgets::kTrayLeftDown || isVisible())
        return;
    showNormal();
    raise();
    activateWindow();
    TrayIcon->TiraDoTray();
}

void Launch::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
}

} // namespace quillon::window
