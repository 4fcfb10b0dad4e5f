/*
 * Asks a question with up to three buttons and turns the click into a number. AskThreeButtons
 * gives the question to the installed answerer if there is one; otherwise it fills a dialog and
 * runs it. Form_Activate then fits buttons, label and window to the texts during the show event,
 * before the base class sees that event. The button handlers all go through answer, which stores
 * the number that Escolha returns.
 */
#include "services/frm_message.h"

#include "services/frm_design.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/tab_order.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace quillon::services {

namespace {

// A function-local static is built at its first use, so an answerer can be set even during the
// start-up of other static objects. It starts empty, which means the real dialog; the reference
// lets the setter replace it in place.
ThreeButtonAnswerer& answerer()
{
    static ThreeButtonAnswerer s_answerer;
    return s_answerer;
}

constexpr int kTextMargin = 8; // pixels kept between the text and the buttons

} // namespace

frmmessage::frmmessage(QWidget* parent) : CentredDialog(parent ? parent : widgets::mainWindow())
{
    setObjectName(QStringLiteral("frmmessage"));
    setWindowTitle(kFrmMessageCaption);
    setModal(true);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsRect(195, 285, 480, 480));

    texto = new QLabel(this);
    texto->setObjectName(QStringLiteral("texto"));
    texto->setGeometry(twipsRect(825, 120, 2535, 855));
    texto->setWordWrap(true);
    texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto makeButton = [this](const char* name, const QString& caption, QRect at) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(at);
        return button;
    };
    CmdYes = makeButton("CmdYes", QStringLiteral("&Yes"), twipsRect(199, 1110, 960, 360));
    CmdNo = makeButton("CmdNo", QStringLiteral("&No"), twipsRect(1294, 1110, 960, 360));
    CmdCancel = makeButton("CmdCancel", QStringLiteral("&Cancel"), twipsRect(2404, 1110, 960, 360));
    connect(CmdYes, &QPushButton::clicked, this, &frmmessage::CmdYes_Click);
    connect(CmdNo, &QPushButton::clicked, this, &frmmessage::CmdNo_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmmessage::CmdCancel_Click);

    // Client area: the buttons' right edge and bottom plus the left margin.
    const int margin = CmdYes->x();
    // QRect's right and bottom name the last pixel inside, hence the + 1: a button at x 13 and 64
    // wide has right 76 and ends at 77.
    setFixedSize(CmdCancel->geometry().right() + 1 + margin,
                 CmdYes->geometry().bottom() + 1 + margin);
    widgets::orderTabsByPlace(this);
    Form_Load();
}

void frmmessage::Form_Load()
{
    DrawQuestionIcon();
}

void frmmessage::DrawQuestionIcon()
{
    const QSize size = Picture1->size();
    QPixmap face(size);
    // A new QPixmap has undefined contents; the transparent fill lets the dialog's background show
    // around the icon.
    face.fill(Qt::transparent);
    QPainter painter(&face);
    style()
        ->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this)
        .paint(&painter, face.rect());
    painter.end();
    Picture1->setPixmap(face);
}

void frmmessage::showEvent(QShowEvent* event)
{
    // The buttons and the text are sized to the caller's texts before the centring.
    Form_Activate();
    CentredDialog::showEvent(event);
}

void frmmessage::Form_Activate()
{
    // Captions wider than the designed buttons widen all three alike, and the dialog with them.
    int buttonWidth = CmdYes->width();
    // Hidden buttons count too, so a long caption on one of them also widens the others.
    for (QPushButton* button : {CmdYes, CmdNo, CmdCancel})
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    if (buttonWidth > CmdYes->width()) {
        // The gap is measured before anything moves, and the one between the first two buttons is
        // used for both. With x 13, width 64, gap 9 and a needed width of 100, the buttons land at
        // 13, 122 and 231, and the dialog needs 231 + 100 + 13 = 344 pixels.
        const int gap = CmdNo->x() - CmdYes->geometry().right() - 1;
        int x = CmdYes->x();
        for (QPushButton* button : {CmdYes, CmdNo, CmdCancel}) {
            button->setGeometry(x, button->y(), buttonWidth, button->height());
            x += buttonWidth + gap;
        }
        setFixedSize(std::max(width(), CmdCancel->geometry().right() + 1 + CmdYes->x()), height());
    }
    // A long text may need more than the designed height: the label grows and the buttons and
    // the dialog move down, so nothing is clipped.
    const int designHeight = twipsToPixels(855);
    // Measured at the label's fixed width, so the text grows only downwards; the designed height
    // is the minimum, for an empty text as well.
    const int needed = std::max(designHeight, texto->heightForWidth(texto->width()));
    int buttonTop = twipsToPixels(1110);
    // With the buttons at 74, a label 57 high needs 73 and leaves them there; one 100 high moves
    // them to 116.
    if (needed + 2 * kTextMargin > buttonTop) {
        buttonTop = needed + 2 * kTextMargin;
        for (QPushButton* button : {CmdYes, CmdNo, CmdCancel})
            button->move(button->x(), buttonTop);
        setFixedSize(width(), buttonTop + CmdYes->height() + CmdYes->x());
    }
    texto->resize(texto->width(), needed);
    // Centres the label in the space above the buttons: (116 - 100) / 2 puts it at 8, which is
    // kTextMargin again.
    texto->move(texto->x(), (buttonTop - needed) / 2);
    // The first usable button starts with the focus, so Enter answers it.
    if (!focusWidget()) {
        // A focus the caller has already set is kept. Otherwise hidden and disabled buttons are
        // passed over: with Yes hidden, No gets it.
        for (QPushButton* button : {CmdYes, CmdNo, CmdCancel}) {
            if (!button->isHidden() && button->isEnabled()) {
                button->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        }
    }
}

void frmmessage::answer(int choice)
{
    // Stored before done ends exec. A close that does not come through here leaves the initial 0.
    m_escolha = choice;
    done(choice);
}

void frmmessage::CmdYes_Click()
{
    answer(6);
}

void frmmessage::CmdNo_Click()
{
    answer(7);
}

void frmmessage::CmdCancel_Click()
{
    answer(2);
}

int AskThreeButtons(const ThreeButtonQuestion& q, QWidget* parent)
{
    // The answerer gets the question as it stands; no dialog is built and parent is not used.
    if (answerer())
        return answerer()(q);
    frmmessage dialog(parent);
    dialog.setWindowTitle(q.title);
    dialog.texto->setText(q.text);
    QPushButton* buttons[] = {dialog.CmdYes, dialog.CmdNo, dialog.CmdCancel};
    // Everything is set before exec, because Form_Activate reads captions and visibility when the
    // dialog shows. The order of the array must match that of q.buttons.
    for (int i = 0; i < 3; ++i) {
        const MessageButton& b = q.buttons[size_t(i)];
        buttons[i]->setText(b.caption);
        buttons[i]->setVisible(b.visible);
        buttons[i]->setEnabled(b.enabled);
        buttons[i]->setToolTip(b.toolTip);
    }
    dialog.exec();
    return dialog.Escolha();
}

void setThreeButtonAnswerer(ThreeButtonAnswerer a)
{
    answerer() = std::move(a);
}

} // namespace quillon::services
