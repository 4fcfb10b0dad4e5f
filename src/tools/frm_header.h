#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace quillon::window {
class Launch;
}
namespace quillon::widgets {
class CmdX;
}

namespace quillon::tools {

// The header editor "Change header information": the domestic and overseas names, the country
// codes and, for interleaved images, the split flag of the selected file. The file is read by
// Form_Load and written by OK; it is never held open while the user edits.
class frmHeader : public QDialog
{
    Q_OBJECT

public:
    explicit frmHeader(window::Launch& launch);

    // Reads the selected file; a file that cannot be read throws with the system's text.
    void Form_Load();

    // ---- handlers ----
    // OK: writes the fields and closes; a failure throws and leaves the dialog open.
    void Command1_Click();
    void Command2_Click();
    void DomesticName_Change();
    void OverName_Change();
    void chkSplit_Click();

    // Change marks, "True" or "False", kept in the control's tag.
    static QString Tag(const QWidget* control);

    // ---- controls ----
    QLabel* Label1 = nullptr;
    QLineEdit* DomesticName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* OverName = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* ChkJapan = nullptr;
    QCheckBox* chkUSA = nullptr;
    QCheckBox* chkEurope = nullptr;
    QCheckBox* chkBrazil = nullptr;
    QCheckBox* chkAsia = nullptr;
    QCheckBox* ChkHong = nullptr;
    QCheckBox* chkFrance = nullptr;
    QCheckBox* chkSplit = nullptr;
    widgets::CmdX* Command1 = nullptr;
    widgets::CmdX* Command2 = nullptr;

private:
    void buildControls();
    void SetCountryCheck(const QString& name);
    QString selectedFile() const;
    QString countryLetters() const;
    void markChanged(QWidget* control);

    window::Launch& m_launch;
};

} // namespace quillon::tools
