/*
 * Checks the path, disk, archive, sorting and input helpers on real files in temporary folders
 * that each test makes for itself. Most tests are tables of inputs and expected results. The
 * extension sort is also compared with a slow reference sort in this file, on random names and on
 * a fixed list of tricky ones. Tests that change the process folder or the free-space query put it
 * back, because both outlive the test.
 */
#include "services/file_helpers.h"

#include "cart/string_helpers.h"
#include "cart/tricky_names.h"
#include "platform/process_folder.h"
#include "platform/unzip_fixture.h"
#include "services/zip_access.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace quillon::services;
using quillon::test::makeZipOfNames;
using quillon::test::TempFolder;

TEST(FileHelpers, GetCurrentFolder)
{
    // A closing slash is added only where none is there, and the root stays a single slash. The
    // name is not judged: set.zip gets its slash like a folder.
    EXPECT_EQ(GetCurrentFolder("/roms"), "/roms/");
    EXPECT_EQ(GetCurrentFolder("/roms/"), "/roms/");
    EXPECT_EQ(GetCurrentFolder("/"), "/");
    EXPECT_EQ(GetCurrentFolder("/roms/set.zip"), "/roms/set.zip/");
}

TEST(FileHelpers, GetDriveRootIsTheMountPoint)
{
    TempFolder dir;
    EXPECT_EQ(GetDriveRoot("/"), "/");
    const QString root = GetDriveRoot(dir.path());
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(root.endsWith('/'));
    // The slash added to the folder matters when the folder is itself the mount point: the root
    // ends in a slash and would otherwise be longer than the path.
    EXPECT_TRUE((dir.path() + "/").startsWith(root));
    // A path that does not exist yet gets the root of the folder that would hold it. Empty and
    // relative paths have no root.
    EXPECT_EQ(GetDriveRoot(dir.file("not/yet/there.bin")), root);
    EXPECT_EQ(GetDriveRoot(""), "");
    EXPECT_EQ(GetDriveRoot("roms/game.bin"), "");
}

