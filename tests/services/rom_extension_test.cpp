/*
 * Checks which extension a copy of a ROM image gets. Small images are built in memory and written
 * to a temporary folder as sources; the expected name depends on the source's layout and on the
 * extension the target already has.
 */
#include "services/rom_extension.h"

#include "cart/rom_layout.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using quillon::services::MatchRomExtension;
using quillon::test::TempFolder;
namespace cart = quillon::cart;

namespace {

QByteArray plainImage()
{
    QByteArray image(cart::kSmdBlockSize, '\0');
    image.replace(0x100, 4, "SEGA");
    return image;
}

// The block is interleaved before the header goes in front, so the header bytes stay as they are.
QByteArray smdImage(bool split)
{
    QByteArray block = plainImage();
    cart::InterleaveSmdBlock(block);
    return cart::MakeSmdHeader(1, split) + block;
}

} // namespace

TEST(MatchRomExtension, GivesTheLayoutsExtension)
{
    TempFolder dir;
    const QString bin = dir.write("game.bin", plainImage());
    const QString smd = dir.write("game.smd", smdImage(false));
    const QString first = dir.write("set.1", smdImage(true));
    const QString later =
        dir.write("set.2", cart::MakeSmdHeader(1, false) + QByteArray(cart::kSmdBlockSize, '\0'));
    const QString text = dir.write("Notes.TXT", "hello");
    const QString bare = dir.write("README", "hello");
    // A ROM extension on the target is replaced, as backup.bin becoming backup.smd, while a
    // foreign one stays and gets the new one added, as notes.txt becoming notes.txt.bin. A source
    // that is no ROM passes on its own extension in lower case. A dot in a folder name does not
    // count.
    const struct
    {
        const char* target;
        QString source;
        const char* expected;
    } cases[] = {
        {"backup", smd, "backup.smd"},
        {"backup.bin", smd, "backup.smd"},
        {"notes.txt", bin, "notes.txt.bin"},
        {"Copy.SMD", smd, "Copy.SMD"},
        {"copy.smd", first, "copy.1"},
        {"copy.smd", later, "copy.2"},
        {"x.mgd", bin, "x.bin"},
        {"other.doc", text, "other.doc.txt"},
        {"plain", bare, "plain"},
        {"/roms.v2/backup", bin, "/roms.v2/backup.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchRomExtension(c.target, c.source), QString(c.expected)) << c.target;

    // Starts true, so the false below must come from the call.
    bool ok = true;
    EXPECT_EQ(MatchRomExtension("x", dir.file("missing.bin"), &ok), "x");
    EXPECT_FALSE(ok);
}
