#pragma once

#include "widgets/picture_effects.h"
#include "widgets/property_bag.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QShortcut;

namespace quillon::widgets {

// The program's push button: it draws its whole face itself into a persistent picture (caption
// with its access key underlined, an optional picture, a 3-D border that follows the mouse, an
// embossed look while disabled). From the keyboard, Alt+ its stored access keys activate it, and
// Space presses it while it has the focus; Enter does not (it goes on as a key event).
class CmdX : public QWidget
{
    Q_OBJECT

public:
    explicit CmdX(QWidget* parent = nullptr);
    ~CmdX() override;

    // Colours are packed values (system colours by index, else 0x00BBGGRR), as stored.
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor color);
    float FontSize() const;
    void setFontSize(float points);
    QFont Font() const { return font(); }
    void setFont(const QFont& font);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor color);
    // The persistent picture of the face, and the button window itself.
    const QPixmap& hdc() const { return m_face; }
    QWidget* hwnd() { return this; }
    // The hover poll in milliseconds; 0 (or less) stops it.
    int Interval() const { return m_interval; }
    void setInterval(int milliseconds);
    const QPixmap& MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap& cursor);
    // 0 default, 5 four-headed arrow, 10 up arrow, 99 MouseIcon, other numbers the other
    // standard shapes (2 cross, 3 I-beam, ...).
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int kind);
    // The raw caption, "&" markers included; setting it draws nothing and does not change the
    // registered access keys.
    QString caption() const { return m_rawCaption; }
    void setCaption(const QString& text);
    const StdPicture& Picture() const { return m_picture; }
    void setPicture(const StdPicture& picture);
    // Repaints from the persistent picture; the face is not redrawn.
    void Refresh();
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool enabled);
    quint8 BorderWidth() const { return m_borderWidth; }
    // Sets the ring count and draws the normal look at once.
    void setBorderWidth(quint8 width);
    // The picture colour drawn transparent; 0 means none.
    OleColor MaskColor() const { return m_maskColor; }
    void setMaskColor(OleColor color) { m_maskColor = color; }

    // The caption as drawn, and the characters that followed its "&" markers.
    QString displayCaption() const { return m_displayCaption; }
    QString accessKeys() const { return m_accessKeys; }
    // The colour halfway between button face and button highlight, fixed at creation.
    OleColor lightColor() const { return m_lightColor; }

    // The design values: read in the stored order with their defaults, written the same way.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // Answers whether layout editing has put its sizing frame on a widget; bound by the layout
    // layer. A press on a framed button raises MouseDown but its click raises no Click.
    using SizeFrameTest = std::function<bool(const QWidget*)>;
    static void setSizeFrameTest(SizeFrameTest test);

    // Runs the hover check at once, as a tick of the hover timer does.
    void tick();
    // Whether the hover timer is running: only while the pointer is over the button or a
    // redraw of the face is due.
    bool hoverTimerActive() const;

signals:
    void Click();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void Timer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void clickRule();
    void releaseSpace();
    void registerAccessKeys();
    void drawNormal();
    void drawHover();
    void drawPressed();
    void DrawButton(OleColor c1, OleColor c2, int n);
    void PrintCaptionUnderlined(QPainter& painter, int x0, int y0);
    void PrintCaptionEmbossed(QPainter& painter, int x0, int y0);
    void drawRings(QPainter& painter, OleColor c1, OleColor c2, int n);
    void CheckHover();
    void wakeHoverTimer();
    QColor color(OleColor value) const;
    QImage holderImage() const;
    QFont containerFont() const;

    QString m_rawCaption;
    QString m_displayCaption;
    QString m_accessKeys;
    quint8 m_borderWidth = 2;
    OleColor m_maskColor = 0;
    OleColor m_lightColor = 0;
    OleColor m_backColor = platform::kSysButtonFace;
    OleColor m_foreColor = platform::kSysButtonText;
    bool m_hoverDrawn = false;
    bool m_normalDrawn = false;
    bool m_suppressClick = false;
    bool m_pressedLeft = false;
    bool m_spacePressed = false;
    bool m_keyboardFocus = false;
    int m_interval = 300;
    int m_mousePointer = 0;
    QPixmap m_mouseIcon;
    StdPicture m_picture;
    QPixmap m_face;
    QTimer Timer1;
    std::vector<QShortcut*> m_shortcuts;
};

} // namespace quillon::widgets
