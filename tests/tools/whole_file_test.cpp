#include "tools/whole_file.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace quillon::tools {
namespace {

// The engine answers the bytes or the message; showing it is left to the command.
TEST(WholeFile, AnswersTheBytesOrTheReasonItCannotBeRead)
{
    test::TempFolder dir;
    const QByteArray bytes = test::bytes({0, 1, 0xFF, 0x1A});
    QString failure = QStringLiteral("untouched");
    EXPECT_EQ(readWholeFile(dir.write("a.bin", bytes), &failure), bytes);
    EXPECT_EQ(readWholeFile(dir.write("empty.bin", {}), &failure), QByteArray());
    EXPECT_EQ(failure, "untouched");

    EXPECT_EQ(readWholeFile(dir.file("missing.bin"), &failure), std::nullopt);
    EXPECT_EQ(failure, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(readWholeFile(dir.path(), &failure), std::nullopt);
    EXPECT_EQ(failure, "Is a directory");
    EXPECT_EQ(readWholeFile(dir.file("missing.bin")), std::nullopt);
}

} // namespace
} // namespace quillon::tools
