/*
 * Shows the properties of the file picked in the main window and applies changes to its attributes
 * and, for an image, its header. The constructor builds the widgets alone; Form_Load then settles
 * PropPath, creates the tab strip and fills the pages, so it must run before Apply has a file to
 * work on. PropTab is null until then, and the strip's handlers check for that. The enabled state
 * of Apply marks pending changes: a mouse release on a check box sets it, loading and a completed
 * Apply clear it, and OK applies only while it is set.
 */
#include "tools/frm_prop.h"

#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "tools/file_properties.h"
#include "tools/form_guard.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/picture_box.h"
#include "widgets/tab_order.h"
#include "widgets/tab_strip.h"
#include "window/launch.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QShortcut>

namespace quillon::tools {

using platform::BinaryFile;

namespace {

// The pages lie inside the strip's rectangle, which starts at 6, 6 and ends at 394, 350: they span
// 10 to 390 across and 32 to 346 down, leaving 26 pixels above them for the tabs.
constexpr int kPageLeft = 10;
constexpr int kPageTop = 32;
constexpr int kPageWidth = 380;
constexpr int kPageHeight = 314;
// Serves both as the strip's caption and as the mark hasRomPage compares with, so the two uses
// must stay the same text.
const QString kBothPages = QStringLiteral("General|ROM");

} // namespace

frmProp::frmProp(window::Launch& launch)
    : QDialog(&launch, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_launch(launch)
{
    setObjectName(QStringLiteral("frmProp"));
    // The main window stays usable while the dialog is open, so its selection may change; the
    // handlers therefore work on the stored PropPath.
    setModal(false);
    buildControls();
    // Needs the finished widgets, so it comes after buildControls.
    widgets::orderTabsByPlace(this);
}

// The dialog's own members go before its widgets, and a shown dialog hides as its widgets go: the
// page strip's focus-out must not reach a handler whose tab strip is already released.
frmProp::~frmProp()
{
    disconnect(picTab, nullptr, this, nullptr);
}

void frmProp::buildControls()
{
    setFixedSize(400, 388);
    // Made before the pages: they are its siblings, and Qt stacks later children on top, so the
    // pages cover the strip's body.
    picTab = new widgets::PictureBox(this);
    picTab->setObjectName(QStringLiteral("picTab"));
    picTab->setGeometry(6, 6, 388, 344);
    connect(picTab, &widgets::PictureBox::GotFocus, this, &frmProp::picTab_GotFocus);
    connect(picTab, &widgets::PictureBox::LostFocus, this, &frmProp::picTab_LostFocus);
    connect(picTab, &widgets::PictureBox::Resize, this, &frmProp::picTab_Paint);
    connect(picTab, &widgets::PictureBox::KeyDown, this, &frmProp::picTab_KeyDown);
    connect(
        picTab, &widgets::PictureBox::MouseDown, this,
        [this](int b, int s, double x, double y) { picTab_MouseDown(b, s, float(x), float(y)); });

    // Goes through the addresses of the members so that the loop can set both pointers.
    for (QWidget** page : {&tabgeral, &tabROM}) {
        *page = new QWidget(this);
        (*page)->setGeometry(kPageLeft, kPageTop, kPageWidth, kPageHeight);
    }
    tabgeral->setObjectName(QStringLiteral("tabgeral"));
    tabROM->setObjectName(QStringLiteral("tabROM"));
    tabROM->hide();
    buildGeneralPage();
    buildRomPage();

    // The three buttons are 80 wide with gaps of 8, and the last one ends at 394, level with the
    // strip's right edge.
    auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 356, 80, 25);
        return b;
    };
    Command1 = button("Command1", QStringLiteral("OK"), 138);
    Command2 = button("Command2", QStringLiteral("Cancel"), 226);
    Command3 = button("Command3", QStringLiteral("Ap&ply"), 314);
    Command1->setDefault(true);
    // Without this, a focused Cancel or Apply would become the default button in place of OK.
    Command2->setAutoDefault(false);
    Command3->setAutoDefault(false);
    Command3->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, &frmProp::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmProp::Command2_Click);
    // Esc is Cancel and Enter is OK wherever the focus is, also on the page strip, which takes
    // every key for itself.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &frmProp::Command2_Click);
    // The main Enter key and the keypad's are different keys in Qt, so each needs its own
    // shortcut.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(enter), this), &QShortcut::activated, Command1,
                &QPushButton::click);
    // Apply can end in failWith, so it runs inside runGuarded, here as well as from OK.
    connect(Command3, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Command3_Click(); }); });
}

