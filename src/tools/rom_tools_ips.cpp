#include "platform/binary_file.h"
#include "platform/file_change_set.h"
#include "platform/file_system.h"
#include "platform/text_rules.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "tools/command_reads.h"
#include "tools/form_guard.h"
#include "tools/ips_patch.h"
#include "tools/rom_tools.h"
#include "widgets/wait_cursor.h"
#include "window/launch.h"

#include <QFileInfo>

#include <functional>
#include <optional>

namespace quillon::tools {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::MsgBox;

namespace {

const QString kRomFilter = QStringLiteral("ROM files|*.md;*.smd;*.bin;*.mgd|All files|*.*");
const QString kIpsFilter = QStringLiteral("IPS files|*.ips");

// Writes bytes under a temporary name and puts them in place of path; a message that names
// the system's reason on failure.
bool replaceWith(const QString& path, const QByteArray& bytes)
{
    platform::ReplacingFile out(path);
    QString reason;
    if (!out.open())
        reason = out.errorString();
    else if (!out.file().write(1, bytes))
        reason = out.file().errorString();
    else if (out.commit())
        return true;
    else
        reason = out.errorString();
    MsgBox(platform::writeFailure(path, reason), kMsgCritical);
    return false;
}

// The image at path patched in place, all records or none; a message on failure. refusal
// gives the message of a refused patch.
bool patchInPlace(const QString& path, const QByteArray& patch,
                  const std::function<QString(IpsReadError)>& refusal)
{
    platform::FileChangeSet change;
    BinaryFile* image = change.edit(path);
    if (!image) {
        MsgBox(platform::writeFailure(path, change.errorString()), kMsgCritical);
        return false;
    }
    QByteArray bytes(image->length(), Qt::Uninitialized);
    if (image->readInto(1, bytes.data(), bytes.size()) != bytes.size()) {
        MsgBox(platform::writeFailure(path, image->errorString()), kMsgCritical);
        return false;
    }
    // The whole patch is checked before anything is written; a refused one leaves the file as
    // it was.
    if (const IpsReadError error = ApplyIpsPatch(bytes, patch); error != IpsReadError::None) {
        MsgBox(refusal(error), kMsgCritical);
        return false;
    }
    // A truncation record may cut the image short.
    if (!image->write(1, bytes) ||
        (bytes.size() < image->length() && !image->truncate(bytes.size()))) {
        MsgBox(platform::writeFailure(path, image->errorString()), kMsgCritical);
        return false;
    }
    if (!change.commit()) {
        MsgBox(platform::writeFailure(path, change.errorString()), kMsgCritical);
        return false;
    }
    return true;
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
    if (unchangedPath.isEmpty() || refusesUnheldName(unchangedPath))
        return;
    const std::optional<QByteArray> unchanged = readWholeFileOrSay(unchangedPath);
    if (!unchanged)
        return;
    const QString changedPath = services::ShowOpenDialog(
        QStringLiteral("Open changed file"), kRomFilter, 0, &m_launch, m_launch.Diret());
    if (changedPath.isEmpty() || refusesUnheldName(changedPath))
        return;
    const std::optional<QByteArray> changed = readWholeFileOrSay(changedPath);
    if (!changed)
        return;
    const QString patchPath = choosePatchName(&m_launch, defaultPatchName(changedPath));
    if (patchPath.isEmpty() || refusesUnheldName(patchPath))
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
    if (patchPath.isEmpty() || refusesUnheldName(patchPath))
        return;
    const std::optional<QByteArray> patch = readWholeFileOrSay(patchPath);
    if (!patch)
        return;
    const QString targetPath = services::ShowOpenDialog(QStringLiteral("Open ROM to be patched"),
                                                        kRomFilter, 0, &m_launch, m_launch.Diret());
    if (targetPath.isEmpty() || refusesUnheldName(targetPath))
        return;
    // The records are written into the image itself, so every name of it sees them.
    const auto refusal = [&patchPath](IpsReadError error) {
        return IpsRefusalText(error, QFileInfo(patchPath).fileName(),
                              QStringLiteral("Nothing was patched."));
    };
    if (patchInPlace(targetPath, *patch, refusal))
        MsgBox(QStringLiteral("IPS file applyed."), platform::kMsgInformation);
}

} // namespace quillon::tools
