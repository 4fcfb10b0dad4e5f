#pragma once

#include "sessions/emulator_panes.h"
#include "sessions/running_check.h"
#include "widgets/tab_strip.h"
#include "widgets/trackbar.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace quillon::window {
class Launch;
}
namespace quillon::platform {
class BinaryFile;
}

namespace quillon::sessions {

inline const QString kSectionSettings = QStringLiteral("Settings");
inline const QString kSectionCartridge = QStringLiteral("Cartridge");

// The emulator sessions attached to the main window: the option panes with their tab strip and
// frame-skip trackbars, the option persistence, the emulator paths and checks, the extra
// command box and the saved games. It fills the window's SessionsHooks.
class EmulatorSessions : public QObject, public window::PaneStatus
{
    Q_OBJECT

public:
    explicit EmulatorSessions(window::Launch& launch);
    ~EmulatorSessions() override;

    window::Launch& launch() const { return m_launch; }

    EmulatorPanes panes;
    std::unique_ptr<widgets::cTab> EmuTabs;
    std::unique_ptr<widgets::CTracBar32> GenSlider;
    std::unique_ptr<widgets::CTracBar32> KGenSlider;

    // ---- start-up and shut-down steps ----
    void createTabStrip();
    void createTrackbars();
    void setPaneDefaults();
    void hookSliders();
    void setPanePictures();
    void paintTabs();
    void releaseTrackbars();
    void releaseTabStrip();

    // ---- panes and strip ----
    void Picture1_GotFocus();
    void Picture1_LostFocus();
    void Picture1_Paint();
    void Picture1_MouseMove(int Button, int Shift, float X, float Y);
    void Picture1_KeyDown(int KeyCode, int Shift);
    void Picture1_MouseDown(int Button, int Shift, float X, float Y);
    void Picture1_Resize();
    void Timer1_Timer();
    void Check1_Click();
    void Check3_Click();
    void Check4_Click();
    void CmdForce_Click();
    void FillCountryCombo(const platform::BinaryFile& file) override;
    // The pane of the current tab becomes the only visible one.
    void switchPaneToCurrentTab();

    // ---- frame-skip sliders ----
    int ProcMsg(qintptr hwnd, int uMsg, qintptr wParam, qintptr lParam);

    // ---- option persistence ----
    void SaveEmuOptions(const QString& section);
    bool LoadCartOptions() override;
    void LoadGeneralOptions() override;
    void mnu_savthiscart_Click();

    // ---- emulator paths, checks, extra command box ----
    void mnu_locateGen_Click();
    void mnu_locatenew_Click();
    void mnu_locateGenecyst_Click();
    void mnu_locateKGen_Click();
    bool CheckFirstRun();
    bool IsEmulatorRunning();
    void txtCmd_KeyPress(int KeyAscii);

    // ---- saved games ----
    void JogosSalvos() override;
    window::PaneStatusControls statusControls() const override;
    void cmdDeletaSave_Click();

    // The titles the running check looks at; the platform's window titles by default.
    void setWindowTitleSource(WindowTitleSource source);

    // The selected file: the current folder and the selected entry's name.
    QString selectedFilePath() const;

private:
    window::Launch& m_launch;
    WindowTitleSource m_titles;

    void connectPaneControls();
    void connectMenus();
    void fillHooks();
    void locate(const QString& title, const QString& fileName, const QString& key);
    void setFrameCount(widgets::CTracBar32& slider, QLabel* label, const QString& text,
                       bool readBack, bool& failed);
};

} // namespace quillon::sessions
