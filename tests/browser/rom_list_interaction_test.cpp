/*
 * Feeds keys, mouse input, drags and drops to the list of a started window and checks what
 * RomListInteraction makes of them. open() fills a folder, starts the window on it and replaces
 * the launch, popup and drag hooks with recorders, so the tests can count launches and look at
 * menus and URLs. Some tests send real events to the list, others call List1_MouseMove and
 * List1_OLEDragDrop directly. The state of the Shift key is set through ShiftHeld.
 */
#include "browser/rom_list_interaction.h"

#include "platform/file_ops.h"
#include "window/launch_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace quillon::browser::test {

using namespace window::test;

namespace {

class RomListTest : public LaunchTest
{
protected:
    // Writes the files and the folder setting before the window starts, so they are listed from
    // the beginning. Numbers are padded to two digits, which makes name order equal number order:
    // open(30) writes g00.bin to g29.bin, and row 12 is g12.bin.
    std::unique_ptr<Launch> open(int files)
    {
        for (int i = 0; i < files; ++i)
            folder.write(QStringLiteral("g%1.bin").arg(i, 2, 10, QLatin1Char('0')), "x");
        setSetting(QStringLiteral("dir0"), folder.path());
        auto window = started();
        list = new RomListInteraction(*window);
        list->launchCommand = [this] { ++launches; };
        // Recording the menu instead of showing it means no test has to wait for a choice.
        list->popupMenu = [this](QMenu* menu, const QPoint&) { popups << menu; };
        // The hook takes over the data, so the recorder copies the URLs out and then deletes it.
        // Each drag overwrites what the last one left in dragged and dragAction.
        list->runDrag = [this](QMimeData* data, Qt::DropAction allowed) {
            dragged = data->urls();
            dragAction = allowed;
            delete data;
        };
        return window;
    }
    // The point is in viewport coordinates, so mouse events using it must go to List1->viewport()
    // and not to List1 itself.
    QPoint rowPoint(Launch& window, int row) { return window.List1->visualItemRect(row).center(); }

    // Null until open() has run.
    RomListInteraction* list = nullptr;
    int launches = 0;
    QList<QMenu*> popups;
    QList<QUrl> dragged;
    Qt::DropAction dragAction = Qt::IgnoreAction;
};

// Fixes the Shift state for one scope. The destructor takes the probe out again even when a failed
// assertion leaves the test early, so the state cannot leak into the next test.
struct ShiftHeld
{
    explicit ShiftHeld(bool down)
    {
        platform::setShiftKeyProbe([down] { return down; });
    }
    ~ShiftHeld() { platform::setShiftKeyProbe({}); }
};

} // namespace

// One key click counts as one launch, and a click followed by a double click adds just one more.
// Moving the selection with an arrow key launches nothing.
TEST_F(RomListTest, EnterAndDoubleClickLaunchOnce)
{
    auto window = open(2);
    window->List1->setFocus();
    QTest::keyClick(window->List1, Qt::Key_Return);
    EXPECT_EQ(launches, 1);
    QTest::mouseClick(window->List1->viewport(), Qt::LeftButton, {}, rowPoint(*window, 1));
    QTest::mouseDClick(window->List1->viewport(), Qt::LeftButton, {}, rowPoint(*window, 1));
    EXPECT_EQ(launches, 2);
    QTest::keyClick(window->List1, Qt::Key_Down);
    EXPECT_EQ(launches, 2);
}

// The window going away takes the list's filter off first: events the list still gets while
// the window is destroyed reach nothing.
TEST_F(RomListTest, FilterIsOffBeforeTheWindowGoesAway)
{
    auto window = open(2);
    window->List1->setFocus();
    // The signal is sent by hand while the window still exists, so the list can be given events
    // afterwards.
    emit window->destroying();
    QTest::keyClick(window->List1, Qt::Key_Return);
    QTest::mousePress(window->List1->viewport(), Qt::RightButton, {}, rowPoint(*window, 1));
    EXPECT_EQ(launches, 0);
    EXPECT_TRUE(popups.isEmpty());
}

TEST_F(RomListTest, EnterPressedElsewhereDoesNotLaunchOnItsRelease)
{
    auto window = open(2);
    window->List1->setFocus();
    // The press closed a dialog; the focus came back to the list before the release.
    QLineEdit dialogBox;
    // The press goes to another widget, so the list gets a release without a press of its own.
    QTest::keyPress(&dialogBox, Qt::Key_Return);
    QTest::keyRelease(window->List1, Qt::Key_Return);
    EXPECT_EQ(launches, 0);
    // A press on the list that lost the focus before its release launches nothing either.
    QTest::keyPress(window->List1, Qt::Key_Enter);
    // Losing the focus must make the list forget the pending press. The full key click at the end
    // shows that launching works again afterwards.
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(window->List1, &focusOut);
    QTest::keyRelease(window->List1, Qt::Key_Enter);
    EXPECT_EQ(launches, 0);
    QTest::keyClick(window->List1, Qt::Key_Enter);
    EXPECT_EQ(launches, 1);
}

