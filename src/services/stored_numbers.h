#pragma once

#include <QString>

#include <optional>

// Numbers and flags kept as text in the settings store.
namespace quillon::services {

// Readings of stored text; nullopt for a value that is absent or does not parse.
// A whole number: the text as a number rounded half to even, within low..high.
std::optional<int> readWhole(const QString& text, int low, int high);
std::optional<double> readSingle(const QString& text);
// "True"/"False" in any case, or a number (0 is false).
std::optional<bool> readBoolean(const QString& text);
// The text of a single-precision value as the settings keep it ("214", "12.5", "-3").
QString singleText(double value);

} // namespace quillon::services
