/*
 * Asks for a split size in megabits. The constructor builds the controls, connects them and lets
 * Form_Load put the image's size into the caption. Choosing an option runs tam_Click, which
 * enables the text box and its arrows for the custom option alone. cmdOk_Click turns the chosen
 * option or the typed number into m_resultado and closes the dialog, after which the caller reads
 * resultado().
 */
#include "tools/frm_splittam.h"

#include "cart/rom_layout.h"
#include "cart/split_set.h"
#include "platform/binary_file.h"
#include "platform/text_rules.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "services/frm_design.h"
#include "widgets/cmdx.h"
#include "widgets/dialog_button.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/tab_order.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <climits>

namespace quillon::tools {

namespace {

using services::twipsRect;
using services::twipsToPixels;

// Design places, in twips: three columns of options, the custom box with its arrows and the
// two buttons in the right-hand one.
constexpr int kColumnLeft[] = {120, 1440, 2760};
constexpr int kRowTop = 120;
// The sixth row starts at 120 + 5 * 300 = 1620 and ends at 1875, inside the form height of 2040.
constexpr int kRowStep = 300;
constexpr int kOptionWidth = 1215;
constexpr int kOptionHeight = 255;
constexpr int kFormWidth = 3870;
constexpr int kFormHeight = 2040;

// A black triangle of 14 x 8 pixels pointing up or down.
QPixmap arrowPicture(bool up)
{
    QPixmap picture(14, 8);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPolygon triangle = up ? QPolygon({QPoint(7, 1), QPoint(12, 6), QPoint(2, 6)})
                                 : QPolygon({QPoint(2, 1), QPoint(12, 1), QPoint(7, 6)});
    painter.drawPolygon(triangle);
    return picture;
}

QPushButton* arrowButton(QWidget* parent, const char* name, bool up, const QRect& place)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(arrowPicture(up)));
    button->setIconSize(QSize(14, 8));
    // Without a focus policy a click on an arrow leaves the keyboard focus where it is, and Tab
    // skips the arrows.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(place);
    return button;
}

widgets::CmdX* designButton(QWidget* parent, const char* name, const QString& caption,
                            const QRect& place)
{
    return widgets::makeDialogButton(parent, name, caption, QString(), place);
}

} // namespace

