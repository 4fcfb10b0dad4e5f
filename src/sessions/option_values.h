#pragma once

#include <QString>

#include <optional>

// Conversions of stored option texts to the numbers the option panes take; each answers
// nothing for a text it cannot take, and the caller chooses what stands in for it.
namespace quillon::sessions {

// Optional blanks and sign, digits, an optional fraction rounded half to even; nothing outside
// -32768..32767 or that is no number.
std::optional<qint16> toInt16(const QString& text);
// The same for 0..255.
std::optional<quint8> toByte(const QString& text);
// A check box state 0, 1 or 2; nothing for any other text.
std::optional<int> toCheckState(const QString& text);
// The leading number of the text (0 when there is none), as a byte; nothing out of range.
std::optional<quint8> leadingByte(const QString& text);

} // namespace quillon::sessions
