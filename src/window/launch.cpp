/*
 * Builds the main window's menus, toolbar, work area and status strip, and holds small commands
 * that enable them or read their state. The constructor makes the menus, then the frame, then sets
 * the size and connects the file type items and the quit. The menu helpers record what they make
 * in m_menuControls, in creation order. Some captions double as state: isZipMode() and isLocked()
 * compare them with constants, so whoever rewrites such a text also switches the mode.
 */
#include "window/launch.h"

#include "cart/rom_layout.h"
#include "platform/system_colors.h"
#include "platform/text_rules.h"
#include "platform/user_dialogs.h"
#include "services/file_types.h"
#include "services/settings_store.h"
#include "widgets/caption_fit.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/radio_menus.h"
#include "widgets/tray_icon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace quillon::window {

using platform::MsgBox;
using services::GetSetting;
using services::SaveSetting;

namespace {

constexpr widgets::OleColor kGreenKey = 0x00FF00;

// The toolbar strip, a raised frame around its whole area.
class ToolStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        widgets::DrawBevel(p, size(), 1, platform::kSysButtonHighlight, platform::kSysButtonShadow,
                           0, -1, &palette());
    }
};

// The status strip: six sunken frames; the last one reaches the right edge. A frame reaches
// at least to its design edge and always around its panel, should that have been widened.
class StatusStrip : public QWidget
{
public:
    using QWidget::QWidget;

    QList<QLabel*> panels;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        // A frame around each panel, one pixel clear of it, and a last one to the strip's end.
        // Shadow on top and left, highlight on bottom and right: sunken. A frame's right edge
        // lies one pixel past its right line.
        int previousEdge = -2;
        // The loop runs one step past the last panel, and that step draws the frame up to width().
        // At the design places the first panel spans pixels 2 to 66, so its frame runs from -2 + 2
        // = 0 to 66 + 2 = 68, and the next starts at 70. Each frame starts from the edge of the
        // one before, so panels must be listed from left to right, and a widened panel moves the
        // frames after it.
        for (qsizetype i = 0; i <= panels.size(); ++i) {
            const int left = previousEdge + 2;
            const int edge = i < panels.size() ? panels[i]->geometry().right() + 2 : width();
            widgets::DrawBevel(p, size(), 1, platform::kSysButtonShadow,
                               platform::kSysButtonHighlight, left, edge, &palette());
            previousEdge = edge;
        }
    }
};

} // namespace

Launch::Launch(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("launch"));
    setWindowTitle(platform::kAppTitle);
    buildMenus();
    buildFrame();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillon.xpm")));
    // At 15 twips to the pixel this is 660 x 346; less the nominal frame of 8 x 46 it leaves a
    // client area of 652 x 300 pixels.
    setFormSizeTwips(9900, 5190);

    // Each "Register file types" item registers its class and extension.
    for (const services::FileTypeMenuItem& type : services::FileTypeMenuItems()) {
        // The item is found by the objectName that addItem() gave it, so menuName has to match
        // that text exactly; an entry without an item is passed over.
        if (auto* item = mnu_regtypes->findChild<QAction*>(type.menuName)) {
            // The entry is captured by value, since the loop's reference is gone by the time the
            // item is clicked.
            connect(item, &QAction::triggered, this,
                    [type] { services::RegisterFileType(type.className, type.extension); });
        }
    }

    // On the application object the filter sees events for the main thread's other objects too,
    // not just for this window's widgets, so eventFilter() has to tell them apart by watched.
    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Launch::shutdown);
}

// Takes the application-wide filter off first, so that it sends nothing here while the window
// comes apart. destroying() is emitted from the destructor body because the members and child
// widgets are still whole then; both are gone once the base destructors have run.
Launch::~Launch()
{
    qApp->removeEventFilter(this);
    emit destroying();
}

// ---------------------------------------------------------------- building

QMenu* Launch::addMenu(QMenu* parent, const char* name, const QString& caption)
{
    QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    // The menu and its action share one name, so a search by name must also give the type. The
    // list takes the action, as enabling and hiding a menu goes through it.
    menu->menuAction()->setObjectName(QLatin1String(name));
    m_menuControls.append(menu->menuAction());
    return menu;
}

QAction* Launch::addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    m_menuControls.append(item);
    return item;
}

