/*
 * Drives the unzip module, a shared library loaded at run time, through its wrapper calls: version
 * query, listing and extraction. Archives come from the byte-level ZIP fixture, and small C
 * modules are compiled on the spot to provoke loading failures. Results of a listing and questions
 * about replacing files arrive through plain function callbacks, which leave them in globals that
 * the tests reset before use. The module path is process-wide and is put back after each test.
 */
#include "platform/unzip_library.h"

#include "platform/unzip_fixture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillon::platform;
using quillon::test::makeZip;
using quillon::test::TempFolder;
using quillon::test::ZipEntry;

namespace {

class UnzipLibrary : public ::testing::Test
{
protected:
    void TearDown() override { setUnzipModulePath(QString()); }

    // A stand-in module built from C source; "" when no compiler is at hand.
    QString buildModule(const QString& name, const QByteArray& source)
    {
        // A failed compilation, or one that takes over 30 seconds, also gives the empty string, so
        // callers see it just as they see an absent compiler.
        const QString compiler = QStandardPaths::findExecutable(QStringLiteral("cc"));
        if (compiler.isEmpty())
            return {};
        const QString c = m_dir.write(name + ".c", source);
        const QString so = m_dir.file(name + ".so");
        QProcess cc;
        cc.start(compiler, {"-shared", "-fPIC", "-o", so, c});
        if (!cc.waitForFinished(30000) || cc.exitCode() != 0)
            return {};
        return so;
    }

    TempFolder m_dir;
};

struct Listed
{
    std::string name;
    std::string method;
    uint64_t size;
    uint32_t crc;
    char encrypted;
};
// The callback has no parameter for a caller's own data, so collect can hand over its rows only
// through a global. Clear it before each listing, or rows of the previous one are counted too.
std::vector<Listed> listed;

// Checks the date on every member, as the fixture stamps all entries with 2024-03-15, and copies
// the texts into strings so the rows do not depend on the module's pointers after the call.
void collect(uint64_t size, uint64_t, uint32_t, uint32_t month, uint32_t day, uint32_t year,
             uint32_t, uint32_t, char, const char* name, const char* method, uint32_t crc,
             char encrypted)
{
    EXPECT_EQ(year, 2024u);
    EXPECT_EQ(month, 3u);
    EXPECT_EQ(day, 15u);
    listed.push_back({name, method, size, crc, encrypted});
}

int replaceAnswer = kReplaceNo;
// Counts the questions, which shows whether the module asked at all and not just what ended up on
// disk.
int replaceAsked = 0;
int answerReplace(const char*)
{
    ++replaceAsked;
    return replaceAnswer;
}

} // namespace

TEST_F(UnzipLibrary, BuiltModuleReportsItsVersion)
{
    UzpVer2 version;
    const UnzipCallError error = UzpVersion2(version);
    ASSERT_FALSE(error.failed()) << error.description.toStdString();
    // Packs the version into one number for comparing: 5.3.2 becomes 532, the lowest accepted.
    EXPECT_GE(version.windll.major * 100 + version.windll.minor * 10 + version.windll.patch, 532);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(version.backend).rfind("libzip", 0), 0u);
}

TEST_F(UnzipLibrary, MissingOrBrokenModuleIsReported)
{
    setUnzipModulePath(m_dir.file("libquillon-unzip.so"));
    UzpVer2 version;
    EXPECT_EQ(UzpVersion2(version).number, kErrFileNotFound);
    const char* const include[] = {"*", nullptr};
    DCL dcl;
    dcl.nvflag = 1;
    dcl.lpszZipFN = "/nonexistent.zip";
    // The include list is one pattern and a closing null; include + 1 points at that null and so
    // serves as the empty exclude list.
    EXPECT_EQ(windll_unzip(1, include, 0, include + 1, &dcl, nullptr), kUnzipNotLoaded);

    // The file exists this time but cannot be loaded, which has to be told apart from an absent
    // one.
    setUnzipModulePath(m_dir.write("broken.so", "not a library"));
    EXPECT_EQ(UzpVersion2(version).number, kErrDllLoad);
}

