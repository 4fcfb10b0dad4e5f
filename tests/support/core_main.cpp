#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The runner of the core's tests: Qt Core alone, no display. Each run gets its own
// configuration, data and temporary folders.
int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillon-run-XXXXXX"));
    quillon::test::useOwnFolders(root.path());
    ::testing::InitGoogleTest(&argc, argv);
    quillon::test::giveEachTestItsOwnFolders(root.path());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    return RUN_ALL_TESTS();
}
