/*
 * Runs the menu commands that edit, remove and import dynamic patches for the image selected in
 * the main window. Each command first takes the selected entry, which is the name patches are
 * stored under, and builds the full path where the file itself is needed. Storing and listing go
 * through the functions of dynamic_patches, and the import also passes the IPS reader. Editing and
 * removal finish by refreshing the window's ROM status.
 */
#include "tools/dynamic_patch_tools.h"
#include "tools/form_guard.h"

#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "services/file_helpers.h"
#include "services/frm_listagem.h"
#include "tools/command_reads.h"
#include "tools/dynamic_patches.h"
#include "tools/frm_patch.h"
#include "tools/ips_patch.h"
#include "window/launch.h"

#include <QAction>
#include <QFileInfo>
#include <QListWidget>

#include <exception>
#include <vector>

namespace quillon::tools {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::kMsgExclamation;
using platform::MsgBox;

namespace {

const QString kRegistryError = QStringLiteral("Error in system registry! Is it corrupt?");

} // namespace

// The object is a child of the window, so Qt deletes it together with the window that m_launch
// refers to.
DynamicPatchTools::DynamicPatchTools(window::Launch& launch) : QObject(&launch), m_launch(launch)
{
    setObjectName(QStringLiteral("DynamicPatchTools"));
    connectItem(launch.mnu_patch, &DynamicPatchTools::mnu_patch_Click);
    connectItem(launch.mnu_tirapatch, &DynamicPatchTools::mnu_tirapatch_Click);
    connectItem(launch.mnu_ips2dyn, &DynamicPatchTools::mnu_ips2dyn_Click);
}

DynamicPatchTools& DynamicPatchTools::of(window::Launch& launch)
{
    return window::attachedController<DynamicPatchTools>(launch);
}

void DynamicPatchTools::connectItem(QObject* item, void (DynamicPatchTools::*handler)())
{
    connectGuarded(item, this, handler);
}

QString DynamicPatchTools::selectedFile() const
{
    // No separator is added between the two parts, so the folder has to arrive with one at its
    // end.
    return services::GetCurrentFolder(m_launch.Diret()) + m_launch.selectedEntry();
}

void DynamicPatchTools::mnu_patch_Click()
{
    const QString entry = m_launch.selectedEntry();
    // The empty entry is tested first, so refusesUnheldName is not asked about a path that is just
    // a folder.
    if (entry.isEmpty() || refusesUnheldName(selectedFile()))
        return;
    {
        // The inner block destroys the dialog before the status is refreshed.
        frmpatch dialog(selectedFile(), entry, &m_launch);
        dialog.exec();
    }
    m_launch.UpdateRomStatus();
}

void DynamicPatchTools::mnu_tirapatch_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (entry.isEmpty() || refusesUnheldName(selectedFile()))
        return;
    const QStringList patches = ListRomPatches(entry);
    if (patches.isEmpty()) {
        MsgBox(QStringLiteral("No dynamic patches found"), kMsgExclamation);
        return;
    }
    // Declared outside the block because the list dialog is gone by the time the choice is used.
    QString chosen;
    {
        services::frmListagem list(&m_launch);
        list.List1->addItems(patches);
        list.setWindowTitle(QStringLiteral("Remove dynamic patches"));
        list.List1->setCurrentRow(0);
        list.exec();
        chosen = list.Escolha();
    }
    // An empty choice ends the command before the question is asked.
    if (chosen.isEmpty())
        return;
    if (MsgBox(QStringLiteral("Are you sure you want to remove '") + chosen +
                   QStringLiteral("' dynamic patch?"),
               platform::kMsgYesNoQuestion) != platform::kAnswerYes)
        return;
    removeDynamicPatch(entry, chosen);
    m_launch.UpdateRomStatus();
}

// Makes one dynamic patch from each IPS record that fits the selected image. Both files are read
// and the IPS is parsed before the first patch is stored, so an unreadable file or a refused IPS
// leaves the stored patches as they were.
void DynamicPatchTools::mnu_ips2dyn_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (entry.isEmpty() || refusesUnheldName(selectedFile()))
        return;
    const QString ipsPath =
        services::ShowOpenDialog(QStringLiteral("Open IPS file"), QStringLiteral("IPS files|*.ips"),
                                 0, &m_launch, m_launch.Diret());
    if (ipsPath.isEmpty())
        return;
    // The path of the IPS file is the suggested answer. A blank answer ends the import, but other
    // text is used as typed, with its outer spaces.
    const QString baseName = platform::dialogs().inputBox(
        QStringLiteral("Type the base name of the patches that will be generated from the ips"),
        QStringLiteral("Base name"), ipsPath);
    if (baseName.trimmed().isEmpty())
        return;

    const std::optional<QByteArray> ips = readWholeFileOrSay(ipsPath);
    if (!ips)
        return;
    const std::optional<QByteArray> image = readWholeFileOrSay(selectedFile());
    if (!image)
        return;
    // The patch is read as the apply command reads it.
    const IpsReadResult read = ReadIpsPatch(*ips);
    if (!read.ok()) {
        MsgBox(IpsRefusalText(read.error, QFileInfo(ipsPath).fileName(),
                              QStringLiteral("No dynamic patch was generated.")),
               kMsgCritical);
        return;
    }

    // One patch at a time: a run-length record is expanded only while it is stored.
    std::vector<int> outside;
    // The record's index becomes part of the patch name, so a skipped record leaves a gap: with
    // base name "hack" and record 1 outside the image, the names are "hack0", "hack2" and so on.
    for (int n = 0; n < int(read.records.size()); ++n) {
        const std::optional<ImportedPatch> p =
            patchFromIps(read.records[size_t(n)], n, *image, baseName);
        // Records outside the image are collected and reported once after the loop. A failed store
        // is reported at once, and the loop goes on with the next record.
        if (!p)
            outside.push_back(n);
        else if (saveDynamicPatch(entry, p->name, p->patch) != 0)
            MsgBox(kRegistryError, kMsgCritical);
    }
    if (!outside.empty())
        MsgBox(QString::number(outside.size()) +
                   QStringLiteral(" record(s) of the IPS run past the end of the ROM and "
                                  "gave no dynamic patch."),
               kMsgExclamation);
    MsgBox(QStringLiteral("Quillon generated ") + QString::number(read.records.size()) +
               QStringLiteral(" dynamic patches from the IPS!"),
           kMsgExclamation);
}

} // namespace quillon::tools
