/*
 * Registers file types and checks both results: the class and extension keys in the registry, and
 * the MIME package, desktop entry and default applications list that a Linux desktop reads. The
 * fixture points the registry and the XDG folders at a temporary folder, so the user's own
 * settings stay untouched. Most checks compare the written text. The last test runs the real
 * update tool and starts this program again as a worker, to see which type Qt detects for sample
 * files.
 */
#include "services/file_types.h"

#include "platform/file_association.h"
#include "platform/registry.h"
#include "services/registry_access.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>

using namespace quillon::services;
using quillon::platform::desktopExecLine;
using quillon::platform::Registry;
using quillon::test::readFile;
using quillon::test::TempFolder;
using quillon::test::writeFile;
using quillon::test::writeScript;

namespace {

// No test puts a program at this path. It only has to appear in the commands that are written.
const QString kProgram = QStringLiteral("/opt/quillon/quillon");

// Temporary registry, data and configuration folders for one test.
class FileTypes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown restores these by position, so the order here must match the indexes 0, 1 and 2
        // there.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "PATH"})
            m_saved.append(qgetenv(name));
        // This must come before the first registration; otherwise the keys would go to the default
        // registry file. TearDown switches back to that file.
        Registry::useFile(m_dir.file("registry.sqlite3"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.file("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.file("config")));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_saved[0]);
        qputenv("XDG_CONFIG_HOME", m_saved[1]);
        qputenv("PATH", m_saved[2]);
        Registry::useDefaultFile();
    }

    // Stand-ins for the desktop's update tools, which record their arguments.
    void useStandInTools()
    {
        // PATH is then cut down to this one folder, so the real tools cannot be found. Each script
        // therefore sets a PATH of its own, or it would not find cat and mv. A run adds one line
        // to the log: the tool's name and its arguments.
        QDir().mkpath(m_dir.file("bin"));
        for (const char* tool : {"update-mime-database", "update-desktop-database"})
            // The log is rewritten whole under a temporary name and renamed.
            writeScript(
                m_dir.file(QStringLiteral("bin/") + tool),
                QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\nlog='%2'\n"
                               "{ cat \"$log\" 2>/dev/null; echo \"%1 $*\"; } > \"$log.$$\"\n"
                               "mv -f \"$log.$$\" \"$log\"\n")
                    .arg(tool, m_dir.file("tools.log"))
                    .toUtf8());
        qputenv("PATH", QFile::encodeName(m_dir.file("bin")));
    }

    QString defaultValue(const QString& keyPath)
    {
        std::optional<QByteArray> value;
        if (RegGetValue(HKEY_CLASSES_ROOT, keyPath, QString(), value) != 0 || !value)
            return "<none>";
        return QString::fromUtf8(*value);
    }

    QByteArray mimePackage() { return readFile(m_dir.file("data/mime/packages/quillon.xml")); }
    QByteArray desktopFile() { return readFile(m_dir.file("data/applications/quillon.desktop")); }
    QByteArray mimeapps() { return readFile(m_dir.file("config/mimeapps.list")); }

    void registerAll()
    {
        // Registers the menu's types in the order of the list, which is also the order of the
        // types in the desktop entry.
        for (const FileTypeMenuItem& item : FileTypeMenuItems())
            RegisterFileType(item.className, item.extension, kProgram);
    }

    TempFolder m_dir;
    QList<QByteArray> m_saved;
};

} // namespace

TEST_F(FileTypes, MenuItems)
{
    const QList<FileTypeMenuItem>& items = FileTypeMenuItems();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].menuName, "mnu_regbin");
    EXPECT_EQ(items[0].caption, "Super Magic Drive &Binary (BIN)");
    EXPECT_EQ(items[1].className, "Genesis ROM (interleaved)");
    EXPECT_EQ(items[2].caption, "Super Magic Drive &Splitted (1)");
    EXPECT_EQ(items[2].extension, "1");
    EXPECT_EQ(items[3].menuName, "mnu_regmd");
    EXPECT_EQ(items[3].className, "Genesis ROM (game doctor)");
}

TEST_F(FileTypes, WritesTheClassAndExtensionKeys)
{
    useStandInTools();
    RegisterFileType("Genesis ROM (splitted)", "1", kProgram);
    // The extension may come with or without its dot: "1" is stored under .1 and ".smd" under
    // .smd, never with two dots.
    RegisterFileType("Genesis ROM (interleaved)", ".smd", kProgram);

    EXPECT_EQ(defaultValue("Genesis ROM (splitted)"), "Genesis ROM (splitted)");
    // The path is in lower case on purpose: keys are found whatever their case.
    EXPECT_EQ(defaultValue("genesis rom (splitted)\\shell\\open\\command"),
              "\"/opt/quillon/quillon\" \"%1\"");
    EXPECT_EQ(defaultValue(".1"), "Genesis ROM (splitted)");
    EXPECT_EQ(defaultValue(".2"), "<none>");
    EXPECT_EQ(defaultValue(".smd"), "Genesis ROM (interleaved)");
    EXPECT_EQ(defaultValue("..smd"), "<none>");

    // Other values under those keys stay.
    RegSaveValue(HKEY_CLASSES_ROOT, ".1", "Content Type", "x", REG_SZ);
    // Registering again with another program replaces the open command but keeps the foreign
    // value. The empty name in the list below is the default value.
    RegisterFileType("Genesis ROM (splitted)", "1", "/usr/bin/quillon");
    EXPECT_EQ(defaultValue("Genesis ROM (splitted)\\shell\\open\\command"),
              "\"/usr/bin/quillon\" \"%1\"");
    QStringList names;
    ASSERT_TRUE(RegListValueNames(HKEY_CLASSES_ROOT, ".1", names));
    EXPECT_EQ(names, (QStringList{"", "Content Type"}));
}