TEST_F(UnzipLibrary, StandInModulesGiveEntryPointAndLayoutFailures)
{
    // Loads without trouble but exports none of the expected functions; the error must name the
    // one looked for.
    const QString noEntry = buildModule("noentry", "int something(void) { return 1; }\n");
    if (noEntry.isEmpty())
        GTEST_SKIP() << "no C compiler";
    setUnzipModulePath(noEntry);
    UzpVer2 version;
    const UnzipCallError error = UzpVersion2(version);
    EXPECT_EQ(error.number, kErrEntryPoint);
    EXPECT_TRUE(error.description.contains("quillon_unzip_version"));

    // A module of another record layout counts as version 0.0.0 and is never called.
    const QString otherLayout = buildModule("otherabi", R"(
#include <stdint.h>
struct V { uint32_t size, abi; uint8_t major, minor, patch, reserved; const char* backend; };
void quillon_unzip_version(struct V* v) { v->abi = 2; v->major = 9; v->backend = "x"; }
int quillon_unzip(void) { return 0; }
)");
    setUnzipModulePath(otherLayout);
    ASSERT_FALSE(UzpVersion2(version).failed());
    // The module's own claim of major version 9 is still passed on here, while the version that
    // callers compare stays at 0.
    EXPECT_EQ(version.unzip.major, 9);
    EXPECT_EQ(version.windll.major, 0);
    const char* const include[] = {"*", nullptr};
    DCL dcl;
    dcl.lpszZipFN = "/nonexistent.zip";
    EXPECT_EQ(windll_unzip(1, include, 0, include + 1, &dcl, nullptr), kUnzipNotLoaded);
}

TEST_F(UnzipLibrary, ListingReportsEachMemberThroughTheMessageCallback)
{
    const QString archive = m_dir.write("a.zip", makeZip({{"b.smd", "12345"},
                                                          {"dir/", ""},
                                                          {"A.BIN", QByteArray(1000, 'x'), 8},
                                                          {"secret.bin", "zzz", 0, true}}));
    const QByteArray path = QFile::encodeName(archive);
    const char* const include[] = {"*.bin", "*.smd", nullptr};
    DCL dcl;
    dcl.nvflag = 1;
    dcl.C_flag = 1;
    dcl.lpszZipFN = path.constData();
    dcl.lpszExtractDir = "";
    USERFUNCTIONS uf;
    uf.SendApplicationMessage = collect;
    listed.clear();
    // With C_flag set, "*.bin" also matches "A.BIN", while "dir/" fits neither pattern. The rows
    // come in archive order, not in pattern order.
    EXPECT_EQ(windll_unzip(2, include, 0, include + 2, &dcl, &uf), 0);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "b.smd");
    EXPECT_EQ(listed[0].method, "Stored");
    EXPECT_EQ(listed[0].crc, quillon::test::crc32Of("12345"));
    EXPECT_EQ(listed[1].name, "A.BIN");
    EXPECT_EQ(listed[1].method, "Deflate");
    EXPECT_EQ(listed[1].size, 1000u);
    EXPECT_EQ(listed[2].encrypted, 'E');
    EXPECT_EQ(listed[0].encrypted, ' ');
    EXPECT_EQ(uf.memberCount, 3u);
    // Sums the unpacked sizes, 5 + 1000 + 3, although "A.BIN" is stored compressed.
    EXPECT_EQ(uf.totalSize, 1008u);

    // Without C_flag the letter case counts.
    const char* const upper[] = {"*.BIN", nullptr};
    // "*.BIN" now matches "A.BIN" alone and no longer "secret.bin".
    dcl.C_flag = 0;
    listed.clear();
    EXPECT_EQ(windll_unzip(1, upper, 0, upper + 1, &dcl, &uf), 0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "A.BIN");
}

TEST_F(UnzipLibrary, ReplaceCallbackIsAskedUnlessOverwriting)
{
    const QString archive = m_dir.write("a.zip", makeZip({{"game.bin", "new"}}));
    QDir(m_dir.path()).mkdir("out");
    m_dir.write("out/game.bin", "old");
    const QByteArray path = QFile::encodeName(archive);
    const QByteArray folder = QFile::encodeName(m_dir.file("out"));
    const char* const include[] = {"game.bin", nullptr};
    DCL dcl;
    dcl.lpszZipFN = path.constData();
    dcl.lpszExtractDir = folder.constData();
    USERFUNCTIONS uf;
    uf.replace = answerReplace;

    replaceAsked = 0;
    replaceAnswer = kReplaceNo;
    // Declining a replacement is not an error: the call returns 0 and the old file stays.
    EXPECT_EQ(windll_unzip(1, include, 0, include + 1, &dcl, &uf), 0);
    EXPECT_EQ(m_dir.read("out/game.bin"), "old");
    replaceAnswer = kReplaceAll;
    EXPECT_EQ(windll_unzip(1, include, 0, include + 1, &dcl, &uf), 0);
    EXPECT_EQ(m_dir.read("out/game.bin"), "new");
    EXPECT_EQ(replaceAsked, 2);

    // With noflag set the file is overwritten without a question, so the count stays at 2. The old
    // content is written back first, or finding "new" would prove nothing.
    dcl.noflag = 1;
    m_dir.write("out/game.bin", "old");
    EXPECT_EQ(windll_unzip(1, include, 0, include + 1, &dcl, &uf), 0);
    EXPECT_EQ(m_dir.read("out/game.bin"), "new");
    EXPECT_EQ(replaceAsked, 2);
}
