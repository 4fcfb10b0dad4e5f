#pragma once

#include "platform/message_hook.h"

#include <QPointer>
#include <QSlider>

#include <optional>

namespace quillon::widgets {

// The slider of a trackbar: on a horizontal one Up and Page Up lower the value and Down and
// Page Down raise it, where a plain QSlider would move it the other way.
class TrackbarSlider : public QSlider
{
    Q_OBJECT

public:
    using QSlider::QSlider;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A trackbar inside a host widget. A move by the user sends kMsgHScroll to the host, with the
// trackbar's handle in lParam; a position set from code sends nothing.
class CTracBar32
{
public:
    CTracBar32() = default;
    ~CTracBar32();
    CTracBar32(const CTracBar32&) = delete;
    CTracBar32& operator=(const CTracBar32&) = delete;

    platform::Hwnd GetTracBarHwnd() const;
    // Range 1..Max with ticks at both ends, placed in Parent and shown; false without a Parent.
    bool Create(int Left, int Top, std::optional<int> Width, std::optional<int> Height,
                bool Vertical, int Max);
    QWidget* Parent() const { return m_parent; }
    void Parent(QWidget* host) { m_parent = host; }
    void DestroyTracBar();
    // Clamped to the range, no notification, no repaint.
    void ClearTracBar();
    // Clamped to the range, no notification, repainted at once.
    void SetTracBarPos(qint16 position);
    // 0 without a trackbar.
    qint16 GetTracBarPos() const;

    QSlider* slider() const { return m_slider; }

private:
    QPointer<QWidget> m_parent;
    QPointer<TrackbarSlider> m_slider;

    void notifyHost(quintptr code);
};

} // namespace quillon::widgets
