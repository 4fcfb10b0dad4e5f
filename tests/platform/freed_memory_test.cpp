#include "platform/freed_memory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Resident bytes of this process.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

} // namespace

// Memory freed between blocks that stay in use goes back to the system.
TEST(FreedMemory, PagesFreedAmongLiveBlocksGoBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory itself";
#endif
    constexpr int kBlocks = 200000;
    constexpr std::size_t kSize = 200;
    std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
    for (auto& block : blocks) {
        block = std::make_unique<char[]>(kSize);
        block[0] = 1;
    }
    // One block in 64 stays: whole pages of freed blocks lie between them.
    for (int i = 0; i < kBlocks; ++i)
        if (i % 64 != 0)
            blocks[std::size_t(i)].reset();
    const qint64 before = residentBytes();
    ASSERT_GT(before, 0);
    quillon::platform::releaseFreedMemory();
    const qint64 after = residentBytes();
    // Some 40 MB were freed; most of them are given back.
    EXPECT_LT(after, before - 20 * 1024 * 1024) << before << " " << after;
}
