/*
 * Shows and edits the header fields of the file selected in the main window. Form_Load opens that
 * file, fills the two names, the country boxes and the split box, and clears the change marks
 * before it does so. While the dialog is visible, the change handlers set a mark on the control
 * the user edits. OK gathers the ticked countries and the marked fields into one HeaderFields and
 * passes it to WriteHeaderFields, closing only when that succeeds. Failures travel as exceptions
 * up to runGuarded, which shows their text and leaves the dialog open.
 */
#include "tools/frm_header.h"

#include "cart/header_fields.h"
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "tools/form_guard.h"
#include "tools/header_boxes.h"
#include "tools/header_writes.h"
#include "widgets/cmdx.h"
#include "widgets/dialog_button.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/tab_order.h"
#include "window/launch.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace quillon::tools {

using platform::BinaryFile;

namespace {

const char* const kTagProperty = "Tag";
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QCheckBox* makeBox(QWidget* parent, const char* name, const QString& caption, QRect rect)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect rect)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    return label;
}

widgets::CmdX* makeButton(QWidget* parent, const char* name, const QString& caption, QRect rect)
{
    return widgets::makeDialogButton(parent, name, caption, QString(), rect);
}

// The mark is a dynamic property holding text, so Tag() must compare it with the same kTrue and
// kFalse strings.
void setTag(QWidget* control, const QString& mark)
{
    control->setProperty(kTagProperty, mark);
}

} // namespace

