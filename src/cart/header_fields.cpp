/*
 * Decodes the text, number and address fields of a cartridge header. The getters read bytes at
 * fixed positions through ReadRomBytes, and several pass them to a decoder that takes bytes alone
 * and so works without a file. Name, country and device fields lose their NULs and then their
 * outer blanks; country and device letters then go one by one through lookup tables, where an
 * empty result means no entry.
 */
#include "cart/header_fields.h"

#include "cart/rom_layout.h"
#include "cart/string_helpers.h"
#include "platform/ansi.h"
#include "platform/text_rules.h"

#include <cstdlib>

namespace quillon::cart {

namespace {

using platform::Ansi::toText;

QString countryName(char letter)
{
    // The letters are matched in upper case only; callers convert them first.
    switch (letter) {
    case 'J':
        return QStringLiteral("Japan");
    case 'U':
        return QStringLiteral("USA");
    case 'E':
        return QStringLiteral("Europe");
    case 'A':
        return QStringLiteral("Asia");
    case 'B':
    case '4':
        return QStringLiteral("Brazil");
    case 'F':
        return QStringLiteral("France");
    case '8':
        return QStringLiteral("Hong Kong");
    default:
        return {};
    }
}

// The text a device letter adds, with its leading ",".
QString deviceText(char letter)
{
    switch (letter) {
    case 'J':
        return QStringLiteral(",Joypad");
    case '4':
        return QStringLiteral(",Team Play");
    case '6':
        return QStringLiteral(",6-button Joypad");
    case '0':
        return QStringLiteral(",Joystick for MS");
    case 'K':
        return QStringLiteral(",Keyboard");
    case 'R':
        return QStringLiteral(",Serial RS232C");
    case 'P':
        return QStringLiteral(",Printer");
    case 'T':
        return QStringLiteral(",Tablet");
    case 'B':
        return QStringLiteral(",Control Ball");
    case 'V':
        return QStringLiteral(",Paddle Controller");
    case 'F':
        return QStringLiteral(",Floppy Disk Drive");
    case 'C':
        return QStringLiteral(",CD-ROM");
    case 'L':
        return QStringLiteral(",Activator");
    case 'M':
        return QStringLiteral(",Mega Mouse");
    default:
        return {};
    }
}

QString unknownEntry(char c)
{
    // The length is passed because a single character has no terminating zero.
    return QStringLiteral("Unknown (") + toText(&c, 1) + QLatin1Char(')');
}

QByteArray withoutNulsTrimmed(const QByteArray& field)
{
    // NULs go first: blanks that stand before NUL padding become outer blanks only once it is
    // gone.
    return platform::text_rules::Trim(RemoveChar(field, '\0'));
}

// Big-endian two's complement of 4 bytes.
qint32 signed32(const QByteArray& bytes)
{
    // Narrowing to 32 bits before the signed cast makes FF FF FF FF come out as -1, not
    // 4294967295.
    return static_cast<qint32>(static_cast<quint32>(BytesToNumber(bytes)));
}

} // namespace

QString gameNameOf(const QByteArray& field, bool raw)
{
    const QByteArray name = withoutNulsTrimmed(field);
    // Raw text is returned before the printable test, so it never becomes "NOT FOUND".
    if (raw)
        return toText(name);
    if (!IsPrintableName(name))
        return kNotFound;
    return toText(ProperCaseTitle(name));
}

QString countryNamesOf(const QByteArray& field)
{
    const QByteArray letters = withoutNulsTrimmed(field);
    QString out;
    // Each letter gives an entry, repeated ones too: "JUE" becomes "Japan,USA,Europe", and the
    // inner blank of "J U" shows as "Unknown ( )".
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (i > 0 && !out.endsWith(QLatin1Char(',')))
            out += QLatin1Char(',');
        const QString name = countryName(upperAnsi(letters.at(i)));
        // The unknown letter is shown as stored, whereas ioDevicesOf shows it in upper case.
        out += name.isEmpty() ? unknownEntry(letters.at(i)) : name;
    }
    return out.isEmpty() ? kNotFound : out;
}

