#pragma once

#include "platform/system_colors.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace quillon::widgets {

class PictureBox;

// A tab strip without a window of its own: it paints a row of tabs and the panel frame below
// them into its host's picture box, and hit-tests presses and moves. The host shows its panes.
class cTab
{
public:
    struct TabItem
    {
        QString caption;
        qint16 left = 0;
        qint16 right = 0;
    };

    cTab();

    void Click(float& X, float& Y);
    void GotFocus();
    void LostFocus();
    void Paint();
    void PicBox(PictureBox* box);
    PictureBox* PicBox() const { return m_box; }
    QString caption() const { return m_captions; }
    // Rebuilds the tabs; paints nothing.
    void caption(const QString& captions);
    quint8 CurTab() const { return quint8(m_current); }
    // Any byte, no range check; paints, sets no changed flag.
    void CurTab(quint8 index);
    void KeyDown(qint16& KeyCode, qint16 Shift);
    void MouseMove(float& X, float& Y);
    // Answers the changed flag and clears it.
    bool TabChanged();
    // Called with true when a tab becomes hot while none was, with false when the hot tab is
    // cleared; a host that polls for the pointer leaving polls only in between.
    void onHotChanged(std::function<void(bool hot)> changed) { m_hotChanged = std::move(changed); }

    // State for the host and for tests.
    const std::vector<TabItem>& tabs() const { return m_tabs; }
    qint16 count() const { return m_count; }
    qint16 hitHeight() const { return m_hitHeight; }
    qint16 hot() const { return m_hot; }
    bool focused() const { return m_focused; }

private:
    QPointer<PictureBox> m_box;
    QString m_captions;
    std::vector<TabItem> m_tabs;
    qint16 m_count = 0;
    bool m_focused = false;
    qint16 m_hitHeight = 0;
    qint16 m_current = 0;
    qint16 m_hot = -1;
    bool m_changed = false;
    std::function<void(bool)> m_hotChanged;

    void DrawTabFocus(int left, int top, int right, int bottom);
    void DrawTabEdges(int x1, int y1, int x2, int y2, int mode);
    static qint16 CountSeparators(QString& text, const QString& separator);
    void printCaption(int index, platform::OleColor color);
    void setHot(qint16 index);
};

} // namespace quillon::widgets
