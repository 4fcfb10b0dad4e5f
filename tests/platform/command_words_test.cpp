/*
 * Checks how a command line is split into words and how words are quoted so that splitting gives
 * them back unchanged. The two directions are tested against each other, since joined text is only
 * useful if it splits the same way.
 */
#include "platform/command_words.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

struct SplitCase
{
    const char* text;
    QStringList words;
};

TEST(CommandWords, SplitsByBlanksQuotesAndEscapes)
{
    // Quotes may open inside a word, so a\"b c\"d is the one word ab cd. An empty pair of quotes
    // still makes a word, and a missing closing quote ends with the text.
    const SplitCase cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  a   b  ", {"a", "b"}},
        {"\"Sonic The Hedgehog (U) [!].bin\" -x", {"Sonic The Hedgehog (U) [!].bin", "-x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"\"back\\\\slash\"", {"back\\slash"}},
        {"\"c:\\saves\"", {"c:\\saves"}},        // a backslash before anything else stays
        {"c:\\saves \\\"", {"c:\\saves", "\\"}}, // outside quotes a backslash is plain
        {"\"open to the end", {"open to the end"}},
        {"-frame 3  ", {"-frame", "3"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(splitCommandWords(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(CommandWords, QuotingIsTheInverseOfSplitting)
{
    // The empty word needs quotes to survive at all, and a trailing backslash must not swallow a
    // closing quote.
    const QStringList words = {
        "plain", "with blank", "",         "tab\there",   "q\"uote",          "\\",
        "end\\", "a\\\"b",     "ünï cødé", "[!] (U).bin", "\"both\" \\ends\\"};
    for (const QString& w : words)
        EXPECT_EQ(splitCommandWords(quoteCommandWord(w)), QStringList{w}) << w.toStdString();
    EXPECT_EQ(splitCommandWords(joinCommandWords(words)), words);
    EXPECT_EQ(quoteCommandWord("/roms/sonic.bin"), "/roms/sonic.bin");
    EXPECT_EQ(quoteCommandWord("/my roms/a.bin"), "\"/my roms/a.bin\"");
}

} // namespace
} // namespace quillon::platform
