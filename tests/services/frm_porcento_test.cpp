/*
 * Checks the progress window by reading the pixels it paints as well as its state. setProgresso()
 * redraws the bar and its text into picBarra and at 100 enables CmdOk; pressing that, or closing
 * the window from then on, runs the callback given to the constructor and closes it. Before 100
 * closing is refused, while Unload() closes without the callback. Progress holds one such window,
 * counts the callbacks and measures the painted image.
 */
#include "services/frm_porcento.h"
#include "widgets/cmdx.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon::services {

namespace {

struct Progress
{
    int enabled = 0;
    // A QPointer, because the window is deleted after OK and the pointer must then read as null.
    // The callback captures this, so a Progress must stay where it was built.
    QPointer<frmPorcento> dialog = new frmPorcento(nullptr, [this] { ++enabled; });

    Progress() { dialog->show(); }
    // Deletes the window if it still exists; after OK the pointer may be null, and deleting null
    // does nothing.
    ~Progress() { delete dialog.data(); }

    QImage bar() const { return dialog->picBarra->pixmap().toImage(); }
    // Alpha is masked off so that colours compare by red, green and blue alone.
    QRgb barPixel(int x, int y) const { return bar().pixel(x, y) & 0xFFFFFF; }
    QRgb highlight() const { return dialog->palette().color(QPalette::Highlight).rgb() & 0xFFFFFF; }
    // Width of the highlight run along the bottom row (the text never reaches it).
    int barWidth() const
    {
        const QImage image = bar();
        int w = 0;
        // Counts from the left and stops at the first pixel of another colour, or at the right
        // edge when the bar is full.
        while (w < image.width() && (image.pixel(w, image.height() - 1) & 0xFFFFFF) == highlight())
            ++w;
        return w;
    }
    // Pixels of colour c inside the text rectangle.
    int textPixels(QRgb c) const
    {
        const QImage image = bar();
        const QRect r = dialog->textRect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == c;
        return n;
    }
};

} // namespace

TEST(FrmPorcento, StartsEmptyWithOkDisabled)
{
    Progress p;
    EXPECT_EQ(p.dialog->windowTitle(), "Progress");
    // Starting at -1 makes the first setProgresso(0) a change, so that 0% gets drawn.
    EXPECT_EQ(p.dialog->Progresso(), -1);
    EXPECT_EQ(p.dialog->picBarra->size(), QSize(191, 29));
    EXPECT_FALSE(p.dialog->CmdOk->Enabled());
    EXPECT_EQ(p.dialog->CmdOk->displayCaption(), "OK");
    EXPECT_FALSE(p.dialog->sonic1->pixmap().isNull());
    EXPECT_EQ(p.dialog->Picture2->pixmap().toImage(),
              p.dialog->sonic1->pixmap().toImage().mirrored(true, false));
}

TEST(FrmPorcento, BarWidthTextAndRedrawOnlyOnChange)
{
    Progress p;
    p.dialog->setProgresso(0);
    EXPECT_EQ(p.barWidth(), 0);
    const QRgb back = p.barPixel(0, 0);
    const QRgb inverseBack = ~back & 0xFFFFFF;
    EXPECT_GT(p.textPixels(inverseBack), 0); // "0%" only
    EXPECT_EQ(p.dialog->drawCount(), 1);
    p.dialog->setProgresso(0);
    EXPECT_EQ(p.dialog->drawCount(), 1);

    p.dialog->setProgresso(37);
    EXPECT_EQ(p.dialog->Progresso(), 37);
    // 191 is picBarra's width; 70.67 is cut to 70, not rounded.
    EXPECT_EQ(p.barWidth(), 70); // floor(191 * 37 / 100)
    EXPECT_EQ(p.dialog->drawCount(), 2);
    EXPECT_FALSE(p.dialog->CmdOk->Enabled());
    p.dialog->setProgresso(99);
    EXPECT_FALSE(p.dialog->CmdOk->Enabled()) << "OK waits for the whole";

    p.dialog->setProgresso(100);
    EXPECT_EQ(p.barWidth(), 191);
    EXPECT_EQ(p.textPixels(inverseBack), 0); // "100%" lies inside the bar, inverted
    EXPECT_GT(p.textPixels(readableInverse(QColor(p.highlight())).rgb() & 0xFFFFFF), 0);
    EXPECT_TRUE(p.dialog->CmdOk->Enabled());
}

