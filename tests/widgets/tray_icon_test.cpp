/*
 * Tests the tray icon against a fake backend that writes down each call instead of touching a real
 * notification area. A static factory supplies the backend when an icon is constructed, so it is
 * set before that and cleared afterwards. Calls go down to the backend, and mouse actions come
 * back through its onMessage and leave as a signal.
 */
#include "widgets/tray_icon.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillon::widgets {

namespace {

struct Recorder : TrayBackend
{
    static inline QStringList calls;
    // Not owned: it points at the newest recorder and is valid only while the icon holding that
    // recorder lives.
    static inline TrayBackend* last = nullptr;
    bool shown = false;
    Recorder() { last = this; }
    bool available() const override { return true; }
    void add(const QIcon&, const QString& tip) override
    {
        shown = true;
        calls << QStringLiteral("add ") + tip;
    }
    bool remove() override
    {
        calls << (shown ? QStringLiteral("remove") : QStringLiteral("remove (none)"));
        const bool was = shown;
        shown = false;
        return was;
    }
};

} // namespace

TEST(TrayIcon, AddsRemovesAndRemovesOnceMoreAtItsEnd)
{
    Recorder::calls.clear();
    clsTrayIcon::setBackendFactory([] { return std::make_unique<Recorder>(); });
    {
        QWidget form;
        clsTrayIcon tray;
        // The tip is cut to 63 characters, so 70 go in and 63 arrive.
        tray.PoeNoTray(&form, QString(70, QLatin1Char('x')));
        // The explicit removal finds a shown icon. The icon's destructor then removes once more at
        // the end of the scope, which gives the "remove (none)" entry.
        tray.TiraDoTray();
    }
    clsTrayIcon::setBackendFactory(nullptr);
    EXPECT_EQ(Recorder::calls, (QStringList{QStringLiteral("add ") + QString(63, QLatin1Char('x')),
                                            "remove", "remove (none)"}));
}

TEST(TrayIcon, ActionsArriveAsMouseMessageNumbers)
{
    clsTrayIcon::setBackendFactory([] { return std::make_unique<Recorder>(); });
    clsTrayIcon tray;
    clsTrayIcon::setBackendFactory(nullptr);
    QSignalSpy spy(&tray, &clsTrayIcon::MouseMove);
    Recorder::last->onMessage(kTrayLeftDown);
    Recorder::last->onMessage(kTrayRightDown);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 513);
    EXPECT_EQ(spy[1][0].toInt(), 516);
}

} // namespace quillon::widgets
