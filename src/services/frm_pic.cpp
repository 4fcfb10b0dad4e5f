#include "services/frm_pic.h"

#include "platform/close_by_code.h"
#include "platform/twips.h"
#include "services/frm_design.h"
#include "services/settings_store.h"
#include "widgets/menu_bitmaps.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace quillon::services {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kPrevX = QStringLiteral("prevX");
const QString kPrevY = QStringLiteral("prevY");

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
    const QWidget* main = parentWidget();
    if (!main)
        return QPoint(0, 0);
    const QRect frame = main->frameGeometry();
    return QPoint(frame.x(), frame.y() + frame.height());
}

void frmPic::Form_Load()
{
    const QPoint fallback = defaultPosition();
    QPoint at(storedPixels(kPrevX).value_or(fallback.x()),
              storedPixels(kPrevY).value_or(fallback.y()));
    // A place on a screen that is gone would leave a window nobody can reach or close.
    if (!onSomeScreen(QRect(at, frameGeometry().size())))
        at = fallback;
    move(at);
    show();
}

void frmPic::Imagem(const QPixmap& picture)
{
    Picture1->setPixmap(picture);
    // The client area takes the picture's size; the frame is the window system's.
    resize(picture.isNull() ? Picture1->size() : picture.size());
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
    SaveSetting(kSettings, kPrevX, QString::number(platform::pixelsToTwips(x())));
    SaveSetting(kSettings, kPrevY, QString::number(platform::pixelsToTwips(y())));
}

void frmPic::closeEvent(QCloseEvent* event)
{
    // The user cannot close the window; the program (Unload, its shut-down) can.
    if (!platform::isClosingByCode(this)) {
        event->ignore();
        return;
    }
    savePosition();
    event->accept();
}

} // namespace quillon::services
