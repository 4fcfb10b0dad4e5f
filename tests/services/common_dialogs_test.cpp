/*
 * Runs the dialog functions against ScriptedUserDialogs, which hands out queued answers in order
 * and records each request, so no real dialog opens. A test queues an answer, makes the call, then
 * checks both the returned path and the recorded request. A call that finds no answer left counts
 * as a cancel and returns an empty string. The filter tests need no dialog and check plain string
 * conversion.
 */
#include "services/common_dialogs.h"

#include "platform/process_folder.h"
#include "platform/user_dialogs.h"
#include "support/test_env.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillon::platform;
using namespace quillon::services;
using quillon::test::TempFolder;

TEST(CommonDialogs, FilterConversion)
{
    // A filter is a list of name|pattern pairs: each pattern's semicolons become spaces and ;;
    // joins the pairs. *.* turns into *, and a last name without a pattern, as in "Text|*.txt|All
    // files", matches all files.
    const struct
    {
        const char* windows;
        const char* qt;
    } cases[] = {
        {"IPS files|*.ips", "IPS files (*.ips)"},
        {"ROM files|*.md;*.smd;*.bin;*.mgd|All files|*.*",
         "ROM files (*.md *.smd *.bin *.mgd);;All files (*)"},
        {"Super Magic Drive Interleaved (SMD)|*.smd",
         "Super Magic Drive Interleaved (SMD) (*.smd)"},
        {"Text|*.txt|All files", "Text (*.txt);;All files (*)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtFileFilter(c.windows), QString(c.qt)) << c.windows;
}

TEST(CommonDialogs, DefaultExtension)
{
    // Only the first pattern counts, so *.md;*.smd;*.bin gives md. A wildcard, a missing pattern
    // or an empty extension gives no suffix.
    const struct
    {
        const char* filter;
        const char* extension;
    } cases[] = {
        {"IPS files|*.ips", "ips"},
        {"Zipped volumes|*.zip", "zip"},
        {"ROM files|*.md;*.smd;*.bin|All files|*.*", "md"},
        {"All files|*.*", ""},
        {"All files", ""},
        {"No rom|*.", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultExtension(c.filter), QString(c.extension)) << c.filter;
}

TEST(CommonDialogs, OpenPassesItsRequestAndTrims)
{
    ScriptedUserDialogs ui;
    ui.answerText("  /roms/game.bin ");
    EXPECT_EQ(ShowOpenDialog("Choose", "IPS files|*.ips", 0, nullptr, ""), "/roms/game.bin");
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].kind, ScriptedUserDialogs::Kind::OpenFile);
    EXPECT_EQ(ui.requests[0].file.title, "Choose");
    EXPECT_EQ(ui.requests[0].file.folder, ""); // the dialog chooses
    EXPECT_EQ(ui.requests[0].file.defaultSuffix, "ips");
    EXPECT_EQ(ShowOpenDialog("Choose", "IPS files|*.ips", 0, nullptr, ""), ""); // cancel

    // With multiple selection even a single path ends in two NUL characters. They are appended as
    // QChar because a plain C string would end at the first one.
    ui.answerText("/roms/a.1");
    EXPECT_EQ(ShowOpenDialog("Join", "Volumes|*.1", kOfnAllowMultiSelect, nullptr, "/roms"),
              QString("/roms/a.1") + QChar(0) + QChar(0));
}

// The dialog asks before a chosen file may be replaced, and deletes nothing: the file stays
// until the command's new file takes its place, so a command that fails loses nothing.
TEST(CommonDialogs, SaveStartsInTheCurrentFolderAndKeepsTheChosenFile)
{
    TempFolder dir;
    const QString chosen = dir.write("out.ips", "old");
    // The process folder is shared by the whole test program, so it is put back below. The empty
    // folder argument of the first save makes the dialog start there.
    const QString previousFolder = ProcessFolder();
    setProcessFolder(dir.path());
    ScriptedUserDialogs ui;
    ui.answerText(chosen);
    EXPECT_EQ(ShowSaveDialog("Save", "IPS files|*.ips", nullptr, "patch.ips", ""), chosen);
    EXPECT_EQ(dir.read("out.ips"), QByteArray("old"));
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].file.folder, dir.path());
    EXPECT_EQ(ui.requests[0].file.fileName, "patch.ips");
    EXPECT_TRUE(ui.requests[0].file.confirmOverwrite);
    setProcessFolder(previousFolder);

    ui.answerText("");
    EXPECT_EQ(ShowSaveDialog("Save", "Lists|*.qvr", nullptr, "*.qvr", "/x"), "");
    EXPECT_EQ(ui.requests[1].file.fileName, ""); // a pattern is no name
    EXPECT_EQ(ui.requests[1].file.folder, "/x");

    ui.answerText(chosen);
    EXPECT_EQ(ShowSaveDialog("Copy", "BIN|*.bin", nullptr, "game.bin", dir.path(),
                             SaveChoice::KeepExisting),
              chosen);
    EXPECT_EQ(dir.read("out.ips"), QByteArray("old"));
    EXPECT_FALSE(ui.requests.back().file.confirmOverwrite); // the caller asks for its final name
}

TEST(CommonDialogs, FolderBrowser)
{
    ScriptedUserDialogs ui;
    // The spaces around the answer are trimmed off. The second call finds the queue empty and so
    // is a cancel.
    ui.answerText(" /roms ");
    EXPECT_EQ(BrowseForFolderDialog(nullptr, "Choose the destination directory"), "/roms");
    EXPECT_EQ(ui.requests[0].kind, ScriptedUserDialogs::Kind::Folder);
    EXPECT_EQ(ui.requests[0].text, "Choose the destination directory");
    EXPECT_EQ(BrowseForFolderDialog(nullptr, "again"), "");
}
