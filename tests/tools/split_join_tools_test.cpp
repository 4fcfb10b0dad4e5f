/*
 * Drives the split and join commands of the Tools menu through a Launch window and checks both the
 * messages and the files that result. A test writes its images to a temporary folder, points the
 * window at it, queues the answers and only then triggers the action, because the command asks for
 * them while it runs. Message and file dialogs are answered by a scripted object, the modal size
 * form by a timer. Failures are provoked with permissions, a directory in a file's place, a
 * vanished source or a lowered file-size limit, and the folder is then searched for leftovers.
 */
#include "tools/split_join_tools.h"

#include "cart/image_builders.h"
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "support/menu_actions.h"
#include "support/test_env.h"
#include "tools/frm_splittam.h"
#include "tools/split_join.h"
#include "window/launch.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace quillon::tools {
namespace {

using platform::BinaryFile;
using platform::ScriptedUserDialogs;

constexpr qint64 kMbit = kMegabitBytes;

// An SMD image holding mbits megabits of cartridge data.
QByteArray smdOfMbits(qint64 mbits, std::uint32_t seed = 1)
{
    // The result is 512 bytes longer than the cartridge data, as the SMD header stands in front;
    // this is why the tests compare data from offset 512 on.
    return test::smdImage(test::plainImage(mbits * kMbit, seed));
}

// Answers the multi-select Open dialog with a list of its own.
class JoinDialogs : public ScriptedUserDialogs
{
public:
    // Stays set until a test changes it, so two commands in a row get the same list. An empty list
    // stands for a cancelled dialog.
    QStringList files;
    QStringList openFiles(const platform::FileDialogRequest& request) override
    {
        // The request is recorded as well as answered, so that a test can check the order, title
        // and folder of the dialogs afterwards.
        requests.push_back({Kind::OpenFile, request.title, {}, request});
        return files;
    }
};

class SplitJoinToolsTest : public ::testing::Test
{
protected:
    void open(const QString& name)
    {
        // The folder comes first, since the name is looked up among its entries. The check after
        // it stops a misspelt or filtered-out name from turning into a command run on nothing.
        launch.setDiret(dir.path());
        launch.SelectRomByName(name);
        ASSERT_EQ(launch.selectedEntry(), name);
    }

    // The split-size dialog, once up, answers with option index (or Cancel for -1).
    void answerSize(int index)
    {
        // Has to be called before the menu action: the action blocks inside the form's own event
        // loop, and that loop is what fires this zero timer. Index 0 is the one-megabit size, so a
        // 3 Mbit image gives three volumes.
        QTimer::singleShot(0, [this, index] {
            auto* form = qobject_cast<frmsplittam*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            // Copied now because the form is gone by the time the test looks at the caption.
            sizeCaption = form->windowTitle();
            if (index < 0) {
                form->CmdCancel_Click();
                return;
            }
            form->tam[index]->click();
            form->cmdOk_Click();
        });
    }

    // Text files to join, named a.txt, b.txt, ... in the order of their texts, in the current
    // folder beside an image (so the Tools menu opens); answers their paths.
    QStringList filesToJoin(const QList<QByteArray>& texts)
    {
        QStringList paths;
        for (qsizetype i = 0; i < texts.size(); ++i)
            paths << dir.write(QLatin1Char(char('a' + i)) + QStringLiteral(".txt"), texts[i]);
        dir.write("game.bin", test::plainImage(kMbit));
        launch.setDiret(dir.path());
        return paths;
    }

    // Looks in the window's list and not on the disk, so a true result shows that the command also
    // refreshed the list.
    bool listed(const QString& name) const { return !launch.List1->findItems(name).isEmpty(); }

