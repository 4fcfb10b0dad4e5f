#include "widgets/centred_dialog.h"

#include "widgets/menu_bitmaps.h"

#include <QMainWindow>
#include <QShowEvent>

#include <gtest/gtest.h>

namespace quillon::widgets {
namespace {

// Sizes itself in its own show handling, as the three-button message does, before the centring.
class GrowingDialog : public CentredDialog
{
public:
    int firstShows = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        setFixedSize(width() + 40, 120);
        CentredDialog::showEvent(event);
    }
    void firstShown() override { ++firstShows; }
};

TEST(CentredDialog, CentresOnceAtTheFirstShowWithTheSizeItShowsWith)
{
    QMainWindow main;
    main.setGeometry(100, 100, 640, 480);
    setMainWindow(&main);
    GrowingDialog dialog;
    dialog.setFixedSize(200, 80);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(240, 120));
    EXPECT_EQ(dialog.frameGeometry().topLeft(),
              centredPosition(main.frameGeometry(), dialog.frameGeometry().size()));
    EXPECT_EQ(dialog.firstShows, 1);

    // A later show keeps the place the dialog has.
    dialog.hide();
    dialog.move(dialog.pos() + QPoint(30, 20));
    const QPoint moved = dialog.pos();
    dialog.show();
    EXPECT_EQ(dialog.pos(), moved);
    EXPECT_EQ(dialog.firstShows, 1);
    setMainWindow(nullptr);
}

} // namespace
} // namespace quillon::widgets
