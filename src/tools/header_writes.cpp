#include "tools/header_writes.h"

#include "cart/rom_layout.h"
#include "platform/ansi.h"

namespace quillon::tools {

QByteArray headerFieldBytes(const QString& text, int width)
{
    return platform::Ansi::fromText(text).leftJustified(width, ' ', true);
}

bool writeHeaderText(platform::BinaryFile& file, qint64 pos, const QString& text, int width,
                     const QString& type)
{
    return cart::WriteRomBytes(headerFieldBytes(text, width), file, pos, type);
}

bool WriteSplitFlag(platform::BinaryFile& file, bool split)
{
    return file.write(kSplitFlagFilePos, QByteArray(1, split ? cart::kSmdSplitFlag : '\0'));
}

} // namespace quillon::tools
