/*
 * Puts two files in one folder whose byte names differ but read as the same text, then triggers
 * ten tool commands on that one entry. Each command must answer with the single notice and leave
 * names and contents as they were. Both are checked through POSIX calls on raw bytes, since a path
 * held as text could not tell the two files apart. The tools are attached to the launch window
 * before the first command is triggered.
 */
#include "cart/image_builders.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "support/menu_actions.h"
#include "support/test_env.h"
#include "tools/dynamic_patch_tools.h"
#include "tools/frm_lista.h"
#include "tools/properties_commands.h"
#include "tools/rom_list_generator.h"
#include "tools/rom_tools.h"
#include "tools/split_join_tools.h"
#include "widgets/cmdx.h"
#include "window/launch.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace quillon::tools {
namespace {

// The names in folder as bytes (a listing as text would give the two as one).
QList<QByteArray> rawNames(const QString& folder)
{
    QList<QByteArray> names;
    DIR* d = ::opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened leaves d null, so the loop ends at once and the list stays
    // empty.
    while (dirent* e = d ? ::readdir(d) : nullptr)
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, ".."))
            names << QByteArray(e->d_name);
    if (d)
        ::closedir(d);
    // readdir promises no order; sorted, two listings can be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray readRaw(const QByteArray& path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    char buffer[65536];
    // read gives 0 at the end of the file and -1 on an error, and both end the loop. A failed open
    // skips it and yields no bytes, which then fails the comparison with the image.
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

} // namespace

// game\xff.smd is not valid text, and its text names its twin game\xef\xbf\xbd.smd (U+FFFD) as
// well: every tool refuses the name before it reads or writes either file.
TEST(UnheldNames, EveryToolRefusesANameThatMayStandForAnother)
{
    test::TempFolder dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray odd = folder + "/game\xff.smd";
    const QByteArray twin = folder + "/game\xef\xbf\xbd.smd";
    const QByteArray oddBytes = test::smdImage(test::plainImage(2 * cart::kSmdBlockSize, 1));
    const QByteArray twinBytes = test::smdImage(test::plainImage(2 * cart::kSmdBlockSize, 2));
    test::RawNamedFiles files;
    ASSERT_TRUE(files.write(odd, oddBytes));
    ASSERT_TRUE(files.write(twin, twinBytes));

    window::Launch launch;
    RomTools::of(launch);
    SplitJoinTools::of(launch);
    PropertiesCommands::of(launch);
    DynamicPatchTools::of(launch);
    RomListGenerator::of(launch);
    platform::ScriptedUserDialogs dialogs;
    launch.setDiret(dir.path());
    const QString entry = QStringLiteral("game\uFFFD.smd");
    const QString notice = platform::unheldNameNotice(dir.file(entry));
    // Listed once before the first command, so a file that a tool adds, renames or removes shows
    // up as a difference.
    const QList<QByteArray> names = rawNames(dir.path());
    for (const char* item :
         {"mnu_convBIN", "mnu_crc", "mnu_header", "mnu_split", "mnu_join", "mnu_infos", "mnu_patch",
          "mnu_tirapatch", "mnu_ips2dyn", "mnu_lista"}) {
        SCOPED_TRACE(item);
        launch.SelectRomByName(entry);
        ASSERT_EQ(launch.selectedEntry(), entry);
        // Cleared for each command, so the check below sees the messages of this one alone.
        dialogs.messages.clear();
        dialogs.answer(platform::kAnswerYes);
        // Has to be queued before the trigger: a modal list dialog would hold triggerAction in its
        // own event loop, and this call presses its button and closes it from there. With no such
        // dialog open the cast gives null and nothing is done.
        QTimer::singleShot(0, [] {
            if (auto* list = qobject_cast<frmLista*>(QApplication::activeModalWidget())) {
                list->Command2_Click();
                list->reject();
            }
        });
        EXPECT_TRUE(test::triggerAction(launch, QLatin1String(item)));
        // The whole list is compared, so a second message or a question beside the notice fails
        // too.
        EXPECT_EQ(dialogs.messageTexts(), QStringList{notice});
        EXPECT_EQ(rawNames(dir.path()), names);
        EXPECT_EQ(readRaw(odd), oddBytes);
        EXPECT_EQ(readRaw(twin), twinBytes);
    }
}

} // namespace quillon::tools
