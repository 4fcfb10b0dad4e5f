#include "services/frm_pic.h"

#include "platform/close_by_code.h"
#include "platform/twips.h"
#include "platform/window_frame.h"
#include "services/frm_design.h"
#include "services/settings_store.h"
#include "widgets/menu_bitmaps.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <optional>

namespace quillon::services {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kPrevX = QStringLiteral("prevX");
const QString kPrevY = QStringLiteral("prevY");
// How long the first placement waits for the window manager to frame the main window.
constexpr int kFrameWaitMs = 2000;

// A stored number of twips, in pixels; nullopt when absent or not a number.
std::optional<int> storedPixels(const QString& key)
{
    bool ok = false;
    const double twips = GetSetting(kSettings, key).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(twips))
        return std::nullopt;
    return platform::twipsToPixels(twips);
}

bool onSomeScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(rect))
            return true;
    }
    return false;
}

} // namespace

frmPic::frmPic(QWidget* owner) : QWidget(owner ? owner : widgets::mainWindow(), Qt::Tool)
{
    setObjectName(QStringLiteral("frmPic"));
    setAttribute(Qt::WA_DeleteOnClose);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->installEventFilter(this);
    // The end of the program or of the desktop session closes the window too.
    auto allowClose = [this] { platform::allowCloseByCode(this); };
    connect(qApp, &QCoreApplication::aboutToQuit, this, allowClose);
    connect(qApp, &QGuiApplication::commitDataRequest, this, allowClose);
    Form_Load();
}

QPoint frmPic::defaultPosition() const
{
    QWidget* main = parentWidget();
    if (!main)
        return QPoint(0, 0);
    // The main window may have been shown a moment ago: its frame decides where it ends.
    const QRect frame = platform::managedFrameGeometry(main, kFrameWaitMs);
    return QPoint(frame.x(), frame.y() + frame.height());
}

void frmPic::Form_Load()
{
    std::optional<QPoint> stored;
    const std::optional<int> x = storedPixels(kPrevX), y = storedPixels(kPrevY);
    // A place on a screen that is gone would leave a window nobody can reach or close.
    if (x && y && onSomeScreen(QRect(QPoint(*x, *y), frameGeometry().size())))
        stored = QPoint(*x, *y);
    QWidget* main = parentWidget();
    if (!stored && main && !main->isVisible()) {
        // The place below the main window is known once the main window shows in its frame.
        m_awaitingOwner = true;
        main->installEventFilter(this);
        return;
    }
    placeAndShow(stored.value_or(defaultPosition()));
}

void frmPic::placeAndShow(const QPoint& frameTopLeft)
{
    // Moved before it first shows, the point is the frame's corner.
    move(frameTopLeft);
    show();
    m_placed = true;
}

void frmPic::Imagem(const QPixmap& picture)
{
    Picture1->setPixmap(picture);
    // The client area takes the picture's size; the frame is the window system's. Its top-left
    // corner stays: a resize before the window manager has framed the window would otherwise
    // take the frame's place for the client's.
    const QPoint frameTopLeft = pos();
    resize(picture.isNull() ? Picture1->size() : picture.size());
    if (windowHandle())
        windowHandle()->setFramePosition(frameTopLeft);
}

void frmPic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmPic::Form_Resize()
{
    Picture1->setGeometry(0, 0, width(), height());
}

bool frmPic::eventFilter(QObject* watched, QEvent* event)
{
    if (m_awaitingOwner && watched == parentWidget() && event->type() == QEvent::Show) {
        m_awaitingOwner = false;
        watched->removeEventFilter(this);
        // The show event comes before the window is on the screen; the place is taken after.
        QTimer::singleShot(0, this, [this] {
            if (!m_placed)
                placeAndShow(defaultPosition());
        });
    }
    if (watched != Picture1)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Picture1_MouseDown(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseMove:
        if (m_manualDrag) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            move(m_windowStart + (now - m_dragStart));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        m_manualDrag = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmPic::Picture1_MouseDown(const QPoint& globalPos)
{
    // The window system moves the window as if its caption were dragged; without one that
    // can, the window follows the mouse itself.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_manualDrag = true;
    m_dragStart = globalPos;
    m_windowStart = pos();
}

void frmPic::Unload()
{
    platform::closeByCode(this);
}

void frmPic::savePosition()
{
    // The frame's corner as the window system has it now: events that tell the toolkit of a
    // move may still be on their way.
    const QPoint at = platform::managedFrameGeometry(this, 0).topLeft();
    SaveSetting(kSettings, kPrevX, QString::number(platform::pixelsToTwips(at.x())));
    SaveSetting(kSettings, kPrevY, QString::number(platform::pixelsToTwips(at.y())));
}

void frmPic::closeEvent(QCloseEvent* event)
{
    // The user cannot close the window; the program (Unload, its shut-down) can.
    if (!platform::isClosingByCode(this)) {
        event->ignore();
        return;
    }
    // A window that never showed has no place of its own to keep.
    if (m_placed)
        savePosition();
    event->accept();
}

} // namespace quillon::services