void Launch::addSeparator(QMenu* menu)
{
    m_menuControls.append(menu->addSeparator());
}

void Launch::buildMenus()
{
    mnu_file = addMenu(nullptr, "mnu_file", QStringLiteral("&File"));
    mnu_copy = addItem(mnu_file, "mnu_copy", QStringLiteral("Copy..."));
    mnu_move = addItem(mnu_file, "mnu_move", QStringLiteral("Move..."));
    mnu_delete = addItem(mnu_file, "mnu_delete", QStringLiteral("Delete..."));
    mnu_delete->setShortcut(QKeySequence(Qt::Key_Delete));
    mnu_ren = addItem(mnu_file, "mnu_ren", QStringLiteral("&Rename..."));
    addSeparator(mnu_file);
    mnu_infos = addItem(mnu_file, "mnu_infos", QStringLiteral("Properties..."));
    mnu_infos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    mnu_dir = addMenu(nullptr, "mnu_dir", QStringLiteral("Directory"));
    mnu_opendir = addItem(mnu_dir, "mnu_opendir", QStringLiteral("Open ROM Directory..."));
    mnu_openzip = addItem(mnu_dir, "mnu_openzip", QStringLiteral("Open &ZIP Directory..."));
    addSeparator(mnu_dir);
    // Five slots for recent folders, without text and hidden at first. addItem() gives them all
    // the same name, which the indexed one replaces at once; the lambda copies i, so slot 3 calls
    // mnu_dirs_Click(3).
    for (int i = 0; i < 5; ++i) {
        mnu_dirs[i] = addItem(mnu_dir, "mnu_dirs", QString());
        mnu_dirs[i]->setObjectName(QStringLiteral("mnu_dirs(%1)").arg(i));
        mnu_dirs[i]->setVisible(false);
        connect(mnu_dirs[i], &QAction::triggered, this, [this, i] { mnu_dirs_Click(i); });
    }
    connect(mnu_opendir, &QAction::triggered, this, &Launch::mnu_opendir_Click);
    connect(mnu_openzip, &QAction::triggered, this, &Launch::mnu_openzip_Click);

    mnufavorite = addMenu(nullptr, "mnufavorite", QStringLiteral("Fa&vorites"));
    mnu_addfav = addItem(mnufavorite, "mnu_addfav", QStringLiteral("&Add to favorites..."));
    mnu_orgfav = addItem(mnufavorite, "mnu_orgfav", QStringLiteral("&Remove favorites..."));
    bar15 = mnufavorite->addSeparator();
    bar15->setObjectName(QStringLiteral("bar15"));
    m_menuControls.append(bar15);
    mnu_fav.append(addItem(mnufavorite, "mnu_fav(0)", QString()));
    mnu_fav[0]->setVisible(false);

    mnu_conv = addMenu(nullptr, "mnu_conv", QStringLiteral("&Convert"));
    mnu_convBIN =
        addItem(mnu_conv, "mnu_convBIN", QStringLiteral("to Super Magic Drive &Binary (BIN)"));
    mnu_convSMD =
        addItem(mnu_conv, "mnu_convSMD", QStringLiteral("to Super Magic Drive &Interleaved (SMD)"));
    mnu_convMD = addItem(mnu_conv, "mnu_convMD", QStringLiteral("to &Multi Game Doctor (MD)"));

    // Item positions count separators: Create ROM List... is item 15.
    mnu_tool = addMenu(nullptr, "mnu_tool", QStringLiteral("&Tools"));
    mnu_header = addItem(mnu_tool, "mnu_header", QStringLiteral("Set Header Information..."));
    mnu_crc = addItem(mnu_tool, "mnu_crc", QStringLiteral("Check CRC"));
    mnu_getcrc = addItem(mnu_tool, "mnu_getcrc", QStringLiteral("R&estore CRC"));
    // This sets the item's own flag, which EnableFileCommands() and Ativado() leave alone: they
    // switch the whole menu through its action.
    mnu_getcrc->setEnabled(false);
    addSeparator(mnu_tool);
    mnu_split = addItem(mnu_tool, "mnu_split", QStringLiteral("&Split ROM..."));
    mnu_join = addItem(mnu_tool, "mnu_join", QStringLiteral("&Join ROMs"));
    mnu_joinany = addItem(mnu_tool, "mnu_joinany", QStringLiteral("Join Files..."));
    addSeparator(mnu_tool);
    mnu_patch = addItem(mnu_tool, "mnu_patch", QStringLiteral("Dynamic &patching..."));
    mnu_tirapatch = addItem(mnu_tool, "mnu_tirapatch", QStringLiteral("Remove dynamic patches..."));
    mnu_ips2dyn =
        addItem(mnu_tool, "mnu_ips2dyn", QStringLiteral("Convert IPS to Dynamic Patch..."));
    addSeparator(mnu_tool);
    mnu_criaIPS = addItem(mnu_tool, "mnu_criaIPS", QStringLiteral("C&reate IPS..."));
    mnu_aplicaIPS = addItem(mnu_tool, "mnu_aplicaIPS", QStringLiteral("&Apply IPS..."));
    addSeparator(mnu_tool);
    // Counted from 0: items at 0 to 2, a separator at 3, items 4 to 6, separator 7, items 8 to 10,
    // separator 11, items 12 and 13, separator 14, and this one at 15.
    mnu_lista = addItem(mnu_tool, "mnu_lista", QStringLiteral("Create ROM List..."));

    mnu_opt = addMenu(nullptr, "mnu_opt", QStringLiteral("&Options"));
    mnu_sort = addMenu(mnu_opt, "mnu_sort", QStringLiteral("&Sort ROMs by"));
    mnu_sortsub[0] = addItem(mnu_sort, "mnu_sortsub(0)", QStringLiteral("&Name"));
    mnu_sortsub[1] = addItem(mnu_sort, "mnu_sortsub(1)", QStringLiteral("&Type"));
    mnu_show = addMenu(mnu_opt, "mnu_show", QStringLiteral("Sho&w"));
    mnu_showsub[0] = addItem(mnu_show, "mnu_showsub(0)", QStringLiteral("&All files"));
    mnu_showsub[1] = addItem(mnu_show, "mnu_showsub(1)", QStringLiteral("&Rom files"));
    mnuNomeCapt = addMenu(mnu_opt, "mnuNomeCapt", QStringLiteral("Window's title"));
    mnuTitle[0] = addItem(mnuNomeCapt, "mnuTitle(0)", QStringLiteral("Overseas name"));
    mnuTitle[1] = addItem(mnuNomeCapt, "mnuTitle(1)", QStringLiteral("Domestic name"));
    // The three pairs share one loop, with i as the index handed to each handler. Nothing here
    // ties the items of a pair together: on a click Qt toggles the clicked one before triggered
    // goes out, and the marks of the pair are left to the handlers.
    for (int i = 0; i < 2; ++i) {
        for (QAction* item : {mnu_sortsub[i], mnu_showsub[i], mnuTitle[i]})
            item->setCheckable(true);
        connect(mnu_sortsub[i], &QAction::triggered, this, [this, i] { mnu_sortsub_Click(i); });
        connect(mnu_showsub[i], &QAction::triggered, this, [this, i] { mnu_showsub_Click(i); });
        connect(mnuTitle[i], &QAction::triggered, this, [this, i] { mnuTitle_Click(i); });
    }
    addSeparator(mnu_opt);
    mnu_directories = addMenu(mnu_opt, "mnu_directories", QStringLiteral("Directories"));
    mnu_locateGen = addItem(mnu_directories, "mnu_locateGen", QStringLiteral("Search GenEm..."));
    mnu_locatenew = addItem(mnu_directories, "mnu_locatenew", QStringLiteral("Search GenEmnew..."));
    mnu_locateGenecyst =
        addItem(mnu_directories, "mnu_locateGenecyst", QStringLiteral("Search Genecyst..."));
    mnu_locateKGen = addItem(mnu_directories, "mnu_locateKGen", QStringLiteral("Search KGen..."));
    mnu_locateSDD =
        addItem(mnu_directories, "mnu_locateSDD", QStringLiteral("Search Display Doctor..."));
    mnu_locateSDD->setVisible(false);
    mnu_settemp =
        addItem(mnu_directories, "mnu_settemp", QStringLiteral("Set temporary directory..."));
    connect(mnu_settemp, &QAction::triggered, this, &Launch::mnu_settemp_Click);
    mnu_picprev = addMenu(mnu_opt, "mnu_picprev", QStringLiteral("&Picture Preview"));
    mnu_preview = addItem(mnu_picprev, "mnu_preview", QStringLiteral("&Activated"));
    mnu_preview->setCheckable(true);
    mnu_previmg =
        addItem(mnu_picprev, "mnu_previmg", QStringLiteral("&Set image for cartridge..."));
    mnu_delprevimg =
        addItem(mnu_picprev, "mnu_delprevimg", QStringLiteral("&Reset image for cartridge"));
    addSeparator(mnu_opt);
    mnuTray = addItem(mnu_opt, "mnuTray", QStringLiteral("Minimize in Tray"));
    mnuTray->setCheckable(true);
    addSeparator(mnu_opt);
    mnu_savagora = addItem(mnu_opt, "mnu_savagora", QStringLiteral("Save General Settings &Now"));
    mnu_savcart =
        addItem(mnu_opt, "mnu_savcart", QStringLiteral("Save Settings for All &Cartridges"));
    mnu_savcart->setCheckable(true);
    mnu_save = addItem(mnu_opt, "mnu_save", QStringLiteral("Save Settings on E&xit"));
    mnu_save->setCheckable(true);
    mnu_savthiscart =
        addItem(mnu_opt, "mnu_savthiscart", QStringLiteral("Save Settings for &This Cartridge"));
    mnu_del = addItem(mnu_opt, "mnu_del", QStringLiteral("&Delete Settings of This Cartridge"));
    mnu_delgeral = addItem(mnu_opt, "mnu_delgeral", QStringLiteral("Delete &General Settings"));
    addSeparator(mnu_opt);
    mnu_savcont = addItem(mnu_opt, "mnu_savcont", QStringLiteral("Save &Interface Settings"));
    mnu_delcont = addItem(mnu_opt, "mnu_delcont", QStringLiteral("Delete I&nterface Settings"));
    mnu_lockcont = addItem(mnu_opt, "mnu_lockcont", QStringLiteral("&Lock Interface Settings..."));
    addSeparator(mnu_opt);
    mnu_regtypes = addMenu(mnu_opt, "mnu_regtypes", QStringLiteral("Register file types"));
    mnu_regbin =
        addItem(mnu_regtypes, "mnu_regbin", QStringLiteral("Super Magic Drive &Binary (BIN)"));
    mnu_regsmd =
        addItem(mnu_regtypes, "mnu_regsmd", QStringLiteral("Super Magic Drive &Interleaved (SMD)"));
    mnu_regsplit =
        addItem(mnu_regtypes, "mnu_regsplit", QStringLiteral("Super Magic Drive &Splitted (1)"));
    mnu_regmd = addItem(mnu_regtypes, "mnu_regmd", QStringLiteral("Multi &Game Doctor (MD)"));

    mnu_ajuda = addMenu(nullptr, "mnu_ajuda", QStringLiteral("&Help"));
    mnu_docs = addItem(mnu_ajuda, "mnu_docs", QStringLiteral("&Documentation"));
    addSeparator(mnu_ajuda);
    mnu_sobre = addItem(mnu_ajuda, "mnu_sobre", QStringLiteral("About"));
}

