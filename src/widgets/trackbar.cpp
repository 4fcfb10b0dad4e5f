/*
 * Wraps a slider so that its host hears it as kMsgHScroll messages. Create builds the slider and
 * connects its signals: an action stores a scroll code, the value change that follows sends a code
 * with the position, and releasing the thumb sends the end code. Setting or clearing the position
 * from code blocks those signals, so the host is not told of its own changes.
 */
#include "widgets/trackbar.h"

#include "platform/twips.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace quillon::widgets {

namespace {

// Scroll codes of the kMsgHScroll notification (wParam's low word).
constexpr quintptr kTbLineUp = 0;
constexpr quintptr kTbLineDown = 1;
constexpr quintptr kTbPageUp = 2;
constexpr quintptr kTbPageDown = 3;
constexpr quintptr kTbThumbTrack = 5;
constexpr quintptr kTbTop = 6;
constexpr quintptr kTbBottom = 7;
constexpr quintptr kTbEndTrack = 8;

constexpr int kDefaultHeight = 25;

quintptr scrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return kTbLineDown;
    case QAbstractSlider::SliderSingleStepSub:
        return kTbLineUp;
    case QAbstractSlider::SliderPageStepAdd:
        return kTbPageDown;
    case QAbstractSlider::SliderPageStepSub:
        return kTbPageUp;
    case QAbstractSlider::SliderToMinimum:
        return kTbTop;
    case QAbstractSlider::SliderToMaximum:
        return kTbBottom;
    default:
        return kTbThumbTrack;
    }
}

} // namespace

void TrackbarSlider::keyPressEvent(QKeyEvent* event)
{
    // QSlider raises the value on Up and Page Up; here they lower it, and Down and Page Down raise
    // it. Returning keeps the base class from stepping a second time, and triggerAction still
    // emits the action that sets the scroll code.
    if (orientation() == Qt::Horizontal) {
        switch (event->key()) {
        case Qt::Key_Up:
            triggerAction(SliderSingleStepSub);
            return;
        case Qt::Key_Down:
            triggerAction(SliderSingleStepAdd);
            return;
        case Qt::Key_PageUp:
            triggerAction(SliderPageStepSub);
            return;
        case Qt::Key_PageDown:
            triggerAction(SliderPageStepAdd);
            return;
        default:
            break;
        }
    }
    QSlider::keyPressEvent(event);
}

CTracBar32::~CTracBar32()
{
    // The slider is a child of the parent widget and its slots hold this pointer, so it must not
    // outlive this object.
    DestroyTracBar();
}

platform::Hwnd CTracBar32::GetTracBarHwnd() const
{
    return m_slider ? platform::hwndOf(m_slider) : 0;
}

bool CTracBar32::Create(int Left, int Top, std::optional<int> Width, std::optional<int> Height,
                        bool Vertical, int Max)
{
    if (!m_parent) {
        return false;
    }
    DestroyTracBar();
    // An omitted width is the parent's width read as twips; every caller passes both sizes.
    const int width = Width.value_or(m_parent->width() / platform::kTwipsPerPixel);
    const int height = Height.value_or(kDefaultHeight);

    auto* slider = new TrackbarSlider(Vertical ? Qt::Vertical : Qt::Horizontal, m_parent);
    // A vertical trackbar has its minimum at the top.
    slider->setInvertedAppearance(Vertical);
    // This moves the new slider's value from 0 to 1 before any signal is connected, so the host
    // hears nothing. A Max below 1 gives the range 1 to 1.
    slider->setRange(1, std::max(1, Max));
    slider->setTickPosition(Vertical ? QSlider::TicksRight : QSlider::TicksBelow);
    // Ticks at both ends only; a tick every 10 steps would add none on these ranges.
    slider->setTickInterval(std::max(1, slider->maximum() - slider->minimum()));
    // A fifth of the range: Max 21 pages by 4, Max 3 by the least step of 1.
    slider->setPageStep(std::max(1, (slider->maximum() - slider->minimum()) / 5));
    slider->setGeometry(Left, Top, width, height);
    m_slider = slider;

    // actionTriggered comes before the value changes, so the code is in place when valueChanged
    // reads it.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [slider](int action) {
        slider->setProperty("scrollCode", scrollCode(action));
    });
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [this, slider] {
        notifyHost(slider->isSliderDown() ? kTbThumbTrack
                                          : slider->property("scrollCode").value<quintptr>());
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider,
                     [this] { notifyHost(kTbEndTrack); });
    slider->show();
    return true;
}

void CTracBar32::notifyHost(quintptr code)
{
    if (!m_slider) {
        return;
    }
    const auto position = quintptr(quint16(m_slider->value()));
    // The position goes above the low 16 bits: code 5 at position 12 is 0xC0005.
    platform::SendMessage(m_slider->parentWidget(), platform::kMsgHScroll, code | (position << 16),
                          platform::hwndOf(m_slider));
}

void CTracBar32::DestroyTracBar()
{
    // The host may already have deleted its child; the guard turns that into nothing.
    delete m_slider.data();
    m_slider = nullptr;
}

void CTracBar32::ClearTracBar()
{
    if (!m_slider) {
        return;
    }
    const QSignalBlocker blocker(m_slider);
    // The range starts at 1, so 0 is clamped to the minimum.
    m_slider->setValue(0);
}

void CTracBar32::SetTracBarPos(qint16 position)
{
    if (!m_slider) {
        return;
    }
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position);
    }
    m_slider->repaint();
}

qint16 CTracBar32::GetTracBarPos() const
{
    // 0 means no slider, since the range of a live one starts at 1.
    return m_slider ? qint16(m_slider->value()) : qint16(0);
}

} // namespace quillon::widgets
