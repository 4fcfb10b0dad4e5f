#pragma once

#include "browser/status_refresh.h"

#include "cart/image_builders.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "sessions/launch_sequence.h"
#include "support/started_window.h"
#include "support/test_env.h"
#include "window/launch.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

// A main window with the sessions and the launch attached, stand-in emulators that record what
// they were given, and a clean store.
namespace quillon::sessions::test {

using quillon::test::TempFolder;

// Each stand-in writes into $STANDIN_LOG/<its file name>/: argv (NUL-separated), cwd, a copy
// of gen.ini (in any letter case), a copy of each argument that names a file (image) and the names
// beside it (beside). Each record is written under a temporary name and renamed, so a record that
// exists is whole. The one named by $STANDIN_WAIT waits for $STANDIN_LOG/go before it ends (30 s
// at most, so a failed test never hangs).
inline const QByteArray kStandInScript =
    "#!/bin/sh\n"
    "d=\"$STANDIN_LOG/$(basename \"$0\")\"; mkdir -p \"$d\"\n"
    "keep() { mv -f \"$d/$1.$$\" \"$d/$1\"; }\n"
    "printf '%s\\0' \"$@\" > \"$d/argv.$$\"; keep argv\n"
    "pwd > \"$d/cwd.$$\"; keep cwd\n"
    "for f in [gG][eE][nN].[iI][nN][iI]; do\n"
    "  [ -f \"$f\" ] && cp \"$f\" \"$d/gen.ini.$$\" && keep gen.ini\n"
    "done\n"
    "for a in \"$@\"; do\n"
    "  if [ -f \"$a\" ]; then\n"
    "    cp -- \"$a\" \"$d/image.$$\"; keep image\n"
    "    ls -- \"$(dirname -- \"$a\")\" > \"$d/beside.$$\"; keep beside\n"
    "  fi\n"
    "done\n"
    "if [ \"$(basename \"$0\")\" = \"$STANDIN_WAIT\" ]; then\n"
    "  n=0; while [ ! -f \"$STANDIN_LOG/go\" ] && [ $n -lt 1500 ]; do sleep 0.02; n=$((n+1)); "
    "done\n"
    "fi\n"
    "exit 0\n";

enum Pane { GenEmPane = 0, GenecystPane = 1, KGenPane = 2 };

// A plain image whose header states its own size, so selecting it asks nothing.
inline QByteArray romImage(qint64 size, std::uint32_t seed = 1)
{
    QByteArray image = quillon::test::plainImage(size, seed);
    const quint32 end = quint32(size - 1);
    const char range[8] = {0, 0, 0, 0, char(end >> 24), char(end >> 16), char(end >> 8), char(end)};
    image.replace(0x1A0, 8, QByteArray(range, 8));
    return image;
}

inline QString patchKey()
{
    return services::SettingsSectionKey(QStringLiteral("PATCH"));
}

inline void clearPatches()
{
    QStringList names;
    if (services::RegListValueNames(services::HKEY_CURRENT_USER, patchKey(), names)) {
        for (const QString& name : names)
            services::RegRemoveValue(services::HKEY_CURRENT_USER, patchKey(), name);
    }
}

inline void storePatch(const QString& name, const QByteArray& data)
{
    services::RegSaveValue(services::HKEY_CURRENT_USER, patchKey(), name, data,
                           services::REG_MULTI_SZ);
}

class LaunchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSettings();
        // Any header question of the status refresh is cancelled.
        services::setThreeButtonAnswerer([](const services::ThreeButtonQuestion&) { return 2; });
        qputenv("STANDIN_LOG", log.path().toLocal8Bit());
        qputenv("STANDIN_WAIT", "");
        const char* names[][2] = {{"Genem", "genem.exe"},
                                  {"Genemnew", "gennew.exe"},
                                  {"Genecyst", "genecyst.exe"},
                                  {"KGen", "kgen.exe"}};
        for (const auto& [key, file] : names) {
            const QString dir = emus.file(QLatin1String(key));
            QDir().mkpath(dir);
            const QString path = dir + QLatin1Char('/') + QLatin1String(file);
            quillon::test::writeScript(path, kStandInScript);
            services::SaveSetting(kSectionSettings, QLatin1String(key), path);
        }
        window = std::make_unique<window::Launch>();
        sessions = new EmulatorSessions(*window);
        browser::attachStatusRefresh(*window, *sessions);
        sequence = attachLaunch(*window, *sessions);
        sessions->setWindowTitleSource([this] { return titles; });
        quillon::test::startWindow(*window);
    }

    void TearDown() override
    {
        window.reset();
        clearSettings();
        services::setThreeButtonAnswerer({});
        qunsetenv("STANDIN_WAIT");
    }

    static void clearSettings()
    {
        clearPatches();
        for (const char* key : {"Genem", "Genemnew", "Genecyst", "KGen", "temp", "ativapatch"})
            services::DeleteSetting(kSectionSettings, QLatin1String(key));
    }

    void showPane(Pane pane)
    {
        sessions->EmuTabs->CurTab(pane);
        sessions->switchPaneToCurrentTab();
    }

    // Opens a folder or archive and selects an entry; the country is pinned to "USA" and the
    // patch box set as asked.
    void select(const QString& location, const QString& entry, bool patches = false)
    {
        window->setDiret(location);
        ASSERT_TRUE(window->SelectRomByName(entry)) << entry.toStdString();
        ASSERT_EQ(window->selectedEntry(), entry);
        pinCountry();
        dialogs.messages.clear();
        sessions->panes.chkIPS->setEnabled(patches);
        sessions->panes.chkIPS->setCheckState(patches ? Qt::Checked : Qt::Unchecked);
    }

    // USA, and no GenEm option boxes checked.
    void pinCountry()
    {
        const EmulatorPanes& p = sessions->panes;
        for (QCheckBox* box : {p.Check1, p.Check2, p.Check3, p.Check4, p.chkmodex})
            box->setCheckState(Qt::Unchecked);
        sessions->panes.cmbCartLang->clear();
        sessions->panes.cmbCartLang->addItem(QStringLiteral("USA"));
    }

    QString emuFolder(const char* key) const { return emus.file(QLatin1String(key)); }

    // What a stand-in recorded; empty when it never ran.
    QStringList argvOf(const char* file) const
    {
        return quillon::test::readArgs(log.file(QLatin1String(file) + QStringLiteral("/argv")));
    }
    QString cwdOf(const char* file) const
    {
        return QString::fromLocal8Bit(log.read(QLatin1String(file) + QStringLiteral("/cwd")))
            .trimmed();
    }
    QByteArray imageSeenBy(const char* file) const
    {
        return log.read(QLatin1String(file) + QStringLiteral("/image"));
    }
    QStringList besideImageOf(const char* file) const
    {
        return QString::fromLocal8Bit(log.read(QLatin1String(file) + QStringLiteral("/beside")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void releaseWaitingEmulator() const { quillon::test::writeFile(log.file("go"), "go"); }

    QStringList journals() const
    {
        return QDir(PatchJournal::folder()).entryList(QDir::Files | QDir::Hidden);
    }

    platform::ScriptedUserDialogs dialogs;
    TempFolder roms;
    TempFolder emus;
    TempFolder log;
    TempFolder temp;
    QStringList titles;
    std::unique_ptr<window::Launch> window;
    EmulatorSessions* sessions = nullptr;
    LaunchSequence* sequence = nullptr;
};

} // namespace quillon::sessions::test
