/*
 * Draws a push button by hand and raises its events. DrawButton paints the normal, hover or
 * pressed look into the pixmap m_face, and paintEvent only copies that pixmap and adds the focus
 * dots. Timer1 polls the pointer: tick emits Timer and lets CheckHover redraw when m_hoverDrawn
 * and m_normalDrawn show that the look is out of date, so clearing both flags forces a redraw at
 * the next tick. Mouse, space key and access keys all end in clickRule, which emits Click. Setters
 * such as setPicture only store their value until a later drawing.
 */
#include "widgets/cmdx.h"

#include "widgets/input_codes.h"
#include "widgets/window_under_cursor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace quillon::widgets {

using namespace platform;

namespace {

CmdX::SizeFrameTest& sizeFrameTest()
{
    static CmdX::SizeFrameTest s_test;
    return s_test;
}

Qt::CursorShape cursorShapeOf(int kind)
{
    switch (kind) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// "Print" puts the top left corner of the text cell at (x, y), background left as it is.
void printAt(QPainter& painter, int x, int y, const QString& text, const QColor& color)
{
    // The large rectangle only fixes the corner, and TextDontClip lets long text run on. Without
    // TextShowMnemonic an "&" is printed as it is, so the text must come with its markers removed,
    // as setCaption does.
    painter.setPen(color);
    painter.drawText(QRect(x, y, 0x7FFF, 0x7FFF),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

int toInt(const QVariant& value, int fallback)
{
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : fallback;
}

OleColor toColor(const QVariant& value, OleColor fallback)
{
    // Read as 64 bits, so a colour stored as a negative 32-bit number survives: -2147483633
    // becomes 0x8000000F.
    bool ok = false;
    const qlonglong result = value.toLongLong(&ok);
    return ok ? OleColor(result & 0xFFFFFFFF) : fallback;
}

StdPicture toPicture(const QVariant& value)
{
    if (value.canConvert<StdPicture>() && value.userType() == qMetaTypeId<StdPicture>())
        return value.value<StdPicture>();
    if (value.userType() == QMetaType::QPixmap)
        return StdPicture::bitmap(value.value<QPixmap>());
    if (value.userType() == QMetaType::QImage)
        return StdPicture::bitmap(value.value<QImage>());
    return {};
}

QPixmap toPixmap(const QVariant& value)
{
    if (value.userType() == QMetaType::QPixmap)
        return value.value<QPixmap>();
    return toPicture(value).pixmap();
}

} // namespace

CmdX::CmdX(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to cover the whole widget each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCaption(QStringLiteral("CmdX"));
    // Light colour: per channel face + (highlight - face) \ 2, fixed from now on.
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    // A face channel of 200 and a light one of 255 give 200 + 55 / 2 = 227. drawRings later
    // recognises this exact value, so the looks must pass m_lightColor itself.
    const QColor light = palette().color(QPalette::Active, QPalette::Light);
    auto half = [](int f, int h) { return f + (h - f) / 2; };
    m_lightColor = oleRgb(half(face.red(), light.red()), half(face.green(), light.green()),
                          half(face.blue(), light.blue()));
    Timer1.setInterval(m_interval);
    connect(&Timer1, &QTimer::timeout, this, &CmdX::tick);
    // The first tick draws the face once the containing window has set picture and caption.
    Timer1.start();
}

CmdX::~CmdX() = default;

void CmdX::setSizeFrameTest(SizeFrameTest test)
{
    sizeFrameTest() = std::move(test);
}

QColor CmdX::color(OleColor value) const
{
    return OleTranslateColor(value, palette());
}

QFont CmdX::containerFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void CmdX::setBackColor(OleColor color)
{
    m_backColor = color;
}

float CmdX::FontSize() const
{
    return float(font().pointSizeF());
}

void CmdX::setFontSize(float points)
{
    // pointSizeF is -1 for a font sized in pixels, so a size taken from such a container font is
    // ignored here.
    if (points <= 0)
        return;
    QFont changed = font();
    changed.setPointSizeF(points);
    QWidget::setFont(changed);
}

void CmdX::setFont(const QFont& font)
{
    QWidget::setFont(font);
}

void CmdX::setForeColor(OleColor color)
{
    m_foreColor = color;
}

void CmdX::setInterval(int milliseconds)
{
    // Kept even when it is 0 or less, as wakeHoverTimer looks at it and then leaves the timer
    // stopped.
    m_interval = milliseconds;
    // A zero interval would make a QTimer spin; it means "stopped".
    if (milliseconds <= 0) {
        Timer1.stop();
        return;
    }
    Timer1.start(milliseconds);
}

void CmdX::setMouseIcon(const QPixmap& cursor)
{
    // Applied again for kind 99 only, so icon and pointer kind may be set in either order.
    m_mouseIcon = cursor;
    if (m_mousePointer == 99)
        setMousePointer(99);
}

void CmdX::setMousePointer(int kind)
{
    m_mousePointer = kind;
    if (kind == 0)
        unsetCursor();
    else if (kind == 99)
        m_mouseIcon.isNull() ? unsetCursor() : setCursor(QCursor(m_mouseIcon));
    else
        setCursor(cursorShapeOf(kind));
}

void CmdX::setCaption(const QString& text)
{
    // The text with its markers is kept for WriteProperties. "&Save &As" becomes "Save As" with
    // the keys "SA"; an "&" at the very end is dropped and adds no key. The shortcuts themselves
    // change only when registerAccessKeys runs.
    m_rawCaption = text;
    QString display = text;
    QString keys;
    // Each "&" is removed and the character after it taken; the search goes on from the
    // character that followed the removed one, so "&&" yields "&" into the keys.
    qsizetype p = display.indexOf(QLatin1Char('&'));
    while (p >= 0) {
        if (p + 1 < display.size())
            keys += display.at(p + 1);
        display.remove(p, 1);
        p = display.indexOf(QLatin1Char('&'), p);
    }
    m_displayCaption = display;
    m_accessKeys = keys;
}

void CmdX::setPicture(const StdPicture& picture)
{
    m_picture = picture;
}

void CmdX::Refresh()
{
    repaint();
}

void CmdX::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    // Cleared even if the state is the same as before, when Qt sends no EnabledChange, so the next
    // tick draws the face anew.
    m_hoverDrawn = false;
    m_normalDrawn = false;
    wakeHoverTimer();
}

void CmdX::setBorderWidth(quint8 width)
{
    m_borderWidth = width;
    drawNormal();
}

void CmdX::ReadProperties(const PropertyBag& bag)
{
    setBackColor(toColor(bag.ReadProperty(QStringLiteral("BackColor")), kSysButtonFace));
    setCaption(bag.ReadProperty(QStringLiteral("Caption"), QStringLiteral("CmdX")).toString());
    const QFont container = containerFont();
    bool ok = false;
    const float size =
        bag.ReadProperty(QStringLiteral("FontSize"), container.pointSizeF()).toFloat(&ok);
    if (ok)
        setFontSize(size);
    const QVariant font = bag.ReadProperty(QStringLiteral("Font"), container);
    setFont(font.userType() == QMetaType::QFont ? font.value<QFont>() : container);
    setForeColor(toColor(bag.ReadProperty(QStringLiteral("ForeColor")), kSysButtonText));
    setInterval(toInt(bag.ReadProperty(QStringLiteral("Interval"), 300), 300));
    setMouseIcon(toPixmap(bag.ReadProperty(QStringLiteral("MouseIcon"))));
    setPicture(toPicture(bag.ReadProperty(QStringLiteral("Picture"))));
    setMousePointer(toInt(bag.ReadProperty(QStringLiteral("MousePointer"), 0), 0));
    // The stored state only; the drawn flags stay as they are.
    QWidget::setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    // Must come after setCaption, whose derived keys it replaces, and before registerAccessKeys.
    // The spelling of the key is the stored one, shared with WriteProperties.
    m_accessKeys = bag.ReadProperty(QStringLiteral("AcessKeys"), QString()).toString();
    registerAccessKeys();
    // Set directly, since setBorderWidth would draw the face at once, before the mask colour is
    // read.
    m_borderWidth = quint8(toInt(bag.ReadProperty(QStringLiteral("Borda"), 2), 2));
    m_maskColor = toColor(bag.ReadProperty(QStringLiteral("MaskColor")), 0);
}

void CmdX::WriteProperties(PropertyBag& bag) const
{
    const QFont container = containerFont();
    // The defaults given here match those in ReadProperties; change them only together.
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, OleColor(kSysButtonFace));
    bag.WriteProperty(QStringLiteral("Caption"), m_rawCaption, QStringLiteral("CmdX"));
    bag.WriteProperty(QStringLiteral("FontSize"), FontSize(), float(container.pointSizeF()));
    bag.WriteProperty(QStringLiteral("Font"), font(), container);
    bag.WriteProperty(QStringLiteral("ForeColor"), m_foreColor, OleColor(kSysButtonText));
    bag.WriteProperty(QStringLiteral("Interval"), m_interval, 300);
    if (!m_mouseIcon.isNull())
        bag.WriteProperty(QStringLiteral("MouseIcon"), m_mouseIcon);
    if (!m_picture.isNone())
        bag.WriteProperty(QStringLiteral("Picture"), QVariant::fromValue(m_picture));
    bag.WriteProperty(QStringLiteral("MousePointer"), m_mousePointer, 0);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.WriteProperty(QStringLiteral("AcessKeys"), m_accessKeys, QString());
    bag.WriteProperty(QStringLiteral("Borda"), m_borderWidth);
    bag.WriteProperty(QStringLiteral("MaskColor"), m_maskColor);
}

void CmdX::registerAccessKeys()
{
    // The old shortcuts go first: two with the same keys in one window are ambiguous to Qt, and
    // neither would emit activated.
    for (QShortcut* shortcut : m_shortcuts)
        delete shortcut;
    m_shortcuts.clear();
    for (const QChar c : m_accessKeys) {
        // Qt's key codes for Latin letters are those of the capitals, so "o" has to become "O" to
        // give Alt+O.
        const QChar key = c.toUpper();
        auto* shortcut = new QShortcut(QKeySequence(int(Qt::ALT) | int(key.unicode())), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &CmdX::clickRule);
        m_shortcuts.push_back(shortcut);
    }
}

void CmdX::clickRule()
{
    // The mark set by mousePressEvent swallows one click, whichever way it comes, and is spent
    // even while the button is disabled.
    if (!m_suppressClick && isEnabled())
        emit Click();
    m_suppressClick = false;
}

void CmdX::tick()
{
    // Timer is emitted first, so what its handler changes in the state can show in the same tick.
    // Once the timer sleeps, Timer is not emitted either.
    emit Timer();
    CheckHover();
    // At rest the button costs nothing: the poll sleeps once the normal look is drawn and
    // the pointer is not over the button of the active window, until an enter, an
    // activation or an Enabled change wakes it.
    if (!m_hoverDrawn && !(underMouse() && window()->isActiveWindow()))
        Timer1.stop();
}

void CmdX::wakeHoverTimer()
{
    // Starting a running QTimer begins its interval again, so repeated wakes could put the tick
    // off.
    if (m_interval > 0 && !Timer1.isActive())
        Timer1.start(m_interval);
}

bool CmdX::hoverTimerActive() const
{
    return Timer1.isActive();
}

void CmdX::enterEvent(QEnterEvent* event)
{
    wakeHoverTimer();
    QWidget::enterEvent(event);
}

void CmdX::CheckHover()
{
    // Each branch sets its own flag and clears the other, so a look is painted once and not at
    // every tick. With both flags false the next check paints in any case.
    const bool over = windowUnderCursor() == this && window()->isActiveWindow();
    if (over) {
        if (!m_hoverDrawn) {
            drawHover();
            m_hoverDrawn = true;
            m_normalDrawn = false;
        }
    } else if (!m_normalDrawn) {
        drawNormal();
        m_normalDrawn = true;
        m_hoverDrawn = false;
    }
}

void CmdX::drawNormal()
{
    // Border width 2 gives one ring here and two in the hover look; width 0 gives -1, which
    // drawRings ignores.
    DrawButton(m_lightColor, kSysButtonShadow, int(m_borderWidth) - 1);
}

void CmdX::drawHover()
{
    DrawButton(m_lightColor, kSysButtonShadow, m_borderWidth);
}

void CmdX::drawPressed()
{
    DrawButton(kSysButtonShadow, m_lightColor, m_borderWidth);
}

QImage CmdX::holderImage() const
{
    // The picture over the button face, so that transparent parts of an icon show that colour.
    QImage image(m_picture.size(), QImage::Format_ARGB32);
    image.fill(color(kSysButtonFace));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, m_picture.pixmap());
    return image;
}

