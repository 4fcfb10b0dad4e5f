/*
 * Checks the conversion between text and single bytes in the Windows-1252 code page, where every
 * byte must survive the way to text and back.
 */
#include "platform/ansi.h"

#include <gtest/gtest.h>

using namespace quillon::platform;

TEST(Ansi, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Ansi::toText(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_TRUE(Ansi::canEncode(text));
    EXPECT_EQ(Ansi::fromText(text), all);
}

TEST(Ansi, KnownCharacters)
{
    EXPECT_EQ(Ansi::toText(QByteArray("\x80\x99\xE9\x00", 4)), QString::fromUtf8("€™é") + QChar(0));
    // Bytes without a character in the code page keep their own value as the code point.
    EXPECT_EQ(Ansi::toText(QByteArray("\x81\x8D", 2)), QString(QChar(0x81)) + QChar(0x8D));
    EXPECT_EQ(Ansi::fromText(QString::fromUtf8("Œ…")), QByteArray("\x8C\x85"));
}

TEST(Ansi, UnknownCharactersBecomeQuestionMarks)
{
    EXPECT_FALSE(Ansi::canEncode(QString::fromUtf8("a日b")));
    EXPECT_EQ(Ansi::fromText(QString::fromUtf8("a日b")), QByteArray("a?b"));
    // Byte 0x80 is the euro sign, so U+0080 itself has no byte.
    EXPECT_EQ(Ansi::fromText(QString(QChar(0x0080))), QByteArray("?"));
}
