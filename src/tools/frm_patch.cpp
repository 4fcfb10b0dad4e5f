/*
 * Builds the dialog that stores a dynamic patch for one image file; the file is opened for reading
 * only. The constructor makes the controls and then loads the file's size, which later bounds the
 * typed position. Get fills the value box with bytes from the file, the hexa conversion rewrites
 * that box in place, and Save takes its text as hex digits. Save checks the position, the digits
 * and the end of the file in that order, then stores the new bytes together with the old ones.
 * Typed positions count from 0, while patches and file reads count from 1.
 */
#include "tools/frm_patch.h"

#include "cart/patch_values.h"
#include "platform/ansi.h"
#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "services/frm_design.h"
#include "tools/dynamic_patches.h"
#include "widgets/caption_fit.h"
#include "widgets/cmdx.h"
#include "widgets/dialog_button.h"
#include "widgets/menu_bitmaps.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quillon::tools {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::MsgBox;
using services::twipsRect;

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    return label;
}

QLineEdit* makeBox(QWidget* parent, const char* name, const QString& text, const QString& tip,
                   const QRect& rect)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    box->setGeometry(rect);
    return box;
}

widgets::CmdX* makeButton(QWidget* parent, const char* name, const QString& caption,
                          const QString& accessKey, const QString& tip, const QRect& rect)
{
    auto* button = widgets::makeDialogButton(parent, name, caption, accessKey, rect);
    button->setToolTip(tip);
    return button;
}

// The height given to twipsRect is not used: the line takes its place and width from the design
// and is 2 pixels high.
QFrame* makeLine(QWidget* parent, const char* name, int topTwips)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    const QRect r = twipsRect(120, topTwips, 3855, 30);
    line->setGeometry(r.x(), r.y(), r.width(), 2);
    return line;
}

QString upperHex(qint64 n)
{
    return QString::number(n, 16).toUpper();
}

} // namespace