TEST(FileHelpers, GetShortPathGivesTheAbsolutePathOfWhatExists)
{
    TempFolder dir;
    const QString file = dir.write("Sonic The Hedgehog (U) [!].bin", "x");
    // The old value shows that the result is always written: a missing file must clear it, not
    // leave the previous path in place.
    QString shortPath = "stale";
    GetShortPath(file, shortPath);
    EXPECT_EQ(shortPath, file);
    GetShortPath(dir.file("missing.bin"), shortPath);
    EXPECT_EQ(shortPath, "");
    EXPECT_EQ(GetShortPath(""), "");

    // A relative name is resolved against the process folder, which is restored afterwards for the
    // tests that follow.
    const QString before = quillon::platform::ProcessFolder();
    quillon::platform::setProcessFolder(dir.path());
    EXPECT_EQ(GetShortPath("Sonic The Hedgehog (U) [!].bin"), file);
    quillon::platform::setProcessFolder(before);

    // A name that a command line or gen.ini cannot carry has no short form, even when it exists.
    for (const char* name :
         {"g\r\n-savedir x.bin", "tab\there.bin", "a\x01.bin", "a\x1f.bin", "del\x7f.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetShortPath(dir.write(QString::fromLatin1(name), "x")), "");
    }
    // Accepted characters next to the refused ones: ~ is 0x7E, just below the refused 0x7F, and
    // letters beyond ASCII and the no-break space pass too.
    const QString wide = dir.write(QString::fromUtf8("Pok\xc3\xa9 \xc2\xa0~.bin"), "x");
    EXPECT_EQ(GetShortPath(wide), wide);
}

TEST(FileHelpers, DiskSpaceIsWide)
{
    TempFolder dir;
    EXPECT_GT(GetDiskFreeBytes(GetDriveRoot(dir.path())), 0);
    EXPECT_GT(GetClusterSize(dir.path()), 0);
    EXPECT_EQ(GetDiskFreeBytes(""), 0);
}

TEST(FileHelpers, IsZipArchive)
{
    TempFolder dir;
    // The content decides, not the name: b.bin passes on its four leading bytes alone. An archive
    // with no members begins with PK\5\6 and is refused, as is a file too short to hold the four
    // bytes.
    EXPECT_TRUE(IsZipArchive(dir.write("a.zip", makeZipOfNames({"x.bin"}))));
    EXPECT_TRUE(IsZipArchive(dir.write("b.bin", "PK\3\4")));
    EXPECT_FALSE(IsZipArchive(dir.write("empty.zip", "PK\5\6" + QByteArray(18, '\0'))));
    EXPECT_FALSE(IsZipArchive(dir.write("short.zip", "PK\3")));
    EXPECT_FALSE(IsZipArchive(dir.write("zero.zip", "")));
    EXPECT_FALSE(IsZipArchive(dir.file("missing.zip")));
    EXPECT_FALSE(IsZipArchive(dir.path()));
    // A FIFO is never opened (that would block).
    if (QProcess::execute("mkfifo", {dir.file("fifo")}) == 0) {
        EXPECT_FALSE(IsZipArchive(dir.file("fifo")));
    }
}

TEST(FileHelpers, SortByExtension)
{
    // Extensions are compared without regard to case, then whole names. The last dot counts, so
    // a.b.smd sorts under .smd, and a name without a dot comes first.
    struct Case
    {
        QStringList in;
        QStringList out;
    } cases[] = {
        {{"b.smd", "a.BIN", "c.bin", "readme"}, {"readme", "a.BIN", "c.bin", "b.smd"}},
        {{"z.md", "y.1", "x.MD", "w.bin", "v.1"}, {"v.1", "y.1", "w.bin", "x.MD", "z.md"}},
        {{"only.bin"}, {"only.bin"}},
        {{}, {}},
        {{"a.b.smd", "c.bin", "d.smd"}, {"c.bin", "a.b.smd", "d.smd"}},
    };
    for (Case& c : cases) {
        SortByExtension(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

namespace {

// n / 2 with a half going to the even neighbour.
qsizetype halfToEven(qsizetype n)
{
    // 5 gives 2 and 7 gives 4, since 3 is odd. 1 gives 0, which ends the gap loop of the sort
    // below.
    const qsizetype down = n / 2;
    return n % 2 == 0 || down % 2 == 0 ? down : down + 1;
}

// The type sort as plainly written: every step compares the extensions, then the names.
void referenceSortByExtension(QStringList& names)
{
    // The extension keeps its dot. A name without one yields an empty string, which sorts before
    // the others.
    auto extension = [](const QString& name) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? QString() : name.mid(dot);
    };
    auto before = [&](const QString& a, const QString& b) {
        const int byExtension = quillon::cart::textCompare(extension(a), extension(b));
        return byExtension != 0 ? byExtension < 0 : quillon::cart::textCompare(a, b) < 0;
    };
    const qsizetype n = names.size();
    // Ten names are sorted with gaps 5, 2 and 1, each repeated until a pass exchanges nothing.
    // Distinct names that compare equal can end up in an order that depends on these gaps, so
    // another gap sequence would change the expected result.
    for (qsizetype gap = halfToEven(n); gap >= 1; gap = halfToEven(gap)) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (qsizetype i = 0; i + gap < n; ++i) {
                // Only a strictly smaller name moves forward. Exchanging equal names as well would
                // keep the while loop running for ever.
                if (before(names.at(i + gap), names.at(i))) {
                    names.swapItemsAt(i, i + gap);
                    exchanged = true;
                }
            }
        }
    }
}

// Short names from pieces that make many equal extensions and names equal but for case.
QString randomName(std::mt19937& random)
{
    // The dot appears twice to make extensions more likely. The last three pieces lie beyond 16
    // bits and take two QChars each, which tests the comparison of surrogate pairs. A count of
    // zero gives an empty name.
    static const QStringList pieces{"a",      "A",          "b",          "B",         ".",
                                    ".",      ".bin",       ".BIN",       ".Bin",      " ",
                                    "\u00e9", "\u00c9",     "\u03c3",     "\u03a3",    "\u03c2",
                                    "1",      "\U00010400", "\U00010428", "\U00010410"};
    std::uniform_int_distribution<int> count(0, 4);
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    QString name;
    for (int k = count(random); k > 0; --k)
        name += pieces.at(pick(random));
    return name;
}

} // namespace

TEST(FileHelpers, SortByExtensionMatchesThePlainSort)
{
    // The fixed seed makes a run repeatable, so the trial number in a failure message leads back
    // to the same list.
    std::mt19937 random(7741);
    for (int trial = 0; trial < 400; ++trial) {
        // The first 390 trials run through the sizes 0 to 39, which include the empty list and
        // single names. The last ten sort 1500 names each.
        const int size = trial < 390 ? trial % 40 : 1500;
        QStringList names;
        for (int i = 0; i < size; ++i)
            names.append(randomName(random));
        QStringList want = names;
        referenceSortByExtension(want);
        SortByExtension(names);
        ASSERT_EQ(names, want) << "trial " << trial;
    }
}

TEST(FileHelpers, SortByExtensionKeepsThePlainOrderOfTrickyNames)
{
    QStringList names = quillon::test::trickyNames();
    // The second pass sorts the reversed list. The expected order is worked out again, because
    // names that compare equal may come out differently from another starting order.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList want = names;
        referenceSortByExtension(want);
        QStringList got = names;
        SortByExtension(got);
        EXPECT_EQ(got, want);
        // The order of the same names in UTF-8.
        std::vector<QByteArray> encoded;
        for (const QString& name : names)
            encoded.push_back(name.toUtf8());
        // The views point into the arrays in encoded, so that vector must be filled first and stay
        // unchanged while they are in use.
        const std::vector<QByteArrayView> views(encoded.cbegin(), encoded.cend());
        QStringList byUtf8Order;
        // The function returns positions in its input, and these are looked up in names, which has
        // the same order as the encoded list.
        for (const quint32 index : ExtensionSortOrderUtf8(views))
            byUtf8Order.append(names.at(index));
        EXPECT_EQ(byUtf8Order, want);
        std::reverse(names.begin(), names.end());
    }
}

