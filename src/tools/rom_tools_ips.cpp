#include "platform/binary_file.h"
#include "platform/text_rules.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "tools/command_reads.h"
#include "tools/ips_patch.h"
#include "tools/rom_tools.h"
#include "widgets/wait_cursor.h"
#include "window/launch.h"

#include <QFileInfo>

#include <optional>

namespace quillon::tools {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::MsgBox;

namespace {

const QString kRomFilter = QStringLiteral("ROM files|*.md;*.smd;*.bin;*.mgd|All files|*.*");
const QString kIpsFilter = QStringLiteral("IPS files|*.ips");

// Writes bytes under a temporary name and puts them in place of path; a message on failure.
bool replaceWith(const QString& path, const QByteArray& bytes)
{
    platform::ReplacingFile out(path);
    if (out.open() && out.file().write(1, bytes) && out.commit())
        return true;
    MsgBox(QStringLiteral("The file ") + path + QStringLiteral(" cannot be written!"),
           kMsgCritical);
    return false;
}

// The changed file's path with its extension replaced by "ips" (appended without one).
QString defaultPatchName(const QString& changedPath)
{
    const qsizetype slash = changedPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = changedPath.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? changedPath.left(dot) : changedPath) + QStringLiteral(".ips");
}

// The Save dialog for the patch: asks before an existing file is chosen, which stays until
// the new patch is complete.
QString choosePatchName(QWidget* owner, const QString& proposed)
{
    platform::FileDialogRequest r;
    r.title = QStringLiteral("Name the IPS file");
    r.filter = kIpsFilter;
    r.folder = QFileInfo(proposed).path();
    r.fileName = proposed;
    r.defaultSuffix = services::DefaultExtension(kIpsFilter);
    r.confirmOverwrite = true;
    r.owner = owner;
    return platform::text_rules::Trim(platform::dialogs().saveFile(r));
}

} // namespace

void RomTools::mnu_criaIPS_Click()
{
    const QString unchangedPath = services::ShowOpenDialog(
        QStringLiteral("Open UNchanged file"), kRomFilter, 0, &m_launch, m_launch.Diret());
    if (unchangedPath.isEmpty())
        return;
    const std::optional<QByteArray> unchanged = readWholeFileOrSay(unchangedPath);
    if (!unchanged)
        return;
    const QString changedPath = services::ShowOpenDialog(
        QStringLiteral("Open changed file"), kRomFilter, 0, &m_launch, m_launch.Diret());
    if (changedPath.isEmpty())
        return;
    const std::optional<QByteArray> changed = readWholeFileOrSay(changedPath);
    if (!changed)
        return;
    const QString patchPath = choosePatchName(&m_launch, defaultPatchName(changedPath));
    if (patchPath.isEmpty())
        return;
    if (unchanged->size() != changed->size()) {
        MsgBox(QStringLiteral("The size of the files don't match!"), kMsgCritical);
        return;
    }

    auto hourglass = std::make_unique<widgets::WaitCursor>();
    const std::optional<QByteArray> patch = MakeIpsPatch(*unchanged, *changed);
    if (!patch) {
        hourglass.reset();
        MsgBox(QStringLiteral("The files differ beyond the first 16 MB, which an IPS file "
                              "cannot hold!"),
               kMsgCritical);
        return;
    }
    const bool written = replaceWith(patchPath, *patch);
    hourglass.reset();
    if (written)
        MsgBox(QStringLiteral("IPS file generated."), platform::kMsgInformation);
}

void RomTools::mnu_aplicaIPS_Click()
{
    const QString patchPath = services::ShowOpenDialog(QStringLiteral("Open IPS file"), kIpsFilter,
                                                       0, &m_launch, m_launch.Diret());
    if (patchPath.isEmpty())
        return;
    const std::optional<QByteArray> patch = readWholeFileOrSay(patchPath);
    if (!patch)
        return;
    const QString targetPath = services::ShowOpenDialog(QStringLiteral("Open ROM to be patched"),
                                                        kRomFilter, 0, &m_launch, m_launch.Diret());
    if (targetPath.isEmpty())
        return;
    {
        const BinaryFile writable(targetPath, BinaryFile::Mode::ReadWrite);
        if (!writable.isOpen()) {
            MsgBox(writable.errorString(), kMsgCritical);
            return;
        }
    }

    std::optional<QByteArray> target = readWholeFileOrSay(targetPath);
    if (!target)
        return;
    // The whole patch is checked before anything is written; a refused one leaves the file as
    // it was.
    const IpsReadError error = ApplyIpsPatch(*target, *patch);
    if (error != IpsReadError::None) {
        MsgBox(IpsRefusalText(error, QFileInfo(patchPath).fileName(),
                              QStringLiteral("Nothing was patched.")),
               kMsgCritical);
        return;
    }
    if (replaceWith(targetPath, *target))
        MsgBox(QStringLiteral("IPS file applyed."), platform::kMsgInformation);
}

} // namespace quillon::tools
