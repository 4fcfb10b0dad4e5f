#pragma once

#include "platform/system_colors.h"

#include <QPixmap>
#include <QWidget>

namespace quillon::widgets {

// A picture box that keeps a persistent image: drawing goes into the image, the box shows it.
// Coordinates are pixels of the box; it forwards its events as signals with key codes, shift
// and button bits.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    const QPixmap& image() const { return m_image; }

    // The inner size, in pixels.
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }

    double CurrentX = 0;
    double CurrentY = 0;
    platform::OleColor ForeColor = platform::kSysButtonText;
    platform::OleColor BackColor = platform::kSysButtonFace;
    // 0 none, 1 fixed single; kept for the layout code, the box draws no frame of its own.
    int BorderStyle = 0;

    void Cls();
    void PSet(int x, int y, platform::OleColor color);
    // From (x1, y1) up to, not including, (x2, y2).
    void Line(int x1, int y1, int x2, int y2, platform::OleColor color);
    // Prints at CurrentX, CurrentY (the top of the text) in ForeColor, then moves to a new line.
    void Print(const QString& text);
    // A dotted rectangle, right and bottom edges excluded.
    void DrawFocusRect(int left, int top, int right, int bottom);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    void Refresh();

signals:
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void KeyDown(int keyCode, int shift);
    void GotFocus();
    void LostFocus();
    void Resize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPixmap m_image;
    QColor color(platform::OleColor value) const;
    void growImage();
};

} // namespace quillon::widgets
