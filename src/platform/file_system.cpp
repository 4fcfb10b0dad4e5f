/*
 * Cuts and joins paths as plain text, tests what a path leads to, and turns file name bytes into
 * text while detecting names that do not survive the trip. Only the existence test touches the
 * disk. The functions that decode name bytes share one set of decoder flags, so the survival test
 * judges the same text that the others produce. The last functions recognise doubtful names and
 * word the messages for the user.
 */
#include "platform/file_system.h"

#include "platform/text_rules.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

#include <sys/stat.h>

namespace quillon::platform {

namespace {

constexpr QChar kSep = QLatin1Char('/');

// 1 regular file, 2 folder, 0 anything else or nothing.
int entryKind(const QString& path)
{
    if (path.isEmpty())
        return 0;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    if (S_ISREG(st.st_mode))
        return 1;
    if (S_ISDIR(st.st_mode))
        return 2;
    return 0;
}

} // namespace

bool FileOrDirExists(const QString& path, bool isFile)
{
    // The path is tried as given first, so a name that really ends in a blank is found. Trimming
    // follows only when that gave neither file nor folder: a folder found while a file is wanted
    // answers false at once.
    int kind = entryKind(path);
    if (kind == 0)
        kind = entryKind(text_rules::Trim(path));
    return isFile ? kind == 1 : kind == 2;
}

QString folderOf(const QString& path)
{
    // "/x/a" gives "/x" and "/a" gives "/", where cutting at 0 would leave nothing.
    const qsizetype cut = path.lastIndexOf(kSep);
    if (cut < 0)
        return {};
    if (cut == 0)
        return QString(kSep);
    return path.left(cut);
}

QString fileNameOf(const QString& path)
{
    // Without a separator lastIndexOf gives -1, so the cut starts at 0 and keeps the whole path.
    return path.mid(path.lastIndexOf(kSep) + 1);
}

QString withTrailingSep(const QString& folder)
{
    // An empty folder must stay empty, or a relative name joined to it would land in the root.
    if (folder.isEmpty() || folder.endsWith(kSep))
        return folder;
    return folder + kSep;
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return withTrailingSep(folder) + name;
}

namespace {

// Stateless makes a sequence cut off at the end an error instead of holding it back for a next
// call. Without ConvertInitialBom the decoder would swallow a leading byte order mark.
constexpr QStringDecoder::Flags kNameDecoding =
    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

} // namespace

QString fileNameText(QByteArrayView bytes)
{
    if (text_rules::isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, kNameDecoding);
    return decoder.decode(bytes);
}

char16_t* writeFileNameText(char16_t* out, QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, kNameDecoding);
    // UTF-8 never needs more UTF-16 units than it has bytes: a three-byte character takes one, a
    // four-byte one takes two. No terminator is written.
    auto* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(out), bytes);
    return reinterpret_cast<char16_t*>(end);
}

bool fileNameSurvivesText(QByteArrayView bytes)
{
    if (text_rules::isAscii(bytes))
        return true;
    // A name takes at most 255 bytes here: the trip runs in buffers of its own.
    constexpr qsizetype kMostBytes = 255;
    if (bytes.size() > kMostBytes) {
        const QString text = fileNameText(bytes);
        return !text.contains(QChar::ReplacementCharacter) && text.toUtf8() == bytes;
    }
    std::array<QChar, kMostBytes> text;
    QStringDecoder decoder(QStringDecoder::Utf8, kNameDecoding);
    const QChar* textEnd = decoder.appendToBuffer(text.data(), bytes);
    // Malformed bytes are caught here, before the encoding back.
    if (decoder.hasError())
        return false;
    // One UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for two units,
    // so 765 bytes hold any result.
    std::array<char, 3 * kMostBytes> back;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const char* backEnd =
        encoder.appendToBuffer(back.data(), QStringView(text.data(), textEnd - text.data()));
    return QByteArrayView(back.data(), backEnd - back.data()) == bytes;
}

bool nameSurvivesText(const QByteArray& name)
{
    // Uses QFile's own conversions, the encoding half of which entryKind also applies to paths.
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

bool textMayMissItsFile(const QString& path)
{
    // A name that genuinely contains U+FFFD answers true as well, since the text alone cannot tell
    // the two cases apart.
    return path.contains(QChar::ReplacementCharacter);
}

QString unheldNameNotice(const QString& path)
{
    return QStringLiteral("The name of the file ") + fileNameOf(path) +
           QStringLiteral(" is not valid text, so it may stand for another file! Nothing was "
                          "done. Please, rename it with another program.");
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("The file ") + path + QStringLiteral(" cannot be written") +
           (reason.isEmpty() ? QStringLiteral("!")
                             : QStringLiteral(" (") + reason + QStringLiteral(")!"));
}

} // namespace quillon::platform
