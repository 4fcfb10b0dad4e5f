#include "services/extraction_folder.h"

#include "platform/unzip_fixture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillon::services {
namespace {

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Members go into a fresh folder beside what lies in the temporary folder; removal deletes what
// was extracted, read-only copies and the folders they brought included, and nothing else.
TEST(ExtractionFolder, RemovesExactlyWhatWasExtracted)
{
    test::TempFolder temp;
    temp.write("a.bin", "mine");
    const QString zip =
        temp.write("set.zip", test::makeZip({{"a.bin", "member a"}, {"sub/b.bin", "member b"}}));

    ExtractionFolder folder;
    ASSERT_TRUE(folder.create(temp.path()));
    EXPECT_TRUE(folder.path().startsWith(temp.path() + "/quillon-"));
    EXPECT_TRUE(folder.path().endsWith('/'));
    EXPECT_TRUE(folder.extractMember(zip, "a.bin").ok());
    EXPECT_TRUE(folder.extractMember(zip, "sub/b.bin").ok());
    EXPECT_FALSE(folder.extractMember(zip, "missing.bin").ok());
    EXPECT_EQ(folder.files(), (QStringList{folder.path() + "a.bin", folder.path() + "sub/b.bin"}));
    EXPECT_EQ(test::readFile(folder.path() + "a.bin"), QByteArray("member a"));
    EXPECT_EQ(test::readFile(temp.file("a.bin")), QByteArray("mine"));

    QFile::setPermissions(folder.path() + "a.bin", QFile::ReadOwner);
    EXPECT_TRUE(folder.remove().isEmpty());
    EXPECT_EQ(entriesOf(temp.path()), (QStringList{"a.bin", "set.zip"}));
    EXPECT_EQ(test::readFile(temp.file("a.bin")), QByteArray("mine"));
}

// A file that another program put into the folder after the extraction stays, and so does the
// folder that holds it.
TEST(ExtractionFolder, KeepsWhatItDidNotExtract)
{
    test::TempFolder temp;
    const QString zip = temp.write("set.zip", test::makeZip({{"a.bin", "member a"}}));
    ExtractionFolder folder;
    ASSERT_TRUE(folder.create(temp.path()));
    folder.extractMember(zip, "a.bin");
    test::writeFile(folder.path() + "a.srm", "saved game");
    EXPECT_TRUE(folder.remove().isEmpty());
    EXPECT_EQ(entriesOf(folder.path()), QStringList{"a.srm"});

    ExtractionFolder none;
    EXPECT_FALSE(none.create(temp.file("no such folder")));
    EXPECT_FALSE(none.extractMember(zip, "a.bin").ok());
    EXPECT_TRUE(none.remove().isEmpty());
}

} // namespace
} // namespace quillon::services
