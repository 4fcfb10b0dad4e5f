/*
 * Works out the extension that fits the content of an image file and applies it to a target name.
 * It changes text only: no file is renamed, and the source is just opened for reading to find its
 * layout. The same helper splits the extension off both source and target, so letter case plays no
 * part in the comparison.
 */
#include "services/rom_extension.h"

#include "cart/rom_layout.h"
#include "platform/binary_file.h"

#include <QStringList>

namespace quillon::services {

namespace {

// The text after the last "." of the file name in path, lower case; "" when there is none.
// dot receives the position of that "." in path (-1 without one).
QString extensionOf(const QString& path, qsizetype* dot = nullptr)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype at = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: in "a.b/game" the dot is at 1 and the slash at 3.
    // With neither present both are -1, which is also not found.
    const bool found = at > slash;
    if (dot)
        *dot = found ? at : -1;
    return found ? path.mid(at + 1).toLower() : QString();
}

} // namespace

QString MatchRomExtension(const QString& target, const QString& sourcePath, bool* ok)
{
    const platform::BinaryFile source(sourcePath, platform::BinaryFile::Mode::Read);
    if (ok)
        *ok = source.isOpen();
    if (!source.isOpen())
        return target;
    const QString type = cart::GetRomType(source);
    QString wanted;
    if (type == cart::kTypeNoRom || type == cart::kTypeSplitLater)
        wanted = extensionOf(sourcePath);
    else
        wanted = type.toLower();
    if (wanted.isEmpty())
        return target;

    qsizetype dot = -1;
    const QString current = extensionOf(target, &dot);
    if (dot < 0)
        return target + QLatin1Char('.') + wanted;
    if (current == wanted)
        return target;
    static const QStringList imageExtensions = {QStringLiteral("smd"), QStringLiteral("bin"),
                                                QStringLiteral("md"), QStringLiteral("mgd")};
    // Keeping dot + 1 characters keeps the dot: "game.BIN" with "smd" becomes "game.smd", while
    // "game.zip" falls through to "game.zip.smd".
    if (imageExtensions.contains(current))
        return target.left(dot + 1) + wanted;
    return target + QLatin1Char('.') + wanted;
}

} // namespace quillon::services
