/*
 * Covers the floating picture preview: where it opens, how it follows its picture's size, how it
 * is dragged, and how its position is kept in the settings from one instance to the next. Creating
 * a frmPic is enough to place it and, with the main window visible, to show it; Unload() stores
 * the position and lets the object be deleted later. The fixture clears the stored position before
 * and after each test, since the settings outlive a single test.
 */
#include "services/frm_pic.h"
#include "services/settings_store.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon::services {

namespace {

struct FrmPic : ::testing::Test
{
    QMainWindow main;

    void SetUp() override
    {
        DeleteSetting("Settings", "prevX");
        DeleteSetting("Settings", "prevY");
        main.setGeometry(100, 80, 400, 300);
        main.show();
    }
    void TearDown() override
    {
        DeleteSetting("Settings", "prevX");
        DeleteSetting("Settings", "prevY");
    }
    QPoint belowMain() const
    {
        // y + height is the first row below the frame; QRect::bottom() would give one less.
        const QRect f = main.frameGeometry();
        return QPoint(f.x(), f.y() + f.height());
    }
};

void sendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    // The local position is worked out from where the window is at that moment, which matters in a
    // drag because the window may move between events.
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(FrmPic, FirstUseOpensUnderTheMainWindow)
{
    QPointer<frmPic> pic = new frmPic(&main);
    EXPECT_TRUE(pic->isVisible());
    EXPECT_TRUE(pic->windowFlags() & Qt::Tool);
    EXPECT_EQ(pic->pos(), belowMain());
    pic->Unload();
}

// Loaded while the main window is still hidden (the first status refresh of the start comes
// before the window shows), the preview waits for it: only then is its bottom edge known. A
// preview that never showed stores no place.
TEST_F(FrmPic, FirstUseWaitsForTheMainWindowToShow)
{
    main.hide();
    QPointer<frmPic> pic = new frmPic(&main);
    pic->Imagem(QPixmap(60, 40));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pic->isVisible());
    main.move(140, 90);
    main.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pic->isVisible());
    EXPECT_EQ(pic->pos(), belowMain());
    EXPECT_EQ(pic->size(), QSize(60, 40));
    pic->Unload();

    // The first preview stored its place on Unload(), so the settings are emptied again before the
    // one that is never shown.
    DeleteSetting("Settings", "prevX");
    DeleteSetting("Settings", "prevY");
    main.hide();
    QPointer<frmPic> unseen = new frmPic(&main);
    unseen->Unload();
    EXPECT_TRUE(GetSetting("Settings", "prevX").isEmpty());
    EXPECT_TRUE(GetSetting("Settings", "prevY").isEmpty());
}

TEST_F(FrmPic, TakesThePictureSizeAndFillsItsClientArea)
{
    QPointer<frmPic> pic = new frmPic(&main);
    pic->Imagem(QPixmap(200, 150));
    EXPECT_EQ(pic->size(), QSize(200, 150));
    EXPECT_EQ(pic->Picture1->geometry(), QRect(0, 0, 200, 150));
    pic->resize(120, 90);
    EXPECT_EQ(pic->Picture1->geometry(), QRect(0, 0, 120, 90));
    pic->Unload();
}

TEST_F(FrmPic, UserCannotCloseItAndItsPlaceSurvives)
{
    QPointer<frmPic> pic = new frmPic(&main);
    pic->move(150, 420);
    pic->close();
    EXPECT_TRUE(pic->isVisible());
    EXPECT_TRUE(GetSetting("Settings", "prevX").isEmpty()); // nothing stored by a refused close
    pic->Unload();
    // The place is stored at 15 units per pixel: 150 * 15 = 2250 and 420 * 15 = 6300.
    EXPECT_EQ(GetSetting("Settings", "prevX"), "2250");
    EXPECT_EQ(GetSetting("Settings", "prevY"), "6300");
    // Unload() leaves the object to a deferred delete, which is delivered by hand here because no
    // event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pic.isNull());

    QPointer<frmPic> again = new frmPic(&main);
    EXPECT_EQ(again->pos(), QPoint(150, 420));
    again->Unload();
}

TEST_F(FrmPic, PlaceOnNoScreenFallsBackUnderTheMainWindow)
{
    // Far outside any screen: at 15 units per pixel this is -60000 pixels both ways.
    SaveSetting("Settings", "prevX", "-900000");
    SaveSetting("Settings", "prevY", "-900000");
    QPointer<frmPic> pic = new frmPic(&main);
    EXPECT_EQ(pic->pos(), belowMain());
    pic->Unload();
}

TEST_F(FrmPic, DraggedByItsPicture)
{
    QPointer<frmPic> pic = new frmPic(&main);
    pic->Imagem(QPixmap(100, 80));
    pic->move(200, 200);
    const QPoint grip = pic->Picture1->mapToGlobal(QPoint(10, 10));
    sendMouse(pic->Picture1, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    sendMouse(pic->Picture1, QEvent::MouseMove, grip + QPoint(30, 15), Qt::LeftButton);
    sendMouse(pic->Picture1, QEvent::MouseButtonRelease, grip + QPoint(30, 15), Qt::NoButton);
    // The window system may move it itself; without one the window followed the mouse.
    if (QGuiApplication::platformName() == "offscreen") {
        // The window moves by the same 30 and 15 pixels as the mouse: 200 + 30 and 200 + 15.
        EXPECT_EQ(pic->pos(), QPoint(230, 215));
    }
    pic->Unload();
}

} // namespace quillon::services
