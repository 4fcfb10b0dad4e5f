#include "widgets/picture_box.h"
#include "widgets/tab_strip.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace quillon::widgets {

namespace {

struct Strip
{
    PictureBox box;
    cTab tab;

    explicit Strip(const QString& captions, QSize size = QSize(275, 186))
    {
        box.resize(size);
        tab.PicBox(&box);
        tab.caption(captions);
    }
    int rowHeight() const { return box.TextHeight(tab.caption()) + 8; }
    void click(float x, float y) { tab.Click(x, y); }
    void move(float x, float y) { tab.MouseMove(x, y); }
    void key(qint16 code) { tab.KeyDown(code, 0); }
    // Compared as 8-bit RGB: the image keeps no more than that.
    QRgb pixel(int x, int y) const { return box.image().toImage().pixel(x, y) & 0xFFFFFF; }
    QRgb color(platform::OleColor value) const
    {
        return platform::OleTranslateColor(value, box.palette()).rgb() & 0xFFFFFF;
    }
};

} // namespace

TEST(TabStrip, CaptionListIsTrimmedAndSplit)
{
    struct Case
    {
        QString list;
        QString stored;
        QStringList captions;
    } cases[] = {
        {"", "", {""}},
        {"  GenEm | Genecyst |KGen  ", "GenEm | Genecyst |KGen", {"GenEm", "Genecyst", "KGen"}},
        {"a||b", "a||b", {"a", "", "b"}},
        {"a|", "a|", {"a", ""}},
    };
    for (const Case& c : cases) {
        cTab tab;
        tab.caption(c.list);
        EXPECT_EQ(tab.caption(), c.stored) << c.list.toStdString();
        ASSERT_EQ(tab.tabs().size(), size_t(c.captions.size())) << c.list.toStdString();
        EXPECT_EQ(tab.count(), c.captions.size() - 1);
        for (int i = 0; i < c.captions.size(); ++i) {
            EXPECT_EQ(tab.tabs()[size_t(i)].caption, c.captions[i]) << c.list.toStdString();
        }
    }
}

TEST(TabStrip, PaintLaysTabsOutFromTwoPixelsIn)
{
    Strip empty("");
    empty.tab.Paint();
    EXPECT_EQ(empty.tab.tabs()[0].left, 2);
    EXPECT_EQ(empty.tab.tabs()[0].right, 16);

    Strip s("GenEm|Genecyst|KGen");
    s.tab.Paint();
    int x = 2;
    for (const auto& t : s.tab.tabs()) {
        EXPECT_EQ(t.left, x);
        x += s.box.TextWidth(t.caption) + 14;
        EXPECT_EQ(t.right, x);
    }
}

TEST(TabStrip, CaptionChangeKeepsIndexesAndDrawsNothing)
{
    Strip s("a|b|c");
    s.tab.CurTab(2);
    const QImage before = s.box.image().toImage();
    s.tab.caption("x|y|zzzzzz");
    EXPECT_EQ(s.tab.CurTab(), 2);
    EXPECT_EQ(s.box.image().toImage(), before);
}

