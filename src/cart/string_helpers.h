#pragma once

#include <QByteArray>
#include <QCollator>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

// Small string helpers shared by the whole program. Byte strings hold image and header bytes in
// the 8-bit character set; positions are 1-based and 0 means "not found".
namespace quillon::cart {

// Position of the last occurrence of sub in s; 0 when there is none or sub is empty.
qsizetype InStrLast(const QByteArray& s, const QByteArray& sub);
qsizetype InStrLast(const QString& s, const QString& sub);

// Occurrences of sub in s, overlapping ones included ("aaa" holds "aa" twice); 0 for an empty sub.
qsizetype CountOccurrences(const QByteArray& s, const QByteArray& sub);
qsizetype CountOccurrences(const QString& s, const QString& sub);

// s with every ch removed.
QByteArray RemoveChar(const QByteArray& s, char ch);
QString RemoveChar(const QString& s, QChar ch);

// True when s is not empty and every byte may stand in a cartridge name.
bool IsPrintableName(const QByteArray& s);
// The same for text; a character outside the 8-bit set is not allowed.
bool IsPrintableName(const QString& s);

// Title case with one blank appended: "ROCKY IV" gives "Rocky IV ". Roman numerals I to V and
// "GP" standing between blanks keep their upper case. "" stays "".
QByteArray ProperCaseTitle(const QByteArray& s);
QString ProperCaseTitle(const QString& s);

// Upper and lower case of the 8-bit character set (ASCII and the accented letters).
char upperAnsi(char c);
char lowerAnsi(char c);
QByteArray upperAnsi(const QByteArray& s);

// count bytes (0 to 8) holding value (0 to 256^count - 1), big-endian when msbFirst.
QByteArray LongToBytes(quint64 value, int count, bool msbFirst);
// s read as a big-endian unsigned number (the last byte least significant); "" gives 0.
quint64 BytesToNumber(const QByteArray& s);

// Each byte XOR the next key byte of a generator restarted from seed; applying it twice with
// the same seed gives s back. Only for reading the scrambled values stored settings still hold.
QByteArray XorScramble(const QByteArray& s, int seed);

// The order of names in lists: that of the user's locale (QLocale()), without regard to case.
// The C locale has no order of its own for letters beyond ASCII, so it gets the
// language-neutral one, in which "Éclair" comes before "Zoom". The collator follows a change
// of the default locale.
const QCollator& nameCollator();

// Weight of each ASCII character alone under nameCollator(): characters that compare equal
// share one, one that the collator ignores has 0. Texts compared weight by weight come out in
// nearly the collator's order, a quick first guess for sorting.
const std::array<char16_t, 128>& nameAsciiWeights();

// Whether nameCollator() orders any two non-empty texts of ASCII characters as their sequences
// of nameAsciiWeights() (zeros left out, a sequence before its longer continuations). Proven
// once per collator: the locale tailors no ASCII character and no text of them alone (no
// contraction, expansion or context), each weight stands for one primary weight, and
// characters of one weight differ at no level the collator compares.
bool nameAsciiWeightsDecide();

// For tests: whether any contraction or expansion of nameCollator()'s order, contexts included,
// is made of ASCII characters alone, from the whole list of them (milliseconds of work).
bool nameOrderListsAsciiContractions();

// Text order of nameCollator(); negative, 0 or positive.
int textCompare(const QString& a, const QString& b);
int textCompare(QStringView a, QStringView b);

// Shell sort in ascending textCompare order of the elements with their blanks removed.
// Elements with equal keys are never swapped, so the order among them follows the passes.
void ShellSortStrings(QStringList& arr);
// The indices of names in the order ShellSortStrings puts them in; the texts are only read.
std::vector<quint32> ShellSortOrder(const std::vector<QStringView>& names);
// The same of names in UTF-8.
std::vector<quint32> ShellSortOrderUtf8(const std::vector<QByteArrayView>& names);

} // namespace quillon::cart
