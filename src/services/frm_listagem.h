#pragma once

#include "widgets/centred_dialog.h"

#include <QDialog>
#include <QString>

class QListWidget;

namespace quillon::widgets {
class CmdX;
}

namespace quillon::services {

// List chooser: the caller sets the caption and fills List1, runs it modally and reads
// Escolha: the text of the entry chosen with "&Remove!", or "" after "Done" or the close box.
class frmListagem : public widgets::CentredDialog
{
    Q_OBJECT

public:
    explicit frmListagem(QWidget* parent = nullptr);

    QString Escolha() const { return m_escolha; }

    QListWidget* List1 = nullptr;
    widgets::CmdX* CmdRemove = nullptr;
    widgets::CmdX* CmdDone = nullptr;

    void CmdRemove_Click();
    void CmdDone_Click();

protected:
private:
    void Form_Load();

    QString m_escolha;
};

} // namespace quillon::services
