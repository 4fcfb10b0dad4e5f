#pragma once

#include "widgets/centred_dialog.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace quillon::services {

// The three-button question: the caller sets the caption, the text of texto and the buttons'
// captions, tooltips and visibility, runs it modally (exec) and reads Escolha: 6 after CmdYes,
// 7 after CmdNo, 2 after CmdCancel, whatever their captions, and 0 when it was closed any other
// way (close box, Esc). Use a fresh instance for every question.
class frmmessage : public widgets::CentredDialog
{
    Q_OBJECT

public:
    explicit frmmessage(QWidget* parent = nullptr);

    int Escolha() const { return m_escolha; }

    QLabel* Picture1 = nullptr;
    QLabel* texto = nullptr;
    QPushButton* CmdYes = nullptr;
    QPushButton* CmdNo = nullptr;
    QPushButton* CmdCancel = nullptr;

    void CmdYes_Click();
    void CmdNo_Click();
    void CmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void DrawQuestionIcon();
    void answer(int choice);

    int m_escolha = 0;
};

// The dialog's own caption: four blanks.
inline const QString kFrmMessageCaption = QStringLiteral("    ");

// One question for the three-button dialog, in one value.
struct MessageButton
{
    QString caption;
    bool visible = true;
    bool enabled = true;
    QString toolTip;
};

struct ThreeButtonQuestion
{
    QString title = kFrmMessageCaption;
    QString text;
    // CmdYes, CmdNo, CmdCancel.
    std::array<MessageButton, 3> buttons{MessageButton{QStringLiteral("&Yes"), true, true, {}},
                                         MessageButton{QStringLiteral("&No"), true, true, {}},
                                         MessageButton{QStringLiteral("&Cancel"), true, true, {}}};
};

// Asks q in a fresh frmmessage owned by parent (the main window when null) and answers
// Escolha: 6, 7, 2 or 0.
int AskThreeButtons(const ThreeButtonQuestion& q, QWidget* parent = nullptr);

// Tests: answers every AskThreeButtons from this function instead of a dialog (the question
// is passed on for checking); an empty function puts the dialog back.
using ThreeButtonAnswerer = std::function<int(const ThreeButtonQuestion& q)>;
void setThreeButtonAnswerer(ThreeButtonAnswerer answerer);

} // namespace quillon::services
