/*
 * Splits a command line into words and writes words back as a command line. Splitting is one pass
 * over the text that tracks whether a word has begun and whether a quote is open. Quoting adds
 * just the escapes that this pass takes out, so splitting a joined list gives the same words,
 * empty ones included.
 */
#include "platform/command_words.h"

#include <algorithm>

namespace quillon::platform {

namespace {

constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kBackslash = QLatin1Char('\\');

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QStringList splitCommandWords(const QString& text)
{
    QStringList words;
    QString word;
    bool inWord = false; // a word has begun, possibly an empty quoted one
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Before any other character the backslash itself is kept, so "c:\new" in quotes still
            // holds it.
            if (c == kBackslash && i + 1 < text.size() &&
                (text.at(i + 1) == kQuote || text.at(i + 1) == kBackslash)) {
                word += text.at(++i);
            } else if (c == kQuote) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (isBlank(c)) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == kQuote) {
            quoted = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QString quoteCommandWord(const QString& word)
{
    // A backslash alone needs no quotes, being ordinary outside them: c:\a stays as it is, while
    // c:\a b becomes "c:\\a b".
    const bool plain = !word.isEmpty() && std::none_of(word.cbegin(), word.cend(), [](QChar c) {
        return isBlank(c) || c == kQuote;
    });
    if (plain)
        return word;
    QString quoted(kQuote);
    for (const QChar c : word) {
        if (c == kQuote || c == kBackslash)
            quoted += kBackslash;
        quoted += c;
    }
    quoted += kQuote;
    return quoted;
}

QString joinCommandWords(const QStringList& words)
{
    QStringList quoted;
    quoted.reserve(words.size());
    for (const QString& w : words)
        quoted << quoteCommandWord(w);
    return quoted.join(QLatin1Char(' '));
}

} // namespace quillon::platform