TEST(FileHelpers, ExtractSplitVolumesSavesEachUnderItsOwnName)
{
    TempFolder dir;
    const QString zip = dir.write("set.zip", makeZipOfNames({"game.1", "game.2", "GAME.3", "game.5",
                                                             "sub/part.1", "sub/part.2"}));
    QDir(dir.path()).mkdir("tmp");
    const QString tmp = dir.file("tmp") + "/";
    // The walk starts after the given volume and stops at the first gap: game.1 is not extracted,
    // and game.5 is left out because there is no game.4. GAME.3 is found despite its case and
    // saved as game.3.
    EXPECT_EQ(ExtractSplitVolumes(tmp + "game.1", tmp, zip), QString());
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files), QStringList({"game.2", "game.3"}));
    EXPECT_EQ(dir.read("tmp/game.3"), "data of GAME.3");

    // A first volume in a subfolder of the archive finds its volumes there.
    ExtractSplitVolumes(tmp + "sub/part.1", tmp, zip);
    EXPECT_EQ(dir.read("tmp/sub/part.2"), "data of sub/part.2");

    // A volume that is there but does not fit ends the walk with its message.
    QDir(dir.path()).mkdir("full");
    // The query pretends that 3 bytes are free. The member holds "data of game.2", which is 14
    // bytes, so it does not fit and nothing may be left in the folder. The query is reset
    // afterwards for later tests.
    setZipFreeSpaceQuery([](const QString&) { return qint64(3); });
    EXPECT_EQ(ExtractSplitVolumes(dir.file("full/game.1"), dir.file("full") + "/", zip),
              "Not enough free space to extract game.2: it needs 14 bytes, and only 3 bytes are "
              "free!");
    setZipFreeSpaceQuery(nullptr);
    EXPECT_TRUE(QDir(dir.file("full")).isEmpty());
}

TEST(FileHelpers, KeyAndHexHelpers)
{
    EXPECT_FALSE(IsKeyPressed(65));
    EXPECT_FALSE(IsKeyPressed(kVkShift)); // nothing is held in the offscreen platform

    // The filter changes its argument in place, so each key is copied first. Digits and backspace
    // (8) stay as they are; other keys become 0.
    for (int key : {int('0'), int('5'), int('9'), 8}) {
        int k = key;
        DigitsOnlyKeyFilter(k);
        EXPECT_EQ(k, key);
    }
    for (int key : {int('a'), int(' '), int('-'), int('.'), 13, 127}) {
        int k = key;
        DigitsOnlyKeyFilter(k);
        EXPECT_EQ(k, 0) << key;
    }

    EXPECT_TRUE(IsHexText("0aF"));
    EXPECT_TRUE(IsHexText(""));
    // A backspace character counts as valid here, and so does empty text. A 0x prefix or a space
    // does not.
    EXPECT_TRUE(IsHexText(QString("1") + QChar(8)));
    EXPECT_FALSE(IsHexText("0x1"));
    EXPECT_FALSE(IsHexText("G"));
    EXPECT_FALSE(IsHexText(" 1"));
}

TEST(FileHelpers, DigitsOnlyFilterDropsOnlyTypedNonDigits)
{
    QLineEdit edit;
    installDigitsOnlyFilter(&edit);
    QTest::keyClicks(&edit, "1a2 -3");
    EXPECT_EQ(edit.text(), "123");
    // Left puts the cursor between 2 and 3, so Backspace removes the 2. Editing and cursor keys
    // must get through the filter.
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "13");
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1");
}

TEST(FileHelpers, TruncateDecimalsCutsDown)
{
    // The cut goes towards minus infinity, not towards zero: -1.231 with two places becomes -1.24,
    // and -0.5 with none becomes -1.
    struct Case
    {
        double in;
        int places;
        double out;
    } cases[] = {{1.239, 2, 1.23}, {-1.231, 2, -1.24}, {7.9, 0, 7.0},
                 {-0.5, 0, -1.0},  {2.5, 1, 2.5},      {1048576.0 / 1048576.0, 2, 1.0}};
    for (const Case& c : cases) {
        double v = c.in;
        TruncateDecimals(v, c.places);
        EXPECT_DOUBLE_EQ(v, c.out) << c.in;
    }
}
