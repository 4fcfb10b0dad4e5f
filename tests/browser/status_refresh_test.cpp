#include "window/launch.h"
#include "browser/status_refresh.h"
#include "cart/image_builders.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "support/test_env.h"

#include <QFile>
#include <QPixmap>

#include <gtest/gtest.h>

namespace quillon::browser {

namespace {

QByteArray be32(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// A 128 KB cartridge with names, countries "JU", backup RAM 1..8 and a matching ROM range.
QByteArray cartridge()
{
    QByteArray plain = test::plainImage(0x20000);
    test::putAt(plain, 0x120, QByteArray("DOMESTIC GAME").leftJustified(48, ' '));
    test::putAt(plain, 0x150, QByteArray("OVERSEAS GAME").leftJustified(48, ' '));
    test::putAt(plain, 0x1A0, be32(0) + be32(0x1FFFF));
    test::putAt(plain, 0x1B0, QByteArray("RA\xF8\x20", 4) + be32(1) + be32(8));
    test::putAt(plain, 0x1F0, QByteArray("JU "));
    return plain;
}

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
        s.createTabStrip();
        s.createTrackbars();
        launch.setDiret(dir.path());
    }
    ~Window() { services::setThreeButtonAnswerer({}); }
    void refresh(const QString& entry)
    {
        launch.List1->clear();
        launch.List1->addItem(entry);
        launch.List1->setCurrentRow(0);
        launch.ShownEntry = QStringLiteral(" ");
        launch.CheckSelectionChange();
    }
};

} // namespace

TEST(StatusRefresh, CaptionsAndCommandsFollowTheEntryClass)
{
    struct Case
    {
        const char* entry;
        QByteArray bytes;
        bool zip;
        bool readOnly;
        QString title, bits, ram, archive, country;
        bool conv, header, deleteCmd, split, join;
    };
    const QByteArray plain = cartridge();
    const QByteArray smd = test::smdImage(plain);
    const QByteArray split = test::smdImage(plain, true);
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
            if (c.readOnly) {
                QFile::setPermissions(path, QFile::ReadOwner);
            }
        } else {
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
    ASSERT_GE(w.dialogs.messages.size(), 2u);
    EXPECT_EQ(w.dialogs.messages[0].style, platform::kMsgYesNoCritical);
    EXPECT_EQ(w.dialogs.messages[1].style, platform::kMsgPlain) << "the refusal is reported";
    EXPECT_EQ(test::readFile(w.dir.file("other.1")), QByteArray("keep"));
    EXPECT_EQ(w.launch.windowTitle(), QStringLiteral("Quillon"));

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
    w.dialogs.answer(platform::kAnswerYes);
    w.refresh(QStringLiteral("game.1"));
    EXPECT_TRUE(w.dialogs.messages.empty());
    EXPECT_TRUE(test::readFile(w.dir.file("game.1")) == split);
    EXPECT_TRUE(w.launch.mnu_join->isEnabled());
}

TEST(StatusRefresh, EntryWithoutAPictureShowsTheOneBesideTheProgram)
{
    Window w;
    ASSERT_TRUE(test::writeFile(w.dir.file("game.bin"), cartridge()));
    services::DeleteSetting(QStringLiteral("Cartridge"), QStringLiteral("game.bin.pic"));
    QPixmap shown;
    setPreviewSink([&](const QPixmap& picture) { shown = picture; });
    w.launch.mnu_preview->setChecked(true);
    w.refresh(QStringLiteral("game.bin"));
    setPreviewSink({});
    EXPECT_TRUE(w.dialogs.messages.empty());
    EXPECT_FALSE(shown.isNull()) << "quillon.jpg is shipped beside the program";
    EXPECT_EQ(shown.size(), QSize(320, 224));
}

TEST(StatusRefresh, PatchBoxAndEmptyLists)
{
    Window w;
    ASSERT_TRUE(test::writeFile(w.dir.file("game.bin"), cartridge()));
    ASSERT_TRUE(test::writeFile(w.dir.file("game.bin2"), cartridge()));
    const QString key = services::SettingsSectionKey(QStringLiteral("PATCH"));
    services::RegSaveValue(services::HKEY_CURRENT_USER, key, QStringLiteral("game.bin2|x"),
                           QByteArray("1|a|b"), services::REG_MULTI_SZ);
    w.refresh(QStringLiteral("game.bin"));
    EXPECT_FALSE(w.s.panes.chkIPS->isEnabled());
    w.refresh(QStringLiteral("game.bin2"));
    EXPECT_TRUE(w.s.panes.chkIPS->isEnabled());
    services::RegRemoveValue(services::HKEY_CURRENT_USER, key, QStringLiteral("game.bin2|x"));

    // Entries but no selection: nothing changes.
    w.launch.setWindowTitle(QStringLiteral("kept"));
    w.launch.List1->setCurrentRow(-1);
    UpdateRomStatus(w.launch, w.s);
    EXPECT_EQ(w.launch.windowTitle(), QStringLiteral("kept"));
    w.launch.List1->clear();
    UpdateRomStatus(w.launch, w.s);
    EXPECT_EQ(w.launch.windowTitle(), QStringLiteral("kept"));
}

} // namespace quillon::browser
