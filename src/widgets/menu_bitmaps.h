#pragma once

#include "platform/system_colors.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QAction;
class QImage;
class QPainter;
class QPalette;
class QPixmap;
class QWidget;

namespace quillon::widgets {

// The program's main window, which dialogs centre on and own. The main window registers itself;
// without a registration the first top-level QMainWindow is taken.
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// A 16 x 16 menu picture from a bitmap whose pure green (0x00FF00) parts are transparent.
QPixmap menuPicture(const QImage& bitmap);

// Gives a menu item its picture as its icon; the style draws the caption beside it in the
// menu font and colour, and the item keeps its command, shortcut and check mark. An empty
// caption keeps the item's text.
void SetMenuItemBitmap(QAction* item, const QPixmap& picture, const QString& caption = QString());
// The item at itemPosition of the top-level menu at menuPosition of window's menu bar; a wrong
// position changes nothing.
void SetMenuItemBitmap(QWidget* window, int menuPosition, int itemPosition, const QPixmap& picture,
                       const QString& caption = QString());

// depth nested one-pixel frames inside a surface of size scale: light on the top and left,
// dark on the bottom and right, starting offset pixels from the left and ending at right
// (the surface's width when negative).
void DrawBevel(QPainter& painter, QSize scale, int depth, platform::OleColor light,
               platform::OleColor dark, int offset = 0, int right = -1,
               const QPalette* palette = nullptr);

// Where a window of frame size dialog goes to be centred on the frame rectangle main; the
// halves are truncated toward zero, so a larger dialog gets a negative offset.
QPoint centredPosition(const QRect& main, const QSize& dialog);
// Moves dialog (its frame) so that it is centred on the main window; call it once the dialog
// has its final size. No check keeps it on the screen. Without a main window nothing moves.
void CenterOnMainWindow(QWidget& dialog);

} // namespace quillon::widgets
