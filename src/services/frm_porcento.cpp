/*
 * Shows progress as a bar painted into a pixmap, with a percentage that changes colour where the
 * bar passes beneath it. Form_Load fixes the place of the text and blanks the bar; setProgresso
 * then repaints on each changed value and enables OK from 100 on. Leaving through OK or a
 * permitted close runs m_enableMainWindow, while Unload alone does not. closeEvent tells these
 * cases apart by the closing-by-code mark and by whether OK is enabled.
 */
#include "services/frm_porcento.h"

#include "platform/close_by_code.h"
#include "services/frm_design.h"
#include "widgets/cmdx.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/tab_order.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace quillon::services {

namespace {

const QString kBraboResource = QStringLiteral(":/dialogs/brabo.xpm");

QColor inverse(const QColor& c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

// Undoes the sRGB curve for one channel, giving 0 to 1. Channels up to 10 (0.0392) take the
// straight part, 11 (0.0431) and above the power curve.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    // The weights add up to 1, so black gives 0 and white 1.
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

constexpr double kReadableContrast = 4.5;

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter, and 0.05
    // keeps black from dividing by zero: 1.05 / 0.05 is 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableInverse(const QColor& under)
{
    const QColor inverted = inverse(under);
    // Mid-tones fail here: grey 128 inverts to 127, a contrast of about 1. Black then reaches
    // about 5.3 and white 3.9, so black is used.
    if (contrastRatio(inverted, under) >= kReadableContrast)
        return inverted;
    // One of the two always reaches 4.5:1.
    const QColor black(0, 0, 0), white(255, 255, 255);
    return contrastRatio(black, under) >= contrastRatio(white, under) ? black : white;
}

frmPorcento::frmPorcento(QWidget* parent, std::function<void()> enableMainWindow)
    : CentredDialog(parent ? parent : widgets::mainWindow()),
      m_enableMainWindow(std::move(enableMainWindow))
{
    setObjectName(QStringLiteral("frmPorcento"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(false);
    // Qt deletes the window after an accepted close, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);

    sonic1 = new QLabel(this);
    sonic1->setObjectName(QStringLiteral("sonic1"));
    sonic1->setGeometry(twipsRect(315, 180, 480, 480));
    picBarra = new QLabel(this);
    picBarra->setObjectName(QStringLiteral("picBarra"));
    picBarra->setGeometry(twipsRect(915, 180, 2865, 435));
    Picture2 = new QLabel(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(twipsRect(3870, 180, 480, 480));

    CmdOk = new widgets::CmdX(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->ReadProperties({{QStringLiteral("Caption"), QStringLiteral("OK")},
                           {QStringLiteral("Enabled"), false},
                           {QStringLiteral("Borda"), 2},
                           {QStringLiteral("MaskColor"), 0}});
    CmdOk->setGeometry(twipsRect(315, 840, 4035, 405));
    connect(CmdOk, &widgets::CmdX::Click, this, &frmPorcento::cmdOk_Click);
    // Enter is OK once OK is usable.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Key_Return is the main key and Key_Enter the keypad's.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // cmdOk_Click closes by code, which closeEvent does not refuse, so the check for a
            // usable OK has to be made here.
            if (CmdOk->isEnabled() && CmdOk->isVisible())
                cmdOk_Click();
        });
    }

    setFixedSize(twipsToPixels(315 + 4035 + 315), twipsToPixels(840 + 405 + 180));
    widgets::orderTabsByPlace(this);
    Form_Load();
}

void frmPorcento::Form_Load()
{
    // Outside 0 to 100, so that a first setProgresso(0) differs and is drawn.
    m_percent = -1;
    const QPixmap icon(kBraboResource);
    sonic1->setPixmap(icon);
    const QFontMetrics metrics(font());
    // Sized for the longest text, so the number keeps its left edge as it gains digits.
    const int tw = metrics.horizontalAdvance(QStringLiteral("100%"));
    const int th = metrics.height();
    const int left = (picBarra->width() - tw) / 2;
    const int top = (picBarra->height() - th) / 2;
    m_textRect = QRect(left, top, tw, th);
    Picture2->setPixmap(QPixmap::fromImage(icon.toImage().mirrored(true, false)));
    // The box starts cleared, as a fresh picture box is.
    QPixmap blank(picBarra->size());
    blank.fill(platform::OleTranslateColor(platform::kSysButtonFace, palette()));
    picBarra->setPixmap(blank);
}

void frmPorcento::setProgresso(int p)
{
    if (p == m_percent)
        return;
    drawBar(p);
    m_percent = p;
    // Nothing disables OK again, even if a lower value follows.
    if (p >= 100)
        CmdOk->setEnabled(true);
}

void frmPorcento::drawBar(int p)
{
    const int sw = picBarra->width(), sh = picBarra->height();
    // Rounded down: 50 percent of 191 pixels gives 95.
    const int w = int(std::floor(double(sw) * p / 100.0));
    const QColor back = platform::OleTranslateColor(platform::kSysButtonFace, palette());
    const QColor bar = platform::OleTranslateColor(platform::kSysHighlight, palette());
    // Padded or cut to four characters: 5 gives "5%" and two blanks, 100 gives "100%".
    const QString text = (QString::number(p) + QStringLiteral("%  ")).left(4);

    QPixmap image(picBarra->size());
    image.fill(back);
    QPainter painter(&image);
    painter.setFont(font());
    const QRect barRect(0, 0, std::clamp(w, 0, sw), sh);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    // The text shows inverted over the background outside the bar and over the highlight
    // inside it; an inverse too faint to read gives way to black or white.
    painter.save();
    // The clip starts just past the bar: 95 for a bar 95 wide. An empty bar has right -1, so the
    // clip starts at 0 and the whole text is drawn in this pass.
    painter.setClipRect(QRect(barRect.right() + 1, 0, sw, sh));
    painter.setPen(readableInverse(back));
    painter.drawText(m_textRect, flags, text);
    // Removes the outside clip, which would otherwise keep the bar from being filled.
    painter.restore();
    if (w != 0) {
        painter.fillRect(barRect, bar);
        painter.setClipRect(barRect);
        painter.setPen(readableInverse(bar));
        painter.drawText(m_textRect, flags, text);
    }
    painter.end();
    picBarra->setPixmap(image);
    ++m_draws;
}

void frmPorcento::cmdOk_Click()
{
    // Copied first, because the window may be gone after Unload; from there on only the local copy
    // is used. Unload's close takes the early return in closeEvent, so the callback runs once.
    const std::function<void()> enable = m_enableMainWindow;
    Unload();
    if (enable)
        enable();
}

void frmPorcento::Unload()
{
    platform::closeByCode(this);
}

// QDialog's own version would hide the window without a close event and so get past the refusal in
// closeEvent.
void frmPorcento::reject()
{
    // Esc: as the close box.
    close();
}

void frmPorcento::closeEvent(QCloseEvent* event)
{
    if (platform::isClosingByCode(this)) {
        event->accept();
        return;
    }
    // OK still disabled means 100 has not been reached, so the window stays.
    if (!CmdOk->isEnabled()) {
        event->ignore();
        return;
    }
    // From 100 on, a close is the OK button.
    platform::allowCloseByCode(this);
    event->accept();
    if (m_enableMainWindow)
        m_enableMainWindow();
}

} // namespace quillon::services