frmsplittam::frmsplittam(const QString& romPath, QWidget* owner)
    : CentredDialog(owner ? owner : widgets::mainWindow()), m_romPath(romPath)
{
    setObjectName(QStringLiteral("frmsplittam"));
    setWindowTitle(QStringLiteral("Select split size"));
    setModal(true);

    for (int i = 0; i <= kCustom; ++i) {
        // Two columns of six, then the custom option at the top of the third. For example i = 8
        // gives column 1, row 2, the caption "9 MegaBit" and a top of 120 + 2 * 300 = 720 twips.
        const int column = i < 6 ? 0 : i < kCustom ? 1 : 2;
        const int row = i < kCustom ? i % 6 : 0;
        const QString caption = i < kCustom ? QString::number(i + 1) + QStringLiteral(" MegaBit")
                                            : QStringLiteral("Custom:");
        tam[i] = new QRadioButton(caption, this);
        tam[i]->setObjectName(QStringLiteral("tam(%1)").arg(i));
        tam[i]->setGeometry(
            twipsRect(kColumnLeft[column], kRowTop + row * kRowStep, kOptionWidth, kOptionHeight));
        // toggled fires for the option that loses the tick as well as for the one that gains it;
        // only the gaining one may set the custom controls.
        connect(tam[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                tam_Click(i);
        });
    }

    Text1 = new QLineEdit(QStringLiteral("16"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(kColumnLeft[2], 420, 630, 300));
    Text1->installEventFilter(this);
    SpinUp = arrowButton(this, "SpinUp", true, twipsRect(3390, 420, 240, 150));
    SpinDown = arrowButton(this, "SpinDown", false, twipsRect(3390, 570, 240, 150));
    connect(SpinUp, &QPushButton::clicked, this, &frmsplittam::SpinUp_Click);
    connect(SpinDown, &QPushButton::clicked, this, &frmsplittam::SpinDown_Click);

    CmdOk = designButton(this, "CmdOk", QStringLiteral("OK"),
                         twipsRect(kColumnLeft[2], 1080, 975, 330));
    CmdCancel = designButton(this, "CmdCancel", QStringLiteral("Cancel"),
                             twipsRect(kColumnLeft[2], 1530, 975, 330));
    connect(CmdOk, &widgets::CmdX::Click, this, &frmsplittam::cmdOk_Click);
    connect(CmdCancel, &widgets::CmdX::Click, this, &frmsplittam::CmdCancel_Click);

    // "1 MegaBit" starts selected and first in the tab order; the custom box waits for its
    // option.
    Text1->setEnabled(false);
    SpinUp->setEnabled(false);
    SpinDown->setEnabled(false);
    // The signal is already connected, so this also runs tam_Click(0).
    tam[0]->setChecked(true);
    tam[0]->setFocus();

    setFixedSize(twipsToPixels(kFormWidth), twipsToPixels(kFormHeight));
    widgets::orderTabsByPlace(this);
    Form_Load();
}

void frmsplittam::Form_Load()
{
    // Centring waits for the first show, when the frame is known.
    qint64 mbits = 0;
    // A file that cannot be opened raises no message here; the caption then shows 0 Mbit.
    const platform::BinaryFile file(m_romPath, platform::BinaryFile::Mode::Read);
    if (file.isOpen())
        mbits = cart::GetRomSizeMbits(file, m_romPath, cart::GetRomType(file));
    setWindowTitle(QStringLiteral(" Select split size (rom size: ") + QString::number(mbits) +
                   QStringLiteral(" Mbit)"));
}

// Typed characters pass the key filter; editing keys (Backspace among them) and shortcuts
// carry no printable text and work as usual.
bool frmsplittam::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text.at(0).isPrint()) {
            // Text1_KeyPress takes the code by reference, and a 0 afterwards means the key is
            // refused: returning true keeps it from the text box. Any other result lets the
            // original event go on unchanged.
            int key = text.at(0).unicode();
            Text1_KeyPress(key);
            if (key == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmsplittam::tam_Click(int index)
{
    const bool custom = index == kCustom;
    Text1->setEnabled(custom);
    SpinUp->setEnabled(custom);
    SpinDown->setEnabled(custom);
    if (custom) {
        // A disabled widget cannot take the focus, so this has to follow setEnabled. With the
        // whole text selected, the first typed digit replaces the old number.
        Text1->setFocus();
        Text1->selectAll();
    }
}

// Steps from the number the text begins with: an empty box counts as 0, so up gives 1. Halves
// round to the even neighbour, so "1.5" plus 1 is 2.5 and becomes 2. The upper limit is not
// checked here but in cmdOk_Click.
void frmsplittam::stepCustom(int delta)
{
    const double value = platform::text_rules::Val(Text1->text()) + delta;
    Text1->setText(QString::number(platform::text_rules::RoundHalfEven(value)));
}

void frmsplittam::SpinUp_Click()
{
    stepCustom(1);
}

void frmsplittam::SpinDown_Click()
{
    stepCustom(-1);
}

void frmsplittam::Text1_KeyPress(int& KeyAscii)
{
    services::DigitsOnlyKeyFilter(KeyAscii);
}

void frmsplittam::cmdOk_Click()
{
    // Looks through the numbered options only. If none is ticked, index ends at kCustom and the
    // text box decides.
    int index = 0;
    while (index < kCustom && !tam[index]->isChecked())
        ++index;
    if (index == kCustom) {
        // An empty or pasted text counts by the number it begins with (0 for none).
        const double value = platform::text_rules::Val(Text1->text());
        // The limit applies before rounding: 32 passes, while 32.4 is refused although it would
        // round to 32. The return keeps the dialog open and m_resultado unchanged.
        if (value > kMaxCustomMbits) {
            platform::MsgBox(QStringLiteral("As the maximum ROM size for Genesis was 32 Megabits, "
                                            "there is no reason for a split with that size"),
                             platform::kMsgCritical);
            return;
        }
        // The check above bounds the value at 32, and max bounds it below at INT_MIN, so the cast
        // to int cannot overflow.
        m_resultado = int(std::max<qint64>(INT_MIN, platform::text_rules::RoundHalfEven(value)));
    } else {
        m_resultado = index + 1;
    }
    accept();
}

void frmsplittam::CmdCancel_Click()
{
    // Clears any earlier choice, so that a cancelled dialog reports 0, nothing to split.
    m_resultado = 0;
    reject();
}

} // namespace quillon::tools
