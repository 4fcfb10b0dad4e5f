#pragma once

#include "tools/rom_list_script.h"

#include "widgets/centred_dialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;

namespace quillon::window {
class Launch;
}
namespace quillon::services {
class ExtractionFolder;
}
namespace quillon::widgets {
class CmdX;
}

namespace quillon::tools {

// The ROM-list generator "Create ROM list": the user edits a list script in Text1, may load or
// save it as a script file, and "&Create!" writes the expanded header, one body per image of the
// main window's ROM list and the footer into a text file.
class frmLista : public widgets::CentredDialog
{
    Q_OBJECT

public:
    explicit frmLista(window::Launch& launch);

    // The script box's text, with the line breaks of the script it was set from and CR LF for
    // those typed since; setting it keeps every character.
    QString scriptText() const;
    void setScriptText(const QString& script);

    // ---- handlers ----
    void Command2_Click();
    void CmdX1_Click();
    void mnu_new_Click();
    void mnu_open_Click();
    void mnu_save_Click();
    void mnu_insbol_Click();
    void mnu_inseol_Click();
    void mnu_insfile_Click();
    void mnu_instipo_Click();
    void mnu_inssize_Click();
    void mnu_insnamedom_Click();
    void mnu_insnomeover_Click();
    void mnu_inscopy_Click();
    void mnu_inslock_Click();
    void mnu_insio_Click();
    void mnu_inscrc_Click();
    void mnu_insram_Click();
    void mnu_instotalsize_Click();
    void mnu_insnumb_Click();
    void mnu_subname_Click(int index);

    // ---- controls ----
    QPlainTextEdit* Text1 = nullptr;
    widgets::CmdX* Command2 = nullptr;
    widgets::CmdX* CmdX1 = nullptr;
    QLabel* picnovo = nullptr;
    QLabel* picsalva = nullptr;
    QLabel* picabre = nullptr;
    QFrame* Line1 = nullptr;

    QMenuBar* menuBar = nullptr;
    QMenu* mnu_file = nullptr;
    QAction* mnu_new = nullptr;
    QAction* mnu_save = nullptr;
    QAction* mnu_open = nullptr;
    QMenu* mnu_ins = nullptr;
    QAction* mnu_insbol = nullptr;
    QAction* mnu_inseol = nullptr;
    QAction* bar1 = nullptr;
    QAction* mnu_insfile = nullptr;
    QAction* mnu_instipo = nullptr;
    QAction* mnu_inssize = nullptr;
    QMenu* mnu_insname = nullptr;
    QAction* mnu_insnamedom = nullptr;
    QAction* mnu_insnomeover = nullptr;
    QAction* mnu_inscopy = nullptr;
    QAction* mnu_inslock = nullptr;
    QAction* mnu_insio = nullptr;
    QAction* mnu_inscrc = nullptr;
    QAction* mnu_insram = nullptr;
    QAction* bar = nullptr;
    QAction* mnu_instotalsize = nullptr;
    QAction* mnu_insnumb = nullptr;
    QMenu* mnu_opt = nullptr;
    QMenu* mnu_name = nullptr;
    std::array<QAction*, 2> mnu_subname{};

protected:
private:
    void buildMenus();
    void buildControls();
    void Form_Load();
    void insertToken(const QString& token);
    void keepLineBreaks();
    void connectItem(QAction* item, void (frmLista::*handler)());

    // Create, in its steps.
    // False, with failure set, when the disk cannot take a member.
    bool extractMembers(services::ExtractionFolder& extraction, QString& failure);
    // The entries of the images; a later ZIP member of a name already listed is extracted on its
    // own into zipTemp. False, with failure set, when the disk cannot take such a member.
    bool readEntries(const QString& folder, const QString& script, const QString& zipTemp,
                     std::vector<RomListEntry>& entries, QString& failure);
    bool refusesUnheldNames() const;

    window::Launch& m_launch;
    // The box's lines at the last change and the line breaks between them.
    QStringList m_lines;
    QStringList m_breaks;
};

} // namespace quillon::tools