    window::Launch launch;
    // Members are built in the order of declaration, so launch must stand above this line.
    // Attaching here means that the tools exist before a test body starts.
    SplitJoinTools& tools = SplitJoinTools::of(launch);
    test::TempFolder dir;
    JoinDialogs dialogs;
    QString sizeCaption;
};

TEST_F(SplitJoinToolsTest, AttachesOnce)
{
    // The fixture has attached the tools already; a second call must find that object. Two of them
    // on one window would mean two handlers for the same menu items.
    EXPECT_EQ(&SplitJoinTools::of(launch), &tools);
    EXPECT_EQ(launch.findChildren<SplitJoinTools*>().size(), 1);
}

TEST_F(SplitJoinToolsTest, SplitWritesTheVolumesAndListsThem)
{
    const QByteArray image = smdOfMbits(3);
    dir.write("sonic.smd", image);
    open("sonic.smd");
    answerSize(0);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_split"));

    EXPECT_EQ(sizeCaption, " Select split size (rom size: 3 Mbit)");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The ROM was splitted in 3 files");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgInformation);
    for (int n = 1; n <= 3; ++n) {
        const QByteArray volume = dir.read(QString("sonic.%1").arg(n));
        ASSERT_EQ(volume.size(), 512 + kMbit);
        // Byte 0 of an SMD header counts 16 KB blocks, and one megabit is 131072 / 16384 = 8 of
        // them. It describes the volume here, not the whole image.
        EXPECT_EQ(volume.at(0), 8);
        // Byte 2 tells that more volumes follow: volumes 1 and 2 carry 0x40, the last one 0.
        EXPECT_EQ(volume.at(2), n < 3 ? 0x40 : 0);
        // The data is cut without being rearranged: volume 2 equals the megabit that starts at 512
        // + 131072 in the source. Comparing inside EXPECT_TRUE keeps a failure from printing both
        // blocks of bytes.
        EXPECT_TRUE(volume.mid(512) == image.mid(512 + (n - 1) * kMbit, kMbit));
    }
    EXPECT_TRUE(dir.read("sonic.smd") == image);
    EXPECT_TRUE(listed("sonic.1"));
    // A null override cursor means that a busy cursor set during the work was taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(launch.findChildren<frmsplittam*>().isEmpty());
}

TEST_F(SplitJoinToolsTest, SplitRefusesAnImageOfOneVolumeAndCancelDoesNothing)
{
    dir.write("one.smd", smdOfMbits(2));
    open("one.smd");
    // The second size takes in the whole 2 Mbit image, which would make a single volume, so the
    // command refuses.
    answerSize(1);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_split"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "You just can split ROMs in parts smaller than it.");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    EXPECT_FALSE(QFile::exists(dir.file("one.1")));

    answerSize(-1);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_split"));
    // The list was not cleared, so a count still at one proves that Cancel adds no message.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.file("one.1")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SplitJoinToolsTest, SplitAsksForEveryTakenVolumeBeforeWriting)
{
    const QByteArray image = smdOfMbits(3);
    dir.write("sonic.smd", image);
    dir.write("sonic.1", "old one");
    dir.write("sonic.2", "old two");
    open("sonic.smd");

    // Yes for sonic.1, No for sonic.2: nothing is touched.
    dialogs.answer(platform::kAnswerYes);
    // The answer Yes for sonic.1 must not take effect by itself. Were each volume written right
    // after its own question, this No would come too late to save the first file.
    dialogs.answer(platform::kAnswerNo);
    answerSize(0);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_split"));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The file '" + dir.file("sonic.1") + "' exists! Overwrite?");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgYesNoQuestion);
    // Two messages and no summary: the command stopped at the No, and even the file that was
    // released keeps its bytes.
    EXPECT_EQ(dir.read("sonic.1"), "old one");
    EXPECT_EQ(dir.read("sonic.2"), "old two");
    EXPECT_FALSE(QFile::exists(dir.file("sonic.3")));

    // Two full volumes and a remainder: the remainder's name is asked about too.
    dir.write("sonic.2", "old two");
    // With sonic.1 gone, only volumes 2 and 3 are taken. That makes two questions, and the summary
    // is then the third message.
    QFile::remove(dir.file("sonic.1"));
    dir.write("sonic.3", "old three");
    dialogs.messages.clear();
    dialogs.answer(platform::kAnswerYes);
    dialogs.answer(platform::kAnswerYes);
    answerSize(0);
    launch.SelectRomByName("sonic.smd");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_split"));
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_TRUE(dialogs.messages[1].text.contains("sonic.3"));
    EXPECT_EQ(dialogs.messages[2].text, "The ROM was splitted in 3 files");
    // Volume 3 starts after two full megabits, at 512 + 2 * 131072 in the source, and runs to its
    // end.
    EXPECT_TRUE(dir.read("sonic.3").mid(512) == image.mid(512 + 2 * kMbit));
}

