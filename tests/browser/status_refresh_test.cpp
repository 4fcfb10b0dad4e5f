/*
 * Writes cartridge images into a temporary folder, selects one as the list's sole entry and checks
 * what the refresh shows, enables, asks and writes back. Window ties a Launch to its sessions, a
 * folder and scripted dialogs, and its refresh() makes the selection count as changed so that the
 * attached update runs. The images come from cartridge() or quietImage(), some of them wrapped by
 * test::smdImage. Answers to questions have to be set before refresh(), since they are asked for
 * during that call.
 */
#include "browser/status_refresh.h"
#include "cart/image_builders.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "support/started_window.h"
#include "support/test_env.h"
#include "window/launch.h"

#include <QFile>
#include <QPixmap>

#include <gtest/gtest.h>

namespace quillon::browser {

namespace {

// Puts the most significant byte first, whatever the byte order of the machine: 0x1FFFF becomes 00
// 01 FF FF.
QByteArray be32(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// A 128 KB cartridge with names, countries "JU", backup RAM 1..8 and a matching ROM range.
QByteArray cartridge()
{
    QByteArray plain = test::plainImage(0x20000);
    // Padding to 48 bytes fills the whole field, as 0x120 + 48 = 0x150, where the next name
    // starts. Nothing that plainImage put there can show through.
    test::putAt(plain, 0x120, QByteArray("DOMESTIC GAME").leftJustified(48, ' '));
    test::putAt(plain, 0x150, QByteArray("OVERSEAS GAME").leftJustified(48, ' '));
    // The end address is inclusive: 0x1FFFF + 1 = 0x20000 bytes, the size of the image, so the
    // size check has nothing to ask.
    test::putAt(plain, 0x1A0, be32(0) + be32(0x1FFFF));
    // The range 1 to 8 is what the tests see as "RAM: 7 bytes", the difference of the two
    // addresses.
    test::putAt(plain, 0x1B0, QByteArray("RA\xF8\x20", 4) + be32(1) + be32(8));
    test::putAt(plain, 0x1F0, QByteArray("JU "));
    return plain;
}

// A 128 KB plain image whose first 16 KB hold nothing but "SEGA" and the ROM range 0..end.
QByteArray quietImage(quint32 end)
{
    QByteArray plain = test::plainImage(0x20000);
    // Blanking comes first, because it also wipes the marker and the range that are then put back.
    // After it, a text search in this area finds just what a test case adds.
    plain.replace(0, 0x4000, QByteArray(0x4000, '\0'));
    test::putAt(plain, 0x100, QByteArray("SEGA"));
    test::putAt(plain, 0x1A0, be32(0) + be32(end));
    return plain;
}

// The order of the members matters: s is built from launch, so launch has to come first, and it is
// destroyed after s.
struct Window
{
    Launch launch;
    sessions::EmulatorSessions s{launch};
    test::TempFolder dir;
    platform::ScriptedUserDialogs dialogs;

    Window()
    {
        // Repair offers of the header checks are declined.
        services::setThreeButtonAnswerer([](const services::ThreeButtonQuestion&) { return 2; });
        attachStatusRefresh(launch, s);
        test::startWindow(launch);
        launch.setDiret(dir.path());
    }
    // The answerer is set through a free function and would outlive this object, so it is taken
    // out here for the next test.
    ~Window() { services::setThreeButtonAnswerer({}); }
    void refresh(const QString& entry)
    {
        launch.List1->clear();
        launch.List1->addItem(entry);
        launch.List1->setCurrentRow(0);
        // A lone blank is not the name of an entry used here, so CheckSelectionChange sees a
        // difference even when the same name is refreshed twice, as other.smd is in a later test.
        launch.ShownEntry = QStringLiteral(" ");
        launch.CheckSelectionChange();
    }
};

} // namespace

// Runs one window per kind of entry: plain, SMD, read-only, split volume, no ROM at all, and a
// member of a ZIP archive.
TEST(StatusRefresh, CaptionsAndCommandsFollowTheEntryClass)
{
    struct Case
    {
        const char* entry;
        QByteArray bytes;
        bool zip;
        bool readOnly;
        QString title, bits, ram, archive, country;
        // The expected enabled state of the conversion menu and of the header, delete, split and
        // join commands.
        bool conv, header, deleteCmd, split, join;
    };
    const QByteArray plain = cartridge();
    const QByteArray smd = test::smdImage(plain);
    // The second argument sets the split flag, which turns the image into the first volume of a
    // set: it can be joined, but not split or converted.
    const QByteArray split = test::smdImage(plain, true);
    // The plain image has 0x20000 bytes, which is 131072 * 8 = 1048576 bits and so "Size: 1 Mb". A
    // read-only file loses the header command but keeps delete and conversion.
    const Case cases[] = {
        {"game.bin", plain, false, false, "Quillon - Domestic Game ", "Size: 1 Mb", "RAM: 7 bytes",
         "Normal Archive", "Japan", true, true, true, false, false},
        {"game.smd", smd, false, false, "Quillon - Domestic Game ", "Size: 1 Mb", "RAM: 7 bytes",
         "Normal Archive", "Japan", true, true, true, true, false},
        {"game.bin", plain, false, true, "Quillon - Domestic Game ", "Size: 1 Mb", "RAM: 7 bytes",
         "Read-only archive", "Japan", true, false, true, false, false},
        {"game.1", split, false, false, "Quillon - Domestic Game ", "Size: 1 Mb", "RAM: 7 bytes",
         "Normal Archive", "Japan", false, true, true, false, true},
        {"notes.txt", QByteArray("hello"), false, false, "Quillon - No valid roms selected",
         "Size: ??? MB", "RAM: ??? bytes", "Normal Archive", "NOT FOUND", false, true, true, false,
         false},
        {"member.bin", QByteArray(), true, false, "Quillon -  ZIP directory", "Size: ??? MB",
         "RAM: ??? bytes", "ZIP file", "NOT FOUND", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Window w;
        const QString path = w.dir.file(QLatin1String(c.entry));
        if (!c.zip) {
            ASSERT_TRUE(test::writeFile(path, c.bytes));
            // The permissions change after the write, which would otherwise fail.
            if (c.readOnly) {
                QFile::setPermissions(path, QFile::ReadOwner);
            }
        } else {
            // No file is written for the ZIP member. The caption has to be in place before the
            // refresh, as nothing else here tells it that the entry lies in an archive.
            w.launch.txtarquivo->setText(window::kZipFileCaption);
        }
        w.refresh(QLatin1String(c.entry));
        Launch& l = w.launch;
        EXPECT_EQ(l.windowTitle(), c.title);
        EXPECT_EQ(l.txtbits->text(), c.bits);
        EXPECT_EQ(l.txtRAM->text(), c.ram);
        EXPECT_EQ(l.txtarquivo->text(), c.archive);
        EXPECT_EQ(w.s.panes.cmbCartLang->currentText(), c.country);
        EXPECT_EQ(l.mnu_conv->menuAction()->isEnabled(), c.conv);
        EXPECT_EQ(l.mnu_header->isEnabled(), c.header);
        // The toolbar button is stricter than the menu item: for notes.txt mnu_header stays
        // enabled while btnheader does not.
        const bool image = !c.zip && QString(c.entry) != QStringLiteral("notes.txt");
        EXPECT_EQ(l.btnheader->isEnabled(), image && !c.readOnly);
        EXPECT_EQ(l.mnu_delete->isEnabled(), c.deleteCmd);
        EXPECT_EQ(l.mnu_split->isEnabled(), c.split);
        EXPECT_EQ(l.mnu_join->isEnabled(), c.join);
        EXPECT_EQ(window::readOnlyMarker(w.s.panes.chkIPS),
                  c.readOnly ? QStringLiteral("read") : QString());
        if (c.readOnly) {
            EXPECT_EQ(l.txtarquivo->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        }
    }
}

TEST(StatusRefresh, LaterVolumeAndSplitRenameOffer)
{
    const QByteArray split = test::smdImage(cartridge(), true);
    Window w;
    ASSERT_TRUE(test::writeFile(w.dir.file("game.1"), split));
    // The second volume is filled with 0x11 and carries no cartridge header, so the RAM size stays
    // unknown.
    ASSERT_TRUE(
        test::writeFile(w.dir.file("game.2"), test::smdImage(QByteArray(0x20000, '\x11'), false)));
    w.refresh(QStringLiteral("game.2"));
    EXPECT_EQ(w.launch.windowTitle(), QStringLiteral("Quillon - Splitted volume"));
    EXPECT_EQ(w.launch.txtRAM->text(), QStringLiteral("RAM: ??? bytes"));

    // A first volume under another name is offered a rename; an existing target is kept.
    ASSERT_TRUE(test::writeFile(w.dir.file("other.smd"), split));
    ASSERT_TRUE(test::writeFile(w.dir.file("other.1"), QByteArray("keep")));
    w.dialogs.answer(platform::kAnswerYes);
    w.refresh(QStringLiteral("other.smd"));
    // The first message offers the rename and the second reports that it was refused, because
    // other.1 already exists.
    ASSERT_GE(w.dialogs.messages.size(), 2u);
    EXPECT_EQ(w.dialogs.messages[0].style, platform::kMsgYesNoCritical);
    EXPECT_EQ(w.dialogs.messages[1].style, platform::kMsgPlain) << "the refusal is reported";
    EXPECT_EQ(test::readFile(w.dir.file("other.1")), QByteArray("keep"));
    EXPECT_EQ(w.launch.windowTitle(), QStringLiteral("Quillon"));

    // With the target out of the way, the same answer now renames other.smd to other.1.
    QFile::remove(w.dir.file("other.1"));
    w.dialogs.messages.clear();
    w.dialogs.answer(platform::kAnswerYes);
    w.refresh(QStringLiteral("other.smd"));
    EXPECT_TRUE(QFile::exists(w.dir.file("other.1")));
    EXPECT_FALSE(QFile::exists(w.dir.file("other.smd")));
}

TEST(StatusRefresh, LoneFirstVolumeKeepsItsSplitFlag)
{
    // A first volume without a second is a set of one: its flag is right, nothing is asked.
    const QByteArray split = test::smdImage(cartridge(), true);
    Window w;
    ASSERT_TRUE(test::writeFile(w.dir.file("game.1"), split));
    // No question is expected. Should one come, the scripted Yes would let the file be changed,
    // and the comparison of its bytes below would notice.
    w.dialogs.answer(platform::kAnswerYes);
    w.refresh(QStringLiteral("game.1"));
    EXPECT_TRUE(w.dialogs.messages.empty());
    EXPECT_TRUE(test::readFile(w.dir.file("game.1")) == split);
    EXPECT_TRUE(w.launch.mnu_join->isEnabled());
}

// Each case gives the file's content, the answer, the question expected and the bytes that must be
// on disk afterwards. The wording depends on whether the file is longer or shorter than the header
// says, on credits found near the start, and on the file being read-only.
TEST(StatusRefresh, SizeDisagreeingWithTheHeaderIsOfferedItsRepairs)
{
    const QByteArray right = quietImage(0x1FFFF);
    const QByteArray longer = quietImage(0xFFFF); // the header says 64 KB of 128 KB
    QByteArray intro = longer;
    // The two letters take up 0x3FFE and 0x3FFF, the last bytes of the 0x4000 that are searched.
    test::putAt(intro, 0x3FFE, QByteArray("by")); // credits end the searched 16 KB
    QByteArray pastSearch = longer;
    // Starts at 0x4000, the first byte past the search, so this image gets the same question as
    // one without credits.
    test::putAt(pastSearch, 0x4000, QByteArray("BY"));
    const QByteArray shorter = quietImage(0x3FFFF); // the header says 256 KB

    const QString destroyed = QStringLiteral(
        "ROM size is wrong! This ROM can be destroyed if you truncate it. Do you want to:");
    const QString introText =
        QStringLiteral("ROM size is wrong! This ROM probably has an intro or trainer, i advise to "
                       "fix the header. Do you want to:");
    const QString shortText =
        QStringLiteral("The ROM is shorter than it should be, according to the header. One of them "
                       "is probably corrupt. Do you want to:");
    const QString readOnlyText =
        QStringLiteral("ROM size is wrong! But you can't fix it while it's read-only!");
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool readOnly;
        // In the cases below, 6 fixes the header, 7 truncates and 2 cancels.
        int answer;
        QString title, text;
        // truncateShown is false just for a writable file that is too short, where there is
        // nothing to cut. actionsEnabled is false for read-only files.
        bool truncateShown, actionsEnabled;
        QByteArray after;
    };
    // A fix rewrites the end address from the real size, so the longer and the shorter image both
    // end up equal to right. Truncating keeps the 0x10000 bytes the header speaks of, from 0xFFFF
    // + 1. Answer 7 on a shorter file changes nothing, and a read-only file stays as it is
    // whatever the answer.
    const Case cases[] = {
        {"fix", longer, false, 6, "Error!", destroyed, true, true, right},
        {"truncate", longer, false, 7, "Error!", destroyed, true, true, longer.left(0x10000)},
        {"cancel", longer, false, 2, "Error!", destroyed, true, true, longer},
        {"intro", intro, false, 2, "Error!", introText, true, true, intro},
        {"credits past the search", pastSearch, false, 2, "Error!", destroyed, true, true,
         pastSearch},
        {"shorter, fix", shorter, false, 6, "    ", shortText, false, true, right},
        {"shorter, no truncate", shorter, false, 7, "    ", shortText, false, true, shorter},
        {"read-only longer", longer, true, 6, "Error!", readOnlyText, true, false, longer},
        {"read-only shorter", shorter, true, 7, "    ", readOnlyText, true, false, shorter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        const QString path = w.dir.file(QStringLiteral("game.bin"));
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        if (c.readOnly)
            QFile::setPermissions(path, QFile::ReadOwner);
        QList<services::ThreeButtonQuestion> asked;
        // Set after w is built, because the constructor of Window installs an answerer of its own
        // that this one has to replace.
        services::setThreeButtonAnswerer([&](const services::ThreeButtonQuestion& q) {
            asked.append(q);
            return c.answer;
        });
        w.refresh(QStringLiteral("game.bin"));
        // Exactly one question may be asked; the assertion also guards the front() below.
        ASSERT_EQ(asked.size(), 1);
        const services::ThreeButtonQuestion& q = asked.front();
        EXPECT_EQ(q.title, c.title);
        EXPECT_EQ(q.text, c.text);
        EXPECT_EQ(q.buttons[0].caption, QStringLiteral("&Fix header"));
        EXPECT_EQ(q.buttons[1].caption, QStringLiteral("&Truncate"));
        EXPECT_EQ(q.buttons[1].visible, c.truncateShown);
        EXPECT_EQ(q.buttons[0].enabled, c.actionsEnabled);
        EXPECT_EQ(q.buttons[1].enabled, c.actionsEnabled);
        // The third button has to be usable in every case, as it is the one way out when the other
        // two are disabled.
        EXPECT_TRUE(q.buttons[2].visible && q.buttons[2].enabled);
        EXPECT_TRUE(test::readFile(path) == c.after);
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

TEST(StatusRefresh, CorruptEmbeddedHeaderIsRepairedOnYes)
{
    const QByteArray good = test::smdImage(cartridge());
    QByteArray corrupt = good;
    // Writing to the copy detaches it from good, which keeps the right block count for the
    // comparison below.
    corrupt[0] = '\0'; // the block count
    for (const int answer : {platform::kAnswerYes, platform::kAnswerNo}) {
        SCOPED_TRACE(answer);
        Window w;
        const QString path = w.dir.file(QStringLiteral("game.smd"));
        ASSERT_TRUE(test::writeFile(path, corrupt));
        // Yes must restore the file to exactly the good image, and No must leave every byte as it
        // was.
        w.dialogs.answer(answer);
        w.refresh(QStringLiteral("game.smd"));
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text,
                  QStringLiteral("The embedded SMD header is corrupt!\nDo you want to fix it?"));
        EXPECT_EQ(w.dialogs.messages[0].style, platform::kMsgYesNoQuestion);
        EXPECT_TRUE(test::readFile(path) == (answer == platform::kAnswerYes ? good : corrupt));
        // The refresh goes on to the header's data.
        EXPECT_EQ(w.launch.windowTitle(), QStringLiteral("Quillon - Domestic Game "));
    }
}

TEST(StatusRefresh, EntryWithoutAPictureShowsTheOneBesideTheProgram)
{
    Window w;
    ASSERT_TRUE(test::writeFile(w.dir.file("game.bin"), cartridge()));
    // A picture stored for this name would be shown instead, so it is removed before the refresh.
    services::DeleteSetting(QStringLiteral("Cartridge"), QStringLiteral("game.bin.pic"));
    QPixmap shown;
    // The sink writes to the local variable shown, so it is taken out again right after the
    // refresh, before that variable goes away.
    setPreviewSink([&](const QPixmap& picture) { shown = picture; });
    // The preview is switched on before the refresh, which is to deliver the picture.
    w.launch.mnu_preview->setChecked(true);
    w.refresh(QStringLiteral("game.bin"));
    setPreviewSink({});
    EXPECT_TRUE(w.dialogs.messages.empty());
    EXPECT_FALSE(shown.isNull()) << "quillon.jpg is shipped beside the program";
    EXPECT_EQ(shown.size(), QSize(320, 224));
}

// One entry name is the beginning of the other: the patch stored for game.bin2 must not enable the
// patch box for game.bin.
TEST(StatusRefresh, PatchBoxAndEmptyLists)
{
    Window w;
    ASSERT_TRUE(test::writeFile(w.dir.file("game.bin"), cartridge()));
    ASSERT_TRUE(test::writeFile(w.dir.file("game.bin2"), cartridge()));
    const QString key = services::SettingsSectionKey(QStringLiteral("PATCH"));
    // The value's name is the entry, a bar and a further part, so the entry has to be compared up
    // to the bar.
    services::RegSaveValue(services::HKEY_CURRENT_USER, key, QStringLiteral("game.bin2|x"),
                           QByteArray("1|a|b"), services::REG_MULTI_SZ);
    w.refresh(QStringLiteral("game.bin"));
    EXPECT_FALSE(w.s.panes.chkIPS->isEnabled());
    w.refresh(QStringLiteral("game.bin2"));
    EXPECT_TRUE(w.s.panes.chkIPS->isEnabled());
    // The value is not part of Window and would still be there for later tests.
    services::RegRemoveValue(services::HKEY_CURRENT_USER, key, QStringLiteral("game.bin2|x"));

    // Entries but no selection: nothing changes.
    w.launch.setWindowTitle(QStringLiteral("kept"));
    w.launch.List1->setCurrentRow(-1);
    // Called directly, since refresh() would select a row first. The title set by hand shows
    // whether anything was rewritten, and the emptied list below must leave it alone too.
    UpdateRomStatus(w.launch, w.s);
    EXPECT_EQ(w.launch.windowTitle(), QStringLiteral("kept"));
    w.launch.List1->clear();
    UpdateRomStatus(w.launch, w.s);
    EXPECT_EQ(w.launch.windowTitle(), QStringLiteral("kept"));
}

} // namespace quillon::browser
