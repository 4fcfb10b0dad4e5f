// The ROM page of the properties dialog: the decoded header of an image and the header step
// of Apply.
#include "tools/frm_prop.h"

#include "cart/copyright_info.h"
#include "cart/header_fields.h"
#include "cart/rom_layout.h"
#include "cart/split_set.h"
#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "tools/form_guard.h"
#include "tools/header_boxes.h"
#include "tools/header_writes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <exception>

namespace quillon::tools {

using platform::BinaryFile;

namespace {

// Key of the dynamic property on chkSplit that holds its change mark: chkSplit_Click sets it,
// splitMark reads it, and applyHeader writes the split flag only if it says "True".
const char* const kTagProperty = "Tag";
const QString kTrue = QStringLiteral("True");
const QString kUnknown = QStringLiteral("Unknown");

// Our own picture of a cartridge, 32 x 32 on a transparent ground.
QPixmap cartridgePicture()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(70, 70, 78));
    p.drawPolygon(QPolygon({{4, 3}, {28, 3}, {28, 25}, {25, 29}, {7, 29}, {4, 25}}));
    p.setBrush(QColor(230, 200, 90));
    p.drawRect(8, 7, 16, 11);
    p.setPen(QColor(120, 90, 30));
    p.drawLine(10, 11, 22, 11);
    p.drawLine(10, 14, 18, 14);
    p.setPen(QColor(200, 170, 60));
    // The contacts at the lower edge: x runs 9, 11 and so on to 23, which gives eight strokes.
    for (int x = 9; x <= 23; x += 2)
        p.drawLine(x, 26, x, 28);
    return picture;
}

} // namespace

// Builds the controls with "000" or "Unknown" as their starting texts. FillRomTab replaces these
// step by step, so a value that cannot be read keeps its starting text.
void frmProp::buildRomPage()
{
    QWidget* page = tabROM;
    piccart = new QLabel(page);
    piccart->setObjectName(QStringLiteral("piccart"));
    piccart->setGeometry(8, 6, 32, 32);

    constexpr int w = 112;
    Label9 = new QLabel(QStringLiteral("File Version:"), page);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setGeometry(48, 14, 80, 18);
    // Label9 is built by hand above, so this local only serves addField's reference parameter and
    // is not kept.
    QLabel* none = nullptr;
    txtVer = addField(page, nullptr, none, {}, "txtVer", QStringLiteral("000"), 14, 124);
    txtCopy = addField(page, "Label10", Label10, QStringLiteral("Copyright:"), "txtCopy", kUnknown,
                       46, w);
    txtDomestic = addField(page, "Label11", Label11, QStringLiteral("Domestic Name:"),
                           "txtDomestic", kUnknown, 68, w);
    txtOverseas = addField(page, "Label12", Label12, QStringLiteral("Overseas Name:"),
                           "txtOverseas", kUnknown, 90, w);
    // The two names are the only texts applyHeader reads back, so only they are opened for editing
    // here. textChanged also fires when code sets a different text, so filling the page and
    // padding the names call enableApply too.
    for (QLineEdit* name : {txtDomestic, txtOverseas}) {
        name->setReadOnly(false);
        connect(name, &QLineEdit::textChanged, this, &frmProp::enableApply);
    }
    Text1 = addField(page, "Label18", Label18, QStringLiteral("Description:"), "Text1", kUnknown,
                     112, w);
    txtType = addField(page, "Label13", Label13, QStringLiteral("Product Type:"), "txtType",
                       kUnknown, 134, w);
    txtIO = addField(page, "Label14", Label14, QStringLiteral("I/O support:"), "txtIO", kUnknown,
                     156, w);
    txtBits = addField(page, "Label16", Label16, QStringLiteral("Cartridge Size:"), "txtBits",
                       kUnknown, 178, w);
    txtCode = addField(page, "Label17", Label17, QStringLiteral("Cartridge Code:"), "txtCode",
                       kUnknown, 200, w);

    Label15 = new QLabel(QStringLiteral("Country:"), page);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->setGeometry(8, 226, w, 18);
    chkJP = addBox(page, "chkJP", QStringLiteral("&Japan"), {124, 224, 80, 20});
    chkUSA = addBox(page, "chkUSA", QStringLiteral("&USA"), {208, 224, 80, 20});
    chkEuro = addBox(page, "chkEuro", QStringLiteral("&Europe"), {292, 224, 80, 20});
    chkAsia = addBox(page, "chkAsia", QStringLiteral("&Asia"), {124, 246, 80, 20});
    chkBrazil = addBox(page, "chkBrazil", QStringLiteral("&Brazil"), {208, 246, 80, 20});
    chkFrance = addBox(page, "chkFrance", QStringLiteral("&France"), {292, 246, 80, 20});
    chkHong = addBox(page, "chkHong", QStringLiteral("&Hong Kong"), {124, 268, 110, 20});
    // Events of the country boxes pass through frmProp::eventFilter first. chkSplit is not among
    // them; it reports through stateChanged instead.
    for (QCheckBox* box : {chkJP, chkUSA, chkEuro, chkAsia, chkBrazil, chkFrance, chkHong})
        box->installEventFilter(this);

    chkSplit =
        addBox(page, "chkSplit", QStringLiteral("Part of a splitted rom"), {8, 292, 300, 20});
    // stateChanged also fires when code changes the box, as showSplitFlagOf does during the fill,
    // so the slot itself has to tell the user's change from the loaded one.
    connect(chkSplit, &QCheckBox::stateChanged, this, &frmProp::chkSplit_Click);
}