void CmdX::DrawButton(OleColor c1, OleColor c2, int n)
{
    // A pixmap of size 0 is null and cannot be painted on, hence at least 1 by 1.
    if (m_face.size() != size())
        m_face = QPixmap(size().expandedTo(QSize(1, 1)));
    m_face.fill(color(m_backColor));
    QPainter painter(&m_face);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int sw = width(), sh = height();
    const int tw = metrics.horizontalAdvance(m_displayCaption);
    const int th = metrics.height();
    const bool hasPicture = !m_picture.isNone();
    const int pw = m_picture.size().width(), ph = m_picture.size().height();
    int px = 0, py = 0;
    int ty = (sh - th) / 2;
    if (hasPicture && m_displayCaption.isEmpty()) {
        px = (sw - pw) / 2;
        py = (sh - ph) / 2;
    } else if (hasPicture) {
        // Height 60, text 15, picture 20: py = (60 - 15 - 20 + 3) / 2 = 14 and ty = 14 + 20 + 3 =
        // 37.
        px = (sw - pw) / 2;
        py = (sh - th - ph + 3) / 2;
        ty = py + ph + 3;
    }
    const int tx = (sw - tw) / 2;
    if (isEnabled()) {
        PrintCaptionUnderlined(painter, tx, ty);
        if (hasPicture && m_maskColor == 0)
            painter.drawPixmap(px, py, m_picture.pixmap());
        else if (hasPicture)
            DrawPictureTransparent(painter, px, py, pw, ph, m_picture, 0, 0, m_maskColor,
                                   &palette());
    } else {
        PrintCaptionEmbossed(painter, tx, ty);
        if (hasPicture)
            DrawPictureDisabled(painter, px, py, pw, ph, holderImage(), 0, 0, kOleGreen,
                                kSysButtonHighlight, kSysButtonShadow, &palette());
    }
    drawRings(painter, c1, c2, n);
    // The painter has to let go of m_face before paintEvent draws from it; update only asks for
    // that painting.
    painter.end();
    update();
}