QString ioDevicesOf(const QByteArray& field)
{
    // NULs are padding here as in the other text fields, not devices.
    const QByteArray letters = withoutNulsTrimmed(field);
    QString out;
    for (const char c : letters) {
        const char letter = upperAnsi(c);
        const QString text = deviceText(letter);
        out += text.isEmpty() ? QStringLiteral(", ") + unknownEntry(letter) : text;
    }
    // Drops the comma that every entry brings: "J6" builds ",Joypad,6-button Joypad". When the
    // first letter is unlisted, the blank after its comma stays.
    return out.mid(1);
}

qint64 romSizeOf(const QByteArray& field)
{
    // A short read has no complete pair of addresses; 0 can't be mistaken for a size, as the
    // formula below gives at least 1.
    if (field.size() < 8)
        return 0;
    const qint64 start = signed32(field.left(4));
    const qint64 end = signed32(field.mid(4, 4));
    // Both ends are inclusive, hence the 1: 0 to 0x0FFFFF is 1048576 bytes. The subtraction is
    // done in 64 bits, so two 32-bit addresses can't overflow it, and swapped ends give the same
    // size.
    return std::llabs(end - start) + 1;
}

void sramRangeOf(const QByteArray& field, quint64& start, quint64& end)
{
    // Trimming empties a blank field, which would otherwise read as 0x20202020 twice. The bytes 00
    // 20 00 01 00 20 3F FF give 0x200001 and 0x203FFF.
    const QByteArray range = platform::text_rules::Trim(field);
    start = BytesToNumber(range.left(4));
    end = BytesToNumber(range.mid(4, 4));
}

QString GetGameName(const platform::BinaryFile& file, int which, bool raw)
{
    const qint64 pos = which == 0 ? kDomesticNamePos : kOverseasNamePos;
    return gameNameOf(ReadRomBytes(file, pos, kGameNameSize), raw);
}

QString GetCountryNames(const platform::BinaryFile& file)
{
    return countryNamesOf(ReadRomBytes(file, kCountriesPos, kCountriesSize));
}

QString GetProductType(const platform::BinaryFile& file)
{
    // A short read matches neither code and so ends as "Unknown".
    const QByteArray type = upperAnsi(ReadRomBytes(file, kProductTypePos, 2));
    if (type == "GM")
        return QStringLiteral("Game");
    if (type == "AL")
        return QStringLiteral("Educational");
    return QStringLiteral("Unknown");
}

QString GetProductCode(const platform::BinaryFile& file)
{
    return toText(ReadRomBytes(file, kProductCodePos, kProductCodeSize));
}

QString GetRomVersion(const platform::BinaryFile& file)
{
    return toText(ReadRomBytes(file, kRomVersionPos, 2));
}

int GetHeaderChecksum(const platform::BinaryFile& file)
{
    const QByteArray sum = ReadRomBytes(file, kHeaderChecksumPos, 2);
    // Two blanks would otherwise read as 0x2020, that is 8224. A stored checksum of 0 gives the
    // same result as a missing one.
    if (sum.size() < 2 || sum == "  ")
        return 0;
    return int(BytesToNumber(sum));
}

QString GetIoDevices(const platform::BinaryFile& file)
{
    return ioDevicesOf(ReadRomBytes(file, kIoDevicesPos, kIoDevicesSize));
}

qint64 GetHeaderRomSize(const platform::BinaryFile& file)
{
    return romSizeOf(ReadRomBytes(file, kRomRangePos, 8));
}

void GetSramRange(const platform::BinaryFile& file, quint64& start, quint64& end)
{
    sramRangeOf(ReadRomBytes(file, kSramRangePos, 8), start, end);
}

} // namespace quillon::cart
