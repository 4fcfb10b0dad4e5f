/*
 * Checks listing and extracting members of ZIP archives, down to the order of names, the messages
 * and what remains on disc. Helpers build the archives, which are written to a temporary folder;
 * listings go into an EntryList that must be bound first, and extractions go into the subfolder
 * out. The free space query, the bound list and the path of the unzip module outlast a single
 * call, so the fixture resets them after a test. One test lowers the file size limit of the
 * process, and another loads small modules compiled on the spot.
 */
#include "services/zip_access.h"

#include "cart/tricky_names.h"
#include "platform/unzip_fixture.h"
#include "platform/unzip_library.h"
#include "platform/user_dialogs.h"
#include "support/test_env.h"

#include "widgets/entry_list.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

using namespace quillon::services;
using quillon::platform::ScriptedUserDialogs;
using quillon::test::makeZip;
using quillon::test::makeZipOfNames;
using quillon::test::TempFolder;
using quillon::test::ZipEntry;

namespace {

QStringList texts(const quillon::widgets::EntryList& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.text(i);
    return out;
}

class ZipAccess : public ::testing::Test
{
protected:
    void SetUp() override { QDir(m_dir.path()).mkdir("out"); }
    // Tests bind lists and lambdas that live on their own stack. Clearing them here keeps a later
    // test from reaching them through a stale pointer.
    void TearDown() override
    {
        setZipFreeSpaceQuery(nullptr);
        bindZipMemberList(nullptr, {});
        quillon::platform::setUnzipModulePath(QString());
    }

    // A member's contents are the words data of and its name, which the extraction tests compare
    // with. The file is called a.zip in each call, so a second archive replaces the first.
    QString archive(const QList<QByteArray>& names)
    {
        return m_dir.write("a.zip", makeZipOfNames(names));
    }
    QString out() const { return m_dir.file("out") + "/"; }
    // Lists archive into a fresh list in the given order.
    QStringList listInto(const QString& zip, const QString& patterns, bool byName)
    {
        quillon::widgets::EntryList list;
        bindZipMemberList(&list, [byName] { return byName; });
        UnzipFiles(zip, patterns, QString(), false, true);
        // list is local, so it is unbound before it goes out of scope.
        bindZipMemberList(nullptr, {});
        return texts(list);
    }

    TempFolder m_dir;
};

} // namespace

TEST_F(ZipAccess, ListingInsertsInNameOrderAndTypeOrder)
{
    const QString zip1 = archive({"b.smd", "A.bin", "a.BIN"});
    // A.bin and a.BIN are equal without regard to case, so the later one goes behind the earlier
    // one.
    EXPECT_EQ(listInto(zip1, "*.*", true), QStringList({"A.bin", "a.BIN", "b.smd"}));

    const QString zip2 = archive({"b.smd", "a.bin", "c.smd", "d.bin"});
    // Extension groups stand in the order in which they first turned up. b.smd opens the smd
    // group, a.bin starts a new group behind it, c.smd goes back to the end of the smd names and
    // d.bin to the end of the list.
    EXPECT_EQ(listInto(zip2, "*.*", false), QStringList({"b.smd", "c.smd", "a.bin", "d.bin"}));
}

TEST_F(ZipAccess, InsertPositionRules)
{
    // A name without "." is its own extension group.
    const QStringList entries{"b.smd", "c.smd", "a.bin", "readme"};
    // In type order a name goes into the group of its extension, sorted within it: a.SMD before
    // b.smd at 0, z.smd behind c.smd at 2, b.bin behind a.bin at 3. There is no md group, so x.md
    // goes to the end at 4, and readme goes behind its equal.
    EXPECT_EQ(zipInsertPosition(entries, "a.SMD", false), 0);
    EXPECT_EQ(zipInsertPosition(entries, "z.smd", false), 2);
    EXPECT_EQ(zipInsertPosition(entries, "b.bin", false), 3);
    EXPECT_EQ(zipInsertPosition(entries, "x.md", false), 4);
    EXPECT_EQ(zipInsertPosition(entries, "readme", false), 4);
    EXPECT_EQ(zipInsertPosition({}, "x.md", true), 0);
    EXPECT_EQ(zipInsertPosition({"a", "c"}, "B", true), 1);
}

