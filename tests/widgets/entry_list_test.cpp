#include "widgets/entry_list.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon::widgets {
namespace {

QStringList textsOf(const EntryList& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.append(list.text(row));
    return texts;
}

TEST(EntryList, RowsCurrentAndSelected)
{
    EntryList list;
    list.setItems({"b.bin", "d.bin"});
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.text(1), "d.bin");
    EXPECT_EQ(list.text(2), "");
    EXPECT_EQ(list.text(-1), "");
    EXPECT_EQ(list.currentRow(), -1);

    list.setCurrentRow(1);
    EXPECT_EQ(list.text(list.currentRow()), "d.bin");
    EXPECT_TRUE(list.isRowSelected(1));
    // Rows put in before the current one move it with its text.
    list.insertItems(0, {"a.bin"});
    list.insertItem(2, "c.bin");
    EXPECT_EQ(textsOf(list), QStringList({"a.bin", "b.bin", "c.bin", "d.bin"}));
    EXPECT_EQ(list.text(list.currentRow()), "d.bin");
    EXPECT_EQ(list.findItems("c.bin"), QList<int>({2}));

    list.setCurrentRow(-1);
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_FALSE(list.isRowSelected(3));
    list.setCurrentRow(7); // no such row: none stays current
    EXPECT_EQ(list.currentRow(), -1);
}

TEST(EntryList, NewTextsGoInAsOneReset)
{
    EntryList list;
    list.addItem("old.bin");
    list.setCurrentRow(0);
    QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list.model(), &QAbstractItemModel::rowsInserted);
    list.setItems({"x.bin", "y.bin", "z.bin"});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.currentRow(), -1);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(EntryList, DoubleClickOnARowNamesIt)
{
    EntryList list;
    list.resize(200, 200);
    list.setItems({"a.bin", "b.bin"});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, &EntryList::itemDoubleClicked);
    // A double click is a press, a release and a second press that the view takes as one.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(1).center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(1).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.front().front().toInt(), 1);
    // Below the last row there is no row to name.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, 190));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, 190));
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
} // namespace quillon::widgets
