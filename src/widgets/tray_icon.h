#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace quillon::widgets {

// Mouse message numbers that reach the window's mouse-move handler as its X value.
constexpr int kTrayLeftDown = 513;
constexpr int kTrayLeftDouble = 515;
constexpr int kTrayRightDown = 516;
constexpr int kTrayMiddleDown = 519;
// The notification area keeps at most this many characters of a tip.
constexpr int kTrayTipLength = 63;

// Where the icon really goes: the system tray, or a fake in tests.
class TrayBackend
{
public:
    virtual ~TrayBackend() = default;
    virtual bool available() const = 0;
    virtual void add(const QIcon& icon, const QString& tip) = 0;
    // False when no icon was shown; no caller needs the answer.
    virtual bool remove() = 0;
    // Called by the backend with the mouse message number of an action on the icon.
    std::function<void(int message)> onMessage;
};

// The notification-area icon of one window (icon id 1).
class clsTrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit clsTrayIcon(QObject* parent = nullptr);
    // The end of the object takes the icon out (a silent no-op when none is shown).
    ~clsTrayIcon() override;

    // Adds the icon with the form's window icon and the tip, cut to 63 characters.
    void PoeNoTray(QWidget* form, const QString& tip);
    void TiraDoTray();
    // False where the desktop has no notification area: the window must not hide then.
    bool available() const;

    // Backends made for each new object; tests install a fake, nullptr restores the real one.
    using BackendFactory = std::function<std::unique_ptr<TrayBackend>()>;
    static void setBackendFactory(BackendFactory factory);

signals:
    // A mouse action on the icon, as its mouse message number in x (513 left press, 516 right
    // press, ...); the window's handler tells the actions apart by these numbers.
    void MouseMove(int x);

private:
    std::unique_ptr<TrayBackend> m_backend;
};

} // namespace quillon::widgets