ToolbarButton* Launch::addToolbarButton(const char* name, const QString& tip, int left)
{
    auto* button = new ToolbarButton(pictool);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // Picture only: no caption, one ring that shows on hover and press.
    button->setCaption(QString());
    button->setBorderWidth(1);
    button->setMaskColor(kGreenKey);
    button->setGeometry(left, 4, 20, 20);
    return button;
}

QLabel* Launch::addStatusLabel(const char* name, int left, int width)
{
    auto* label = new QLabel(picstatus);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    // A size in pixels, not points, so the text does not grow with the screen's DPI setting inside
    // a label that is fixed at 14 pixels high.
    font.setPixelSize(11);
    label->setFont(font);
    label->setGeometry(left, 2, width, 14);
    return label;
}

// Stacks the client area from the top: the line at 0, the toolbar from 1 to 28 (1 + 27), the work
// area from 28 to 284 (28 + 256) and the status strip from 284 to 301 (284 + 17). Containers come
// before their contents, since each child takes its parent on creation.
void Launch::buildFrame()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    client->installEventFilter(this);

    Line1 = new QWidget(client);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setAutoFillBackground(true);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::Window, linePalette.color(QPalette::Dark));
    Line1->setPalette(linePalette);
    Line1->setGeometry(0, 0, 650, 1);

    pictool = new ToolStrip(client);
    pictool->setObjectName(QStringLiteral("pictool"));
    pictool->setGeometry(0, 1, 650, kToolbarHeight);
    btnProp = addToolbarButton("btnProp", QStringLiteral("Properties"), 5);
    btnDeleta = addToolbarButton("btnDeleta", QStringLiteral("Delete"), 32);
    btnheader = addToolbarButton("btnheader", QStringLiteral("Set header information..."), 59);
    btncrc = addToolbarButton("btncrc", QStringLiteral("Check CRC"), 86);
    Btnlista = addToolbarButton("Btnlista", QStringLiteral("Create ROM List..."), 113);
    BtnImagem = addToolbarButton("BtnImagem", QStringLiteral("Set preview image"), 140);
    BtnSobre = addToolbarButton("BtnSobre", QStringLiteral("About Quillon"), 650 - 24);
    connect(btnProp, &widgets::CmdX::Click, this, &Launch::btnProp_Click);
    connect(btnDeleta, &widgets::CmdX::Click, this, &Launch::btnDeleta_Click);
    connect(btnheader, &widgets::CmdX::Click, this, &Launch::btnheader_Click);
    connect(btncrc, &widgets::CmdX::Click, this, &Launch::btncrc_Click);
    connect(Btnlista, &widgets::CmdX::Click, this, &Launch::Btnlista_Click);
    connect(BtnImagem, &widgets::CmdX::Click, this, &Launch::BtnImagem_Click);
    connect(BtnSobre, &widgets::CmdX::Click, this, &Launch::BtnSobre_Click);

    // Borderless, so a child's position is its offset from the container's rectangle.
    picfundo = new QWidget(client);
    picfundo->setObjectName(QStringLiteral("picfundo"));
    picfundo->setGeometry(0, 28, 650, 256);

    List1 = new widgets::EntryList(picfundo);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setUniformItemSizes(true);
    List1->setGeometry(5, 11, 214, 186);

    auto* strip = new StatusStrip(client);
    // Has to be set before addStatusLabel() runs, as the labels take picstatus as their parent;
    // strip keeps the derived type, through which panels is reached.
    picstatus = strip;
    picstatus->setObjectName(QStringLiteral("picstatus"));
    picstatus->setGeometry(0, 284, 650, kStatusHeight);
    txtFiles = addStatusLabel("txtFiles", 2, 65);
    txtbits = addStatusLabel("txtbits", 71, 65);
    txtRAM = addStatusLabel("txtRAM", 140, 123);
    txtarquivo = addStatusLabel("txtarquivo", 267, 88);
    txtTipo = addStatusLabel("txtTipo", 359, 190);
    strip->panels = {txtFiles, txtbits, txtRAM, txtarquivo, txtTipo};
    widgets::setShownCaptions(txtarquivo,
                              {kZipFileCaption, kNormalArchiveCaption, kReadOnlyArchive});
    QStringList formats;
    for (const QString& type :
         {cart::kTypeBin, cart::kTypeSmd, cart::kTypeMd, cart::kTypeSplitFirst, cart::kTypeNoRom})
        formats << cart::GetFormatName(type);
    widgets::setShownCaptions(txtTipo, formats);
}