void CmdX::PrintCaptionUnderlined(QPainter& painter, int x0, int y0)
{
    const QColor caption = color(m_foreColor);
    printAt(painter, x0, y0, m_displayCaption, caption);
    if (m_accessKeys.isEmpty())
        return;
    const qsizetype p = m_displayCaption.indexOf(m_accessKeys, 0, Qt::CaseSensitive);
    if (p < 0)
        return;
    const QFontMetrics metrics(painter.font());
    const QString k = m_displayCaption.mid(p, 1);
    // Key "n" in "Open" gives p = 3: the line starts after the width of "Ope", on the last pixel
    // row of the text cell.
    const int x1 = x0 + metrics.horizontalAdvance(m_displayCaption.left(p));
    const int y1 = y0 + metrics.height() - 1;
    gdiLine(painter, x1, y1, x1 + metrics.horizontalAdvance(k), y1, caption);
}

void CmdX::PrintCaptionEmbossed(QPainter& painter, int x0, int y0)
{
    // The order matters: the grey text covers the light one except for an edge at the lower right.
    printAt(painter, x0, y0, m_displayCaption, color(kSysHighlightText));
    printAt(painter, x0 - 1, y0 - 1, m_displayCaption, color(kSysGrayText));
}

void CmdX::drawRings(QPainter& painter, OleColor c1, OleColor c2, int n)
{
    if (n <= 0)
        return;
    const int sw = width(), sh = height();
    // One ring lies on the edge in the colours as given. From two on the loop starts at 1 and
    // leaves ring 0 to the mapped colours below: n = 3 draws rings 1 and 2, then 0.
    const int s = n == 1 ? 0 : 1;
    const QColor k1 = color(c1), k2 = color(c2);
    for (int i = s; i < n; ++i) {
        gdiLine(painter, i, i, sw - i, i, k1);
        gdiLine(painter, i, i, i, sh - i, k1);
        gdiLine(painter, i, sh - i - 1, sw - i, sh - i - 1, k2);
        gdiLine(painter, sw - i - 1, sh - i, sw - i - 1, i, k2);
    }
    if (s != 1)
        return;
    // The outer ring maps the raw values: light to button highlight, shadow to black.
    auto mapped = [this](OleColor c) {
        // Compares the values before translation, so in the pressed look, where c1 is the shadow,
        // the top and left edges turn black.
        if (c == m_lightColor)
            return color(kSysButtonHighlight);
        if (c == kSysButtonShadow)
            return color(kOleBlack);
        return color(c);
    };
    const QColor m1 = mapped(c1), m2 = mapped(c2);
    gdiLine(painter, 0, 0, sw, 0, m1);
    gdiLine(painter, 0, 0, 0, sh, m1);
    gdiLine(painter, 0, sh - 1, sw, sh - 1, m2);
    gdiLine(painter, sw - 1, 1, sw - 1, sh, m2);
}