// A display box: locked, without a border, on the button face.
QLineEdit* frmProp::addField(QWidget* page, const char* labelName, QLabel*& label,
                             const QString& caption, const char* name, const QString& text, int top,
                             int labelWidth)
{
    // Without a label name the label pointer and the caption are left unused, but labelWidth still
    // sets where the box begins.
    if (labelName) {
        label = new QLabel(caption, page);
        label->setObjectName(QLatin1String(labelName));
        label->setGeometry(8, top, labelWidth, 18);
    }
    auto* box = new QLineEdit(text, page);
    box->setObjectName(QLatin1String(name));
    // The box ends 8 pixels before the page's edge whatever the label's width: with 100 it starts
    // at 112 and is 260 wide, ending at 372 of 380.
    box->setGeometry(8 + labelWidth + 4, top, kPageWidth - labelWidth - 20, 18);
    box->setReadOnly(true);
    box->setFrame(false);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    return box;
}

QCheckBox* frmProp::addBox(QWidget* page, const char* name, const QString& caption, QRect rect)
{
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    return box;
}

void frmProp::buildGeneralPage()
{
    QWidget* page = tabgeral;
    picIco = new QLabel(page);
    picIco->setObjectName(QStringLiteral("picIco"));
    picIco->setGeometry(8, 8, 32, 32);
    // Only fills addField's reference parameter; the file name has no label, as the icon stands in
    // its place.
    QLabel* none = nullptr;
    txtArquivo = addField(page, nullptr, none, {}, "txtArquivo", {}, 16, 44);
    constexpr int w = 100;
    // The "Unknown" texts here and below are what the user sees if no value is found later;
    // showFileTimes relies on them by skipping empty times.
    txtTipo = addField(page, "Label1", Label1, QStringLiteral("Type:"), "txtTipo",
                       QStringLiteral("Unknown file type"), 56, w);
    txtLocal = addField(page, "Label2", Label2, QStringLiteral("Location:"), "txtLocal",
                        QStringLiteral("Unknown Path"), 78, w);
    txtTam = addField(page, "Label3", Label3, QStringLiteral("Size:"), "txtTam",
                      QStringLiteral("Unknown Size"), 100, w);
    txtdos = addField(page, "Label6", Label6, QStringLiteral("MS-DOS name:"), "txtdos",
                      QStringLiteral("Unknown file type"), 122, w);
    txtcriado = addField(page, "Label5", Label5, QStringLiteral("Created:"), "txtcriado",
                         QStringLiteral("Unknown Date"), 156, w);
    txtMudado = addField(page, "Label4", Label4, QStringLiteral("Modified:"), "txtMudado",
                         QStringLiteral("Unknown Date"), 178, w);
    txtacessado = addField(page, "Label7", Label7, QStringLiteral("Accessed:"), "txtacessado",
                           QStringLiteral("Unknown Date"), 200, w);
    Label8 = new QLabel(QStringLiteral("Atributes:"), page);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(8, 236, w, 18);
    chkread = addBox(page, "chkread", QStringLiteral("Read-&Only"), {112, 234, 120, 20});
    chkhidden = addBox(page, "chkhidden", QStringLiteral("&Hidden"), {242, 234, 120, 20});
    chkarchive = addBox(page, "chkarchive", QStringLiteral("&Archive"), {112, 258, 120, 20});
    chksystem = addBox(page, "chksystem", QStringLiteral("&System"), {242, 258, 120, 20});
    for (QCheckBox* box : {chkread, chkhidden, chkarchive, chksystem})
        box->installEventFilter(this);
    // Hidden follows the name's leading ".", Archive is every regular file and System never
    // applies: only Read-Only can be changed here, the others show their state.
    for (QCheckBox* box : {chkhidden, chkarchive, chksystem})
        box->setEnabled(false);
}

