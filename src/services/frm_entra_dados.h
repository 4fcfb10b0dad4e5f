#pragma once

#include "widgets/centred_dialog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::services {

// One-line text entry. The caller sets the caption, Title and Text, runs it modally (exec
// returns once the dialog is hidden), reads Text: what was typed after OK, "" after Cancel,
// and then deletes the dialog. The user cannot close it other than by OK or Cancel (Esc acts
// as Cancel); the close box only clears the text.
class frmEntraDados : public widgets::CentredDialog
{
    Q_OBJECT

public:
    explicit frmEntraDados(QWidget* parent = nullptr);

    QLabel* Title = nullptr;
    QLineEdit* Text = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    void Command1_Click();
    void Command2_Click();
    // Closes the dialog by code, which always goes through.
    void Unload();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_QueryUnload(QCloseEvent* event);
};

} // namespace quillon::services