TEST(TabStrip, ClickHitsStrictlyInsideTabsWithinTheRow)
{
    Strip s("GenEm|Genecyst|KGen");
    s.click(s.tab.tabs().empty() ? 0 : 30, 5);
    EXPECT_EQ(s.tab.CurTab(), 0) << "no hit height before the first paint";
    s.tab.Paint();
    const int H = s.rowHeight();
    EXPECT_EQ(s.tab.hitHeight(), H - 2);

    const auto tabs = s.tab.tabs();
    s.click(tabs[1].left, 5); // the boundary between tab 0 and tab 1
    EXPECT_EQ(s.tab.CurTab(), 0);
    s.click(0, 0);
    EXPECT_EQ(s.tab.CurTab(), 0);
    s.click(tabs[1].left + 1, H - 2); // not above the hit height
    EXPECT_EQ(s.tab.CurTab(), 0);
    EXPECT_FALSE(s.tab.TabChanged());

    s.click(tabs[1].left + 1, H - 3);
    EXPECT_EQ(s.tab.CurTab(), 1);
    EXPECT_TRUE(s.tab.TabChanged());
    EXPECT_FALSE(s.tab.TabChanged());

    // With another tab current a press at H + 1 is below the row.
    s.click(tabs[2].right - 1, H + 1);
    EXPECT_EQ(s.tab.CurTab(), 1);
    s.click(tabs[2].right - 1, 5);
    EXPECT_EQ(s.tab.CurTab(), 2);
    // With the last tab current the row reaches further down.
    EXPECT_EQ(s.tab.hitHeight(), H + 2);
    EXPECT_TRUE(s.tab.TabChanged());
    s.click(tabs[2].right - 1, H + 1); // already current: changed stays as it was
    EXPECT_FALSE(s.tab.TabChanged());
    s.click(tabs[0].left + 1, H + 1);
    EXPECT_EQ(s.tab.CurTab(), 0);
    EXPECT_TRUE(s.tab.TabChanged());
}

TEST(TabStrip, HoverCountsBoundariesForBothTabs)
{
    Strip s("GenEm|Genecyst|KGen");
    s.tab.Paint();
    const auto tabs = s.tab.tabs();
    const float boundary = tabs[1].left;

    s.move(boundary, 5);
    EXPECT_EQ(s.tab.hot(), 0) << "the left tab wins when none is hot";
    s.move(boundary, 5);
    EXPECT_EQ(s.tab.hot(), 1) << "the hot one hands over";
    s.move(boundary, 5);
    EXPECT_EQ(s.tab.hot(), 0);

    // The hot caption is drawn in the highlight colour until a move clears it.
    s.move(tabs[2].left + 3, 5);
    EXPECT_EQ(s.tab.hot(), 2);
    const QImage hot = s.box.image().toImage();
    s.move(-1, -1);
    EXPECT_EQ(s.tab.hot(), -1);
    EXPECT_NE(s.box.image().toImage(), hot);
    const QImage plain = s.box.image().toImage();
    s.move(-1, -1);
    EXPECT_EQ(s.box.image().toImage(), plain);

    // Below the caption rows no tab takes the point.
    s.move(tabs[0].left + 3, float(s.box.TextHeight("GenEm") + 7));
    EXPECT_EQ(s.tab.hot(), -1);
}

