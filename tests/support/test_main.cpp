#include "platform/resources.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Each run gets its own configuration, data and temporary folders, and the offscreen platform
// unless a test run asks for a real display (QUILLON_TEST_X11=1 under Xvfb).
int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillon-run-XXXXXX"));
    const QString base = root.path();
    for (const char* name : {"config", "data", "tmp", "cache", "runtime"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(name));
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("TMPDIR", (base + QStringLiteral("/tmp")).toLocal8Bit());
    if (qgetenv("QUILLON_TEST_X11") != "1" || qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    quillon::platform::initResources();
    return RUN_ALL_TESTS();
}