// The panes are looked up by objectName since other code puts them on the window, and one that is
// not there is skipped. The update() at the end is needed because the strip paints its frames
// around the labels, so they must be drawn anew when a label grows.
void Launch::fitCaptions()
{
    for (const char* pane : {"TabGen", "TabCyst", "TabK", "picfundo"}) {
        if (auto* w = findChild<QWidget*>(QLatin1String(pane)))
            widgets::fitCaptions(w);
    }
    widgets::fitCaptions(picstatus);
    picstatus->update();
}

// ---------------------------------------------------------------- toolbar

// Each button runs its menu command exactly as the item does, even while the item is disabled:
// the button's own state is what guards it.
void Launch::btnProp_Click()
{
    // The signal is emitted directly because QAction::trigger() is ignored on an item switched off
    // with setEnabled(false). The argument is the checked state, false as the item is not
    // checkable.
    emit mnu_infos->triggered(false);
}
void Launch::btnDeleta_Click()
{
    emit mnu_delete->triggered(false);
}
void Launch::btnheader_Click()
{
    emit mnu_header->triggered(false);
}
void Launch::btncrc_Click()
{
    emit mnu_crc->triggered(false);
}
void Launch::Btnlista_Click()
{
    emit mnu_lista->triggered(false);
}
void Launch::BtnImagem_Click()
{
    emit mnu_previmg->triggered(false);
}
void Launch::BtnSobre_Click()
{
    emit mnu_sobre->triggered(false);
}