void CmdX::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_face.isNull())
        painter.fillRect(rect(), color(m_backColor));
    else
        painter.drawPixmap(0, 0, m_face);
    if (m_keyboardFocus && hasFocus()) {
        // A dotted frame inside the rings, over the face (which is kept), only after the
        // focus came from the keyboard.
        const int inset = int(m_borderWidth) + 1;
        // Border width 2 on a button 50 wide puts the dots from x = 3 to 45. Buttons too small for
        // a frame get none.
        const QRect r = rect().adjusted(inset, inset, -inset - 1, -inset - 1);
        const QColor dots = color(m_foreColor);
        if (r.width() > 0 && r.height() > 0) {
            for (int x = r.left(); x <= r.right(); x += 2) {
                painter.fillRect(x, r.top(), 1, 1, dots);
                painter.fillRect(x, r.bottom(), 1, 1, dots);
            }
            for (int y = r.top(); y <= r.bottom(); y += 2) {
                painter.fillRect(r.left(), y, 1, 1, dots);
                painter.fillRect(r.right(), y, 1, 1, dots);
            }
        }
    }
}

void CmdX::resizeEvent(QResizeEvent*)
{
    drawNormal();
}

void CmdX::mousePressEvent(QMouseEvent* event)
{
    // The test may be empty. When it says yes, the click this press leads to is swallowed by
    // clickRule.
    const SizeFrameTest& framed = sizeFrameTest();
    if (framed && framed(this))
        m_suppressClick = true;
    if (event->button() == Qt::LeftButton)
        m_pressedLeft = true;
    const QPointF at = event->position();
    emit MouseDown(buttonBitsOf(event->button()), shiftBitsOf(event->modifiers()), float(at.x()),
                   float(at.y()));
    drawPressed();
}