// Construction builds the controls but reads no file; Form_Load has to be called separately. The
// launch window is both the parent and the source of the selection.
frmHeader::frmHeader(window::Launch& launch)
    : QDialog(&launch, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_launch(launch)
{
    setObjectName(QStringLiteral("frmHeader"));
    setWindowTitle(QStringLiteral("Change header information"));
    setModal(true);
    buildControls();
    widgets::orderTabsByPlace(this);
}

void frmHeader::buildControls()
{
    setFixedSize(360, 246);
    Label1 = makeLabel(this, "Label1", QStringLiteral("Game Name (domestic)"), {8, 8, 200, 16});
    DomesticName = new QLineEdit(this);
    DomesticName->setObjectName(QStringLiteral("DomesticName"));
    DomesticName->setGeometry(8, 24, 344, 21);
    DomesticName->setToolTip(QStringLiteral("Name in country of origin"));
    Label2 = makeLabel(this, "Label2", QStringLiteral("Game Name (overseas)"), {8, 52, 200, 16});
    OverName = new QLineEdit(this);
    OverName->setObjectName(QStringLiteral("OverName"));
    OverName->setGeometry(8, 68, 344, 21);
    OverName->setToolTip(QStringLiteral("Name worldwide"));

    // The country boxes are children of Frame1, so their rectangles count from the frame's corner
    // and not from the dialog's.
    Frame1 = new QGroupBox(QStringLiteral("Country lock"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 98, 344, 86);
    ChkJapan = makeBox(Frame1, "ChkJapan", QStringLiteral("Japan"), {10, 20, 105, 18});
    chkUSA = makeBox(Frame1, "chkUSA", QStringLiteral("USA"), {120, 20, 105, 18});
    chkEurope = makeBox(Frame1, "chkEurope", QStringLiteral("Europe"), {230, 20, 105, 18});
    chkBrazil = makeBox(Frame1, "chkBrazil", QStringLiteral("Brazil"), {10, 42, 105, 18});
    chkAsia = makeBox(Frame1, "chkAsia", QStringLiteral("Asia"), {120, 42, 105, 18});
    ChkHong = makeBox(Frame1, "ChkHong", QStringLiteral("Hong Kong"), {230, 42, 105, 18});
    chkFrance = makeBox(Frame1, "chkFrance", QStringLiteral("France"), {10, 64, 105, 18});

    chkSplit =
        makeBox(this, "chkSplit", QStringLiteral("Part of a splitted  rom"), {8, 190, 344, 18});
    chkSplit->setToolTip(
        QStringLiteral("Checked if the ROM is one of the parts of a splitted image"));

    Command1 = makeButton(this, "Command1", QStringLiteral("OK"), {92, 214, 84, 26});
    Command2 = makeButton(this, "Command2", QStringLiteral("Cancel"), {184, 214, 84, 26});

    // Setting a box or a text from code raises these as well; the marks count only user edits,
    // which can happen only while the dialog is shown.
    connect(DomesticName, &QLineEdit::textChanged, this, &frmHeader::DomesticName_Change);
    connect(OverName, &QLineEdit::textChanged, this, &frmHeader::OverName_Change);
    connect(chkSplit, &QCheckBox::stateChanged, this, &frmHeader::chkSplit_Click);
    // Command1_Click reports failure by throwing, and an exception must not escape into Qt's event
    // loop, hence runGuarded. Cancel has nothing that fails and is connected directly.
    connect(Command1, &widgets::CmdX::Click, this,
            [this] { runGuarded([this] { Command1_Click(); }); });
    connect(Command2, &widgets::CmdX::Click, this, &frmHeader::Command2_Click);
}

// A control that was never marked has no such property and gives an empty string, which OK treats
// like "False".
QString frmHeader::Tag(const QWidget* control)
{
    return control->property(kTagProperty).toString();
}

QString frmHeader::selectedFile() const
{
    return services::GetCurrentFolder(m_launch.Diret()) + m_launch.selectedEntry();
}

// A mark is never taken back by further typing: changing a name and then restoring it still counts
// as an edit.
void frmHeader::markChanged(QWidget* control)
{
    if (isVisible())
        setTag(control, kTrue);
}

void frmHeader::DomesticName_Change()
{
    markChanged(DomesticName);
}

void frmHeader::OverName_Change()
{
    markChanged(OverName);
}

void frmHeader::chkSplit_Click()
{
    markChanged(chkSplit);
}

// Compares without regard to case but otherwise exactly, so "Hong Kong" ticks ChkHong and an
// unknown or empty name ticks nothing. It only ticks and never clears a box.
void frmHeader::SetCountryCheck(const QString& name)
{
    const std::pair<const char*, QCheckBox*> boxes[] = {
        {"japan", ChkJapan},   {"usa", chkUSA},       {"europe", chkEurope}, {"asia", chkAsia},
        {"brazil", chkBrazil}, {"france", chkFrance}, {"hong kong", ChkHong}};
    const QString key = name.toLower();
    for (const auto& [country, box] : boxes) {
        if (key == QLatin1String(country))
            box->setCheckState(Qt::Checked);
    }
}

void frmHeader::Form_Load()
{
    widgets::CenterOnMainWindow(*this);
    // The length limits come before the texts, so that a name is held to kGameNameSize characters
    // from the start.
    DomesticName->setMaxLength(int(cart::kGameNameSize));
    OverName->setMaxLength(int(cart::kGameNameSize));
    // Must run while the dialog is hidden: the setText calls below raise textChanged, and in a
    // visible dialog they would mark the names as edited.
    for (QWidget* control : {static_cast<QWidget*>(DomesticName), static_cast<QWidget*>(OverName),
                             static_cast<QWidget*>(chkSplit)})
        setTag(control, kFalse);

    BinaryFile file;
    if (!file.open(selectedFile(), BinaryFile::Mode::Read))
        failWith(file.errorString());
    // "Japan,USA" gives two names and ticks two boxes; an empty text gives one empty name, which
    // matches none.
    for (const QString& name : cart::GetCountryNames(file).split(QLatin1Char(',')))
        SetCountryCheck(name);
    DomesticName->setText(cart::GetGameName(file, 0, true));
    OverName->setText(cart::GetGameName(file, 1, true));

    showSplitFlagOf(chkSplit, cart::GetRomType(file));
}

// Command1_Click takes the length of this text as the number of locks, so each box needs a code of
// exactly one character; Hong Kong has the digit 8.
QString frmHeader::countryLetters() const
{
    return tickedCountryLetters({{'J', ChkJapan},
                                 {'U', chkUSA},
                                 {'E', chkEurope},
                                 {'B', chkBrazil},
                                 {'A', chkAsia},
                                 {'8', ChkHong},
                                 {'F', chkFrance}});
}

// The file opened as a test lives only as long as the if statement, so it is released before
// WriteHeaderFields is given the same path.
void frmHeader::Command1_Click()
{
    // A file that cannot be written is told before anything else.
    if (const BinaryFile file(selectedFile(), BinaryFile::Mode::ReadWrite); !file.isOpen())
        failWith(file.errorString());

    // The countries are filled in on every OK, even when no box was touched, while the names and
    // the split flag are filled in only when marked.
    HeaderFields fields;
    fields.countries = countryLetters();
    // Ticking Japan, USA, Europe and Asia gives four codes: the message appears, nothing is
    // written and the dialog stays open for a correction.
    if (fields.countries.size() > kMaxCountryLocks) {
        platform::MsgBox(QStringLiteral("You can choose a maximum of three country locks"),
                         platform::kMsgCritical);
        return;
    }
    if (Tag(DomesticName) == kTrue)
        fields.domestic = DomesticName->text();
    if (Tag(OverName) == kTrue)
        fields.overseas = OverName->text();
    if (Tag(chkSplit) == kTrue) {
        // The notice appears before the write, and only when the user has touched the split box.
        platform::MsgBox(kSplitFlagNotice, platform::kMsgInformation);
        fields.split = chkSplit->checkState() == Qt::Checked;
    }
    // Every field reaches the file, or none.
    QString error;
    if (!WriteHeaderFields(selectedFile(), fields, &error))
        failWith(error);
    // Reached only after a successful write, since failWith leaves the method by throwing.
    accept();
}

void frmHeader::Command2_Click()
{
    reject();
}

} // namespace quillon::tools
