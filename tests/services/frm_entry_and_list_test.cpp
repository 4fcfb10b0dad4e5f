/*
 * Drives two modal dialogs, a password prompt and a list chooser, the way a user would, and checks
 * what they leave behind for the caller. Since exec() blocks, whenShown queues the user's actions
 * first; they run inside the dialog's own event loop and end by closing it, after which exec()
 * returns and the test reads the text or Escolha(). The dialogs live on the test's stack, so their
 * fields can still be read once they are closed.
 */
#include "services/frm_entra_dados.h"
#include "services/frm_listagem.h"
#include "widgets/cmdx.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quillon::services {

namespace {

template <typename Dialog> void whenShown(std::function<void(Dialog&)> act)
{
    // The zero timer fires once exec() has started its event loop, so this has to be queued before
    // exec() is called. The lambda holds its own copy of act because whenShown has returned by
    // then; what act captures by reference must outlive exec().
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// A click on a CmdX as the user makes it.
void click(widgets::CmdX* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

TEST(FrmEntraDados, OkKeepsTheTextCancelAndEscClearIt)
{
    struct Case
    {
        const char* name;
        std::function<void(frmEntraDados&)> leave;
        QString result;
    } cases[] = {
        {"ok", [](frmEntraDados& d) { QTest::mouseClick(d.Command1, Qt::LeftButton); }, "s3cret"},
        {"cancel", [](frmEntraDados& d) { QTest::mouseClick(d.Command2, Qt::LeftButton); }, ""},
        {"esc", [](frmEntraDados& d) { QTest::keyClick(d.Text, Qt::Key_Escape); }, ""},
    };
    for (const Case& c : cases) {
        frmEntraDados dialog;
        EXPECT_EQ(dialog.Title->text(), "Type your password");
        EXPECT_EQ(dialog.Command1->text(), "&Ok");
        whenShown<frmEntraDados>([&](frmEntraDados& d) {
            EXPECT_EQ(d.focusWidget(), d.Text);
            QTest::keyClicks(d.Text, "s3cret");
            c.leave(d);
        });
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.Text->text(), c.result) << c.name;
    }
}

TEST(FrmEntraDados, CloseBoxClearsAndStaysOpen)
{
    frmEntraDados dialog;
    bool stayedOpen = false;
    whenShown<frmEntraDados>([&](frmEntraDados& d) {
        QTest::keyClicks(d.Text, "typed");
        // The close box is refused, so exec() keeps running and the click on Command1 below is
        // needed to end it; the cleared text then comes back as the accepted answer.
        d.close();
        stayedOpen = d.isVisible() && d.Text->text().isEmpty();
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog.Text->text(), "");
    // A close by code goes through.
    dialog.show();
    dialog.Unload();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FrmListagem, RemoveNeedsASelectionAndAnswersItsText)
{
    frmListagem dialog;
    dialog.List1->addItems({"Sonic Blast Man (U).bin", "Ecco Jr (U).smd"});
    bool stayedOpen = false;
    whenShown<frmListagem>([&](frmListagem& d) {
        EXPECT_EQ(d.CmdRemove->displayCaption(), "Remove!");
        click(d.CmdRemove); // nothing selected
        stayedOpen = d.isVisible();
        // A current row that is not selected is no choice either.
        d.List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        // Row 0 stays current but is unselected, so a check on the current row alone would let the
        // next click through.
        d.List1->clearSelection();
        click(d.CmdRemove);
        stayedOpen = stayedOpen && d.isVisible();
        d.List1->setCurrentRow(1);
        click(d.CmdRemove);
    });
    dialog.exec();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog.Escolha(), "Ecco Jr (U).smd");
}

TEST(FrmListagem, DoneAndCloseBoxAnswerNothing)
{
    for (const bool closeBox : {false, true}) {
        frmListagem dialog;
        whenShown<frmListagem>([&](frmListagem& d) {
            if (closeBox)
                d.close();
            else
                click(d.CmdDone);
        });
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Escolha(), "");
    }
    // Done after a selection still answers "".
    frmListagem dialog;
    dialog.List1->addItem("a.bin");
    // A row is selected here, so an empty answer shows that CmdDone ignores the selection and not
    // merely that none was made.
    dialog.List1->setCurrentRow(0);
    whenShown<frmListagem>([](frmListagem& d) { click(d.CmdDone); });
    dialog.exec();
    EXPECT_EQ(dialog.Escolha(), "");
}

} // namespace quillon::services
