#pragma once

#include <QByteArray>
#include <QString>

namespace quillon::platform {

// The 8-bit character set of header text and text files: Windows-1252, with its five unassigned
// bytes mapped one to one to U+0081, U+008D, U+008F, U+0090 and U+009D, so every byte round-trips.
namespace Ansi {

QString toText(const QByteArray& bytes);
QString toText(const char* data, qsizetype n);
// Characters outside the set become '?'.
QByteArray fromText(const QString& text);
// True when every character of text has a byte in the set.
bool canEncode(const QString& text);

} // namespace Ansi

} // namespace quillon::platform