// The attribute and country boxes enable Apply when a mouse button is released on them, whether
// or not the box changed; the keyboard does not.
bool frmProp::eventFilter(QObject* watched, QEvent* event)
{
    // The release is noted but not consumed: it still goes on to the box, which toggles as usual.
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QCheckBox*>(watched))
        enableApply();
    return QDialog::eventFilter(watched, event);
}

void frmProp::enableApply()
{
    Command3->setEnabled(true);
}

// False before Form_Load has made the strip, and for a file that got the General page alone.
bool frmProp::hasRomPage() const
{
    return PropTab && PropTab->caption() == kBothPages;
}

void frmProp::Form_Load()
{
    widgets::CenterOnMainWindow(*this);
    chkSplit->setProperty("Tag", QStringLiteral("False"));
    // With the ZIP caption showing, Diret() is itself the path. Otherwise the folder and the entry
    // are joined as they stand, so GetCurrentFolder's result has to end in a separator.
    PropPath = m_launch.txtarquivo->text() == window::kZipFileCaption
                   ? m_launch.Diret()
                   : services::GetCurrentFolder(m_launch.Diret()) + m_launch.selectedEntry();
    txtDomestic->setMaxLength(48);
    txtOverseas->setMaxLength(48);

    {
        BinaryFile file;
        if (!file.open(PropPath, BinaryFile::Mode::Read))
            failWith(file.errorString());
        // Created only once the file has opened. The strip needs its picture box before captions
        // are set and a tab is chosen.
        PropTab = std::make_unique<widgets::cTab>();
        PropTab->PicBox(picTab);
        // A later part of a split image is an image type too, but it gets the General page alone,
        // so Apply never edits a header for it.
        if (cart::isImageType(cart::GetRomType(file)) &&
            cart::GetRomType(file) != cart::kTypeSplitLater) {
            PropTab->caption(kBothPages);
            FillRomTab();
        } else {
            PropTab->caption(QStringLiteral("General"));
        }
    }
    PropTab->CurTab(0);
    // Not a real click: it makes the page visibility follow the tab just chosen.
    picTab_MouseDown(0, 0, 0, 0);

    ShowShellFileInfo();
    showSizeAndNames();
    showAttributes();
    showFileTimes();
    showTextsFromTheirStart();
    // Comes after all the filling, so that a freshly loaded dialog has nothing to apply and OK
    // just closes it.
    Command3->setEnabled(false);
}

// Long texts in the display boxes show their beginning.
void frmProp::showTextsFromTheirStart()
{
    // The search takes in the boxes of both pages, including the ROM page's editable names.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->setCursorPosition(0);
}

void frmProp::ShowShellFileInfo()
{
    const QFileInfo info(PropPath);
    const QIcon icon = QFileIconProvider().icon(info);
    picIco->setPixmap(icon.pixmap(32, 32));
    // An image is named by the program's own class for its layout, any other file as the
    // desktop describes it.
    const QString className = imageClassName(PropPath);
    txtTipo->setText(className.isEmpty() ? QMimeDatabase().mimeTypeForFile(info).comment()
                                         : className);
    txtArquivo->setText(info.fileName());
    setWindowTitle(QStringLiteral("Properties of ") + info.fileName());
}

void frmProp::showSizeAndNames()
{
    const qsizetype slash = PropPath.lastIndexOf(QLatin1Char('/'));
    // Without a slash the index is -1, which is raised to 0 and gives an empty location.
    // "/roms/a.bin" has its last slash at 5 and gives "/roms".
    txtLocal->setText(PropPath.left(qMax<qsizetype>(slash, 0)));
    const qint64 size = QFileInfo(PropPath).size();
    txtTam->setText(sizeText(size) + bytesUsedText(size, services::GetClusterSize(PropPath)));
    txtdos->setText(platform::fileNameOf(services::GetShortPath(PropPath)));
}

