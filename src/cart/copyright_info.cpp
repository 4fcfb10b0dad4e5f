#include "cart/copyright_info.h"

#include "cart/header_fields.h"
#include "cart/rom_layout.h"
#include "cart/string_helpers.h"
#include "platform/ansi.h"
#include "platform/text_rules.h"

#include <cmath>
#include <utility>

namespace quillon::cart {

namespace {

namespace text_rules = platform::text_rules;

const QString kUnknown = QStringLiteral("Unknown");

// The number value and the whole-number test on byte text; only ASCII digits matter.
double val(const QByteArray& s)
{
    // Latin-1 turns each byte into exactly one character, so the digits keep their places.
    return text_rules::Val(QString::fromLatin1(s));
}

bool numeric(const QByteArray& s)
{
    return text_rules::IsNumeric(QString::fromLatin1(s));
}

QByteArray right(const QByteArray& s, qsizetype n)
{
    return s.right(n);
}

bool startsWith(const QByteArray& s, const char* prefix)
{
    return s.startsWith(prefix);
}

QString fourLetterPublisher(const QByteArray& code)
{
    static const std::pair<const char*, const char*> kCodes[] = {
        {"VRGN", "Virgin"},  {"ACLD", "Ballistic"}, {"TREC", "Treco"},
        {"WSTN", "Westone"}, {"ASCI", "Asciiware"},
    };
    for (const auto& [key, name] : kCodes) {
        // The match is exact, so the caller trims and upper-cases the code first; an empty result
        // means no entry.
        if (code == key)
            return QString::fromLatin1(name);
    }
    return {};
}

QString specialPublisher(const QByteArray& s)
{
    if (startsWith(s, "(C) T-SNK"))
        return QStringLiteral("HI-TECH entertainment");
    // Equality, not a prefix: this matches only when the trimmed field holds nothing more, such as
    // a date.
    if (s == "(C) INFOGRAMES")
        return QStringLiteral("Infogrames");
    if (startsWith(s, "(C)RSI"))
        return QStringLiteral("Razorsoft");
    return {};
}

// Where the licensee text starts, 1-based.
qsizetype licenseeStart(const QByteArray& s)
{
    // In "(C)T-50 1992.MAY" the "T-" is at position 4, so the number starts at 6.
    const qsizetype dash = text_rules::InStr(s, "T-");
    if (dash > 0)
        return dash + 2;
    const qsizetype t = text_rules::InStr(s, "T");
    // Only the first T is tested, and it counts only with a nonzero number after it; otherwise a T
    // inside a name would pass for a licensee mark.
    if (t > 0 && val(text_rules::Mid(s, t + 1)) != 0)
        return t + 1;
    return 6;
}

QString publisherOf(const QByteArray& s)
{
    // Three characters are enough for the largest number in the licensee table, 239; trimming
    // turns "50 " into "50".
    QByteArray p = text_rules::Trim(text_rules::Mid(s, licenseeStart(s), 3));
    const double number = val(p);
    if (number != 0) {
        // A fraction can't be a table key, so it skips the lookup. A number without an entry is
        // shown as its own text.
        const QString name = number == std::floor(number) ? licenseeName(int(number)) : QString();
        return name.isEmpty() ? platform::Ansi::toText(p) : name;
    }
    // These have no nonzero number either, so they are caught here before the name rules below
    // could show them as a publisher.
    if (p == "00" || p == "XX")
        return kUnknown;
    if (startsWith(s, "(C)")) {
        // Has to come before the cut below, which would leave only "T-SN" of "(C) T-SNK".
        const QString special = specialPublisher(s);
        if (!special.isEmpty())
            return special;
        // The five characters after "(C)": "(C)ACLD 1990.SEP" gives "ACLD " and, once trimmed, a
        // key of the four-letter table.
        p = text_rules::Trim(text_rules::Mid(s, 4, 5));
    } else {
        // The search starts at position 5, so a blank among the first four characters does not end
        // the name.
        const qsizetype blank = text_rules::InStr(s, " ", 5);
        p = text_rules::Trim(blank > 0 ? s.left(blank) : s);
    }
    // Only the lookup key is upper-cased; the fallback below shows the letters as stored.
    const QString code = fourLetterPublisher(upperAnsi(p));
    if (!code.isEmpty())
        return code;
    if (p.startsWith('T') && numeric(p.mid(1)))
        return platform::Ansi::toText(p.mid(1));
    return platform::Ansi::toText(p);
}

QString monthName(const QByteArray& text)
{
    static const std::pair<const char*, const char*> kMonths[] = {
        {"JAN", "January"}, {"FEB", "February"}, {"MAR", "March"},     {"APR", "April"},
        {"APL", "April"},   {"MAY", "May"},      {"JUN", "June"},      {"JUL", "July"},
        {"AUG", "August"},  {"08", "August"},    {"SEP", "September"}, {"SEPT", "September"},
        {"OCT", "October"}, {"NOV", "November"}, {"DEC", "December"},
    };
    const QByteArray key = upperAnsi(text);
    // The whole text has to match: "SEPT" needs its own entry beside "SEP", and "JUNE" gives
    // "Unknown".
    for (const auto& [abbr, name] : kMonths) {
        if (key == abbr)
            return QString::fromLatin1(name);
    }
    return kUnknown;
}

// Position of the date separator: the last ".", else the last ",", "/", "-", NUL or blank.
qsizetype separatorOf(const QByteArray& s, char* which)
{
    // The kind of separator decides before its place, so in "(C)T-50 1992.MAY" the dot wins over
    // the hyphen and the blank.
    for (const char c : {'.', ',', '/', '-', '\0', ' '}) {
        const qsizetype at = s.lastIndexOf(c);
        if (at >= 0) {
            *which = c;
            return at + 1;
        }
    }
    return 0;
}

// "month of year".
QString dateOf(const QByteArray& s)
{
    char sep = 0;
    const qsizetype q = separatorOf(s, &sep);
    if (q == 0)
        return kUnknown + QStringLiteral(" of ") + kUnknown;
    // The number of characters after the separator tells the layouts apart.
    const qsizetype r = s.size() - q;
    QByteArray year;
    QByteArray month;
    bool monthTaken = false;
    if (r == 4) {
        const qsizetype lastBlank = s.left(q - 1).lastIndexOf(' ') + 1;
        // True when a word of exactly four characters stands before the separator, which is then
        // the year, with a four-letter month after it. In "(C)T-1 1991.SEPT" q is 12 and the last
        // blank is at 7, which is q - 5. Otherwise the year is what follows.
        if (lastBlank == q - 5) {
            year = text_rules::Mid(s, q - 4, 4);
            month = text_rules::Mid(s, q + 1, 4);
            monthTaken = true;
        } else {
            year = text_rules::Mid(s, q + 1, 4);
        }
    } else if (r == 7 && val(text_rules::Mid(s, q + 1, 4)) > 0 &&
               val(text_rules::Mid(s, q + 5, 3)) == 0) {
        // Year and month run together after the separator, as in "(C)ACLD 1992MAY", where the
        // blank at 8 separates.
        year = text_rules::Mid(s, q + 1, 4);
        month = text_rules::Mid(s, q + 5, 3);
        monthTaken = true;
    } else if (q > 4) {
        // The common layout: "(C)T-50 1992.MAY" has its dot at 13, so the year is positions 9 to
        // 12. With q at 4 or less there is no room for a year and it stays empty.
        year = text_rules::Mid(s, q - 4, 4);
    }

    year = upperAnsi(year);
    // Before a slash only the last two characters count: "T-48 91/JUL" cuts out "8 91", which
    // becomes "1991".
    if (sep == '/')
        year = "19" + right(year, 2);
    // Years with X for unknown digits are kept as written; other text is reduced to its last two
    // characters if those are a number, else dropped.
    if (!numeric(year) && year != "199X" && year != "19XX")
        year = numeric(right(year, 2)) ? "19" + right(year, 2) : QByteArray();
    if (!monthTaken)
        month = text_rules::Mid(s, q + 1);
    const QString yearText = year.isEmpty() ? kUnknown : platform::Ansi::toText(year);
    return monthName(month) + QStringLiteral(" of ") + yearText;
}

} // namespace

QString licenseeName(int number)
{
    static const std::pair<int, const char*> kLicensees[] = {
        {10, "Takara"},
        {11, "Taito or Accolade"},
        {12, "Capcom"},
        {13, "Data East"},
        {14, "Namco or Tengen"},
        {15, "Sunsoft"},
        {16, "Bandai"},
        {17, "Dempa"},
        {18, "Technosoft"},
        {19, "Technosoft"},
        {20, "Asmik"},
        {22, "Micronet"},
        {23, "Vic Tokai"},
        {24, "American Sammy"},
        {29, "Kyugo"},
        {32, "Wolfteam"},
        {33, "Kaneko"},
        {35, "Toaplan"},
        {36, "Tecmo"},
        {40, "Toaplan"},
        {42, "UFL Company Limited"},
        {43, "Human"},
        {45, "Game Arts"},
        {47, "Sage's Creation"},
        {48, "Tengen"},
        {49, "Renovation or Telenet"},
        {50, "Eletronic Arts"},
        {56, "Razorsoft"},
        {58, "Mentrix"},
        {60, "Victor Musical Industries"},
        {69, "Arena"},
        {70, "Virgin"},
        {73, "Soft Vision"},
        {74, "Palsoft"},
        {76, "Koei"},
        {79, "U.S. Gold"},
        {81, "Acclaim/Flying Edge"},
        {83, "Gametek"},
        {86, "Absolute"},
        {93, "Sony"},
        {95, "Konami"},
        {97, "Tradewest"},
        {100, "T*HQ Software"},
        {101, "Tecmagik"},
        {112, "Designer Software"},
        {113, "Psygnosis"},
        {119, "Accolade"},
        {120, "Code Masters"},
        {125, "Interplay"},
        {130, "Activision"},
        {132, "Shiny & Playmates"},
        {144, "Atlus"},
        {151, "Infogrames"},
        {161, "Fox Interactive"},
        {239, "Disney Interactive"},
    };
    // The numbers have gaps; an empty result makes publisherOf show the number itself.
    for (const auto& [key, name] : kLicensees) {
        if (key == number)
            return QString::fromLatin1(name);
    }
    return {};
}

QString copyrightInfoOf(const QByteArray& field)
{
    // Trimming comes first because the fixed positions in both halves count from the first
    // character that is not a blank.
    const QByteArray s = text_rules::Trim(field);
    return publisherOf(s) + QStringLiteral(", ") + dateOf(s) + QStringLiteral(" (") +
           platform::Ansi::toText(s) + QLatin1Char(')');
}

QString GetCopyrightInfo(const platform::BinaryFile& file)
{
    return copyrightInfoOf(ReadRomBytes(file, kCopyrightPos, kCopyrightSize));
}

} // namespace quillon::cart