TEST_F(ZipAccess, ListingIntoAFilledListFollowsTheWalkRule)
{
    // Names in shuffled order, with case variants and names without a dot.
    QList<QByteArray> names;
    // 37 and 101 share no factor, so the numbers run through 0 to 100 in mixed order and then
    // repeat with other endings. Entry 0 gives g0X.bin and entry 202 gives g0x.Bin, which differ
    // in letter case alone.
    for (int i = 0; i < 300; ++i) {
        const char* ext[] = {".bin", ".SMD", ".md", "", ".Bin", ".1"};
        names.append("g" + QByteArray::number((i * 37) % 101) + (i % 4 == 0 ? "X" : "x") +
                     ext[(i * 7) % 6]);
    }
    const QString zip = archive(names);
    for (const bool byName : {true, false}) {
        // Some of the filled lists are out of order, with m.bin before a.bin or smd names on both
        // sides of a bin name, so a listing that relied on sorted entries would differ from the
        // expected one.
        for (const QStringList& start :
             {QStringList{}, QStringList{"m.bin", "a.bin", "z.smd"},
              QStringList{"a.smd", "b.bin", "c.smd"}, QStringList{"a.smd", "b.smd", "c.bin"}}) {
            // The reference grows by one member at a time in archive order. The listing must end
            // with the same entries, however it finds the places.
            QStringList expected = start;
            for (const QByteArray& n : names)
                expected.insert(zipInsertPosition(expected, n, byName), n);
            quillon::widgets::EntryList list;
            list.addItems(start);
            bindZipMemberList(&list, [byName] { return byName; });
            UnzipFiles(zip, "*", QString(), false, true);
            EXPECT_EQ(texts(list), expected) << byName << start.size();
        }
    }
}

// Tricky names, members in folders and members of one name, in either order and into lists in
// the rule's order: the same list as one member at a time at the walk's place.
TEST_F(ZipAccess, ListingTrickyNamesGivesTheWalksOrder)
{
    QList<QByteArray> names;
    const QStringList tricky = quillon::test::trickyNames();
    for (qsizetype i = 0; i < tricky.size(); ++i) {
        names.append(tricky.at(i).toUtf8());
        // Name 0 meets both conditions and goes in three times, bare, under Hacks and bare again,
        // so equal names meet in the list.
        if (i % 7 == 0)
            names.append("Hacks/" + tricky.at(i).toUtf8());
        if (i % 11 == 0)
            names.append(tricky.at(i).toUtf8());
    }
    names.append({"v1.2/readme", "Sonic 2.BIN", "sonic 2.bin", "sub.dir/x"});
    const QString zip = archive(names);
    for (const bool byName : {true, false}) {
        for (const QStringList& start :
             {QStringList{}, QStringList{"Golden Axe.bin", "Sonic 2.bin"},
              QStringList{"a.smd", "z.smd", "Golden Axe.bin"}}) {
            QStringList expected = start;
            for (const QByteArray& n : names)
                expected.insert(zipInsertPosition(expected, QString::fromUtf8(n), byName),
                                QString::fromUtf8(n));
            quillon::widgets::EntryList list;
            list.addItems(start);
            bindZipMemberList(&list, [byName] { return byName; });
            UnzipFiles(zip, "*", QString(), false, true);
            EXPECT_EQ(texts(list), expected) << byName << start.size();
        }
    }
}

TEST_F(ZipAccess, PatternsMatchAnyLetterCaseAndSkipFolders)
{
    const QString zip = archive({"x.BIN", "y.Smd", "z.md", "w.1", "v.2", "readme.txt", "dir/",
                                 "dir/q.bin", "Sonic [!].bin"});
    QStringList names;
    // False does not mean an empty result here: the answer is true when each pattern found
    // something, and *.zzz matches no member while the other four fill the list in archive order.
    // *.bin reaches dir/q.bin inside its folder, but the folder entry dir/ is left out.
    EXPECT_FALSE(ZipListMembers(zip, "*.bin;*.smd;*.md;*.1;*.zzz", names));
    EXPECT_EQ(names, QStringList({"x.BIN", "y.Smd", "z.md", "w.1", "dir/q.bin", "Sonic [!].bin"}));
    // Square brackets are ordinary characters in a pattern, not a set. The names of the call
    // before are replaced, not added to.
    EXPECT_TRUE(ZipListMembers(zip, "sonic [!].BIN", names));
    EXPECT_EQ(names, QStringList({"Sonic [!].bin"}));
    EXPECT_TRUE(ZipListMembers(zip, "?.2", names));
    EXPECT_EQ(names, QStringList({"v.2"}));
}

