/*
 * Answers the options that need no window and turns the remaining words into the path to launch.
 * The overloads for argc and argv decode the arguments and pass them to the overloads for word
 * lists, which hold the logic. An empty answer lets the start go on, while a value is the exit
 * code. pathWords checks no options, so answerCommandLine has to run before it.
 */
#include "app/command_line.h"

#include "platform/file_system.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace quillon::app {

namespace {

constexpr int kUsageError = 2;
const QString kProgramName = QStringLiteral("quillon");
const QString kUsageLine = QStringLiteral("Usage: quillon [options] [image]");
const QString kEndOfOptions = QStringLiteral("--");

// Folders count as well as files, and an absolute word ignores workingFolder. An empty word has to
// be ruled out first, because it would resolve to the working folder itself, which exists.
bool namesFile(const QString& word, const QString& workingFolder)
{
    return !word.isEmpty() && QFileInfo(QDir(workingFolder).filePath(word)).exists();
}

QStringList argumentWords(int argc, char* argv[])
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    return words;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> answerCommandLine(const QStringList& words, const QString& version,
                                     const QString& workingFolder, std::FILE* out, std::FILE* err)
{
    // A path with blanks comes in several words; when they name a file together, none of
    // them is an option.
    if (words.isEmpty() || namesFile(words.join(QLatin1Char(' ')), workingFolder))
        return std::nullopt;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quillon lists the Genesis (Mega Drive) cartridge images of a folder or\n"
                       "ZIP archive and starts an emulator on them."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this text and ends."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(versionOption);
    parser.addPositionalArgument(
        QStringLiteral("image"),
        QStringLiteral("An image file to launch; the program ends when the emulator ends."),
        QStringLiteral("[image]"));

    // Words that name existing files are path words even when they begin with "-"; of the
    // others only the two options above are known.
    const QStringList known{QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("-v"),
                            QStringLiteral("--version")};
    // The parser takes the first entry as the program's name and skips it, so a list of one entry
    // means that no option was found.
    QStringList options{kProgramName};
    for (const QString& word : words) {
        if (word == kEndOfOptions)
            break;
        if (!word.startsWith(QLatin1Char('-')) || namesFile(word, workingFolder))
            continue;
        // Whole words are compared, so a joined form such as "-hv" and a lone "-" are unknown too,
        // unless a file has that name.
        if (!known.contains(word)) {
            print(err, kProgramName + QStringLiteral(": unknown option '") + word +
                           QStringLiteral("'\n") + kUsageLine + QLatin1Char('\n'));
            return kUsageError;
        }
        options << word;
    }
    if (options.size() == 1)
        return std::nullopt;
    parser.parse(options);
    // Help is tested first, so it wins when both options are given.
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), kProgramName);
        print(out, text);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        print(out, QStringLiteral("Quillon ") + version + QLatin1Char('\n'));
        return 0;
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char* argv[], const QString& version)
{
    return answerCommandLine(argumentWords(argc, argv), version, QDir::currentPath(), stdout,
                             stderr);
}

QStringList pathWords(const QStringList& words)
{
    QStringList path = words;
    // Only the first "--" goes: the words "--", "a", "--", "b" become "a", "--", "b".
    path.removeOne(kEndOfOptions);
    return path;
}

QStringList pathWords(int argc, char* argv[])
{
    return pathWords(argumentWords(argc, argv));
}

bool commandLineSurvivesText(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        // The test needs the raw bytes, since the decoded words no longer show what the conversion
        // to text has lost.
        if (!platform::nameSurvivesText(QByteArray(argv[i])))
            return false;
    }
    return true;
}

} // namespace quillon::app
