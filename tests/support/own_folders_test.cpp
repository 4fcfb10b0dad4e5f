#include "services/settings_store.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

// The folders the first test below had; empty when it ran in another process.
QString& firstTestsConfig()
{
    static QString folder;
    return folder;
}

// The two tests run one after the other when the whole runner runs in one process: the second
// one finds neither the first one's folders nor its setting.
TEST(OwnFolders, AnEarlierTestLeavesASetting)
{
    firstTestsConfig() = qEnvironmentVariable("XDG_CONFIG_HOME");
    services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("dir0"), QDir::tempPath());
    EXPECT_EQ(services::GetSetting(QStringLiteral("Settings"), QStringLiteral("dir0")),
              QDir::tempPath());
}

TEST(OwnFolders, ALaterTestStartsWithNothingOfIt)
{
    EXPECT_TRUE(services::GetSetting(QStringLiteral("Settings"), QStringLiteral("dir0")).isEmpty());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString folder = qEnvironmentVariable(variable);
        EXPECT_TRUE(QFileInfo(folder).isDir()) << variable;
        if (!firstTestsConfig().isEmpty()) {
            EXPECT_FALSE(folder.startsWith(QFileInfo(firstTestsConfig()).path() + '/'))
                << variable << " is the earlier test's";
        }
    }
    // The runtime folder is the owner's alone, as Qt requires.
    const QFile::Permissions runtime =
        QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).permissions();
    EXPECT_TRUE(runtime.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(runtime & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
}

} // namespace
} // namespace quillon::test
