/*
 * Shows one icon in the notification area and turns mouse actions on it into the MouseMove signal.
 * The work goes through a TrayBackend picked once, in the constructor: the installed factory's
 * product, or else the QSystemTrayIcon one. An action travels from Qt's activated signal through
 * messageOf() and onMessage to MouseMove.
 */
#include "widgets/tray_icon.h"

#include <QSystemTrayIcon>
#include <QWidget>

namespace quillon::widgets {

namespace {

class SystemTrayBackend : public TrayBackend
{
public:
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void add(const QIcon& icon, const QString& tip) override
    {
        // Made on the first add and kept, so a later add only changes picture and tip, and the
        // signal is connected once.
        if (!m_icon) {
            m_icon = std::make_unique<QSystemTrayIcon>();
            QObject::connect(m_icon.get(), &QSystemTrayIcon::activated,
                             [this](QSystemTrayIcon::ActivationReason reason) {
                                 if (const int m = messageOf(reason); m && onMessage)
                                     onMessage(m);
                             });
        }
        // The icon before show(), or Qt complains.
        m_icon->setIcon(icon);
        m_icon->setToolTip(tip);
        m_icon->show();
    }

    bool remove() override
    {
        if (!m_icon || !m_icon->isVisible())
            return false;
        m_icon->hide();
        return true;
    }

private:
    static int messageOf(QSystemTrayIcon::ActivationReason reason)
    {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            return kTrayLeftDown;
        case QSystemTrayIcon::DoubleClick:
            return kTrayLeftDouble;
        case QSystemTrayIcon::Context:
            return kTrayRightDown;
        case QSystemTrayIcon::MiddleClick:
            return kTrayMiddleDown;
        default:
            // 0 means no message: the connected lambda drops it, so other reasons emit nothing.
            return 0;
        }
    }

    std::unique_ptr<QSystemTrayIcon> m_icon;
};

clsTrayIcon::BackendFactory& factory()
{
    static clsTrayIcon::BackendFactory f;
    return f;
}

} // namespace

clsTrayIcon::clsTrayIcon(QObject* parent) : QObject(parent)
{
    if (factory())
        m_backend = factory()();
    // Also covers a factory that returns null, so the later uses of m_backend need no test.
    if (!m_backend)
        m_backend = std::make_unique<SystemTrayBackend>();
    m_backend->onMessage = [this](int message) { emit MouseMove(message); };
}

clsTrayIcon::~clsTrayIcon()
{
    TiraDoTray();
}

void clsTrayIcon::PoeNoTray(QWidget* form, const QString& tip)
{
    const QIcon icon = form ? form->windowIcon() : QIcon();
    m_backend->add(icon, tip.left(kTrayTipLength));
}

void clsTrayIcon::TiraDoTray()
{
    m_backend->remove();
}

bool clsTrayIcon::available() const
{
    return m_backend->available();
}

// Objects that already exist keep the backend they were built with.
void clsTrayIcon::setBackendFactory(BackendFactory f)
{
    factory() = std::move(f);
}

} // namespace quillon::widgets