// update() only queues the repaint: the frames are drawn when control is back in the event loop,
// and several calls before that merge into one.
void Launch::picstatus_Paint()
{
    picstatus->update();
}

// ---------------------------------------------------------------- command enabling

void Launch::EnableFileCommands(bool enabled)
{
    // Without a file the titles of three menus turn into the hint itself, so a search for these
    // menus has to go by objectName and not by title.
    mnu_file->setTitle(enabled ? QStringLiteral("&File") : kSelectAFile);
    mnu_file->menuAction()->setEnabled(enabled);
    mnu_tool->setTitle(enabled ? QStringLiteral("&Tools") : kSelectAFile);
    mnu_tool->menuAction()->setEnabled(enabled);
    mnu_conv->setTitle(enabled ? QStringLiteral("&Convert") : kSelectAFile);
    mnu_conv->menuAction()->setEnabled(enabled);
    // The Options menu stays usable without a file, so its items for the selected cartridge are
    // switched one by one, and mnu_picprev below as a whole submenu.
    mnu_savthiscart->setEnabled(enabled);
    mnu_addfav->setEnabled(enabled);
    mnu_del->setEnabled(enabled);
    for (ToolbarButton* b : {btnProp, btnDeleta, btnheader, btncrc, Btnlista, BtnImagem})
        b->setEnabled(enabled);
    mnu_picprev->menuAction()->setEnabled(enabled);
}

