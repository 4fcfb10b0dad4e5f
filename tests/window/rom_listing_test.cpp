#include "window/rom_listing.h"

#include "support/test_env.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quillon::window::test {

namespace {

// The listing as wildcard patterns give it: QDir's normal files, then for each pattern in turn
// the names it matches without regard to case.
QStringList listedByPatterns(const QString& folder, const QStringList& patterns)
{
    const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    QStringList names;
    for (const QString& pattern : patterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        for (const QString& name : all)
            if (re.match(name).hasMatch())
                names.append(name);
    }
    return names;
}

} // namespace

TEST(RomListing, FiltersMatchTheirPatternsInTurn)
{
    quillon::test::TempFolder dir;
    // Near misses, letter cases, several dots, no dot, endings inside names, blanks.
    const char* const names[] = {
        "a.bin",     "B.BIN",     "c.Bin",      "d.smd", "E.SMD",  "f.md",
        "G.MD",      "h.1",       "i.2",        "j.11",  "k.bi",   "l.smdx",
        "m.bin.txt", "n.txt.bin", "o.smd.md",   "p.mdd", "readme", "q.md ",
        "r .bin",    "s.1.bin",   "t.\u00e9md", "bin",   "x.ſmd",  "Game (U) [!].Smd"};
    for (int round = 0; round < 3; ++round)
        for (const char* name : names)
            dir.write(QStringLiteral("%1%2").arg(round).arg(QString::fromUtf8(name)), "x");
    QDir(dir.path()).mkdir(QStringLiteral("folder.bin"));
    dir.write(QStringLiteral(".hidden.smd"), "x");

    EXPECT_EQ(listFolder(dir.path(), RomFilter::RomFiles),
              listedByPatterns(dir.path(), {"*.bin", "*.smd", "*.md", "*.1"}));
    EXPECT_EQ(listFolder(dir.path(), RomFilter::AllFiles), listedByPatterns(dir.path(), {"*"}));
    EXPECT_EQ(listFolder(dir.path(), RomFilter::AllFiles).size(), 3 * int(std::size(names)));
}

} // namespace quillon::window::test