TEST_F(RomListTest, RightButtonSelectsTheRowAndOpensTheFileMenu)
{
    // Thirty entries let the list scroll. With row 10 at the top, row 12 is the third one visible,
    // so a row worked out without the scroll offset would give g02.bin instead of g12.bin.
    auto window = open(30);
    window->List1->scrollToItem(10, QAbstractItemView::PositionAtTop);
    const QPoint third = rowPoint(*window, 12);
    QTest::mousePress(window->List1->viewport(), Qt::RightButton, {}, third);
    QTest::mouseRelease(window->List1->viewport(), Qt::RightButton, {}, third);
    EXPECT_EQ(window->selectedEntry(), "g12.bin");
    EXPECT_EQ(window->ShownEntry, "g12.bin"); // refreshed before the popup
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0], window->mnu_file);

    QTest::mousePress(window->List1->viewport(), Qt::MiddleButton, {}, third);
    EXPECT_EQ(popups.last(), window->mnu_tool);
}

TEST_F(RomListTest, PressBelowTheLastEntryKeepsTheSelection)
{
    auto window = open(2);
    window->SelectRomByName("g01.bin");
    // Three pixels above the bottom edge of the viewport, which two rows do not reach. The menu
    // still opens there, but the selection stays.
    const QPoint below(10, window->List1->viewport()->height() - 3);
    QTest::mousePress(window->List1->viewport(), Qt::RightButton, {}, below);
    EXPECT_EQ(window->selectedEntry(), "g01.bin");
    EXPECT_EQ(popups.size(), 1);
}

TEST_F(RomListTest, TooltipFollowsTheRowUnderTheCursor)
{
    auto window = open(2);
    list->List1_MouseMove(0, 0, rowPoint(*window, 1));
    EXPECT_EQ(window->List1->toolTip(), "g01.bin");
    // Over the empty area the tooltip has to be cleared, or it would go on naming the last row.
    list->List1_MouseMove(0, 0, QPoint(10, window->List1->viewport()->height() - 3));
    EXPECT_EQ(window->List1->toolTip(), "");
}

TEST_F(RomListTest, DragOffersTheSelectedFile)
{
    auto window = open(2);
    window->SelectRomByName("g01.bin");
    list->List1_MouseMove(1, 0, rowPoint(*window, 1)); // left alone: no drag
    EXPECT_TRUE(dragged.isEmpty());
    {
        ShiftHeld shift(false);
        list->List1_MouseMove(1, 2, rowPoint(*window, 1));
        EXPECT_EQ(dragAction, Qt::CopyAction);
    }
    {
        // With Shift held the same drag offers a move instead of a copy.
        ShiftHeld shift(true);
        list->List1_MouseMove(1, 1, rowPoint(*window, 1));
        EXPECT_EQ(dragAction, Qt::MoveAction);
    }
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_EQ(dragged[0].toLocalFile(), folder.file("g01.bin"));
}

TEST_F(RomListTest, DropCopiesOrMovesFilesIntoTheCurrentFolder)
{
    auto window = open(1);
    quillon::test::TempFolder other;
    const QString a = other.write("a.bin", "A");
    const QString b = other.write("b.bin", "B");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    {
        // Shift turns the drop into a move, so a.bin leaves its old folder and the list shows the
        // new files at once, in name order. The drop of c.bin comes after this scope has ended and
        // copies, leaving the source in place.
        ShiftHeld shift(true);
        list->List1_OLEDragDrop(&files);
    }
    EXPECT_EQ(listed(*window), (QStringList{"a.bin", "b.bin", "g00.bin"}));
    EXPECT_FALSE(QFile::exists(a));

    const QString c = other.write("c.bin", "C");
    files.setUrls({QUrl::fromLocalFile(c)});
    list->List1_OLEDragDrop(&files);
    EXPECT_TRUE(QFile::exists(c));
    EXPECT_EQ(folder.read("c.bin"), QByteArray("C"));

    // Data without file URLs is refused with a message.
    QMimeData text;
    text.setText("just text");
    list->List1_OLEDragDrop(&text);
    EXPECT_EQ(dialogs.lastMessage(), "You can only drop files! Action cancelled.");
}

} // namespace quillon::browser::test

namespace quillon::browser::test {

// Does not use open(), because that would set dir0 to the plain folder, and here it has to name
// the archive.
TEST_F(RomListTest, NoDragOutOfAZipArchive)
{
    folder.write("games.zip", zipOf({"sonic.bin"}));
    setSetting(QStringLiteral("dir0"), folder.file("games.zip"));
    auto window = started();
    // Declared after window and therefore destroyed before it, so the window it refers to outlives
    // it.
    RomListInteraction zipList(*window);
    bool dragStarted = false;
    zipList.runDrag = [&](QMimeData* data, Qt::DropAction) {
        dragStarted = true;
        delete data;
    };
    ASSERT_TRUE(window->isZipMode());
    // The same button arguments start a drag in DragOffersTheSelectedFile, so the ZIP mode is what
    // holds it back here.
    zipList.List1_MouseMove(1, 2, rowPoint(*window, 0));
    EXPECT_FALSE(dragStarted);
}

} // namespace quillon::browser::test
