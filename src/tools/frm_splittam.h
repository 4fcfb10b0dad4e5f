#pragma once

#include "widgets/centred_dialog.h"

#include <QDialog>
#include <QString>

#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillon::widgets {
class CmdX;
}

namespace quillon::tools {

// The split-size dialog: one of twelve sizes from 1 to 12 megabits or a size of the user's
// own, handed back through resultado (megabits; 0 means nothing is to be split). Its caption
// shows the size of the image at romPath.
class frmsplittam : public widgets::CentredDialog
{
    Q_OBJECT

public:
    // Options 0 to 11 stand for 1 to 12 megabits; the last one is "Custom:".
    static constexpr int kCustom = 12;
    // Largest size that may be typed, in megabits.
    static constexpr int kMaxCustomMbits = 32;

    frmsplittam(const QString& romPath, QWidget* owner);

    int resultado() const { return m_resultado; }

    std::array<QRadioButton*, kCustom + 1> tam{};
    QLineEdit* Text1 = nullptr;
    QPushButton* SpinUp = nullptr;
    QPushButton* SpinDown = nullptr;
    widgets::CmdX* CmdOk = nullptr;
    widgets::CmdX* CmdCancel = nullptr;

    void tam_Click(int index);
    void SpinUp_Click();
    void SpinDown_Click();
    void Text1_KeyPress(int& KeyAscii);
    void cmdOk_Click();
    void CmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void stepCustom(int delta);

    QString m_romPath;
    int m_resultado = 0;
};

} // namespace quillon::tools