TEST_F(ZipAccess, AddToListOffLeavesTheListAlone)
{
    const QString zip = archive({"a.bin"});
    quillon::widgets::EntryList list;
    list.addItem("kept");
    bindZipMemberList(&list, [] { return true; });
    EXPECT_TRUE(UnzipFiles(zip, "*.bin", QString(), false, false));
    EXPECT_EQ(texts(list), QStringList({"kept"}));
    // Extraction never lists, whatever the flag says.
    EXPECT_TRUE(UnzipFiles(zip, "a.bin", out(), true, true));
    EXPECT_EQ(texts(list), QStringList({"kept"}));
}

TEST_F(ZipAccess, ExtractsByExactNameAndReplaces)
{
    const QString zip = archive({"Sonic [!].bin", "Sonic [b1].bin", "sub/game.bin", "a;b.bin"});
    // If the old file were overwritten without being cut, its tail would remain and the comparison
    // below would fail.
    m_dir.write("out/Sonic [!].bin", "old contents, longer than the new");
    EXPECT_TRUE(UnzipFiles(zip, "Sonic [!].bin", out(), true, true));
    EXPECT_EQ(m_dir.read("out/Sonic [!].bin"), "data of Sonic [!].bin");
    EXPECT_FALSE(QFile::exists(m_dir.file("out/Sonic [b1].bin")));

    EXPECT_TRUE(UnzipFiles(zip, "sub/game.bin", out(), true, false));
    EXPECT_EQ(m_dir.read("out/sub/game.bin"), "data of sub/game.bin");

    // UnzipFiles splits its names at semicolons, so a name that contains one goes through
    // ZipExtractMember, which takes it whole.
    EXPECT_TRUE(ZipExtractMember(zip, "a;b.bin", out()));
    EXPECT_EQ(m_dir.read("out/a;b.bin"), "data of a;b.bin");

    EXPECT_FALSE(UnzipFiles(zip, "missing.bin", out(), true, false));
    EXPECT_FALSE(UnzipFiles(zip, "Sonic*.bin", out(), true, false)); // never a pattern
    // entryList does not look into subfolders, so sub/game.bin is not expected. Hidden files are
    // included to show what the two failed calls might have left.
    QStringList files = QDir(m_dir.file("out")).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, QStringList({"Sonic [!].bin", "a;b.bin"}));
}

