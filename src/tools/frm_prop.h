#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::window {
class Launch;
}
namespace quillon::platform {
class BinaryFile;
}
namespace quillon::widgets {
class PictureBox;
class cTab;
} // namespace quillon::widgets

namespace quillon::tools {

// The properties dialog: the file properties of the selected file (of the archive itself in ZIP
// mode) on the page "General" and, for an image, its cartridge header on the page "ROM". Apply
// writes the attributes and, on the ROM page, the names, country codes and split flag. It is
// modeless and keeps showing the file it was opened for.
class frmProp : public QDialog
{
    Q_OBJECT

public:
    explicit frmProp(window::Launch& launch);
    ~frmProp() override;

    // Fills both pages; a file that cannot be opened throws with the system's text.
    void Form_Load();

    QString PropPath;
    std::unique_ptr<widgets::cTab> PropTab;

    // ---- handlers ----
    void Command1_Click();
    void Command2_Click();
    // Apply; a failure throws, and what was done before it stays done.
    void Command3_Click();
    void picTab_GotFocus();
    void picTab_LostFocus();
    void picTab_Paint();
    void picTab_KeyDown(int KeyCode, int Shift);
    void picTab_MouseDown(int Button, int Shift, float X, float Y);
    void chkSplit_Click();

    // The split box's change mark, "True" or "False".
    QString splitMark() const;

    // ---- controls ----
    widgets::PictureBox* picTab = nullptr;
    QWidget* tabgeral = nullptr;
    QWidget* tabROM = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

    // General page
    QLabel* picIco = nullptr;
    QLineEdit* txtArquivo = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtTipo = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtLocal = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtTam = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* txtdos = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtcriado = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtMudado = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtacessado = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox* chkread = nullptr;
    QCheckBox* chkhidden = nullptr;
    QCheckBox* chkarchive = nullptr;
    QCheckBox* chksystem = nullptr;

    // ROM page
    QLabel* piccart = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* txtVer = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* txtCopy = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* txtDomestic = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* txtOverseas = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* txtType = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* txtIO = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* txtBits = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* txtCode = nullptr;
    QLabel* Label15 = nullptr;
    QCheckBox* chkJP = nullptr;
    QCheckBox* chkUSA = nullptr;
    QCheckBox* chkEuro = nullptr;
    QCheckBox* chkAsia = nullptr;
    QCheckBox* chkBrazil = nullptr;
    QCheckBox* chkFrance = nullptr;
    QCheckBox* chkHong = nullptr;
    QCheckBox* chkSplit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildGeneralPage();
    void buildRomPage();
    QLineEdit* addField(QWidget* page, const char* labelName, QLabel*& label,
                        const QString& caption, const char* name, const QString& text, int top,
                        int labelWidth);
    QCheckBox* addBox(QWidget* page, const char* name, const QString& caption, QRect rect);
    void enableApply();

    // General page steps of the load.
    void ShowShellFileInfo();
    void showSizeAndNames();
    void showAttributes();
    void showFileTimes();
    void showTextsFromTheirStart();

    // ROM page.
    void FillRomTab();
    void romStep(const platform::BinaryFile& file, const std::function<void()>& step);
    bool hasRomPage() const;
    // The header step of Apply: false when it stopped with its message.
    bool applyHeader();

    window::Launch& m_launch;
};

} // namespace quillon::tools