void CmdX::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit MouseUp(buttonBitsOf(event->button()), shiftBitsOf(event->modifiers()), float(at.x()),
                 float(at.y()));
    drawHover();
    // A click needs the press and the release on the button; it must be worked out before
    // m_pressedLeft is cleared, and Click comes after MouseUp.
    const bool clicked =
        event->button() == Qt::LeftButton && m_pressedLeft && rect().contains(at.toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressedLeft = false;
    if (clicked)
        clickRule();
}

void CmdX::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit MouseMove(buttonBitsOf(event->buttons()), shiftBitsOf(event->modifiers()), float(at.x()),
                   float(at.y()));
}

void CmdX::keyPressEvent(QKeyEvent* event)
{
    emit KeyDown(keyCodeOf(event->key()), shiftBitsOf(event->modifiers()));
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() < 0x8000)
        emit KeyPress(text.at(0).unicode());
    // Space presses the focused button, as on every desktop; the click comes with the release.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        !event->isAutoRepeat() && isEnabled()) {
        m_spacePressed = true;
        drawPressed();
    }
}

void CmdX::keyReleaseEvent(QKeyEvent* event)
{
    // A held key sends repeated releases; without this a held space would click before it is let
    // go.
    if (event->isAutoRepeat())
        return;
    emit KeyUp(keyCodeOf(event->key()), shiftBitsOf(event->modifiers()));
    if (event->key() == Qt::Key_Space && m_spacePressed) {
        // The key state is settled before Click, so a handler that takes the focus away does not
        // run releaseSpace again.
        releaseSpace();
        clickRule();
    }
}

// The pressed look goes; the hover check draws the look of the mouse's state again.
void CmdX::releaseSpace()
{
    m_spacePressed = false;
    drawNormal();
    m_hoverDrawn = m_normalDrawn = false;
    wakeHoverTimer();
}

void CmdX::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Focus by a click, or by coming back to the window, shows no dotted frame.
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    update();
}

void CmdX::focusOutEvent(QFocusEvent*)
{
    // Space released elsewhere presses nothing.
    if (m_spacePressed)
        releaseSpace();
    m_keyboardFocus = false;
    update();
}

void CmdX::changeEvent(QEvent* event)
{
    // Also when a disabled parent disables the button: the next tick redraws the face.
    if (event->type() == QEvent::EnabledChange) {
        m_hoverDrawn = false;
        m_normalDrawn = false;
        wakeHoverTimer();
    }
    // tick stops polling while the window is inactive, and a pointer already over the button sends
    // no new enter event.
    if (event->type() == QEvent::ActivationChange && underMouse())
        wakeHoverTimer();
    QWidget::changeEvent(event);
}

} // namespace quillon::widgets