TEST_F(FileTypes, OpenCommand)
{
    EXPECT_EQ(FileTypeOpenCommand("/opt/My Games", "quillon"), "\"/opt/My Games/quillon\" \"%1\"");
    // The root folder already ends in a slash, so no second one may be added.
    EXPECT_EQ(FileTypeOpenCommand("/", "quillon"), "\"/quillon\" \"%1\"");
}

TEST_F(FileTypes, ExecLineQuotesTheProgramPath)
{
    // Two rules apply in turn. Quoting puts a backslash before a quote, dollar sign, backquote or
    // backslash; the desktop file's string format then doubles every backslash. One backslash in
    // the path thus becomes two and then four. A percent sign is doubled because a single one
    // starts a field code such as %f, and a line break is written as \n.
    const struct
    {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/quillon/quillon", R"("/opt/quillon/quillon" %f)"},
        {"/home/ann/My Games/quillon", R"("/home/ann/My Games/quillon" %f)"},
        {"/x/\"q\"", R"("/x/\\"q\\"" %f)"},
        {"/x/$HOME`id`", R"("/x/\\$HOME\\`id\\`" %f)"},
        {"/x/back\\slash", R"("/x/back\\\\slash" %f)"},
        {"/x/100%", R"("/x/100%%" %f)"},
        {"/x/new\nline", R"("/x/new\nline" %f)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecLine(c.path), c.exec) << c.path;
}

TEST_F(FileTypes, InstallsTheDesktopAssociationAndRepeatsExactly)
{
    useStandInTools();
    QDir().mkpath(m_dir.file("config"));
    // Entries of other programs that must survive. The new defaults have to join the existing
    // first section, before its blank line, and not start a second one.
    const QByteArray foreign = "[Default Applications]\n"
                               "text/markdown=org.gnome.TextEditor.desktop;\n"
                               "\n"
                               "[Added Associations]\n"
                               "image/png=viewer.desktop;\n";
    writeFile(m_dir.file("config/mimeapps.list"), foreign);

    registerAll();
    // Copies from the first round. The second round must reproduce all three files byte for byte,
    // with no entry added twice.
    const QByteArray package = mimePackage();
    const QByteArray desktop = desktopFile();
    const QByteArray defaults = mimeapps();

    EXPECT_TRUE(desktop.contains("\nExec=\"/opt/quillon/quillon\" %f\n"));
    // It stands in for the installed entry, icon included.
    EXPECT_TRUE(desktop.contains("\nIcon=quillon\n"));
    EXPECT_TRUE(desktop.contains("\nMimeType=application/x-quillon-bin;application/x-quillon-smd;"
                                 "application/x-quillon-1;application/x-quillon-md;\n"));
    // The new lines are sorted by type name, unlike the desktop entry, which keeps the menu's
    // order: bin, smd, 1, md.
    EXPECT_EQ(defaults, "[Default Applications]\n"
                        "text/markdown=org.gnome.TextEditor.desktop;\n"
                        "application/x-quillon-1=quillon.desktop;\n"
                        "application/x-quillon-bin=quillon.desktop;\n"
                        "application/x-quillon-md=quillon.desktop;\n"
                        "application/x-quillon-smd=quillon.desktop;\n"
                        "\n"
                        "[Added Associations]\n"
                        "image/png=viewer.desktop;\n");
    // Markdown and manual pages keep their files unless the content is an image.
    EXPECT_TRUE(package.contains("<glob pattern=\"*.md\" weight=\"10\"/>"));
    // A weight of 10 is below the usual 50, so the system's own pattern for the same extension
    // wins by name. The smd pattern has no weight given and keeps the usual one.
    EXPECT_TRUE(package.contains("<glob pattern=\"*.1\" weight=\"10\"/>"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.smd\"/>"));
    // There is no name pattern for bin files, since many unrelated files use that extension; only
    // content can make one a ROM image.
    EXPECT_FALSE(package.contains("*.bin"));
    EXPECT_EQ(package.count("<magic"), 4);
    EXPECT_TRUE(package.contains("<mime-type type=\"text/markdown\">"));
    EXPECT_TRUE(package.contains("<mime-type type=\"application/x-troff-man\">"));

    registerAll();
    EXPECT_EQ(mimePackage(), package);
    EXPECT_EQ(desktopFile(), desktop);
    EXPECT_EQ(mimeapps(), defaults);

    // Four types registered twice make eight runs of each tool. The log is read at once, so the
    // tools must have finished by the time RegisterFileType returns. The line break in the search
    // text makes the folder match to its end.
    const QString log = QString::fromUtf8(readFile(m_dir.file("tools.log")));
    EXPECT_EQ(log.count("update-mime-database " + m_dir.file("data/mime") + "\n"), 8);
    EXPECT_EQ(log.count("update-desktop-database " + m_dir.file("data/applications") + "\n"), 8);
}

TEST_F(FileTypes, WithoutUpdateToolsTheFilesAreStillWritten)
{
    // This folder does not exist, so neither tool can be found. The default applications list does
    // not exist yet either and must be created with its section heading.
    qputenv("PATH", QFile::encodeName(m_dir.file("nothing-here")));
    RegisterFileType("Genesis ROM (binary)", "bin", kProgram);
    EXPECT_TRUE(mimePackage().contains("application/x-quillon-bin"));
    EXPECT_EQ(mimeapps(), "[Default Applications]\napplication/x-quillon-bin=quillon.desktop;\n");
}

// Run by the test below in a process of its own, so its MIME database is read afresh.
TEST(FileTypesWorker, DetectTypes)
{
    // The job is the data folder followed by the sample files, separated by |. In a normal run the
    // variable is not set and the test skips itself.
    const QString job = qEnvironmentVariable("QUILLON_MIME_WORKER");
    if (job.isEmpty())
        GTEST_SKIP() << "started by FileTypes.DesktopTellsImagesFromMarkdownAndManualPages";
    const QStringList parts = job.split(QLatin1Char('|'));
    // This must be set before the first lookup, because Qt loads its MIME data then and keeps it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(parts[0]));
    QMimeDatabase db;
    for (const QString& file : parts.mid(1))
        std::printf("%s=%s\n", qPrintable(QFileInfo(file).fileName()),
                    qPrintable(db.mimeTypeForFile(file).name()));
}

TEST_F(FileTypes, DesktopTellsImagesFromMarkdownAndManualPages)
{
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    registerAll();
    ASSERT_TRUE(QFile::exists(m_dir.file("data/mime/mime.cache")));

    // A plain image with "SEGA" at 0x100 is ours by content, but Qt 6.4 lets the system's own
    // Genesis ROM type win any magic tie-break, so it is left out here.
    QByteArray smdHeader(0x4200, '\0');
    smdHeader[1] = 3;
    smdHeader[8] = char(0xAA);
    smdHeader[9] = char(0xBB);
    smdHeader[10] = 6;
    // In these formats the odd bytes of an image are packed together, so the E and A of "SEGA" at
    // 0x101 and 0x103 land at 0x80 and 0x81. With 0x200 bytes in front, that is 0x280.
    smdHeader.replace(0x280, 2, "EA");
    QByteArray split = smdHeader;
    // The split volume's content differs from the smd sample in this byte alone.
    split[2] = 0x40;
    QByteArray gameDoctor(0x4000, '\0');
    // The same packing without the leading 0x200 bytes: these are the odd letters of "SEGA
    // GENESIS" and the spaces after it.
    gameDoctor.replace(0x80, 8, "EAGNSS  ");

    // The extensions .1 and .md each appear twice, once as an image and once as text, so the name
    // alone cannot give the right answer. The readme contains EA, but not at the offset that
    // counts.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* type;
    } cases[] = {
        {"firmware.bin", QByteArray(0x4000, '\0'), "application/octet-stream"},
        {"game.smd", smdHeader, "application/x-quillon-smd"},
        {"game.1", split, "application/x-quillon-1"},
        {"tool.1", ".TH TOOL 1\n.SH NAME\ntool \\- does things\n", "application/x-troff-man"},
        {"game.md", gameDoctor, "application/x-quillon-md"},
        {"README.md", "# Notes\n\nSome *text* here, EA at no fixed place.\n", "text/markdown"},
    };
    // The data folder must come first, as the worker takes it from there. No path may contain |,
    // which separates the parts.
    QStringList job{m_dir.file("data")};
    for (const auto& c : cases)
        job.append(m_dir.write(QStringLiteral("files/") + c.name, c.bytes));

    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_MIME_WORKER", job.join(QLatin1Char('|')));
    worker.setProcessEnvironment(env);
    // Starts this same test program with a filter that leaves only the worker test.
    worker.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FileTypesWorker.*"});
    ASSERT_TRUE(worker.waitForFinished(60000));
    const QString out = QString::fromUtf8(worker.readAllStandardOutput());
    // The line breaks on both sides make the whole line match, so a longer type name cannot pass
    // for a shorter one. The first result has a line break before it because the test framework
    // prints its own lines first.
    for (const auto& c : cases)
        EXPECT_TRUE(out.contains(QStringLiteral("\n%1=%2\n").arg(c.name, c.type)))
            << c.name << " in\n"
            << out.toStdString();
}
