// The commands that change a user's image, run through the window's menus under one failing or
// killing system call after another: the files are always the old bytes or the new ones, a
// failure is told, and nothing is left beside them once the program has started again.
#include "cart/image_builders.h"
#include "cart/rom_layout.h"
#include "platform/change_journal.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "support/fault_sweep.h"
#include "support/menu_actions.h"
#include "support/test_env.h"
#include "tools/frm_header.h"
#include "tools/frm_lista.h"
#include "tools/frm_splittam.h"
#include "tools/kept_checksums.h"
#include "tools/properties_commands.h"
#include "tools/rom_list_generator.h"
#include "tools/rom_tools.h"
#include "tools/split_join_tools.h"
#include "widgets/cmdx.h"
#include "window/launch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <unistd.h>

namespace quillon::tools {
namespace {

using test::SweepChild;

constexpr qint64 kBlock = cart::kSmdBlockSize;
// 131072 bytes times 8 is 1048576 bits, one megabit; the split and join entries size their volumes
// by it.
constexpr qint64 kMbit = 131072;

void put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    test::writeFile(folder + QLatin1Char('/') + name, bytes);
}

// Both names share the same bytes afterwards: a write through one shows in the other, while a
// rename over one leaves the other on the old file. Watching both therefore tells these two ways
// of saving apart.
void hardLink(const QString& folder, const QString& from, const QString& to)
{
    ::link(QFile::encodeName(folder + QLatin1Char('/') + from).constData(),
           QFile::encodeName(folder + QLatin1Char('/') + to).constData());
}

// An SMD image whose header checksum is wrong.
QByteArray wrongChecksumImage()
{
    QByteArray plain = test::plainImage(2 * kBlock, 7);
    // The checksum field of a Mega Drive header lies at 0x18E. It has to be overwritten in the
    // plain image, since the SMD form interleaves the bytes and the field is no longer in one
    // piece there.
    test::putAt(plain, 0x18E, QByteArray("\x12\x34", 2));
    return test::smdImage(plain);
}

// Answers the file dialogs, one after another, with these names in the folder of the trial.
void answerFiles(platform::ScriptedUserDialogs& d, std::initializer_list<const char*> names)
{
    // The names must stand in the order in which the command opens its dialogs, as each dialog
    // takes the next answer.
    for (const char* name : names)
        d.answerText(SweepChild::file(QLatin1String(name)));
}

// Once the command's modal dialog of type Form is up, fill acts on it.
template <typename Form> void onModal(std::function<void(Form&)> fill)
{
    // Queued before the command starts and fired by the event loop of its modal dialog. The
    // function is captured by copy because this call has returned by then. If no dialog of type
    // Form is on top, nothing is done.
    QTimer::singleShot(0, [fill] {
        if (auto* form = qobject_cast<Form*>(QApplication::activeModalWidget()))
            fill(*form);
    });
}

// One command: the files it finds, the item chosen, and how the child answers its dialogs.
struct ToolCommand
{
    // Serves as the key in commandNamed, as the value handed to the child process and as part of
    // the generated test name, so it has to be unique and made of letters and digits.
    const char* name;
    const char* item;
    const char* entry;   // selected before the item is chosen; "" for none
    QStringList watched; // all old or all new after every trial
    // Runs in the parent process, on an emptied folder, before a trial.
    std::function<void(const QString& folder)> prepare;
    // Runs in the child just before the item is chosen; it queues answers and timers for dialogs
    // that are not open yet.
    std::function<void(platform::ScriptedUserDialogs&)> answer;
};

const std::vector<ToolCommand>& commands()
{
    // Built on the first call and kept to the end of the process, so the references given out by
    // commandNamed stay valid.
    static const std::vector<ToolCommand> table = {
        {"convert",
         "mnu_convMD",
         "game.bin",
         {"other.md", "link.md"},
         [](const QString& f) {
             put(f, "game.bin", test::plainImage(2 * kBlock));
             // The name the conversion would take by default is occupied, which leads to the
             // message and then to a file dialog, where other.md is chosen.
             put(f, "game.md", "taken");
             put(f, "other.md", "the old target");
             hardLink(f, "other.md", "link.md");
         },
         [](platform::ScriptedUserDialogs& d) {
             d.answer(platform::kAnswerOk); // "The ROM game.md exists!"
             answerFiles(d, {"other.md"});
         }},
        {"split",
         "mnu_split",
         "sonic.smd",
         {"sonic.1", "sonic.2", "sonic.3"},
         [](const QString& f) {
             // The first split size is one megabit, so these three megabits replace all three old
             // volumes. A fault at the second one tests whether the first goes back to its old
             // bytes.
             put(f, "sonic.smd", test::smdImage(test::plainImage(3 * kMbit)));
             for (const char* n : {"sonic.1", "sonic.2", "sonic.3"})
                 put(f, QLatin1String(n), QByteArray("old volume ") + n);
         },
         [](platform::ScriptedUserDialogs& d) {
             onModal<frmsplittam>([](frmsplittam& form) {
                 form.tam[0]->click();
                 form.cmdOk_Click();
             });
             // The three questions match the three old volumes put in the folder; with fewer
             // answers the command would not reach its writes.
             for (int i = 0; i < 3; ++i)
                 d.answer(platform::kAnswerYes); // each old volume may go
         }},
        {"join",
         "mnu_join",
         "sonic.1",
         {"sonic.smd", "joined.smd"},
         [](const QString& f) {
             const QByteArray plain = test::plainImage(2 * kMbit, 3);
             // The first volume is flagged as having a successor and the second is not, as in a
             // set made by splitting.
             put(f, "sonic.1", test::smdImage(plain.left(kMbit), true));
             put(f, "sonic.2", test::smdImage(plain.mid(kMbit), false));
             put(f, "sonic.smd", "the old joined file");
             hardLink(f, "sonic.smd", "joined.smd");
         },
         [](platform::ScriptedUserDialogs& d) { d.answer(platform::kAnswerYes); }},
        {"header",
         "mnu_header",
         "game.smd",
         {"game.smd", "sym.smd"},
         [](const QString& f) {
             put(f, "game.smd", test::smdImage(test::plainImage(2 * kBlock, 5)));
             // The link holds a relative target, so it resolves inside the trial's folder. Reading
             // sym.smd shows the bytes that game.smd has at that moment.
             QFile::link(QStringLiteral("game.smd"), f + QStringLiteral("/sym.smd"));
         },
         [](platform::ScriptedUserDialogs&) {
             onModal<frmHeader>([](frmHeader& form) {
                 form.DomesticName->setText(QStringLiteral("A NEW DOMESTIC NAME"));
                 form.OverName->setText(QStringLiteral("A NEW OVERSEAS NAME"));
                 form.ChkJapan->setChecked(true);
                 // A click and not setChecked, so that a handler of the clicked signal runs too.
                 form.chkSplit->click();
                 emit form.Command1->Click();
                 // Without the reject, the modal loop would go on after a failed save and the
                 // child would never come to its report.
                 if (form.isVisible()) // a failure leaves it open
                     form.reject();
             });
         }},
        {"fixcrc",
         "mnu_crc",
         "game.smd",
         {"game.smd", "copy.smd"},
         [](const QString& f) {
             put(f, "game.smd", wrongChecksumImage());
             hardLink(f, "game.smd", "copy.smd");
         },
         [](platform::ScriptedUserDialogs&) {
             // This question does not go through the scripted dialogs, so it gets an answerer of
             // its own. It is not taken back, as the child process runs a single command.
             services::setThreeButtonAnswerer(
                 [](const services::ThreeButtonQuestion&) { return platform::kAnswerYes; });
         }},
        {"restorecrc",
         "mnu_getcrc",
         "game.smd",
         {"game.smd"},
         [](const QString& f) { put(f, "game.smd", wrongChecksumImage()); },
         [](platform::ScriptedUserDialogs& d) { d.answer(platform::kAnswerYes); }},
        {"applyips",
         "mnu_aplicaIPS",
         "",
         {"game.bin", "alias.bin"},
         [](const QString& f) {
             put(f, "game.bin", test::plainImage(2 * kBlock, 9));
             hardLink(f, "game.bin", "alias.bin");
             // Two IPS records, each a 3-byte offset, a 2-byte length and the data: "new" at
             // 0x000100 and "up" at 0x005000. The second lies in the other 16 KB half of the
             // image. The explicit length of 20 is needed because the zeros inside would otherwise
             // end the literal after "PATCH".
             put(f, "p.ips",
                 QByteArray("PATCH\x00\x01\x00\x00\x03new\x00\x50\x00\x00\x02up", 20) + "EOF");
         },
         [](platform::ScriptedUserDialogs& d) {
             answerFiles(d, {"p.ips", "game.bin"});
         }},
        {"createips",
         "mnu_criaIPS",
         "",
         {"game.ips"},
         [](const QString& f) {
             const QByteArray plain = test::plainImage(2 * kBlock, 11);
             QByteArray changed = plain;
             // Seven bytes differ between the two images, so the new patch has something to record
             // and cannot equal the old one.
             test::putAt(changed, 0x300, "changed");
             put(f, "orig.bin", plain);
             put(f, "game.bin", changed);
             put(f, "game.ips", "the old patch");
         },
         [](platform::ScriptedUserDialogs& d) {
             answerFiles(d, {"orig.bin", "game.bin", "game.ips"});
         }},
        {"romlist",
         "mnu_lista",
         "",
         {"romlist.txt"},
         [](const QString& f) {
             put(f, "a.bin", test::plainImage(2 * kBlock, 12));
             put(f, "romlist.txt", "the old list");
         },
         [](platform::ScriptedUserDialogs& d) {
             answerFiles(d, {"romlist.txt"});
             onModal<frmLista>([](frmLista& form) {
                 form.setScriptText(QStringLiteral("-BOL-%file% %crc%;-EOL-"));
                 form.Command2_Click();
                 // As with the header form, a dialog left open would keep the child in its modal
                 // loop.
                 if (form.isVisible()) // a failure leaves it open
                     form.reject();
             });
         }},
    };
    return table;
}

const ToolCommand& commandNamed(const QString& name)
{
    for (const ToolCommand& c : commands())
        if (name == QLatin1String(c.name))
            return c;
    // An unknown or unset name falls back to the first entry, convert; a misspelt name in the
    // lists of parameters would thus run that command.
    return commands().front();
}

} // namespace

