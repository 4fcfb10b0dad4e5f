#pragma once

#include "window/pane_status.h"

#include "widgets/cmdx.h"
#include "widgets/picture_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace quillon::sessions {

// The emulator option panes and the controls beside them on the main window's work area, built
// from their design values. Every control is public under its design name.
class EmulatorPanes
{
public:
    // Builds every control as a child of the work area.
    explicit EmulatorPanes(QWidget* workArea);

    // The strip's box and its three panes (child frames of the box).
    widgets::PictureBox* Picture1 = nullptr;
    QFrame* TabGen = nullptr;
    QFrame* TabCyst = nullptr;
    QFrame* TabK = nullptr;

    // GenEm
    QCheckBox* chknew = nullptr;
    QWidget* SlidGen = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    widgets::CmdX* CmdCalib = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* chkmodex = nullptr;

    // Genecyst
    QWidget* Picture5 = nullptr;
    QComboBox* cmbCystSnd = nullptr;
    QLabel* Label10 = nullptr;
    QCheckBox* cystvsync = nullptr;
    QCheckBox* cystskip = nullptr;
    QCheckBox* cystexclusive = nullptr;
    QCheckBox* cystDAC = nullptr;
    QCheckBox* cystfm = nullptr;
    QCheckBox* cystforceFM = nullptr;
    QCheckBox* cystfakez80 = nullptr;
    QCheckBox* cystZ80 = nullptr;
    QCheckBox* cystTSC = nullptr;
    QCheckBox* cystFPU = nullptr;

    // KGen
    QWidget* SlidK = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* chkKSom = nullptr;

    // Beside the strip
    QWidget* Picture2 = nullptr;
    QComboBox* cmbCartLang = nullptr;
    QLabel* Label4 = nullptr;
    widgets::CmdX* CmdForce = nullptr;
    QCheckBox* chkIPS = nullptr;
    QWidget* Picture3 = nullptr;
    QComboBox* cmbSave = nullptr;
    QLabel* Label5 = nullptr;
    widgets::CmdX* cmdDeletaSave = nullptr;
    QWidget* Picture4 = nullptr;
    QLineEdit* txtCmd = nullptr;
    QLabel* Label9 = nullptr;
    widgets::CmdX* CmdLaunch = nullptr;

    // The panes' place inside Picture1, under the tab row.
    static constexpr int kPaneLeft = 1;
    static constexpr int kPaneTop = 22;
};

} // namespace quillon::sessions
