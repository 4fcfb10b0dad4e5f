/*
 * Checks which files and links are handed to the desktop's own programs and which are refused.
 * Shell scripts standing in for xdg-mime and xdg-open are put on PATH, so the tests choose the
 * known types and can read back what was opened. Files that could run as programs must be refused
 * both when asking for a handler and when opening.
 */
#include "platform/desktop.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

using test::TempFolder;

// Stand-ins for the desktop's tools, first on PATH: xdg-mime knows plain text and mail links,
// xdg-open records what it was given.
class DesktopTools
{
public:
    DesktopTools() : m_oldPath(qgetenv("PATH"))
    {
        // For a type it doesn't know, the script prints nothing yet exits with 0, so a missing
        // handler has to be recognised by the empty answer, not by the exit code.
        test::writeScript(m_dir.file("xdg-mime"),
                          "#!/bin/sh\n"
                          "[ \"$1 $2\" = \"query default\" ] || exit 1\n"
                          "case \"$3\" in\n"
                          "  text/plain) echo editor.desktop ;;\n"
                          "  application/rtf|text/rtf) echo writer.desktop ;;\n"
                          "  x-scheme-handler/mailto) echo mail.desktop ;;\n"
                          "  *) exit 0 ;;\n"
                          "esac\n");
        // Each argument goes on its own line. The record is written under a name made from the
        // process id and then renamed, so a reader polling for it can't see it half written.
        test::writeScript(
            m_dir.file("xdg-open"),
            "#!/bin/sh\nd=$(dirname \"$0\")\n"
            "printf '%s\\n' \"$@\" > \"$d/opened.$$\" && mv -f \"$d/opened.$$\" \"$d/opened\"\n");
        qputenv("PATH", (m_dir.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    }
    ~DesktopTools() { qputenv("PATH", m_oldPath); }

    // What xdg-open received, once the detached start has written it.
    QString opened() const
    {
        return QString::fromUtf8(test::readRecord(m_dir.file("opened"))).trimmed();
    }
    bool nothingOpened() const { return !QFileInfo::exists(m_dir.file("opened")); }

private:
    TempFolder m_dir;
    QByteArray m_oldPath;
};

// Either the content or the name is enough for a refusal: game.bin starts with the ELF mark and
// notes.txt with #!, while run.sh and tool.py hold plain lines and are told by their endings.
TEST(Desktop, RefusesProgramsScriptsAndDesktopEntries)
{
    TempFolder dir;
    const struct
    {
        const char* name;
        QByteArray bytes;
    } runnable[] = {
        {"game.bin", QByteArray("\x7f"
                                "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0",
                                20)},
        {"notes.txt", "#!/bin/sh\nrm -rf ~\n"},
        {"run.sh", "echo hi\n"},
        {"Sonic.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c x\n"},
        {"setup.exe", QByteArray("MZ\x90\0\3\0\0\0", 8)},
        {"tool.py", "print(1)\n"},
    };
    for (const auto& r : runnable) {
        const QString path = dir.write(r.name, r.bytes);
        EXPECT_TRUE(Desktop::isRunnable(path)) << r.name;
    }
    EXPECT_FALSE(Desktop::isRunnable(dir.write("readme.txt", "Just text.\n")));
    EXPECT_FALSE(Desktop::isRunnable(dir.write("manual.rtf", "{\\rtf1 hello}")));

    DesktopTools tools;
    for (const auto& r : runnable) {
        EXPECT_EQ(Desktop::handlerFor(dir.file(r.name)), QString()) << r.name;
        EXPECT_FALSE(Desktop::open(dir.file(r.name))) << r.name;
    }
    EXPECT_TRUE(tools.nothingOpened());
}

TEST(Desktop, OpensDocumentsAndLinksWithTheirProgram)
{
    TempFolder dir;
    dir.write("read me.txt", "Just text.\n");
    dir.write("data.xyzzy", QByteArray(64, '\x01'));
    DesktopTools tools;

    // A relative name is looked up in the folder given as second argument.
    EXPECT_EQ(Desktop::handlerFor("read me.txt", dir.path()), "editor.desktop");
    EXPECT_EQ(Desktop::handlerFor(dir.file("data.xyzzy")), QString());
    EXPECT_EQ(Desktop::handlerFor(dir.file("missing.txt")), QString());
    EXPECT_EQ(Desktop::handlerFor(dir.path()), QString()); // a folder is no document
    EXPECT_EQ(Desktop::handlerFor("mailto:someone@example.org"), "mail.desktop");
    EXPECT_EQ(Desktop::handlerFor("https://example.org/"), QString());

    EXPECT_FALSE(Desktop::open(dir.file("data.xyzzy")));
    EXPECT_TRUE(tools.nothingOpened());
    EXPECT_TRUE(Desktop::open("read me.txt", dir.path()));
    // The relative name arrives as a full path, and in one piece despite its blank; split at the
    // blank it would have been recorded as two lines.
    EXPECT_EQ(tools.opened(), dir.file("read me.txt"));
}

TEST(Desktop, WithoutTheDesktopToolsNothingOpens)
{
    TempFolder dir;
    const QString path = dir.write("readme.txt", "Just text.\n");
    TempFolder empty;
    const QByteArray old = qgetenv("PATH");
    // An empty folder as the whole PATH means neither tool can be found.
    qputenv("PATH", empty.path().toLocal8Bit());
    EXPECT_EQ(Desktop::handlerFor(path), QString());
    EXPECT_FALSE(Desktop::open(path));
    // PATH belongs to the whole process, so it has to be put back for later tests. The checks
    // above use EXPECT, which lets the run get here even after a failure.
    qputenv("PATH", old);
}

} // namespace
} // namespace quillon::platform