// The child of the sweeps: the command the environment names, chosen through the menus of a
// window as the program builds it, with the answers of the command's table.
TEST(ToolFaultChild, DISABLED_RunsTheCommand)
{
    // An ordinary run passes over this test by its DISABLED_ name. If it is asked for outside a
    // sweep, there is no folder or fault to work with and it skips itself.
    if (!SweepChild::enter())
        GTEST_SKIP();
    const ToolCommand& command = commandNamed(qEnvironmentVariable("QUILLON_SWEEP_COMMAND"));
    window::Launch launch;
    // The tool objects must be attached before the item is triggered, since they carry out the
    // commands behind the menu.
    RomTools::of(launch);
    SplitJoinTools::of(launch);
    PropertiesCommands::of(launch);
    RomListGenerator::of(launch);
    platform::ScriptedUserDialogs dialogs;
    launch.setDiret(SweepChild::folder());
    if (*command.entry)
        launch.SelectRomByName(QLatin1String(command.entry));
    // Last step before the action: the timers set here must still be waiting when the dialog's
    // event loop starts.
    command.answer(dialogs);
    const bool chosen = test::triggerAction(launch, QLatin1String(command.item));
    // The parent sees the child's messages through this text alone. A child killed by its fault
    // never gets here, so the sweeps ask for a report only from survivors.
    SweepChild::report((chosen ? QString() : QStringLiteral("not chosen\n")) +
                       dialogs.messageTexts().join(QLatin1Char('\n')));
}