// Both halves of the text read at 4.5:1 or better against what lies under them; an inverse
// that already does is kept.
TEST(FrmPorcento, TextReadsOverTheBarAndTheBackground)
{
    const QColor unders[] = {
        QColor(0x30, 0x8C, 0xC6), // a light blue highlight, brown when inverted
        QColor(0x80, 0x80, 0x80), // grey inverts to grey
        QColor(0x00, 0x00, 0x80), // navy inverts to a readable yellow
        QColor(0xF0, 0xF0, 0xF0), QColor(0, 0, 0), QColor(0x77, 0x77, 0x88),
    };
    for (const QColor& under : unders) {
        const QColor text = readableInverse(under);
        EXPECT_GE(contrastRatio(text, under), 4.5) << under.name().toStdString();
        // The plain inverse: (0x80, 0x80, 0x80) gives (0x7F, 0x7F, 0x7F), almost the same grey, so
        // there readableInverse has to pick another colour.
        const QColor inverted(255 - under.red(), 255 - under.green(), 255 - under.blue());
        if (contrastRatio(inverted, under) >= 4.5) {
            EXPECT_EQ(text, inverted) << under.name().toStdString();
        }
    }

    Progress p;
    QPalette palette = p.dialog->palette();
    palette.setColor(QPalette::Highlight, unders[0]);
    p.dialog->setPalette(palette);
    p.dialog->setProgresso(100);
    // CF7339 is the plain inverse of 308CC6 (0xFF - 0x30 = 0xCF and so on). The two are about
    // equally bright, so it must not be painted.
    EXPECT_EQ(p.textPixels(QColor(0xCF, 0x73, 0x39).rgb() & 0xFFFFFF), 0);
    EXPECT_GT(p.textPixels(readableInverse(unders[0]).rgb() & 0xFFFFFF), 0);
}

TEST(FrmPorcento, CannotBeClosedBeforeOkAndOkEnablesTheMainWindow)
{
    Progress p;
    p.dialog->setProgresso(50);
    p.dialog->close();
    QTest::keyClick(p.dialog, Qt::Key_Escape);
    ASSERT_FALSE(p.dialog.isNull());
    EXPECT_TRUE(p.dialog->isVisible());
    EXPECT_EQ(p.enabled, 0);

    p.dialog->setProgresso(100);
    QTest::mouseClick(p.dialog->CmdOk, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(p.enabled, 1);
    QTest::qWait(0);
    // qWait handles ordinary events, but a deferred delete posted outside a running event loop has
    // to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.dialog.isNull());
}

TEST(FrmPorcento, EnterIsOkOnceOkIsEnabled)
{
    Progress p;
    QApplication::setActiveWindow(p.dialog);
    p.dialog->setProgresso(50);
    QTest::keyClick(p.dialog, Qt::Key_Return);
    ASSERT_FALSE(p.dialog.isNull());
    EXPECT_TRUE(p.dialog->isVisible());
    EXPECT_EQ(p.enabled, 0);

    p.dialog->setProgresso(100);
    p.dialog->CmdOk->setFocus();
    QTest::keyClick(p.dialog->CmdOk, Qt::Key_Enter);
    EXPECT_EQ(p.enabled, 1);
}

TEST(FrmPorcento, CloseAfterHundredActsAsOkAndUnloadLeavesTheMainWindowAlone)
{
    Progress done;
    done.dialog->setProgresso(100);
    done.dialog->close();
    EXPECT_EQ(done.enabled, 1);
    // The deletion is deferred, so the closed window can still be asked here.
    EXPECT_FALSE(done.dialog->isVisible());

    Progress hidden;
    // Unload() works at 40% with OK hidden, where the progress would make close() refuse, and it
    // leaves the callback out.
    hidden.dialog->CmdOk->hide();
    hidden.dialog->setProgresso(40);
    hidden.dialog->Unload();
    EXPECT_EQ(hidden.enabled, 0);
    EXPECT_FALSE(hidden.dialog->isVisible());
}

} // namespace quillon::services
