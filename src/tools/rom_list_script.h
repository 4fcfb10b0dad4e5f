#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The ROM-list script language: the two markers that divide a script into header, body and
// footer, the tokens that stand for an image's values, and their expansion.
namespace quillon::tools {

inline const QString kBeginOfList = QStringLiteral("-BOL-");
inline const QString kEndOfList = QStringLiteral("-EOL-");

inline const QString kTokenFile = QStringLiteral("%file%");
inline const QString kTokenRomName = QStringLiteral("%romname%");
inline const QString kTokenRamPresent = QStringLiteral("%rampresent%");
inline const QString kTokenNameOverseas = QStringLiteral("%nameoverseas%");
inline const QString kTokenNameDomestic = QStringLiteral("%namedomestic%");
inline const QString kTokenRomSize = QStringLiteral("%romsize%");
inline const QString kTokenCopyright = QStringLiteral("%copyright%");
inline const QString kTokenCountries = QStringLiteral("%countries%");
inline const QString kTokenIo = QStringLiteral("%io%");
inline const QString kTokenCrc = QStringLiteral("%crc%");
inline const QString kTokenRomType = QStringLiteral("%romtype%");
inline const QString kTokenRoms = QStringLiteral("%roms%");
inline const QString kTokenSize = QStringLiteral("%size%");

// The values of one image. A fresh entry has every text empty and rampresent false.
struct RomListEntry
{
    QString file;
    QString romname;
    QString namedomestic;
    QString nameoverseas;
    QString romsize;
    QString countries;
    QString copyright;
    QString io;
    QString crc;
    QString romtype;
    bool rampresent = false;
};

// A script divided at its markers. Line breaks next to a marker stay with the neighbouring part.
struct ListScriptParts
{
    QString header; // before the first "-BOL-"
    QString body;   // behind it, up to the first "-EOL-" that follows it (or the end)
    QString footer; // behind the first "-EOL-" of the whole script
};

ListScriptParts SplitListScript(const QString& script);

// The tokens in the order the expansion visits them.
const QStringList& listTokens();

// Replaces every token of part by its value: entry fields, "%roms%" by count and "%size%" by
// total (megabits) in the "Standard" number format followed by " Meg". In passes: each pass
// replaces the first occurrence of every token in the fixed order, until a pass finds none. A
// "%" that a value brings in never starts or ends a token, so no value brings a token back and
// the passes always end; where no value holds a "%" the text is that of the passes as such.
void ExpandListTokens(QString& part, const RomListEntry& entry, qint32 count, qint32 total);

// A whole number with thousands separators and two decimals in the user's number settings.
QString standardNumber(qint64 value);

// The leading whole number of a size text such as "16 Meg"; 0 when it has none.
qint32 leadingNumber(const QString& text);

// The script the generator window opens with (CR LF line breaks).
QString defaultListScript();

// Script files: one byte per character in the Ansi set, nothing added.
QByteArray scriptFileBytes(const QString& script);
QString scriptFromFileBytes(const QByteArray& bytes);

} // namespace quillon::tools