namespace {

// A command and the action of its faults ("EIO", "KILL", ...).
class ToolFaults : public ::testing::TestWithParam<std::tuple<const char*, const char*>>
{
protected:
    const ToolCommand& command() const
    {
        return commandNamed(QLatin1String(std::get<0>(GetParam())));
    }
    QString action() const { return QLatin1String(std::get<1>(GetParam())); }

    void prepare() const
    {
        // Each trial starts from the same files, whatever the one before it left behind.
        place.clear();
        command().prepare(place.folder());
        // The checksum to restore is kept by the program outside the image, so it is saved as a
        // fresh start in this place would do it. It is set again for each trial because a
        // successful restore may use it up.
        if (command().name == QStringLiteral("restorecrc"))
            place.asNextStart([] { saveKeptChecksum(QStringLiteral("game.smd"), 0xBEEF); });
    }

    QStringList contents() const
    {
        QStringList texts;
        // The texts follow the order of watched, so two states compare entry by entry. Hex digits
        // carry zero and non-ASCII bytes through QString unchanged.
        for (const QString& name : command().watched)
            texts << QString::fromLatin1(test::readFile(place.file(name)).toHex());
        return texts;
    }

    bool keptValueLeft() const
    {
        bool kept = false;
        // The callback returns nothing here, so the answer comes out through the captured
        // reference.
        place.asNextStart([&kept] { kept = hasKeptChecksum(QStringLiteral("game.smd")); });
        return kept;
    }

    void sweep(const QStringList& calls, const QStringList& actions,
               const std::function<void(const test::SweepTrial&)>& check) const
    {
        // The child reads this variable to find its command, so it is set for the length of the
        // sweep and removed afterwards.
        qputenv("QUILLON_SWEEP_COMMAND", command().name);
        // The string must match the suite and test name of the child above; prepare is handed over
        // so that it can run before a trial.
        test::sweepFaults(
            QStringLiteral("ToolFaultChild.DISABLED_RunsTheCommand"), place, calls, actions,
            [this] { prepare(); }, check);
        qunsetenv("QUILLON_SWEEP_COMMAND");
    }