TEST_F(ZipAccess, UnsafeNamesAreRefusedAndNothingLeavesTheFolder)
{
    // Seen from out, ../evil.bin and sub/../../x.bin would both land in the folder above, where
    // the checks below look for them. The backslash form is refused as well, although a backslash
    // is an ordinary character in a Linux file name.
    const QString zip = archive({"../evil.bin", "/abs.bin", "sub/../../x.bin", "..\\win.bin"});
    for (const char* name : {"../evil.bin", "/abs.bin", "sub/../../x.bin", "..\\win.bin"})
        EXPECT_FALSE(UnzipFiles(zip, name, out(), true, false)) << name;
    EXPECT_FALSE(QFile::exists(m_dir.file("evil.bin")));
    EXPECT_FALSE(QFile::exists(m_dir.file("x.bin")));
    EXPECT_FALSE(QFile::exists("/abs.bin"));
    EXPECT_TRUE(
        QDir(m_dir.file("out"))
            .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST(ZipMemberNames, SafeNamesStayInsideTheFolder)
{
    // Two dots matter as a whole part of the path: a..b.bin and ..x are plain names, while sub/..
    // is refused even though it leads no further than the folder itself.
    for (const char* name : {"a.bin", "sub/a.bin", "a..b.bin", "sub/..x/a.bin"})
        EXPECT_TRUE(IsSafeMemberName(QString::fromUtf8(name))) << name;
    for (const char* name : {"", "/abs.bin", "../a.bin", "sub/../../a.bin", "sub/.."})
        EXPECT_FALSE(IsSafeMemberName(QString::fromUtf8(name))) << name;
}

TEST_F(ZipAccess, ExistingLinkAtTheTargetIsReplacedNotFollowed)
{
    const QString zip = archive({"game.bin", "sub/x.bin"});
    const QString outside = m_dir.write("outside.bin", "precious");
    // Writing through this link would change outside.bin, so the link itself has to give way to a
    // plain file.
    QFile::link(outside, m_dir.file("out/game.bin"));
    EXPECT_TRUE(UnzipFiles(zip, "game.bin", out(), true, false));
    EXPECT_EQ(m_dir.read("outside.bin"), "precious");
    EXPECT_FALSE(QFileInfo(m_dir.file("out/game.bin")).isSymLink());
    EXPECT_EQ(m_dir.read("out/game.bin"), "data of game.bin");

    // A linked subfolder is not entered either.
    QDir(m_dir.path()).mkdir("elsewhere");
    QFile::link(m_dir.file("elsewhere"), m_dir.file("out/sub"));
    // Here the link stands in the middle of the path. It is not replaced as above; the extraction
    // fails instead.
    EXPECT_FALSE(UnzipFiles(zip, "sub/x.bin", out(), true, false));
    EXPECT_TRUE(QDir(m_dir.file("elsewhere")).isEmpty());
}

TEST_F(ZipAccess, DamagedOrUnsupportedMembersFailWithoutPartialFiles)
{
    // Behind its name and data an entry gives the packing method, whether it is encrypted and
    // whether its data is spoiled. So crc.bin fails on its data, locked.bin on encryption and
    // imploded.bin on its method.
    const QString zip =
        m_dir.write("a.zip", makeZip({{"crc.bin", QByteArray(70000, 'c'), 8, false, true},
                                      {"locked.bin", "secret", 0, true},
                                      {"imploded.bin", "whatever", 6},
                                      {"good.bin", "fine"}}));
    // The final listing does not hold this copy either: a failed extraction leaves neither a part
    // of the new file nor the old one.
    m_dir.write("out/crc.bin", "previous copy");
    EXPECT_FALSE(UnzipFiles(zip, "crc.bin", out(), true, false));
    EXPECT_FALSE(UnzipFiles(zip, "locked.bin", out(), true, false));
    EXPECT_FALSE(UnzipFiles(zip, "imploded.bin", out(), true, false));
    // One failing name makes the whole call false, but good.bin before it stays extracted.
    EXPECT_FALSE(UnzipFiles(zip, "good.bin;locked.bin", out(), true, false));
    EXPECT_EQ(QDir(m_dir.file("out")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"good.bin"}));
}

TEST_F(ZipAccess, EachOfTwoMembersOfOneNameCanBeExtracted)
{
    const QString zip = m_dir.write(
        "a.zip", makeZip({{"dup.bin", "first"}, {"other.bin", "x"}, {"dup.bin", "second"}}));
    // The last argument picks among members of one name, counted from 1 in archive order. Taking 2
    // first and then 1 also shows that the file on disc is replaced.
    EXPECT_TRUE(ExtractZipMember(zip, "dup.bin", out(), 2).ok());
    EXPECT_EQ(m_dir.read("out/dup.bin"), "second");
    EXPECT_TRUE(ExtractZipMember(zip, "dup.bin", out(), 1).ok());
    EXPECT_EQ(m_dir.read("out/dup.bin"), "first");
    const ZipExtraction third = ExtractZipMember(zip, "dup.bin", out(), 3);
    EXPECT_EQ(third.failure, ZipFailure::NotFound);
    EXPECT_EQ(third.message, "dup.bin is not in the ZIP file!");
    // The second of a name only counts with that exact name.
    EXPECT_EQ(ExtractZipMember(zip, "DUP.bin", out(), 2).failure, ZipFailure::NotFound);
}

TEST_F(ZipAccess, AMemberLargerThanTheFreeSpaceIsRefusedBeforeWriting)
{
    const QString zip = m_dir.write("a.zip", makeZip({{"big.bin", QByteArray(70000, 'b'), 8}}));
    QStringList asked;
    // One byte less than big.bin needs once unpacked. The unpacked size counts, not the packed
    // one, and the 70000 bytes set further down are just enough. The query captures this variable
    // by reference, so that change reaches it.
    qint64 free = 69999;
    setZipFreeSpaceQuery([&](const QString& folder) {
        asked << folder;
        return free;
    });
    const ZipExtraction refused = ExtractZipMember(zip, "big.bin", out());
    EXPECT_EQ(refused.failure, ZipFailure::NoSpace);
    EXPECT_EQ(refused.message, "Not enough free space to extract big.bin: it needs 70000 bytes, "
                               "and only 69999 bytes are free!");
    EXPECT_EQ(asked, QStringList{out()});
    EXPECT_FALSE(ZipExtractMember(zip, "big.bin", out()));
    EXPECT_TRUE(
        QDir(m_dir.file("out")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    free = 70000;
    EXPECT_TRUE(ExtractZipMember(zip, "big.bin", out()).ok());
    EXPECT_EQ(m_dir.read("out/big.bin").size(), 70000);
}

TEST_F(ZipAccess, FailedExtractionsNameTheirCause)
{
    const QString zip =
        m_dir.write("a.zip", makeZip({{"crc.bin", QByteArray(70000, 'c'), 8, false, true},
                                      {"locked.bin", "secret", 0, true},
                                      {"imploded.bin", "whatever", 6},
                                      {"../evil.bin", "x"}}));
    // Starts like a ZIP file but has no member directory behind it, so the archive fails as a
    // whole, whichever member is asked for.
    const QString bad = m_dir.write("bad.zip", QByteArray("PK\3\4") + QByteArray(200, '\xEE'));
    // ../evil.bin is in the archive, so it is refused for its name instead of being reported as
    // not found. The messages are compared in full, so a change of wording has to be made here
    // too.
    const struct
    {
        QString archive;
        const char* member;
        ZipFailure failure;
        QString message;
    } cases[] = {
        {zip, "crc.bin", ZipFailure::BadData,
         "crc.bin can't be extracted: its data in the ZIP file is damaged!"},
        {zip, "locked.bin", ZipFailure::Encrypted,
         "locked.bin is encrypted and can't be extracted!"},
        {zip, "imploded.bin", ZipFailure::Unsupported,
         "imploded.bin is packed with a method that can't be extracted!"},
        {zip, "../evil.bin", ZipFailure::BadName,
         "../evil.bin can't be extracted: its name leads out of the folder!"},
        {zip, "gone.bin", ZipFailure::NotFound, "gone.bin is not in the ZIP file!"},
        {bad, "a.bin", ZipFailure::Unreadable,
         "The ZIP file " + bad + " can't be read: it is damaged or holds invalid member names!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const ZipExtraction result = ExtractZipMember(c.archive, c.member, out());
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.message, c.message);
    }
    EXPECT_TRUE(
        QDir(m_dir.file("out")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(ZipAccess, AWriteThatTheSystemRefusesGivesTheSystemsReason)
{
    const QString zip = m_dir.write("a.zip", makeZip({{"big.bin", QByteArray(70000, 'b'), 8}}));
    // Files may grow to 4 KB only: the write fails with EFBIG instead of a signal.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // The soft limit alone changes, so the previous one can be put back without privileges. The
    // archive is written already and is just read from here on; the 70000 unpacked bytes are what
    // exceeds the limit.
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ZipExtraction result = ExtractZipMember(zip, "big.bin", out());
    // Limit and handler go back before the checks, so that these run under normal conditions even
    // when one fails.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result.failure, ZipFailure::WriteFailed);
    EXPECT_EQ(result.message, QString("Error extracting big.bin: ") + std::strerror(EFBIG));
    EXPECT_TRUE(
        QDir(m_dir.file("out")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(ZipAccess, AnUnreadableArchiveIsToldApartFromAnEmptyListing)
{
    QStringList names;
    // Filled beforehand, so that the last check can tell a cleared text from an untouched one.
    QString unreadable = "stale";
    const QString bad = m_dir.write("bad.zip", QByteArray("PK\3\4") + QByteArray(200, '\xEE'));
    // A name marked as UTF-8 that is no UTF-8 (bit 11 of the flags of both headers).
    const QByteArray name = "\xff\xfe.bin";
    QByteArray invalidName = makeZip({{name, "data"}});
    // The central header follows 30 bytes of fixed local header, 6 bytes of name and 4 stored
    // bytes of data, so it starts at 40. The flags are at byte 6 of the local header and byte 8 of
    // the central one, low byte first, which puts bit 11 at 0x08 in bytes 7 and 49. Another name
    // or other data moves this offset.
    const qsizetype central = 30 + name.size() + 4;
    invalidName[7] = char(invalidName[7] | 0x08);
    invalidName[central + 9] = char(invalidName[central + 9] | 0x08);
    // Inside the loop this name hides the fixture's archive function, which is used again below
    // it.
    for (const QString& archive : {bad, m_dir.write("names.zip", invalidName)}) {
        EXPECT_FALSE(ZipListMembers(archive, "*.*", names, &unreadable));
        EXPECT_TRUE(names.isEmpty());
        EXPECT_EQ(unreadable, "The ZIP file " + archive +
                                  " can't be read: it is damaged or holds invalid member names!");
    }
    // A readable archive without matching members is no failure.
    EXPECT_FALSE(ZipListMembers(archive({"readme.txt"}), "*.bin", names, &unreadable));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(unreadable.isEmpty());
}

TEST_F(ZipAccess, CorruptOrMissingArchiveAnswersFalse)
{
    const QString bad = m_dir.write("bad.zip", QByteArray("PK\3\4") + QByteArray(200, '\xEE'));
    quillon::widgets::EntryList list;
    bindZipMemberList(&list, [] { return true; });
    EXPECT_FALSE(UnzipFiles(bad, "*.*", QString(), false, true));
    EXPECT_FALSE(UnzipFiles(m_dir.file("none.zip"), "*.*", QString(), false, true));
    EXPECT_FALSE(UnzipFiles(bad, "a.bin", out(), true, true));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ZipAccess, MissingModuleFailsCallsAndGivesTheNotice)
{
    const QString zip = archive({"a.bin"});
    // The temporary folder holds no such file, so the module can't be loaded.
    quillon::platform::setUnzipModulePath(m_dir.file("libquillon-unzip.so"));
    EXPECT_FALSE(UnzipFiles(zip, "*.bin", QString(), false, true));
    EXPECT_FALSE(UnzipFiles(zip, "a.bin", out(), true, false));

    ScriptedUserDialogs dialogs;
    // A missing module gives true and a notice. False is the answer for a module that loads but is
    // too old or has no version entry.
    EXPECT_TRUE(CheckUnzipDllVersion());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Info-ZIP unzipping DLL not found! Please visit "
                                        "Quillon's homepage and download it!");
    EXPECT_EQ(dialogs.messages[0].style, 64);
    EXPECT_EQ(dialogs.messages[0].title, "Quillon");
}

TEST_F(ZipAccess, VersionCheck)
{
    // The three parts are read as decimal digits, 5, 3 and 1 giving 531, so versions compare as
    // plain numbers.
    EXPECT_EQ(UnzipVersionNumber(5, 3, 1), 531);
    EXPECT_EQ(UnzipVersionNumber(5, 4, 0), 540);

    ScriptedUserDialogs dialogs;
    EXPECT_TRUE(CheckUnzipDllVersion()); // the module of this build
    EXPECT_TRUE(dialogs.messages.empty());

    const QString compiler = QStandardPaths::findExecutable("cc");
    // The checks above have run by now; the rest needs a compiler to build its modules.
    if (compiler.isEmpty())
        GTEST_SKIP() << "no C compiler for the stand-in modules";
    struct Case
    {
        const char* version;
        bool recentEnough;
    } cases[] = {{"5, 3, 1", false}, {"5, 3, 2", true}, {"5, 4, 0", true}};
    // Builds a small library per version whose function fills in the version numbers. The struct
    // in the source text has to match the layout the caller reads, or the numbers would land in
    // the wrong fields. The limit lies between 5.3.1, too old, and 5.3.2.
    for (const Case& c : cases) {
        const QString source = m_dir.write(
            "old.c", QByteArray("#include <stdint.h>\n"
                                "struct V { uint32_t size, abi; uint8_t major, minor, patch, r;"
                                " const char* backend; };\n"
                                "static const uint8_t n[] = {") +
                         c.version +
                         "};\nvoid quillon_unzip_version(struct V* v) { v->abi = 1; "
                         "v->major = n[0]; v->minor = n[1]; v->patch = n[2]; v->backend = 0; }\n");
        // The file name carries the version, giving old-5,3,1.so for the first, so a new module
        // does not overwrite one that may still be loaded.
        const QString so = m_dir.file(QString("old-%1.so").arg(c.version).remove(' '));
        QProcess cc;
        cc.start(compiler, {"-shared", "-fPIC", "-o", so, source});
        ASSERT_TRUE(cc.waitForFinished(30000) && cc.exitCode() == 0);
        quillon::platform::setUnzipModulePath(so);
        EXPECT_EQ(CheckUnzipDllVersion(), c.recentEnough) << c.version;
    }
    // A module that is too old is told by the answer alone, without a message.
    EXPECT_TRUE(dialogs.messages.empty());

    // A module without the version entry: the failure's own text, then "too old".
    const QString source = m_dir.write("none.c", "int nothing(void) { return 0; }\n");
    const QString so = m_dir.file("none.so");
    QProcess cc;
    cc.start(compiler, {"-shared", "-fPIC", "-o", so, source});
    ASSERT_TRUE(cc.waitForFinished(30000) && cc.exitCode() == 0);
    quillon::platform::setUnzipModulePath(so);
    EXPECT_FALSE(CheckUnzipDllVersion());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].style, 16);
    EXPECT_EQ(dialogs.messages[0].title, "Error number 453");
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Can't find DLL entry point"));
}