// Switches the work area, all seven top-level menus and the toolbar together. It keeps no record
// of earlier states: Ativado(true) also enables what EnableFileCommands(false) had turned off, and
// it leaves the menu titles as they are. The order of the two calls therefore decides the result.
void Launch::Ativado(bool enabled)
{
    // Disabling the parent disables List1 and the panes with it; on enabling, Qt leaves a child
    // disabled if that child was switched off on its own.
    picfundo->setEnabled(enabled);
    for (QMenu* m : {mnu_file, mnu_opt, mnu_tool, mnu_conv, mnu_ajuda, mnu_dir, mnufavorite})
        m->menuAction()->setEnabled(enabled);
    for (ToolbarButton* b : {btnProp, btnDeleta, btnheader, btncrc, Btnlista, BtnImagem, BtnSobre})
        b->setEnabled(enabled);
    mnu_picprev->menuAction()->setEnabled(enabled);
}

bool Launch::isZipMode() const
{
    // The label's text is what records the mode, so writing any other text into txtarquivo ends
    // ZIP mode for the callers of this method.
    return txtarquivo->text() == kZipFileCaption;
}

bool Launch::isLocked() const
{
    // buildMenus() gives the item a different caption, so a new window counts as unlocked until
    // the text becomes kLockedCaption, ampersand included.
    return mnu_lockcont->text() == kLockedCaption;
}

QString Launch::selectedEntry() const
{
    // In a Qt view the current row and the selected row are separate: a row can stay current after
    // its selection is cleared. Both are asked, and a row that is current only gives an empty
    // string.
    const int row = List1->currentRow();
    return List1->isRowSelected(row) ? List1->text(row) : QString();
}

// Counts the rows above the current one that carry exactly the same text, starting from 1. With
// the rows a.bin, b.bin, a.bin and the third selected, row 0 matches and row 1 does not, so the
// answer is 2. Without a selection the loop does not run and the answer is still 1, so 1 alone
// does not show that something is selected.
int Launch::selectedMemberOccurrence() const
{
    const QString entry = selectedEntry();
    int occurrence = 1;
    for (int row = 0; !entry.isEmpty() && row < List1->currentRow(); ++row)
        if (List1->text(row) == entry)
            ++occurrence;
    return occurrence;
}

} // namespace quillon::window