    test::SweepPlace place;
};

TEST_P(ToolFaults, OneFaultAtAnyCallLeavesTheOldBytesOrTheNew)
{
    prepare();
    const QStringList oldState = contents();
    // A fault on no call: the command's clean run gives the new bytes.
    QStringList newState;
    QStringList names;
    // The clean run goes through the same child process as the faulted ones, so its bytes and file
    // names are a fair measure for them.
    sweep({QStringLiteral("none")}, {QStringLiteral("EIO")}, [&](const test::SweepTrial& trial) {
        newState = contents();
        names = place.names();
        EXPECT_FALSE(trial.report.contains(QStringLiteral("not chosen")) ||
                     trial.report.contains(QStringLiteral("error")))
            << trial.report.toStdString();
    });
    // If old and new were equal, the checks below could not tell a finished command from one that
    // did nothing.
    ASSERT_NE(newState, oldState) << "the command changed nothing";

    int trials = 0;
    sweep({QStringLiteral("open"), QStringLiteral("write"), QStringLiteral("pwrite"),
           QStringLiteral("fsync"), QStringLiteral("rename"), QStringLiteral("unlink"),
           QStringLiteral("ftruncate"), QStringLiteral("link")},
          {action()}, [&](const test::SweepTrial& trial) {
              ++trials;
              const QStringList now = contents();
              // A child that survived with the old bytes has failed and must have said so, with
              // the system's text for EIO. If it survived with other bytes, they must be the
              // complete new ones. A killed child may leave a mixture at this point.
              if (!trial.killed && now == oldState) {
                  EXPECT_TRUE(trial.report.contains(QStringLiteral("Input/output error")))
                      << "a failure nobody was told: " << trial.report.toStdString();
              } else if (!trial.killed) {
                  EXPECT_EQ(now, newState) << trial.report.toStdString();
              }
              // This is the recovery done at the next start. After a kill in the middle of a
              // split, for example, one volume may be new and two old; only from here on must the
              // set be uniform.
              place.asNextStart([] { platform::clearUnfinishedChanges(); });
              const QStringList settled = contents();
              EXPECT_TRUE(settled == oldState || settled == newState);
              // The same names are right for failure and success alike, because prepare has
              // already put a file at each output's name. An extra name would be a temporary file.
              EXPECT_EQ(place.names(), names);
              EXPECT_TRUE(place.records().isEmpty()) << test::joined(place.records());
              if (command().name == QStringLiteral("restorecrc")) {
                  // Order matters in this command: the kept value may be dropped only once the
                  // image has the restored checksum, or a kill between the two would lose it.
                  EXPECT_TRUE(keptValueLeft() || settled == newState)
                      << "the kept value went before the image held it";
              }
          });
    // Guards against a sweep that injects nothing, in which case the checks above would never run
    // and the test would pass.
    EXPECT_GT(trials, 10);
}

// A fixture name of its own lets this test be instantiated with other commands and faults than the
// general sweep.
class ToolFullDisk : public ToolFaults
{
};

// A full disk at any write or sync of the output: the message names the system's reason.
TEST_P(ToolFullDisk, IsToldWithItsReason)
{
    prepare();
    const QStringList oldState = contents();
    int told = 0;
    sweep({QStringLiteral("write"), QStringLiteral("pwrite"), QStringLiteral("fsync")}, {action()},
          [&](const test::SweepTrial& trial) {
              // New bytes mean that the command got through in spite of the fault, so there is no
              // failure to report.
              if (contents() != oldState)
                  return;
              ++told;
              EXPECT_TRUE(trial.report.contains(QStringLiteral("cannot be written (No space left "
                                                               "on device)!")))
                  << trial.report.toStdString();
          });
    // At least one trial must have ended in a failure; otherwise the message was never checked.
    EXPECT_GT(told, 0);
}

std::string sweepName(const ::testing::TestParamInfo<ToolFaults::ParamType>& info)
{
    // Gives names such as "convert_EIO"; GoogleTest accepts letters, digits and underscores here
    // and needs each name to be unique.
    return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
}

// Nine commands times two faults give 18 tests. EIO tests the error paths of a living process,
// KILL the recovery at the next start.
INSTANTIATE_TEST_SUITE_P(Commands, ToolFaults,
                         ::testing::Combine(::testing::Values("convert", "split", "join", "header",
                                                              "fixcrc", "restorecrc", "applyips",
                                                              "createips", "romlist"),
                                            ::testing::Values("EIO", "KILL")),
                         sweepName);
INSTANTIATE_TEST_SUITE_P(Commands, ToolFullDisk,
                         ::testing::Combine(::testing::Values("createips", "applyips", "romlist"),
                                            ::testing::Values("ENOSPC")),
                         sweepName);

} // namespace
} // namespace quillon::tools
