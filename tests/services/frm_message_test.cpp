/*
 * Checks the three-button question box from both sides: AskThreeButtons as a caller uses it, with
 * its numeric answers, and frmmessage directly for layout and placement. In the question tests
 * whenShown queues a click or key first, AskThreeButtons then blocks in the modal loop, and the
 * queued action closes the box and so decides the answer. The main window and the answerer are
 * shared by the whole program, so the tests that set them put them back.
 */
#include "services/frm_message.h"
#include "widgets/menu_bitmaps.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quillon::services {

namespace {

// Runs act on the modal frmmessage once it is up.
void whenShown(std::function<void(frmmessage&)> act)
{
    // act is copied into the timer's lambda and runs from the modal loop, so it must be queued
    // before AskThreeButtons is called.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<frmmessage*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

} // namespace

TEST(FrmMessage, ButtonsAnswerTheirOwnNumbersWhateverTheirCaptions)
{
    struct Case
    {
        // The widget's object name, which findChild looks up below. Two captions are changed, so
        // the answer has to come from which button was pressed.
        const char* button;
        int answer;
    } cases[] = {{"CmdYes", 6}, {"CmdNo", 7}, {"CmdCancel", 2}};
    for (const Case& c : cases) {
        ThreeButtonQuestion q;
        q.title = "Error!";
        q.text = "The header says otherwise.";
        q.buttons[0].caption = "&Fix header";
        q.buttons[1].caption = "&Truncate";
        whenShown([&](frmmessage& d) {
            EXPECT_EQ(d.windowTitle(), "Error!");
            EXPECT_EQ(d.texto->text(), q.text);
            EXPECT_EQ(d.CmdYes->text(), "&Fix header");
            EXPECT_EQ(d.CmdCancel->text(), "&Cancel");
            QTest::mouseClick(d.findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        EXPECT_EQ(AskThreeButtons(q), c.answer) << c.button;
    }
}

TEST(FrmMessage, HiddenButtonAndShutUpCaption)
{
    ThreeButtonQuestion q;
    q.text = "An embedded header was found.";
    q.buttons[0].caption = "&Ok";
    q.buttons[1].visible = false;
    q.buttons[2].caption = "&Shut Up!";
    q.buttons[2].toolTip = "Never warn about this file again";
    whenShown([](frmmessage& d) {
        // No title was given, so the box falls back to its standard caption.
        EXPECT_EQ(d.windowTitle(), kFrmMessageCaption);
        EXPECT_FALSE(d.CmdNo->isVisible());
        EXPECT_EQ(d.CmdCancel->toolTip(), "Never warn about this file again");
        QTest::mouseClick(d.CmdCancel, Qt::LeftButton);
    });
    EXPECT_EQ(AskThreeButtons(q), 2);
}

TEST(FrmMessage, ClosedOtherwiseAnswersZeroAndEachQuestionStartsFresh)
{
    whenShown([](frmmessage& d) { QTest::mouseClick(d.CmdYes, Qt::LeftButton); });
    EXPECT_EQ(AskThreeButtons({}), 6);
    whenShown([](frmmessage& d) { d.close(); });
    EXPECT_EQ(AskThreeButtons({}), 0);
    whenShown([](frmmessage& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(AskThreeButtons({}), 0);
    // Enter presses the focused button, the first one at the start.
    whenShown([](frmmessage& d) {
        ASSERT_EQ(d.focusWidget(), d.CmdYes);
        QTest::keyClick(d.CmdYes, Qt::Key_Return);
    });
    EXPECT_EQ(AskThreeButtons({}), 6);
}

TEST(FrmMessage, TextIsCentredAboveTheButtonsAndLongTextsFit)
{
    frmmessage shortText;
    shortText.texto->setText("Short.");
    shortText.show();
    // Equal space above and below the text: with the buttons at y 100 and a label 40 high, the
    // label would start at 30.
    EXPECT_EQ(shortText.texto->y(), (shortText.CmdYes->y() - shortText.texto->height()) / 2);
    const QSize designSize = shortText.size();

    frmmessage longText;
    longText.texto->setText(QString("A long explanation of what went wrong. ").repeated(12));
    longText.show();
    // The label must be tall enough for its wrapped 468 characters at its present width, and the
    // form has to grow for it while the buttons stay below the text.
    EXPECT_GE(longText.texto->height(), longText.texto->heightForWidth(longText.texto->width()));
    EXPECT_LT(longText.texto->geometry().bottom(), longText.CmdYes->y());
    EXPECT_GT(longText.height(), designSize.height());
    EXPECT_LE(longText.CmdYes->geometry().bottom(), longText.height());
}

TEST(FrmMessage, WideCaptionsAreNotClipped)
{
    frmmessage dialog;
    dialog.CmdYes->setText("&Fix header and checksum");
    dialog.show();
    for (QPushButton* b : {dialog.CmdYes, dialog.CmdNo, dialog.CmdCancel}) {
        EXPECT_GE(b->width(), b->sizeHint().width());
        EXPECT_LE(b->geometry().right(), dialog.width());
    }
    // QRect::right() is the last pixel inside, so neighbours may touch but not overlap.
    EXPECT_LT(dialog.CmdYes->geometry().right(), dialog.CmdNo->x());
    EXPECT_LT(dialog.CmdNo->geometry().right(), dialog.CmdCancel->x());
}

TEST(FrmMessage, CentresOnTheMainWindow)
{
    QMainWindow main;
    main.setGeometry(100, 100, 640, 480);
    widgets::setMainWindow(&main);
    frmmessage dialog;
    dialog.show();
    const QPoint expected =
        widgets::centredPosition(main.frameGeometry(), dialog.frameGeometry().size());
    EXPECT_EQ(dialog.frameGeometry().topLeft(), expected);
    // main is about to go out of scope, and the shared pointer must not outlast it.
    widgets::setMainWindow(nullptr);
}

TEST(FrmMessage, AnswererStandsInForTheDialog)
{
    QString asked;
    setThreeButtonAnswerer([&](const ThreeButtonQuestion& q) {
        asked = q.text;
        return 7;
    });
    ThreeButtonQuestion q;
    q.text = "Fix it?";
    EXPECT_EQ(AskThreeButtons(q), 7);
    EXPECT_EQ(asked, "Fix it?");
    // An empty function takes the answerer out again; the lambda refers to the local asked and
    // must not stay registered.
    setThreeButtonAnswerer({});
}

} // namespace quillon::services
