/*
 * Puts pictures on menu items, draws bevelled frames and centres dialogs on the main window. A
 * picture made by menuPicture reaches its item through SetMenuItemBitmap; the form that takes
 * positions looks up the action and hands it to the form that takes an action. The registered
 * window is the one piece of shared state: setMainWindow writes it, and CenterOnMainWindow reads
 * it through mainWindow.
 */
#include "widgets/menu_bitmaps.h"

#include "widgets/picture_effects.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace quillon::widgets {

namespace {

QPointer<QWidget>& registeredMainWindow()
{
    // QPointer turns null when the window is destroyed, so mainWindow falls back to its search
    // instead of returning a dangling pointer.
    static QPointer<QWidget> s_window;
    return s_window;
}

QMenuBar* menuBarOf(QWidget* window)
{
    // QMainWindow::menuBar creates an empty bar if there is none, so a position lookup then finds
    // no action.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->menuBar();
    return window ? window->findChild<QMenuBar*>() : nullptr;
}

// The actions of a menu as positions count them (separators included).
QAction* actionAt(const QList<QAction*>& actions, int position)
{
    return position >= 0 && position < actions.size() ? actions.at(position) : nullptr;
}

} // namespace

void setMainWindow(QWidget* window)
{
    registeredMainWindow() = window;
}

QWidget* mainWindow()
{
    if (registeredMainWindow())
        return registeredMainWindow();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

QPixmap menuPicture(const QImage& bitmap)
{
    QImage face(16, 16, QImage::Format_ARGB32);
    // Pixels that the transparent drawing skips keep this zero alpha.
    face.fill(Qt::transparent);
    QPainter painter(&face);
    DrawPictureTransparent(painter, 0, 0, 16, 16, StdPicture::bitmap(bitmap), 0, 0,
                           platform::kOleGreen);
    painter.end();
    return QPixmap::fromImage(face);
}

void SetMenuItemBitmap(QAction* item, const QPixmap& picture, const QString& caption)
{
    if (!item)
        return;
    item->setIcon(QIcon(picture));
    if (!caption.isEmpty())
        item->setText(caption);
}

void SetMenuItemBitmap(QWidget* window, int menuPosition, int itemPosition, const QPixmap& picture,
                       const QString& caption)
{
    QMenuBar* bar = menuBarOf(window);
    if (!bar)
        return;
    QAction* top = actionAt(bar->actions(), menuPosition);
    if (!top || !top->menu())
        return;
    QAction* item = actionAt(top->menu()->actions(), itemPosition);
    if (item && !item->isSeparator())
        SetMenuItemBitmap(item, picture, caption);
}

void DrawBevel(QPainter& painter, QSize scale, int depth, platform::OleColor light,
               platform::OleColor dark, int offset, int right, const QPalette* palette)
{
    const int r = right < 0 ? scale.width() : right;
    const int h = scale.height();
    const QColor l = platform::OleTranslateColor(light, palette);
    const QColor d = platform::OleTranslateColor(dark, palette);
    // Each pass moves one pixel inward. With a 10 x 6 scale, offset 0 and r = 10, pass i = 1 puts
    // the top edge on row 1, the bottom on row 4, the left on column 1 and the right on column 8.
    for (int i = 0; i < depth; ++i) {
        gdiLine(painter, i + offset, i, r - i, i, l);
        gdiLine(painter, i + offset, i, i + offset, h - i, l);
        gdiLine(painter, i + offset, h - i - 1, r - i, h - i - 1, d);
        gdiLine(painter, r - i - 1, h - i, r - i - 1, i, d);
    }
}

QPoint centredPosition(const QRect& main, const QSize& dialog)
{
    // Integer halving truncates toward zero: a dialog larger than the window overhangs its top
    // and left edges by the smaller half.
    return QPoint(main.x() + (main.width() - dialog.width()) / 2,
                  main.y() + (main.height() - dialog.height()) / 2);
}

void CenterOnMainWindow(QWidget& dialog)
{
    QWidget* main = mainWindow();
    if (!main || main == &dialog)
        return;
    // A hidden dialog is measured without its window frame, so a frame added on showing is not
    // counted in the centring.
    const QSize frame = dialog.isVisible() ? dialog.frameGeometry().size() : dialog.size();
    dialog.move(centredPosition(main->frameGeometry(), frame));
}

} // namespace quillon::widgets
