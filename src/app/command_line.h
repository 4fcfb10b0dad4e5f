#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace quillon::app {

// The words of the command line that are answered before the window exists: --help and
// --version (the program's name and version) print to out and end with 0; any other word beginning
// with "-" that names no existing file prints a usage line to err and ends with 2. A "--" word ends
// the options: every word after it belongs to the path. Without such words the answer is empty
// and the program starts with its words as a path. Relative paths are taken from workingFolder.
std::optional<int> answerCommandLine(const QStringList& words, const QString& version,
                                     const QString& workingFolder, std::FILE* out, std::FILE* err);

// The same for the process's own arguments, before any application object exists.
std::optional<int> answerCommandLine(int argc, char* argv[], const QString& version);

// The words that form the path to launch: the words of the command line less the "--" that ends
// the options (the first one).
QStringList pathWords(const QStringList& words);
QStringList pathWords(int argc, char* argv[]);
// Whether every word after the program's name comes back byte for byte from the program's text.
// A path that does not would name another file (its twin) or none, so it is refused.
bool commandLineSurvivesText(int argc, char* argv[]);

} // namespace quillon::app