// The host hears when a tab turns hot with none hot before and when the hot tab is cleared;
// a move from one tab to another, or within one, tells it nothing.
TEST(TabStrip, TellsTheHostWhenATabTurnsHotAndWhenItIsCleared)
{
    Strip s("GenEm|Genecyst|KGen");
    s.tab.Paint();
    std::vector<bool> heard;
    s.tab.onHotChanged([&heard](bool hot) { heard.push_back(hot); });
    const auto tabs = s.tab.tabs();
    s.move(tabs[0].left + 3, 5);
    s.move(tabs[0].left + 4, 5);
    s.move(tabs[2].left + 3, 5);
    EXPECT_EQ(heard, std::vector<bool>{true});
    s.move(-1, -1);
    s.move(-1, -1);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    // A click on another tab clears the hot one and takes it again at once.
    s.move(tabs[1].left + 3, 5);
    heard.clear();
    s.click(tabs[2].left + 3, 5);
    EXPECT_EQ(s.tab.hot(), 2);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST(TabStrip, ArrowKeysWrapAndMarkTheChange)
{
    Strip s("GenEm|Genecyst|KGen");
    s.tab.CurTab(2);
    EXPECT_FALSE(s.tab.TabChanged()) << "a set from code is no change";
    s.key(39);
    EXPECT_EQ(s.tab.CurTab(), 0);
    EXPECT_TRUE(s.tab.TabChanged());
    EXPECT_FALSE(s.tab.TabChanged());
    s.key(37);
    EXPECT_EQ(s.tab.CurTab(), 2);
    s.key(40); // other keys do nothing
    EXPECT_EQ(s.tab.CurTab(), 2);
    EXPECT_TRUE(s.tab.TabChanged());

    // A single tab still counts the key as a change.
    Strip one("only");
    one.key(39);
    EXPECT_EQ(one.tab.CurTab(), 0);
    EXPECT_TRUE(one.tab.TabChanged());

    // An index beyond the last tab: Right goes to 0, Left steps down.
    s.tab.CurTab(7);
    s.key(37);
    EXPECT_EQ(s.tab.CurTab(), 6);
    s.key(39);
    EXPECT_EQ(s.tab.CurTab(), 0);
}

TEST(TabStrip, FocusFlagFollowsFocusEvents)
{
    Strip s("a|b");
    s.tab.Paint();
    const QImage unfocused = s.box.image().toImage();
    s.tab.GotFocus();
    EXPECT_TRUE(s.tab.focused());
    EXPECT_NE(s.box.image().toImage(), unfocused) << "focus rectangle drawn";
    s.tab.LostFocus();
    EXPECT_FALSE(s.tab.focused());
    EXPECT_EQ(s.box.image().toImage(), unfocused);
}

TEST(TabStrip, EdgesOfCurrentAndOtherTabsAndThePanelFrame)
{
    Strip s("GenEm|Genecyst|KGen", QSize(200, 120));
    s.tab.Paint();
    const auto tabs = s.tab.tabs();
    const int H = s.rowHeight();
    const QRgb background = s.color(platform::kSysButtonFace);
    const QRgb highlight = s.color(platform::kSysButtonHighlight);
    const QRgb shadow = s.color(platform::kSysButtonShadow);
    const QRgb black = s.color(platform::kOleBlack);

    // Tab 0 is current (mode 1): raised to the top, open at the bottom.
    EXPECT_EQ(s.pixel(tabs[0].left + 4, 0), highlight);
    EXPECT_EQ(s.pixel(tabs[0].left + 4, H), background);
    // Tab 2 (mode 0): lowered by 2, closed by its bottom line, black and shadow on the right.
    EXPECT_EQ(s.pixel(tabs[2].left + 4, 0), background);
    EXPECT_EQ(s.pixel(tabs[2].left + 4, 2), highlight);
    EXPECT_EQ(s.pixel(tabs[2].left + 4, H), highlight);
    EXPECT_EQ(s.pixel(tabs[2].right - 1, H - 2), black);
    EXPECT_EQ(s.pixel(tabs[2].right - 2, H - 2), shadow);

    // The panel frame.
    const int W = 199;
    const int B = 119;
    EXPECT_EQ(s.pixel(W, H + 5), black);
    EXPECT_EQ(s.pixel(W - 1, H + 5), shadow);
    EXPECT_EQ(s.pixel(0, H + 5), highlight);
    EXPECT_EQ(s.pixel(W - 5, B), black);
    EXPECT_EQ(s.pixel(W - 5, B - 1), shadow);
    EXPECT_EQ(s.pixel(tabs[2].right + 2, H), highlight);
    EXPECT_EQ(s.pixel(W - 5, H + 5), background);
}

TEST(TabStrip, IndexBeyondTheLastTabRaisesNone)
{
    Strip s("only", QSize(100, 60));
    s.tab.CurTab(1);
    const int H = s.rowHeight();
    const auto tab = s.tab.tabs()[0];
    EXPECT_EQ(s.tab.hitHeight(), H - 2);
    // Drawn lowered (case a), with its right side under the missing current tab.
    EXPECT_EQ(s.pixel(tab.left + 4, 0), s.color(platform::kSysButtonFace));
    EXPECT_EQ(s.pixel(tab.left + 4, 2), s.color(platform::kSysButtonHighlight));
}

TEST(TabStrip, WithoutABoxNothingIsPainted)
{
    cTab tab;
    tab.caption("a|b");
    tab.Paint();
    tab.CurTab(1);
    tab.GotFocus();
    float x = 5;
    float y = 5;
    tab.MouseMove(x, y);
    tab.Click(x, y);
    EXPECT_EQ(tab.CurTab(), 1);
    EXPECT_EQ(tab.hitHeight(), 0);
}

} // namespace quillon::widgets