TEST_F(SplitJoinToolsTest, JoinPutsTheSetTogether)
{
    const QByteArray image = smdOfMbits(3);
    const QString source = dir.write("sonic.bin", image); // no name clash with the result
    {
        // The inner block ends the reader's life before the source is removed below.
        const BinaryFile file(source, BinaryFile::Mode::Read);
        // The volumes are written by the splitting function itself, without the menu. The prefix
        // ends in a dot and the volume number is appended to it, giving sonic.1 to sonic.3.
        WriteSplitVolumes(file, dir.path() + "/sonic.", planSplit(file.length(), kMbit));
    }
    // With the source gone, the joined image can come from the volumes alone.
    QFile::remove(source);
    open("sonic.1");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_join"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "3 file(s) joined");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgInformation);
    // Equality covers the 512 header bytes too: the join has to rebuild the header of the unsplit
    // image, not keep that of volume 1 with its flag and its count of 8.
    EXPECT_TRUE(dir.read("sonic.smd") == image);
    EXPECT_TRUE(listed("sonic.smd"));

    // An existing target: "No" leaves it; "Yes" replaces it.
    dir.write("sonic.smd", "keep me");
    dialogs.messages.clear();
    dialogs.answer(platform::kAnswerNo);
    launch.SelectRomByName("sonic.1");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_join"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The file sonic.smd exists! Do you want to delete it?");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgYesNoCritical);
    EXPECT_EQ(dir.read("sonic.smd"), "keep me");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    dialogs.answer(platform::kAnswerYes);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_join"));
    EXPECT_TRUE(dir.read("sonic.smd") == image);

    // A read-only target is never replaced.
    dir.write("sonic.smd", "read only");
    QFile::setPermissions(dir.file("sonic.smd"), QFile::ReadOwner);
    dialogs.messages.clear();
    dialogs.answer(platform::kAnswerYes);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_join"));
    // The question comes first and is answered Yes; the refusal by the system follows as a second
    // message.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text,
              "The file " + dir.file("sonic.smd") + " cannot be written (Permission denied)!");
    EXPECT_EQ(dir.read("sonic.smd"), "read only");
    QFile::setPermissions(dir.file("sonic.smd"), QFile::ReadOwner | QFile::WriteOwner);
}

// Files of this process may grow to at most limit bytes while it lives; a write beyond that
// fails with the system's "File too large".
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        // The old limit is kept for the destructor, which also makes the copy below carry the
        // unchanged hard limit.
        getrlimit(RLIMIT_FSIZE, &m_old);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write return an error that the command can report, so it must be set before the
        // limit drops.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        // Only the soft limit is lowered. An unprivileged process may raise that again up to the
        // hard limit, whereas a lowered hard limit could not be undone.
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        // The reverse order of the constructor: the limit goes up while the signal is still
        // ignored.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

QStringList filesIn(const QString& folder)
{
    // Hidden entries and directories are included so that a temporary file left by a command would
    // show up. Sorting by name lets the tests compare with a literal list.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

TEST_F(SplitJoinToolsTest, JoinNeverEmptiesItsOwnSourceOrWritesAnEmptySet)
{
    // A flagged SMD image selected on its own: there is no volume 1 to join.
    const QByteArray flagged = test::smdImage(test::plainImage(kMbit), true);
    // Both names have the stem "game", so the join looks for game.1 in either case. A fresh folder
    // for each keeps the first file from being listed beside the second.
    for (const char* name : {"game.smd", "game.01"}) {
        SCOPED_TRACE(name);
        test::TempFolder folder;
        folder.write(name, flagged);
        launch.mnu_showsub[0]->setChecked(true); // all files, so "game.01" is listed
        launch.setDiret(folder.path());
        launch.SelectRomByName(name);
        ASSERT_EQ(launch.selectedEntry(), name);
        dialogs.messages.clear();
        // Yes is queued although no question is expected. A command that did ask would be allowed
        // to go on, and the checks below would then catch the damage.
        dialogs.answer(platform::kAnswerYes);
        EXPECT_TRUE(test::triggerAction(launch, "mnu_join"));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "The file game.1 doesn't exist! Nothing was joined.");
        EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
        EXPECT_TRUE(folder.read(name) == flagged);
        EXPECT_EQ(filesIn(folder.path()), QStringList{name});
    }

    // With a volume 1 beside it, the selected game.smd would be the target: refused untouched.
    dir.write("game.smd", flagged);
    dir.write("game.1", flagged);
    open("game.smd");
    dialogs.messages.clear();
    // Again the most permissive answer is ready; the single message shows that the refusal comes
    // without asking for leave to replace.
    dialogs.answer(platform::kAnswerYes);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_join"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The file game.smd is one of the files to be joined and cannot be replaced!");
    EXPECT_TRUE(dir.read("game.smd") == flagged);
}

TEST_F(SplitJoinToolsTest, JoinThatCannotWriteKeepsTheOldTargetAndNamesTheReason)
{
    dir.write("sonic.1", smdOfMbits(1));
    dir.write("sonic.smd", "old");
    open("sonic.1");
    dialogs.answer(platform::kAnswerYes);
    {
        // The joined image needs 512 + 131072 bytes, so writing starts and fails at 1000. The
        // block ends the limit before the checks run.
        const FileSizeLimit limit(1000);
        EXPECT_TRUE(test::triggerAction(launch, "mnu_join"));
    }
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text,
              "The file " + dir.file("sonic.smd") + " cannot be written (File too large)!");
    EXPECT_EQ(dir.read("sonic.smd"), "old");
    // Neither a partial result nor a temporary file may stay beside the two original files.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"sonic.1", "sonic.smd"}));
}