frmpatch::frmpatch(const QString& path, const QString& entry, QWidget* parent)
    : CentredDialog(parent ? parent : widgets::mainWindow()), m_path(path), m_entry(entry)
{
    setObjectName(QStringLiteral("frmpatch"));
    setWindowTitle(QStringLiteral("Dynamic patching"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The controls must exist before Form_Load, which writes the size label and selects the name
    // box.
    buildControls();
    Form_Load();
}

void frmpatch::buildControls()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // Keeps the menu inside the dialog even on desktops with a global menu bar.
    menuBar->setNativeMenuBar(false);
    mnuedit = menuBar->addMenu(QStringLiteral("Edit"));
    mnuedit->setObjectName(QStringLiteral("mnuedit"));
    mnu_hexa = mnuedit->addAction(QStringLiteral("Convert value to &hexa"));
    mnu_hexa->setObjectName(QStringLiteral("mnu_hexa"));
    mnu_get = mnuedit->addAction(QStringLiteral("&Get actual value"));
    mnu_get->setObjectName(QStringLiteral("mnu_get"));
    connect(mnu_hexa, &QAction::triggered, this, &frmpatch::mnu_hexa_Click);
    connect(mnu_get, &QAction::triggered, this, &frmpatch::mnu_get_Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Handing the bar to the layout reserves room above the client area, so the client's
    // coordinates start below the menu.
    layout->setMenuBar(menuBar);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twipsRect(0, 0, 4095, 2400).size());
    layout->addWidget(client);
    // The dialog takes the size of the menu bar plus the fixed client area, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Label1 =
        makeLabel(client, "Label1", QStringLiteral("File size: "), twipsRect(120, 120, 825, 195));
    // Width 0 is a placeholder; Form_Load widens the label once the size text is known.
    lbltam = makeLabel(client, "lbltam", QString(), twipsRect(975, 120, 0, 195));
    Line1 = makeLine(client, "Line1", 435);
    Label4 = makeLabel(client, "Label4", QStringLiteral("Name:"), twipsRect(120, 585, 1080, 195));
    txtNome = makeBox(client, "txtNome", QStringLiteral("-Name-"),
                      QStringLiteral("Name of this patch"), twipsRect(120, 795, 1800, 285));
    Label2 = makeLabel(client, "Label2", QStringLiteral("Position (hexa):"),
                       twipsRect(2175, 585, 1080, 195));
    txtpos = makeBox(client, "txtpos", QStringLiteral("0"),
                     QStringLiteral("Byte position to path. The first value is zero."),
                     twipsRect(2175, 795, 1800, 285));
    Line2 = makeLine(client, "Line2", 1155);
    Label3 = makeLabel(client, "Label3", QStringLiteral("Value (hexa):"),
                       twipsRect(120, 1245, 1005, 195));
    txtval = makeBox(client, "txtval", QString(), QStringLiteral("Patch value, in hexadecimal"),
                     twipsRect(120, 1455, 3855, 285));
    Line3 = makeLine(client, "Line3", 1845);
    Command3 =
        makeButton(client, "Command3", QStringLiteral("&Save!"), QStringLiteral("S"),
                   QStringLiteral("Saves current dynamic patch"), twipsRect(120, 1965, 1800, 315));
    CmdX1 = makeButton(client, "CmdX1", QStringLiteral("&Done"), QStringLiteral("D"), QString(),
                       twipsRect(2175, 1965, 1800, 315));
    // The design's places are the least the captions get in the program's font.
    widgets::fitCaptions(client);
    connect(Command3, &widgets::CmdX::Click, this, &frmpatch::Command3_Click);
    connect(CmdX1, &widgets::CmdX::Click, this, &frmpatch::CmdX1_Click);

    txtNome->installEventFilter(this);
    // The value box's own context menu never shows; the right button brings the Edit menu.
    txtval->setContextMenuPolicy(Qt::PreventContextMenu);
    txtval->installEventFilter(this);

    Command3->setFocusPolicy(Qt::StrongFocus);
    CmdX1->setFocusPolicy(Qt::StrongFocus);
    // Tab goes from the name to Save, Done, the position and the value, which is not the order of
    // the places on screen.
    setTabOrder(txtNome, Command3);
    setTabOrder(Command3, CmdX1);
    setTabOrder(CmdX1, txtpos);
    setTabOrder(txtpos, txtval);
}

void frmpatch::Form_Load()
{
    // Centring waits for the first show, when the dialog's size is final.
    const BinaryFile file(m_path, BinaryFile::Mode::Read);
    // A file that cannot be opened counts as size 0, so IsValidPatchPos then refuses every
    // position.
    m_size = file.isOpen() ? file.length() : 0;
    lbltam->setText(fileSizeCaption(m_size));
    lbltam->adjustSize();
    // adjustSize fits both directions; the height is put back to the design's 195 twips so that
    // only the width follows the text.
    lbltam->resize(lbltam->width(), twipsRect(0, 0, 0, 195).height());
    txtNome->selectAll();
    txtNome->setFocus();
}

// Selecting the whole name lets the first typed character replace the "-Name-" placeholder.
void frmpatch::firstShown()
{
    txtNome->setFocus();
    txtNome->selectAll();
}

// Checks the first byte alone, against the size read when the dialog was made: with 16 bytes, 0 to
// 15 pass and 16 fails. Save checks the whole value against the file's current length as well.
bool frmpatch::IsValidPatchPos(qint64 position) const
{
    return position >= 0 && position < m_size;
}

// Each failed check shows its message and returns before anything is stored. The dialog stays open
// after a save, so several patches can be entered in a row.
void frmpatch::Command3_Click()
{
    const qint64 position = readHexPosition(txtpos->text());
    if (!IsValidPatchPos(position)) {
        MsgBox(QStringLiteral("The specified file position is invalid! This value must be "
                              "between 0 and ") +
                   upperHex(m_size - 1) + QStringLiteral("."),
               kMsgCritical);
        return;
    }
    if (!services::IsHexText(txtval->text())) {
        MsgBox(QStringLiteral("The value you typed isn't in HEX format. Convert it pressing "
                              "'Convert value to hex' in edit menu"),
               kMsgCritical);
        return;
    }
    const BinaryFile file(m_path, BinaryFile::Mode::Read);
    if (!file.isOpen()) {
        MsgBox(file.errorString(), kMsgCritical);
        return;
    }
    // Pads on the left, so the digits keep their value and form whole pairs: "ABC" becomes "0ABC",
    // the bytes 0A and BC. The box shows the padded text too.
    if (txtval->text().size() % 2 != 0)
        txtval->setText(QStringLiteral("0") + txtval->text());

    cart::DynamicPatch patch;
    // From the typed 0-based position to the patch's 1-based one: 0 is stored as 1.
    patch.position = position + 1;
    patch.newBytes = hexPairsToBytes(txtval->text());
    // Bytes past the end of the file could neither be replaced nor restored.
    if (!patch.liesWithin(file.length())) {
        // In a 16-byte file, the value ABCD at position F needs positions F and 10 (hex), so it is
        // refused and the message names F as the last position.
        MsgBox(QStringLiteral("The value runs past the end of the file! Its last byte must "
                              "lie at a position up to ") +
                   upperHex(file.length() - 1) + QStringLiteral("."),
               kMsgCritical);
        return;
    }
    // As many old bytes as new ones are read, so the stored pair covers the same stretch of the
    // file.
    patch.oldBytes = file.read(patch.position, patch.newBytes.size());
    if (saveDynamicPatch(m_entry, txtNome->text(), patch) != 0)
        MsgBox(QStringLiteral("Error in system registry! Is it corrupt?"), kMsgCritical);
}

// Closes without saving: a patch typed but not stored with Save is dropped.
void frmpatch::CmdX1_Click()
{
    accept();
}

void frmpatch::mnu_get_Click()
{
    const qint64 position = readHexPosition(txtpos->text());
    if (!IsValidPatchPos(position)) {
        MsgBox(QStringLiteral("Invalid file position!"), kMsgCritical);
        return;
    }
    const QString answer =
        platform::dialogs().inputBox(QStringLiteral("What's the size of the text you want to "
                                                    "read from the rom?"),
                                     QStringLiteral("Get text from ROM"), QStringLiteral("1"));
    // An answer that is no number ends the command silently and leaves the value box as it was.
    qint64 count = 0;
    // A negative count reads nothing and changes nothing.
    if (!readsBackAsNumber(answer, count) || count < 0)
        return;
    // Declared outside the block so that the bytes outlive the file object, which is gone before
    // the next question opens. The count is cut at the file's end: in a 16-byte file, 5 bytes
    // asked from position E give 2.
    QByteArray bytes;
    {
        const BinaryFile file(m_path, BinaryFile::Mode::Read);
        if (!file.isOpen()) {
            MsgBox(file.errorString(), kMsgCritical);
            return;
        }
        // Only what the file holds from the position on.
        bytes = file.read(position + 1, qMin(count, file.length() - position));
    }
    // A value shown as text has to go through the hexa conversion before Save, which accepts hex
    // digits alone.
    if (MsgBox(QStringLiteral("Show values in ASCII? (no for hexa)"),
               platform::kMsgYesNoQuestion) == platform::kAnswerYes)
        txtval->setText(platform::Ansi::toText(bytes));
    else
        txtval->setText(BytesToHexText(bytes));
}

// Reads the box as characters even when they are already digits: "A" becomes its code 41, and a
// second run would encode the characters "4" and "1".
void frmpatch::mnu_hexa_Click()
{
    txtval->setText(BytesToHexText(platform::Ansi::fromText(txtval->text())));
}

bool frmpatch::txtNome_KeyPress(int keyAscii)
{
    return keyAscii == '|';
}

void frmpatch::txtval_MouseDown(int button, const QPoint& globalPos)
{
    if (button != Qt::RightButton)
        return;
    // The box stays disabled while the menu is open. The connection is made before popup, which
    // returns at once, and it is single-shot because the menu is reused: otherwise each right
    // click would add another.
    txtval->setEnabled(false);
    connect(
        mnuedit, &QMenu::aboutToHide, this, [this] { txtval->setEnabled(true); },
        Qt::SingleShotConnection);
    mnuedit->popup(globalPos);
}

bool frmpatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtNome && event->type() == QEvent::KeyPress) {
        // Keys without text, such as the arrows, have an empty string here and go on to the box.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && txtNome_KeyPress(text.at(0).unicode()))
            return true;
    } else if (watched == txtval && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The menu is placed in screen coordinates, hence the global position. Returning true
            // then keeps the press from the box itself.
            txtval_MouseDown(Qt::RightButton, mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillon::tools
