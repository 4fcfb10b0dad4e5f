#pragma once

#include "widgets/centred_dialog.h"

#include <QDialog>
#include <QString>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace quillon::widgets {
class CmdX;
}

namespace quillon::tools {

// "Dynamic patching": stores dynamic patches of one image file. The user names a patch, gives a
// 0-based file position and a value in hexadecimal, and "&Save!" stores the value together
// with the bytes it replaces. entry is the image's file name as listed, path the file itself.
class frmpatch : public widgets::CentredDialog
{
    Q_OBJECT

public:
    frmpatch(const QString& path, const QString& entry, QWidget* parent = nullptr);

    // The file's size, read when the dialog was made.
    qint64 fileSize() const { return m_size; }

    // ---- handlers ----
    void Command3_Click();
    void CmdX1_Click();
    void mnu_get_Click();
    void mnu_hexa_Click();
    // Answers whether the key is swallowed ("|").
    bool txtNome_KeyPress(int keyAscii);
    void txtval_MouseDown(int button, const QPoint& globalPos);

    QMenuBar* menuBar = nullptr;
    QMenu* mnuedit = nullptr;
    QAction* mnu_hexa = nullptr;
    QAction* mnu_get = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* lbltam = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtNome = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtpos = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtval = nullptr;
    widgets::CmdX* Command3 = nullptr;
    widgets::CmdX* CmdX1 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QFrame* Line3 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void firstShown() override;

private:
    void buildControls();
    void Form_Load();
    bool IsValidPatchPos(qint64 position) const;

    QString m_path;
    QString m_entry;
    qint64 m_size = 0;
};

} // namespace quillon::tools
