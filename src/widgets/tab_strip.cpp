/*
 * Lays out a row of captioned tabs in a picture box, paints it with the panel frame below, and
 * turns presses, moves and keys into a new current or hot tab. Paint does the layout as it draws:
 * it stores each tab's edges and the hit height that Click and MouseMove test against, so new
 * captions need a Paint before hits are right. Click and KeyDown raise a changed flag that the
 * host collects through TabChanged. A hot caption is printed over the finished picture, and the
 * next Paint wipes it.
 */
#include "widgets/tab_strip.h"

#include "platform/text_rules.h"
#include "widgets/picture_box.h"

namespace quillon::widgets {

namespace text_rules = platform::text_rules;

// The loops run from 0 to m_count inclusive, so m_tabs must hold m_count + 1 items, one even
// before captions are set.
cTab::cTab() : m_tabs(1) {}

void cTab::PicBox(PictureBox* box)
{
    m_box = box;
    if (!m_box) {
        return;
    }
    // The box is neither hidden nor shown here: in Qt that only raises stray events.
    m_box->BorderStyle = 0;
    m_box->ForeColor = platform::kSysButtonText;
}

void cTab::caption(const QString& captions)
{
    m_captions = captions;
    // CountSeparators also trims m_captions in place. The count is the index of the last tab, not
    // the number of tabs: "A|B|C" gives 2 and three items.
    m_count = CountSeparators(m_captions, QStringLiteral("|"));
    m_tabs.resize(size_t(m_count) + 1);
    const QStringList pieces = m_captions.split(QLatin1Char('|'));
    for (qint16 i = 0; i <= m_count; ++i) {
        m_tabs[size_t(i)].caption = text_rules::Trim(pieces.value(i));
    }
}

qint16 cTab::CountSeparators(QString& text, const QString& separator)
{
    text = text_rules::Trim(text);
    return qint16(text.count(separator));
}

void cTab::CurTab(quint8 index)
{
    m_current = index;
    Paint();
}

bool cTab::TabChanged()
{
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

void cTab::GotFocus()
{
    m_focused = true;
    Paint();
}

void cTab::LostFocus()
{
    m_focused = false;
    Paint();
}

void cTab::Paint()
{
    if (!m_box) {
        return;
    }
    PictureBox& box = *m_box;
    box.Cls();
    const int H = box.TextHeight(m_captions) + 8;
    int x = 2;
    for (qint16 i = 0; i <= m_count; ++i) {
        TabItem& tab = m_tabs[size_t(i)];
        const int L = x;
        x = L + box.TextWidth(tab.caption) + 14;
        const int R = x;
        const int T = (i == m_current) ? 0 : 2;
        tab.left = qint16(L);
        tab.right = qint16(R);
        // The current tab is drawn 2 pixels wider on each side and 2 higher, so the tab before it
        // leaves out its right edge, and the tab after it leaves out its left edge and starts 2
        // pixels in.
        if (i == 0 && m_current == 1) {
            DrawTabEdges(L, T, R - 1, H, 3);
            box.Line(L - 2, H, L, H + 1, platform::kSysButtonHighlight);
        } else if (i > 0 && m_current == i - 1) {
            DrawTabEdges(L + 2, T, R - 1, H, 2);
        } else if (i == m_current) {
            if (m_focused) {
                DrawTabFocus(L + 1, T + 3, R - 1, H);
            }
            DrawTabEdges(L - 2, T, R + 1, H + 1, 1);
        } else if (i + 1 <= m_count && m_current == i + 1) {
            DrawTabEdges(L, T, R - 1, H, 3);
        } else {
            DrawTabEdges(L, T, R - 1, H, 0);
            box.Line(L - 2, H, L, H + 1, platform::kSysButtonHighlight);
        }
        box.CurrentX = L + 6;
        box.CurrentY = (i == m_current) ? T + 4 : T + 3;
        box.Print(tab.caption);
    }

    const int W = box.ScaleWidth() - 1;
    const int B = box.ScaleHeight() - 1;
    const int E = m_tabs[size_t(m_count)].right;
    box.Line(W, H, W, B + 1, platform::kOleBlack);
    box.Line(0, B, W, B, platform::kOleBlack);
    box.Line(W - 1, H, W - 1, B, platform::kSysButtonShadow);
    box.Line(0, B - 1, W - 1, B - 1, platform::kSysButtonShadow);
    box.Line(E, H, W, H, platform::kSysButtonHighlight);
    box.Line(0, H, 0, B, platform::kSysButtonHighlight);
    box.Refresh();

    m_hitHeight = qint16(m_current == m_count ? H + 2 : H - 2);
}

void cTab::DrawTabFocus(int left, int top, int right, int bottom)
{
    m_box->DrawFocusRect(left, top, right, bottom);
}

// Mode 0 draws every edge, 1 leaves the bottom open, 2 leaves out the left edge and 3 the right
// one. x2 is the column of the black right edge itself, not one past it.
void cTab::DrawTabEdges(int x1, int y1, int x2, int y2, int mode)
{
    PictureBox& box = *m_box;
    if (mode != 3) {
        box.PSet(x2 - 1, y1 + 1, platform::kOleBlack);
        box.Line(x2, y1 + 2, x2, y2, platform::kOleBlack);
        box.Line(x2 - 1, y1 + 2, x2 - 1, y2, platform::kSysButtonShadow);
    }
    if (mode != 2) {
        box.PSet(x1 + 1, y1 + 1, platform::kSysButtonHighlight);
    }
    switch (mode) {
    case 2:
        box.Line(x1, y1, x2 - 1, y1, platform::kSysButtonHighlight);
        break;
    case 3:
        box.Line(x1 + 2, y1, x2, y1, platform::kSysButtonHighlight);
        break;
    default:
        box.Line(x1 + 2, y1, x2 - 1, y1, platform::kSysButtonHighlight);
        break;
    }
    if (mode != 2) {
        box.Line(x1, y1 + 2, x1, y2, platform::kSysButtonHighlight);
    }
    switch (mode) {
    case 0:
    case 2:
        box.Line(x1, y2, x2 + 1, y2, platform::kSysButtonHighlight);
        break;
    case 3:
        box.Line(x1, y2, x2, y2, platform::kSysButtonHighlight);
        break;
    default: // the raised current tab opens into the panel
        break;
    }
}

void cTab::Click(float& X, float& Y)
{
    if (!(Y < m_hitHeight)) {
        return;
    }
    for (qint16 i = 0; i <= m_count; ++i) {
        const TabItem& tab = m_tabs[size_t(i)];
        if (tab.left < X && X < tab.right) {
            if (i != m_current) {
                m_current = i;
                m_changed = true;
                Paint();
                // The Paint above wiped the highlight. Clearing m_hot first makes MouseMove treat
                // the tab under the pointer as new and print it again.
                if (m_hot != -1) {
                    setHot(-1);
                    MouseMove(X, Y);
                }
            }
            return;
        }
    }
}

// Needs a box. The position repeats Paint's, so the coloured text covers the old exactly;
// ForeColor goes back to button text because Paint prints with whatever is set.
void cTab::printCaption(int index, platform::OleColor color)
{
    PictureBox& box = *m_box;
    const TabItem& tab = m_tabs[size_t(index)];
    box.CurrentX = tab.left + 6;
    box.CurrentY = (index == m_current) ? 4 : 5;
    box.ForeColor = color;
    box.Print(tab.caption);
    box.ForeColor = platform::kSysButtonText;
    box.Refresh();
}

void cTab::MouseMove(float& X, float& Y)
{
    bool found = false;
    for (qint16 i = 0; i <= m_count; ++i) {
        const TabItem& tab = m_tabs[size_t(i)];
        const int captionHeight = m_box ? m_box->TextHeight(tab.caption) : 0;
        const bool takes = tab.left <= X && X <= tab.right && Y <= captionHeight + 6;
        if (!takes) {
            continue;
        }
        if (i == m_hot) {
            found = true;
            continue;
        }
        // The old tab's highlight must be painted away before the new one is printed.
        if (m_hot != -1) {
            Paint();
        }
        if (m_box) {
            printCaption(i, platform::kSysHighlight);
        }
        setHot(i);
        return;
    }
    if (!found && m_hot != -1) {
        setHot(-1);
        Paint();
    }
}

void cTab::setHot(qint16 index)
{
    // Only a change between some tab and none is reported: moving from tab 0 to tab 1 calls
    // nothing.
    const bool wasHot = m_hot != -1;
    m_hot = index;
    if (m_hotChanged && wasHot != (index != -1))
        m_hotChanged(index != -1);
}

void cTab::KeyDown(qint16& KeyCode, qint16 Shift)
{
    Q_UNUSED(Shift);
    // Code 39 steps forward and 37 back, both wrapping: with three tabs, 39 on index 2 goes to 0
    // and 37 on 0 goes to 2.
    if (KeyCode == 39) {
        m_current = (m_current + 1 > m_count) ? 0 : qint16(m_current + 1);
    } else if (KeyCode == 37) {
        m_current = (m_current - 1 < 0) ? m_count : qint16(m_current - 1);
    } else {
        return;
    }
    m_changed = true;
    Paint();
}

} // namespace quillon::widgets