TEST_F(SplitJoinToolsTest, SplitThatFailsPartWayDeletesTheVolumesItWrote)
{
    dir.write("sonic.smd", smdOfMbits(3));
    QDir(dir.path()).mkdir("sonic.2"); // volume 2 cannot take its name
    open("sonic.smd");
    answerSize(0);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_split"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The file " + dir.file("sonic.2") + " cannot be written (Is a directory)!");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    // The sonic.2 listed here is the directory itself; sonic.1, already written when volume 2
    // failed, has been deleted again.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"sonic.2", "sonic.smd"}));

    // Out of room on the first volume: nothing of the set is left either.
    QDir(dir.path()).rmdir("sonic.2");
    dialogs.messages.clear();
    answerSize(0);
    launch.SelectRomByName("sonic.smd");
    {
        // The limit is 512 + 65536 = 66048 bytes, about half of the 131584 that one volume takes,
        // so the very first volume fails.
        const FileSizeLimit limit(512 + kMbit / 2);
        EXPECT_TRUE(test::triggerAction(launch, "mnu_split"));
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The file " + dir.file("sonic.1") + " cannot be written (File too large)!");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"sonic.smd"});
}

TEST_F(SplitJoinToolsTest, JoinFilesThatFailsLeavesNoDestinationItMade)
{
    const QStringList in = filesToJoin({"alpha", "beta"});
    const QString destination = dir.file("all.bin");

    // A chosen file that has gone.
    dialogs.answerText(destination);
    // The readable file stands first, so the failure comes only at the second one, after there was
    // something to append.
    dialogs.files = QStringList{in[0], dir.file("gone.txt")};
    EXPECT_TRUE(test::triggerAction(launch, "mnu_joinany"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The file " + dir.file("gone.txt") + " cannot be read (No such file or directory)!");
    EXPECT_FALSE(QFile::exists(destination));

    // No room for the whole result.
    dialogs.messages.clear();
    dialogs.answerText(destination);
    dialogs.files = in;
    {
        // "alpha" takes 5 bytes and fits, "alphabeta" takes 9 and does not: the limit is hit on
        // the second file.
        const FileSizeLimit limit(7);
        EXPECT_TRUE(test::triggerAction(launch, "mnu_joinany"));
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The file " + destination + " cannot be written (File too large)!");
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"a.txt", "b.txt", "game.bin"}));
}

TEST_F(SplitJoinToolsTest, JoinFilesAppendsInTheDialogsOrder)
{
    const QStringList in = filesToJoin({"alpha", "beta", "gamma"});
    const QString destination = dir.file("all.bin");
    dialogs.answerText(destination);
    // An order that is not alphabetical, so a command that sorted the names would give
    // "alphabetagamma" instead.
    dialogs.files = QStringList{in[2], in[0], in[1]};
    EXPECT_TRUE(test::triggerAction(launch, "mnu_joinany"));

    EXPECT_EQ(dir.read("all.bin"), "gammaalphabeta");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "3 files were joined!");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    // An assert and not an expect, because the next lines index the list. The destination is asked
    // for before the files.
    ASSERT_GE(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].file.title, "Choose a destination file");
    EXPECT_EQ(dialogs.requests[1].file.title, "Choose multiple files to be appended");
    EXPECT_EQ(dialogs.requests[1].file.folder, dir.path());
    EXPECT_TRUE(listed("all.bin"));

    // A cancelled choice of files leaves a new destination empty and an existing one as it was:
    // the dialog never deletes it.
    dialogs.messages.clear();
    // One name exists from the join above and the other does not, so the same cancelled choice is
    // tried on both kinds of destination.
    for (const char* name : {"all.bin", "new.bin"}) {
        dialogs.answerText(dir.file(name));
        dialogs.files.clear();
        EXPECT_TRUE(test::triggerAction(launch, "mnu_joinany"));
    }
    EXPECT_EQ(dir.read("all.bin"), "gammaalphabeta");
    // Existence is checked apart from the size, so that a missing file cannot pass for an empty
    // one.
    EXPECT_TRUE(QFile::exists(dir.file("new.bin")));
    EXPECT_EQ(dir.read("new.bin").size(), 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // A cancelled destination does nothing at all.
    dialogs.files = QStringList{in[0]};
    EXPECT_TRUE(test::triggerAction(launch, "mnu_joinany"));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace quillon::tools
