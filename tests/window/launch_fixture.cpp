#include "window/launch_fixture.h"

#include "layout/interface_settings.h"
#include "layout/lock_values.h"
#include "services/settings_store.h"

#include <QtEndian>

namespace quillon::window::test {

namespace {

const QString kSettings = QStringLiteral("Settings");

quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

} // namespace

void clearWindowSettings()
{
    QStringList keys = {"temp", "LaunchX", "LaunchY", "WF",    "HF",       "savex", "cart",
                        "tray", "ordem",   "show",    "title", "showprev", "prevX", "prevY"};
    for (int i = 0; i < 5; ++i)
        keys << QStringLiteral("dir%1").arg(i);
    for (int n = 1; n <= 28; ++n) {
        for (const char* k : {"X", "Y", "W", "H"})
            keys << QStringLiteral("%1%2").arg(QLatin1String(k)).arg(n);
    }
    for (const QString& key : keys)
        services::DeleteSetting(kSettings, key);
    layout::DeleteLockValue(layout::kLockPasswordValue);
    layout::DeleteLockValue(layout::kLockMenuValue);
}

QByteArray zipOf(const QStringList& names)
{
    QByteArray out;
    QByteArray directory;
    for (const QString& name : names) {
        const QByteArray n = name.toUtf8();
        const QByteArray data = "data of " + n;
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(data);
        put32(out, 0x04034b50);
        put16(out, 10);   // version needed
        put16(out, 0);    // flags
        put16(out, 0);    // stored
        put16(out, 0);    // time
        put16(out, 0x21); // date: 1980-01-01
        put32(out, crc);
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(n.size()));
        put16(out, 0);
        out.append(n).append(data);

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(n.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory.append(n);
    }
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(names.size()));
    put16(out, quint16(names.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

QStringList listed(const Launch& window)
{
    QStringList names;
    for (int i = 0; i < window.List1->count(); ++i)
        names << window.List1->item(i)->text();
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
    layout::attachInterfaceSettings(*window);
    window->startUp(args);
    return window;
}

} // namespace quillon::window::test
