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

// Tokens whose value leads, through the tokens held in values, back into a loop: expanding
// them again and again would never end.
std::array<bool, kTokenCount> endlessTokens(const std::array<QString, kTokenCount>& values)
{
    const QStringList& tokens = listTokens();
    std::array<std::array<bool, kTokenCount>, kTokenCount> leads{};
    for (int i = 0; i < kTokenCount; ++i)
        for (int j = 0; j < kTokenCount; ++j)
            leads[i][j] = values[i].contains(tokens[j]);
    // Transitive closure: leads[i][j] when the value of i brings in j, directly or not.
    for (int k = 0; k < kTokenCount; ++k)
        for (int i = 0; i < kTokenCount; ++i)
            if (leads[i][k])
                for (int j = 0; j < kTokenCount; ++j)
                    leads[i][j] = leads[i][j] || leads[k][j];
    std::array<bool, kTokenCount> endless{};
    for (int i = 0; i < kTokenCount; ++i)
        for (int j = 0; j < kTokenCount; ++j)
            if (leads[i][j] && leads[j][j])
                endless[i] = true;
    return endless;
}

bool holdsAny(const QString& text, const std::array<QChar, kTokenCount>& marks)
{
    for (QChar mark : marks)
        if (text.contains(mark))
            return true;
    return false;
}

// Characters that stand in for the values of endless tokens while the passes run; none of them
// occurs in the part or a value.
bool chooseStandIns(const QString& part, const std::array<QString, kTokenCount>& values,
                    std::array<QChar, kTokenCount>& marks)
{
    for (char16_t base = 0xE000; base + kTokenCount <= 0xF900; base += kTokenCount) {
        for (int i = 0; i < kTokenCount; ++i)
            marks[i] = QChar(char16_t(base + i));
        bool free = !holdsAny(part, marks);
        for (const QString& value : values)
            free = free && !holdsAny(value, marks);
        if (free)
            return true;
    }
    return false;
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
        const qsizetype end = script.indexOf(kEndOfList, bodyStart);
        parts.body = end < 0 ? script.mid(bodyStart) : script.mid(bodyStart, end - bodyStart);
    }
    if (firstEnd >= 0)
        parts.footer = script.mid(firstEnd + kEndOfList.size());
    return parts;
}

void ExpandListTokens(QString& part, const RomListEntry& entry, qint32 count, qint32 total)
{
    const QStringList& tokens = listTokens();
    const std::array<QString, kTokenCount> values = tokenValues(entry, count, total);
    const std::array<bool, kTokenCount> endless = endlessTokens(values);
    std::array<QChar, kTokenCount> marks{};
    bool anyEndless = false;
    for (bool e : endless)
        anyEndless = anyEndless || e;
    // Without free stand-ins, endless values are put in as they are and not searched again by
    // stopping after the first pass.
    const bool standIns = anyEndless && chooseStandIns(part, values, marks);

    bool replaced = true;
    while (replaced) {
        replaced = false;
        for (int i = 0; i < kTokenCount; ++i) {
            const qsizetype at = part.indexOf(tokens[i]);
            if (at < 0)
                continue;
            if (endless[i] && standIns)
                part.replace(at, tokens[i].size(), QString(marks[i]));
            else
                part.replace(at, tokens[i].size(), values[i]);
            replaced = true;
        }
        if (anyEndless && !standIns)
            break;
    }
    if (standIns)
        for (int i = 0; i < kTokenCount; ++i)
            if (endless[i])
                part.replace(marks[i], values[i]);
}

QString standardNumber(qint64 value)
{
    return QLocale().toString(double(value), 'f', 2);
}

qint32 leadingNumber(const QString& text)
{
    qint64 number = 0;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80; ++i) {
        number = number * 10 + (text.at(i).unicode() - '0');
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
