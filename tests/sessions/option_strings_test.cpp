/*
 * Pins the exact parameter text for three emulators. A builder turns an options struct into text,
 * and emulatorParameters puts the image path before it and a blank plus the extra text after it.
 * Whole strings are compared, so a changed blank or line end fails; no emulator is started.
 */
#include "sessions/option_strings.h"

#include <gtest/gtest.h>

namespace quillon::sessions {
namespace {

const QString P = QStringLiteral("/roms/sonic.bin");

TEST(OptionStrings, GenEmPiecesInOrder)
{
    struct Case
    {
        GenEmOptions o;
        const char* params; // with the image path and an empty extra text
    };
    // Most pieces carry a blank on both sides, hence the double blanks between them. The fallback
    // " -europe" has none after it: "Brazil" with 3 gives "-europe -frame 3", while "Europe" with
    // 1 gives "-europe  -frame 1". Country names match by case, so "japan" falls back too; USA,
    // blank and "NOT FOUND" add nothing, nor does frame value 2.
    const Case cases[] = {
        {{false, false, false, false, false, "USA", 2}, "/roms/sonic.bin "},
        {{false, false, true, false, false, "USA", 3}, "/roms/sonic.bin -z80  -frame 3  "},
        {{false, false, false, false, false, "Brazil", 3}, "/roms/sonic.bin -europe -frame 3  "},
        {{true, true, true, true, true, "Japan", 10},
         "/roms/sonic.bin -nojoy  -nosound  -z80  -fakedz80  -modex  -japan  -frame 10  "},
        {{false, false, false, false, false, "Europe", 1}, "/roms/sonic.bin -europe  -frame 1  "},
        {{false, false, false, false, false, "NOT FOUND", 2}, "/roms/sonic.bin "},
        {{false, false, false, false, false, "", 2}, "/roms/sonic.bin "},
        {{false, false, false, false, false, "   ", 2}, "/roms/sonic.bin "},
        {{false, false, false, false, false, "japan", 2}, "/roms/sonic.bin -europe "},
        {{false, false, false, false, false, "Unknown (Z)", 2}, "/roms/sonic.bin -europe "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emulatorParameters(Emulator::GenEm, P, genEmOptionString(c.o), ""), c.params)
            << c.params;
}

TEST(OptionStrings, KGenPieces)
{
    struct Case
    {
        KGenOptions o;
        const char* options;
    };
    // The same fallback rule gives "Brazil" a " -E" with no blank after it. Unlike GenEm's frame
    // piece, -F is written for 2 as well.
    const Case cases[] = {
        {{"Japan", true, 1}, " -J  -S  -F1 "}, {{"Europe", false, 4}, " -E  -F4 "},
        {{"Brazil", false, 2}, " -E -F2 "},    {{"USA", false, 3}, " -F3 "},
        {{"NOT FOUND", true, 1}, " -S  -F1 "}, {{" ", false, 1}, " -F1 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kGenOptionString(c.o), c.options) << c.options;
    EXPECT_EQ(emulatorParameters(Emulator::KGen, P, kGenOptionString({"Japan", true, 1}), ""),
              "/roms/sonic.bin -J  -S  -F1  ");
}

TEST(OptionStrings, GenecystLines)
{
    GenecystOptions o;
    o.country = "USA";
    o.soundRate = "44100";
    EXPECT_EQ(emulatorParameters(Emulator::Genecyst, P, genecystOptionString(o), ""),
              "-run /roms/sonic.bin -hidegui\r\n-version USA\r\n-sndrate 44100\r\n ");

    // Values are positional, so reordering the struct's members changes what this sets. Hong Kong
    // falls back to Europe, and an empty sound rate still writes its line.
    GenecystOptions all{true, true, true, true,        true, true,
                        true, true, true, "Hong Kong", true, ""};
    EXPECT_EQ(genecystOptionString(all),
              " -hidegui\r\n-fpucopy\r\n-rdtsc\r\n-disablez80\r\n-fakez80\r\n-forcefm\r\n-nofm\r\n"
              "-nodac\r\n-cpuskip\r\n-waitvsync\r\n-version Europe\r\n-exclusive\r\n-sndrate \r\n");

    // Without a usable country the whole -version line is dropped, whereas USA is written out
    // here.
    for (const char* none : {"NOT FOUND", "", "  "}) {
        GenecystOptions n;
        n.country = none;
        n.soundRate = "22050";
        EXPECT_EQ(genecystOptionString(n), " -hidegui\r\n-sndrate 22050\r\n") << none;
    }
    GenecystOptions jp;
    jp.country = "Japan";
    jp.soundRate = "11025";
    EXPECT_EQ(emulatorParameters(Emulator::Genecyst, P, genecystOptionString(jp), "-x y"),
              "-run /roms/sonic.bin -hidegui\r\n-version Japan\r\n-sndrate 11025\r\n -x y");
}

TEST(OptionStrings, PathWithBlanksOrQuotesStaysOneWord)
{
    EXPECT_EQ(imagePathPiece("/roms/a.bin"), "/roms/a.bin");
    EXPECT_EQ(imagePathPiece("/roms/Sonic (U) [!].bin"), "\"/roms/Sonic (U) [!].bin\"");
    // Blanks put the path in double quotes, and quotes inside it then need a backslash to avoid
    // ending the word early.
    EXPECT_EQ(imagePathPiece("/r/say \"hi\".bin"), "\"/r/say \\\"hi\\\".bin\"");
}

} // namespace
} // namespace quillon::sessions
