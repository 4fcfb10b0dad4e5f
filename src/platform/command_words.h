#pragma once

#include <QString>
#include <QStringList>

// The layer's word rules for command lines: blanks (spaces and tabs) separate words, double
// quotes group, and inside quotes a backslash escapes a double quote or a backslash. Outside
// quotes a backslash is an ordinary character, so "c:\saves" stays as written.
namespace quillon::platform {

// The words of text. A quoted part may sit inside a word ("a"b is ab); "" is an empty word;
// a quote left open runs to the end of the text.
QStringList splitCommandWords(const QString& text);

// word written so that splitCommandWords gives it back as exactly one word: unchanged when it
// is not empty and holds no blank, tab or double quote, otherwise quoted with escapes.
QString quoteCommandWord(const QString& word);

// The words quoted one by one and joined with single blanks.
QString joinCommandWords(const QStringList& words);

} // namespace quillon::platform