void frmProp::chkSplit_Click()
{
    // A change made while the dialog is still hidden comes from the fill and must not count as an
    // edit. Once set here, the mark stays even if the user puts the box back to its first state.
    if (isVisible())
        chkSplit->setProperty(kTagProperty, kTrue);
    enableApply();
}

QString frmProp::splitMark() const
{
    // A property that was never set reads as an empty text, which applyHeader treats like "False".
    return chkSplit->property(kTagProperty).toString();
}

// One step of the filling: a step that fails (or finds no file to read) shows the message and
// the filling goes on.
void frmProp::romStep(const BinaryFile& file, const std::function<void()>& step)
{
    // Each step has its own try block, so a failure costs only that step's controls. The value is
    // read before setText is called, so a field whose read throws still shows its former text.
    try {
        if (!file.isOpen())
            failWith(file.errorString());
        step();
    } catch (const std::exception&) {
        platform::MsgBox(QStringLiteral("Error reading properties from rom!"),
                         platform::kMsgCritical);
    }
}

void frmProp::FillRomTab()
{
    piccart->setPixmap(cartridgePicture());
    // One read-only file object serves every step. The lambdas may capture it by reference because
    // romStep runs them before it returns.
    const BinaryFile file(PropPath, BinaryFile::Mode::Read);
    romStep(file, [&] { txtVer->setText(cart::GetRomVersion(file)); });
    romStep(file, [&] { txtCopy->setText(cart::GetCopyrightInfo(file)); });
    // Index 0 selects the domestic name and index 1, in the next step, the overseas one.
    romStep(file, [&] { txtDomestic->setText(cart::GetGameName(file, 0, true)); });
    romStep(file, [&] { txtOverseas->setText(cart::GetGameName(file, 1, true)); });
    Text1->setText(QStringLiteral("Genesis/Megadrive read-only memory"));
    romStep(file, [&] { txtType->setText(cart::GetProductType(file)); });
    romStep(file, [&] { txtIO->setText(cart::GetIoDevices(file)); });
    romStep(file, [&] {
        // The search texts are in lower case, so the names are lowered first. Each box is ticked
        // if its name occurs anywhere in the text, so "japan" and "usa" together tick two boxes;
        // nothing is unticked here.
        const QString names = cart::GetCountryNames(file).toLower();
        const std::pair<const char*, QCheckBox*> boxes[] = {
            {"japan", chkJP},      {"usa", chkUSA},       {"europe", chkEuro},   {"asia", chkAsia},
            {"brazil", chkBrazil}, {"france", chkFrance}, {"hong kong", chkHong}};
        for (const auto& [name, box] : boxes)
            if (names.contains(QLatin1String(name)))
                box->setCheckState(Qt::Checked);
    });
    romStep(file, [&] { txtCode->setText(cart::GetProductCode(file)); });
    romStep(file, [&] {
        const QString type = cart::GetRomType(file);
        txtBits->setText(QString::number(cart::GetRomSizeMbits(file, PropPath, type)) +
                         QStringLiteral(" Megabits"));
    });
    romStep(file, [&] { showSplitFlagOf(chkSplit, cart::GetRomType(file)); });
}

// Checks the country limit first, then pads the names, tries the file and writes. Only the limit
// gives false; a file failure leaves through failWith.
bool frmProp::applyHeader()
{
    HeaderFields fields;
    // The order of this list fixes the order of the letters in the header, not the order of
    // ticking: Japan and USA give "UJ".
    fields.countries = tickedCountryLetters({{'U', chkUSA},
                                             {'E', chkEuro},
                                             {'J', chkJP},
                                             {'A', chkAsia},
                                             {'B', chkBrazil},
                                             {'F', chkFrance},
                                             {'8', chkHong}});
    // There is one letter per ticked box, so four boxes give 4 > 3 and stop here, before the names
    // are padded or the file is touched.
    if (fields.countries.size() > kMaxCountryLocks) {
        platform::MsgBox(QStringLiteral("You can choose a maximum of three country locks!"),
                         platform::kMsgCritical);
        return false;
    }
    // The boxes show the names as they are written.
    for (QLineEdit* name : {txtDomestic, txtOverseas})
        name->setText(name->text().leftJustified(int(cart::kGameNameSize), QLatin1Char(' ')));
    // Setting a text leaves the cursor at its end, which after padding lies behind the blanks.
    showTextsFromTheirStart();

    // A trial opening, so that a file that cannot be written fails before the split notice
    // appears. The object lives only as long as this if statement and is gone when
    // WriteHeaderFields edits the same path.
    if (const BinaryFile file(PropPath, BinaryFile::Mode::ReadWrite); !file.isOpen())
        failWith(file.errorString());
    // Both names are given on every Apply, changed or not, so both are rewritten.
    fields.domestic = txtDomestic->text();
    fields.overseas = txtOverseas->text();
    // Without the mark, fields.split stays empty and WriteHeaderFields leaves the flag byte as it
    // is. The notice only informs; the write goes on after it.
    if (splitMark() == kTrue) {
        platform::MsgBox(kSplitFlagNotice, platform::kMsgInformation);
        fields.split = chkSplit->checkState() == Qt::Checked;
    }
    // Every field reaches the file, or none.
    QString error;
    if (!WriteHeaderFields(PropPath, fields, &error))
        failWith(error);
    return true;
}

} // namespace quillon::tools
