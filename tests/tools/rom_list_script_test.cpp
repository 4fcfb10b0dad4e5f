/*
 * Checks the template language that turns a list of ROM entries into text. A script is cut at its
 * "-BOL-" and "-EOL-" markers into a header, a body and a footer, and the %name% tokens inside a
 * part are replaced by the values of one entry or by the running totals. The fixed tables pin
 * exact results for markers, tokens and awkward values, while a randomised test compares the
 * expansion with a slow model that repeats replacement passes. The remaining tests cover reading a
 * number from a size text and storing scripts as bytes.
 */
#include "tools/rom_list_script.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <random>

namespace quillon::tools {
namespace {

class RomListScriptTest : public ::testing::Test
{
protected:
    // The expected "1,234.00 Meg" depends on the default locale for its comma and decimal point,
    // so the tests pin US English and hand the system locale back afterwards.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // ExpandListTokens rewrites its argument in place; taking part by value leaves the caller's
    // text alone and returns the result. count feeds %roms% and total feeds %size%.
    static QString expanded(QString part, const RomListEntry& entry, int count = 0, int total = 0)
    {
        ExpandListTokens(part, entry, count, total);
        return part;
    }
};

TEST_F(RomListScriptTest, DefaultScriptFallsIntoItsThreeParts)
{
    const QString script = defaultListScript();
    EXPECT_EQ(script.size(), 418);
    EXPECT_EQ(script.count(QStringLiteral("\r\n")), 19);
    EXPECT_TRUE(script.endsWith(QStringLiteral("TOTAL SIZE: %size%\r\n")));

    const ListScriptParts parts = SplitListScript(script);
    EXPECT_EQ(parts.header, QStringLiteral("     MY ROM LIST\r\n\r\n"));
    EXPECT_TRUE(parts.body.startsWith(QStringLiteral("\r\n\r\nFILE: %file%\r\n")));
    EXPECT_TRUE(parts.body.endsWith(QStringLiteral("PARTIAL TOTAL SIZE: %size%\r\n")));
    // The footer opens with line breaks because the cut falls right behind the marker, so the rest
    // of the marker's own line belongs to the footer.
    EXPECT_EQ(parts.footer, QStringLiteral("\r\n\r\n") + QString(59, '-') +
                                QStringLiteral("\r\nNUMBER OF ROMS:  %roms%\r\nTOTAL SIZE: "
                                               "%size%\r\n"));
}

TEST_F(RomListScriptTest, MarkersDivideTheScript)
{
    // The first "-BOL-" ends the header and later ones are plain body text. With both an early and
    // a late "-EOL-", the body stops at the one behind "-BOL-", but the footer starts behind the
    // first in the script: "h-EOL-x-BOL-b-EOL-f" gives body "b" and footer "x-BOL-b-EOL-f".
    // Markers are case-sensitive, so "-bol-x-eol-" is all header.
    const struct
    {
        const char* script;
        const char* header;
        const char* body;
        const char* footer;
    } cases[] = {
        {"-BOL-b-EOL-", "", "b", ""},
        {"h-BOL-b-BOL-c-EOL-f-EOL-g", "h", "b-BOL-c", "f-EOL-g"},
        // An early "-EOL-": the body runs to the end, the footer holds the rest of the script.
        {"h-EOL-x-BOL-b", "h-EOL-x", "b", "x-BOL-b"},
        {"h-EOL-x-BOL-b-EOL-f", "h-EOL-x", "b", "x-BOL-b-EOL-f"},
        {"-bol-x-eol-", "-bol-x-eol-", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ListScriptParts parts = SplitListScript(QString::fromUtf8(c.script));
        EXPECT_EQ(parts.header, QString::fromUtf8(c.header));
        EXPECT_EQ(parts.body, QString::fromUtf8(c.body));
        EXPECT_EQ(parts.footer, QString::fromUtf8(c.footer));
    }
}

TEST_F(RomListScriptTest, EveryTokenGetsItsValue)
{
    RomListEntry entry;
    entry.file = "a.bin";
    entry.romname = "Name";
    entry.namedomestic = "DOM";
    entry.nameoverseas = "OVER";
    entry.romsize = "16 Meg";
    entry.countries = "Japan,USA";
    entry.copyright = "Sega";
    entry.io = "Joypad";
    entry.crc = "0A1F";
    entry.romtype = "Multi Game Doctor (MD)";
    entry.rampresent = true;
    EXPECT_EQ(expanded("%file%|%romname%|%namedomestic%|%nameoverseas%|%romsize%|%countries%|"
                       "%copyright%|%io%|%crc%|%romtype%|%rampresent%|%roms%|%size%",
                       entry, 3, 1234),
              "a.bin|Name|DOM|OVER|16 Meg|Japan,USA|Sega|Joypad|0A1F|Multi Game Doctor (MD)|"
              "Yes|3|1,234.00 Meg");
    // A default entry has empty texts and no RAM, so its tokens vanish or read "No", and a zero
    // total still gets two decimals.
    EXPECT_EQ(expanded("%rampresent% %roms% %size% [%file%]", RomListEntry()), "No 0 0.00 Meg []");
}

TEST_F(RomListScriptTest, PartsWithoutExactTokensStayAsTheyAre)
{
    // The file name is set so that a match that ignored case or a missing closing "%" would show
    // up as "a.bin" in the result.
    RomListEntry entry;
    entry.file = "a.bin";
    for (const char* part : {"", "plain text\r\n", "%FILE% %File% %file %roms"})
        EXPECT_EQ(expanded(part, entry), part);
}

// A "%" that a value brings in never starts or ends a token: not a token inside a value, nor
// one that it spells with the next value or the script text beside it.
TEST_F(RomListScriptTest, ValuesAreNeverSearchedForTokens)
{
    // In the case across two values, "%cr" and "c%" join to "%crc%"; a second search of the output
    // would turn that into "BEEF". In the last case %io% is taken first, which uses up the shared
    // "%" and leaves "%crc" in front of "Joypad"; taking %crc% first would give "BEEFio%".
    const struct
    {
        const char* what;
        const char* part;
        const char* domestic;
        const char* overseas;
        const char* file;
        const char* result;
    } cases[] = {
        {"repeated token", "%file% %file%", "", "", "a.bin", "a.bin a.bin"},
        {"token inside a value", "%file% %namedomestic%", "%file%", "", "x%crc%.bin",
         "x%crc%.bin %file%"},
        {"token across two values", "%namedomestic%%nameoverseas%", "%cr", "c%", "", "%crc%"},
        {"tokens that would re-form each other", "%namedomestic%%nameoverseas%%", "%nameoverseas",
         "%%namedomestic", "", "%nameoverseas%%namedomestic%"},
        {"token across a value and the script", "%file%rc%", "", "", "%c", "%crc%"},
        // "%io%" comes before "%crc%" in the order of the tokens.
        {"tokens sharing a %: the order of the tokens", "%crc%io%", "", "", "", "%crcJoypad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RomListEntry entry;
        entry.namedomestic = QString::fromUtf8(c.domestic);
        entry.nameoverseas = QString::fromUtf8(c.overseas);
        entry.file = QString::fromUtf8(c.file);
        entry.crc = "BEEF";
        entry.io = "Joypad";
        EXPECT_EQ(expanded(c.part, entry), QString::fromUtf8(c.result));
    }
}

namespace {

// The passes as the language defines them, written out: each pass replaces the first occurrence
// of every token in the fixed order, and passes repeat while one replaced anything. Values
// without "%" make them end.
QString passesOf(QString part, const QStringList& values)
{
    // A replacement removes two "%" from the part and a value without "%" adds none, so the number
    // of passes is bounded. A value such as "%file%" for the file would loop forever.
    for (bool replaced = true; replaced;) {
        replaced = false;
        for (int t = 0; t < listTokens().size(); ++t) {
            // One occurrence per token and pass: "%file%%file%" needs two passes, then a third
            // that finds nothing and ends the loop. The index t ties values to the order of
            // listTokens().
            const qsizetype at = part.indexOf(listTokens()[t]);
            if (at >= 0) {
                part.replace(at, listTokens()[t].size(), values[t]);
                replaced = true;
            }
        }
    }
    return part;
}

} // namespace

// Parts made of fragments of tokens, so tokens share their "%" and spell each other across the
// values, and values that are such fragments without a "%": the expansion gives the text of the
// passes.
TEST_F(RomListScriptTest, ValuesWithoutPercentGiveTheTextOfThePasses)
{
    const QStringList fragments = {"%",    "%%",     "io",  "%io%",  "%io",  "file",  "%file%",
                                   "%fil", "e%",     "crc", "%crc%", "roms", "%roms", "s%",
                                   "size", "%size%", "x",   " ",     "%rom", "type%", "name"};
    const QStringList valueFragments = {"",    "o",   "i", "fil", "e",   "io",
                                        "crc", "rom", "s", "X",   "type"};
    // The seed is constant and the engine's output is fixed by the C++ standard, so a failing
    // trial comes back on the next run.
    std::mt19937 random(20240315);
    const auto pick = [&random](const QStringList& from) {
        return from[int(random() % from.size())];
    };
    for (int trial = 0; trial < 3000; ++trial) {
        QString part;
        // n starts at 0 to 8 and the loop includes 0, so a part has one to nine fragments.
        for (int n = int(random() % 9); n >= 0; --n)
            part += pick(fragments);
        RomListEntry entry;
        for (QString* field :
             {&entry.file, &entry.romname, &entry.nameoverseas, &entry.namedomestic, &entry.romsize,
              &entry.copyright, &entry.countries, &entry.io, &entry.crc, &entry.romtype})
            *field = pick(valueFragments) + pick(valueFragments);
        entry.rampresent = random() % 2;
        // These must stand in the order of listTokens(), since passesOf pairs them by index. The
        // last two are the texts of count 7 and total 3 passed to expanded below.
        const QStringList values = {
            entry.file,         entry.romname,      entry.rampresent ? "Yes" : "No",
            entry.nameoverseas, entry.namedomestic, entry.romsize,
            entry.copyright,    entry.countries,    entry.io,
            entry.crc,          entry.romtype,      "7",
            "3.00 Meg"};
        ASSERT_EQ(expanded(part, entry, 7, 3), passesOf(part, values))
            << part.toStdString() << " with " << values.join('|').toStdString();
    }
}

TEST_F(RomListScriptTest, LeadingNumberOfASizeText)
{
    // Leading blanks are skipped, reading stops at the first character that is no digit, and a
    // text without a leading number counts as 0.
    const struct
    {
        const char* text;
        int number;
    } cases[] = {{"16 Meg", 16}, {"", 0}, {"0 Meg", 0}, {"  8 Meg", 8}, {"Meg", 0}, {"32", 32}};
    for (const auto& c : cases)
        EXPECT_EQ(leadingNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST_F(RomListScriptTest, ScriptFilesHoldOneBytePerCharacter)
{
    // The euro sign becomes byte 0x80, its place in Windows-1252; Latin-1 has no euro sign.
    // Reading the bytes back must give the same script, line ends included.
    const QString script = QStringLiteral("caf\u00e9 \u20ac\r\n-BOL-\r\n");
    const QByteArray bytes = scriptFileBytes(script);
    EXPECT_EQ(bytes, QByteArray("caf\xe9 \x80\r\n-BOL-\r\n"));
    EXPECT_EQ(scriptFromFileBytes(bytes), script);
}

} // namespace
} // namespace quillon::tools
