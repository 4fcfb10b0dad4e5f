/*
 * Divides a list script at its markers, fills the tokens of a part with one image's values, and
 * converts script text to and from file bytes. Tokens and values are two parallel lists that
 * ExpandListTokens pairs by index. It changes the part in place, so a body needed for several
 * images has to be copied for each.
 */
#include "tools/rom_list_script.h"

#include "platform/ansi.h"

#include <QLocale>

#include <array>
#include <limits>

namespace quillon::tools {

namespace {

constexpr int kTokenCount = 13;

std::array<QString, kTokenCount> tokenValues(const RomListEntry& entry, qint32 count, qint32 total)
{
    // Same order as listTokens(): a value moved here without its token there would appear under
    // another token's name.
    return {entry.file,
            entry.romname,
            entry.rampresent ? QStringLiteral("Yes") : QStringLiteral("No"),
            entry.nameoverseas,
            entry.namedomestic,
            entry.romsize,
            entry.copyright,
            entry.countries,
            entry.io,
            entry.crc,
            entry.romtype,
            QString::number(count),
            standardNumber(total) + QStringLiteral(" Meg")};
}

} // namespace

const QStringList& listTokens()
{
    static const QStringList tokens = {
        kTokenFile,    kTokenRomName,   kTokenRamPresent, kTokenNameOverseas, kTokenNameDomestic,
        kTokenRomSize, kTokenCopyright, kTokenCountries,  kTokenIo,           kTokenCrc,
        kTokenRomType, kTokenRoms,      kTokenSize};
    return tokens;
}

ListScriptParts SplitListScript(const QString& script)
{
    ListScriptParts parts;
    const qsizetype begin = script.indexOf(kBeginOfList);
    const qsizetype firstEnd = script.indexOf(kEndOfList);
    if (begin < 0) {
        parts.header = script;
    } else {
        parts.header = script.left(begin);
        const qsizetype bodyStart = begin + kBeginOfList.size();
        // Searched from behind the begin marker, so an earlier "-EOL-" does not cut the body.
        // "A-BOL-b-EOL-c" gives "A", "b" and "c"; without "-EOL-" the body runs to the end and the
        // footer stays empty.
        const qsizetype end = script.indexOf(kEndOfList, bodyStart);
        parts.body = end < 0 ? script.mid(bodyStart) : script.mid(bodyStart, end - bodyStart);
    }
    if (firstEnd >= 0)
        parts.footer = script.mid(firstEnd + kEndOfList.size());
    return parts;
}

void ExpandListTokens(QString& part, const RomListEntry& entry, qint32 count, qint32 total)
{
    if (!part.contains(QLatin1Char('%')))
        return;
    const std::array<QString, kTokenCount> values = tokenValues(entry, count, total);
    // Which characters are the script's own (1) and which a value brought in (0). A token is
    // taken only where both its "%" are the script's: a value never brings a token back, and
    // every replacement uses up two of the script's "%", so the passes end.
    QByteArray own(part.size(), 1);
    const QStringList& tokens = listTokens();
    for (bool replaced = true; replaced;) {
        replaced = false;
        // One pass: the first occurrence of each token in the fixed order.
        for (int t = 0; t < kTokenCount; ++t) {
            const qsizetype width = tokens[t].size();
            qsizetype at = part.indexOf(tokens[t]);
            // A rejected match is left by one character, not by its width, because its closing "%"
            // may open a good one: in "%file%file%" with a foreign first "%", the match at 0 fails
            // and the one at 5 is taken.
            while (at >= 0 && !(own.at(at) && own.at(at + width - 1)))
                at = part.indexOf(tokens[t], at + 1);
            if (at < 0)
                continue;
            part.replace(at, width, values[size_t(t)]);
            // The flags must stay as long as the text. When "%io%" gives way to a two-character
            // value, both shrink by two and the two new flags are 0.
            own.replace(at, width, QByteArray(values[size_t(t)].size(), 0));
            // Asks for another pass: "%file% %file%" needs two that replace and a third that finds
            // nothing.
            replaced = true;
        }
    }
}

QString standardNumber(qint64 value)
{
    // In US English settings 1234 becomes "1,234.00".
    return QLocale().toString(double(value), 'f', 2);
}

qint32 leadingNumber(const QString& text)
{
    qint64 number = 0;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    // The limit to ASCII matters because isDigit() also accepts other scripts' digits, for which
    // subtracting '0' gives no digit value.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80; ++i) {
        number = number * 10 + (text.at(i).unicode() - '0');
        // Tested after every digit, so the 64-bit number cannot overflow: "3000000000" stops at
        // its tenth digit and returns 2147483647.
        if (number > std::numeric_limits<qint32>::max())
            return std::numeric_limits<qint32>::max();
    }
    return qint32(number);
}

QString defaultListScript()
{
    const QStringList lines = {
        QStringLiteral("     MY ROM LIST"),
        QString(),
        kBeginOfList,
        QString(),
        QStringLiteral("FILE: %file%"),
        QStringLiteral("FILE TYPE: %romtype%"),
        QStringLiteral("GAME (overseas): %nameoverseas%   SIZE: %romsize%"),
        QStringLiteral("GAME (domestic): %namedomestic%   RAM: %rampresent%"),
        QStringLiteral("COPYRIGHT: %copyright%"),
        QStringLiteral("DEVELOPED FOR: %countries%"),
        QStringLiteral("SUPPORTS: %io%"),
        QStringLiteral("CHECKSUM: %crc%"),
        QStringLiteral("ROMS SO FAR: %roms%"),
        QStringLiteral("PARTIAL TOTAL SIZE: %size%"),
        kEndOfList,
        QString(),
        QString(59, QLatin1Char('-')),
        QStringLiteral("NUMBER OF ROMS:  %roms%"),
        QStringLiteral("TOTAL SIZE: %size%"),
    };
    QString script;
    // The last line gets its break too. The break behind "-BOL-" belongs to the body, which
    // therefore opens with two: that one and the empty line's.
    for (const QString& line : lines)
        script += line + QStringLiteral("\r\n");
    return script;
}

QByteArray scriptFileBytes(const QString& script)
{
    return platform::Ansi::fromText(script);
}

QString scriptFromFileBytes(const QByteArray& bytes)
{
    return platform::Ansi::toText(bytes);
}

} // namespace quillon::tools
