/*
 * Helpers shared by the main window tests, which run against the real settings store. They wipe
 * the stored values around each test, build archives in memory, read the visible list back as
 * text, and bring a window up through its load step.
 */
#include "window/launch_fixture.h"

#include "interface/interface_settings.h"
#include "interface/lock_values.h"
#include "platform/unzip_fixture.h"
#include "services/settings_store.h"

namespace quillon::window::test {

namespace {

const QString kSettings = QStringLiteral("Settings");

} // namespace

void clearWindowSettings()
{
    QStringList keys = {"temp", "LaunchX", "LaunchY", "WF",    "HF",       "savex", "cart",
                        "tray", "ordem",   "show",    "title", "showprev", "prevX", "prevY"};
    // Numbered keys: dir0 to dir4 here, then X1, Y1, W1, H1 up to H28 below.
    for (int i = 0; i < 5; ++i)
        keys << QStringLiteral("dir%1").arg(i);
    for (int n = 1; n <= 28; ++n) {
        for (const char* k : {"X", "Y", "W", "H"})
            keys << QStringLiteral("%1%2").arg(QLatin1String(k)).arg(n);
    }
    for (const QString& key : keys)
        services::DeleteSetting(kSettings, key);
    // Lock values have their own store functions, so the loop above doesn't reach them.
    interface::DeleteLockValue(interface::kLockPasswordValue);
    interface::DeleteLockValue(interface::kLockMenuValue);
}

QByteArray zipOf(const QStringList& names)
{
    QList<quillon::test::ZipEntry> entries;
    for (const QString& name : names) {
        const QByteArray n = name.toUtf8();
        // The data follows from the name, as in "data of a.bin". Repeated names are kept as
        // separate members.
        entries.push_back({n, "data of " + n});
    }
    return quillon::test::makeZip(entries);
}

QStringList listed(const Launch& window)
{
    QStringList names;
    for (int i = 0; i < window.List1->count(); ++i)
        names << window.List1->text(i);
    return names;
}

QString setting(const QString& key)
{
    return services::GetSetting(kSettings, key);
}

void setSetting(const QString& key, const QString& value)
{
    services::SaveSetting(kSettings, key, value);
}

std::unique_ptr<Launch> LaunchTest::started(const QStringList& args)
{
    auto window = std::make_unique<Launch>();
    // Attached before startUp, because the load step reads the interface lock.
    interface::attachInterfaceSettings(*window);
    window->startUp(args);
    return window;
}

} // namespace quillon::window::test