void frmProp::showAttributes()
{
    const int attributes = fileAttributes(PropPath);
    // Command3_Click holds the same pairs for the way back; a change to one table has to be made
    // in the other.
    const std::pair<QCheckBox*, int> boxes[] = {{chkread, kAttrReadOnly},
                                                {chkhidden, kAttrHidden},
                                                {chksystem, kAttrSystem},
                                                {chkarchive, kAttrArchive}};
    for (const auto& [box, bit] : boxes)
        box->setCheckState((attributes & bit) ? Qt::Checked : Qt::Unchecked);
}

// Times in UTC, whatever the local zone; a time the file system does not keep leaves its box
// at "Unknown Date".
void frmProp::showFileTimes()
{
    const QFileInfo info(PropPath);
    // The flag says whether the clock time is shown: the access time is passed without it.
    const std::tuple<QLineEdit*, QFileDevice::FileTime, bool> times[] = {
        {txtcriado, QFileDevice::FileBirthTime, true},
        {txtMudado, QFileDevice::FileModificationTime, true},
        {txtacessado, QFileDevice::FileAccessTime, false}};
    for (const auto& [box, which, withClock] : times) {
        const QString text = fileTimeText(info.fileTime(which), withClock);
        if (!text.isEmpty())
            box->setText(text);
    }
}

// ---------------------------------------------------------------- tab strip

void frmProp::picTab_GotFocus()
{
    // The strip's signals are connected in the constructor and can arrive before Form_Load has
    // made PropTab.
    if (PropTab)
        PropTab->GotFocus();
}

void frmProp::picTab_LostFocus()
{
    if (PropTab)
        PropTab->LostFocus();
}

void frmProp::picTab_Paint()
{
    if (PropTab)
        PropTab->Paint();
}

void frmProp::picTab_KeyDown(int KeyCode, int Shift)
{
    if (PropTab) {
        qint16 code = qint16(KeyCode);
        PropTab->KeyDown(code, qint16(Shift));
    }
    // A key may have changed the current tab, so the pages are brought in line through the same
    // path as a click.
    picTab_MouseDown(0, 0, 0, 0);
}

void frmProp::picTab_MouseDown(int, int, float X, float Y)
{
    if (!PropTab)
        return;
    // The strip handles the click first, since the page shown depends on the tab that is current
    // afterwards.
    PropTab->Click(X, Y);
    const bool general = PropTab->CurTab() == 0;
    tabgeral->setVisible(general);
    // Tab 0 is General and tab 1 is ROM; at most one page is visible at a time.
    tabROM->setVisible(!general && PropTab->CurTab() == 1);
}

// ---------------------------------------------------------------- buttons

void frmProp::Command3_Click()
{
    // Attributes are written before the header on purpose of order: clearing Read-Only takes
    // effect first, so the header can be changed in the same Apply.
    int attributes = 0;
    const std::pair<QCheckBox*, int> boxes[] = {{chkread, kAttrReadOnly},
                                                {chkhidden, kAttrHidden},
                                                {chksystem, kAttrSystem},
                                                {chkarchive, kAttrArchive}};
    for (const auto& [box, bit] : boxes)
        if (box->checkState() == Qt::Checked)
            attributes += bit;
    QString error;
    if (!setFileAttributes(PropPath, attributes, error))
        failWith(error);

    if (chkread->checkState() == Qt::Checked) {
        platform::MsgBox(
            QStringLiteral("Read-only files can't be edited! The header editing will be skipped."),
            platform::kMsgCritical);
        // Apply stays enabled here, as it does when applyHeader answers false, because the header
        // has not been written.
        return;
    }
    if (hasRomPage() && !applyHeader())
        return;
    Command3->setEnabled(false);
}

void frmProp::Command1_Click()
{
    // With Apply disabled nothing is written. An early return inside Command3_Click does not hold
    // the dialog open, as accept follows it.
    if (Command3->isEnabled())
        runGuarded([this] { Command3_Click(); });
    accept();
}

// Drops what has not been applied; changes already written by Apply stay in the file.
void frmProp::Command2_Click()
{
    reject();
}

} // namespace quillon::tools
