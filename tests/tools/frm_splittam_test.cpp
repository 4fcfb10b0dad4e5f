/*
 * Drives the split-size form through its widgets and slots and checks the number of megabits that
 * resultado() then gives. Each test gets a fresh 16-megabit SMD image and a form that is already
 * shown. Message boxes end up in dialogs, so a refused size can be checked by its text. An answer
 * of 0 stands for no split, whether after cancelling, with an empty custom box or before any
 * answer.
 */
#include "tools/frm_splittam.h"

#include "cart/image_builders.h"
#include "platform/user_dialogs.h"
#include "support/test_env.h"
#include "widgets/cmdx.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon::tools {
namespace {

// Bytes in one megabit: 131072 * 8 = 1048576 bits.
constexpr qint64 kMbit = 131072;

class FrmSplittamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.write("game.smd", test::smdImage(test::plainImage(16 * kMbit)));
        form = std::make_unique<frmsplittam>(path, nullptr);
        form->show();
    }

    void chooseCustom(const QString& text)
    {
        form->tam[frmsplittam::kCustom]->click();
        form->Text1->setText(text);
    }

    // Members are destroyed in reverse order, so the form goes before the dialogs and the folder
    // that holds its image.
    test::TempFolder dir;
    QString path;
    platform::ScriptedUserDialogs dialogs;
    std::unique_ptr<frmsplittam> form;
};

TEST_F(FrmSplittamTest, StartsOnOneMegabitWithTheImageSizeInTheCaption)
{
    // 16 megabits and the 512-byte header still count 16.
    EXPECT_EQ(form->windowTitle(), " Select split size (rom size: 16 Mbit)");
    EXPECT_TRUE(form->tam[0]->isChecked());
    EXPECT_EQ(form->tam[0]->text(), "1 MegaBit");
    EXPECT_EQ(form->tam[11]->text(), "12 MegaBit");
    EXPECT_EQ(form->tam[12]->text(), "Custom:");
    EXPECT_EQ(form->Text1->text(), "16");
    EXPECT_FALSE(form->Text1->isEnabled());
    EXPECT_FALSE(form->SpinUp->isEnabled());
    EXPECT_FALSE(form->SpinDown->isEnabled());
    EXPECT_EQ(form->resultado(), 0);
}

TEST_F(FrmSplittamTest, FixedSizesAnswerTheirMegabits)
{
    for (int index : {0, 5, 11}) {
        // Each size gets its own form, because an accepted one is hidden: indexes 0, 5 and 11 give
        // 1, 6 and 12.
        frmsplittam f(path, nullptr);
        f.show();
        f.tam[index]->click();
        QTest::mouseClick(f.CmdOk, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(f.resultado(), index + 1);
        EXPECT_FALSE(f.isVisible());
    }
    form->CmdCancel_Click();
    EXPECT_EQ(form->resultado(), 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FrmSplittamTest, CustomBoxTakesDigitsOnlyAndReplacesItsSelection)
{
    form->tam[frmsplittam::kCustom]->click();
    EXPECT_TRUE(form->Text1->isEnabled());
    EXPECT_TRUE(form->SpinUp->isEnabled());
    EXPECT_EQ(form->Text1->selectedText(), "16");
    // The letters, minus sign and dot are dropped; the 2 replaces the selected 16 and the 5 goes
    // after it, giving 25.
    QTest::keyClicks(form->Text1, "x-2.a5");
    EXPECT_EQ(form->Text1->text(), "25");
    // Backspace has to pass the digit filter, or a typed number could not be corrected.
    QTest::keyClick(form->Text1, Qt::Key_Backspace);
    EXPECT_EQ(form->Text1->text(), "2");

    // Another option disables the box and keeps its text.
    form->tam[3]->click();
    EXPECT_FALSE(form->Text1->isEnabled());
    EXPECT_EQ(form->Text1->text(), "2");
}

TEST_F(FrmSplittamTest, CustomSizeUpToThirtyTwo)
{
    // 33 is the first size above the limit. The form stays open without an answer, so the same
    // form can then accept 32.
    chooseCustom("33");
    form->cmdOk_Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "As the maximum ROM size for Genesis was 32 Megabits, "
                                        "there is no reason for a split with that size");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->resultado(), 0);

    form->Text1->setText("32");
    form->cmdOk_Click();
    EXPECT_EQ(form->resultado(), 32);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FrmSplittamTest, ArrowsStepWithoutBounds)
{
    chooseCustom("16");
    QTest::mouseClick(form->SpinUp, Qt::LeftButton);
    EXPECT_EQ(form->Text1->text(), "17");
    form->Text1->setText("0");
    QTest::mouseClick(form->SpinDown, Qt::LeftButton);
    EXPECT_EQ(form->Text1->text(), "-1");
    // An empty box counts as 0, so one step up gives 1.
    form->Text1->setText("");
    form->SpinUp_Click();
    EXPECT_EQ(form->Text1->text(), "1");

    // An empty box answers 0: nothing to split.
    form->Text1->setText("");
    form->cmdOk_Click();
    EXPECT_EQ(form->resultado(), 0);
}

} // namespace
} // namespace quillon::tools
