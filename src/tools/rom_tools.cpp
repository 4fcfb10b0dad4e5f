/*
 * Attaches the conversion, checksum and IPS handlers to the main window's menu items and carries
 * out the layout conversion. Opening the Convert menu greys the layout the selected image already
 * has; each of its items passes an extension to convertTo. That opens the source and a replacing
 * target through OpenConversionFiles, runs ConvertRom with progress callbacks, and commits the
 * target only on success. The window is disabled meanwhile, so each way out after that point has
 * to lead to its being enabled again.
 */
#include "tools/rom_tools.h"
#include "tools/form_guard.h"

#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/change_journal.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "platform/text_rules.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "services/file_helpers.h"
#include "services/frm_porcento.h"
#include "tools/layout_conversion.h"
#include "widgets/wait_cursor.h"
#include "window/launch.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace quillon::tools {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::MsgBox;
using platform::ReplacingFile;

// As a QObject child of the window, the object is deleted with it, which keeps the m_launch
// reference valid for as long as handlers can run.
RomTools::RomTools(window::Launch& launch)
    : QObject(&launch), diskFreeBytes(services::GetDiskFreeBytes), m_launch(launch)
{
    setObjectName(QStringLiteral("RomTools"));
    // The tools attach at the program's start: what a killed run of a tool left half done is
    // put back now, and its temporary files removed.
    platform::clearUnfinishedChanges();
    // Connected only after the clean-up above, so no handler can start a new change while
    // leftovers are being put back.
    connectItem(launch.mnu_conv, &RomTools::mnu_conv_Click);
    connectItem(launch.mnu_convBIN, &RomTools::mnu_convBIN_Click);
    connectItem(launch.mnu_convSMD, &RomTools::mnu_convSMD_Click);
    connectItem(launch.mnu_convMD, &RomTools::mnu_convMD_Click);
    connectItem(launch.mnu_tool, &RomTools::mnu_tool_Click);
    connectItem(launch.mnu_crc, &RomTools::mnu_crc_Click);
    connectItem(launch.mnu_getcrc, &RomTools::mnu_getcrc_Click);
    connectItem(launch.mnu_criaIPS, &RomTools::mnu_criaIPS_Click);
    connectItem(launch.mnu_aplicaIPS, &RomTools::mnu_aplicaIPS_Click);
}

RomTools& RomTools::of(window::Launch& launch)
{
    return window::attachedController<RomTools>(launch);
}

// A menu runs its handler when it opens, an item when it is chosen. An unexpected failure
// stops the handler with its own text, never the program.
void RomTools::connectItem(QObject* item, void (RomTools::*handler)())
{
    connectGuarded(item, this, handler);
}

services::frmPorcento* RomTools::progressDialog() const
{
    return m_progress;
}

QString RomTools::selectedFile() const
{
    // No separator is added, so the folder text has to end in one. Without a selection the result
    // is the folder alone, which is why callers test selectedEntry() as well.
    return services::GetCurrentFolder(m_launch.Diret()) + m_launch.selectedEntry();
}

// ---------------------------------------------------------------- Convert menu

void RomTools::mnu_conv_Click()
{
    // All three are enabled first, since an item greyed at an earlier opening would otherwise stay
    // grey. With no selection, a file that does not open or a type not listed below, they all
    // remain usable.
    m_launch.mnu_convBIN->setEnabled(true);
    m_launch.mnu_convSMD->setEnabled(true);
    m_launch.mnu_convMD->setEnabled(true);
    if (m_launch.selectedEntry().isEmpty())
        return;
    const BinaryFile file(selectedFile(), BinaryFile::Mode::Read);
    if (!file.isOpen())
        return;
    const QString type = cart::GetRomType(file);
    if (type == cart::kTypeBin)
        m_launch.mnu_convBIN->setEnabled(false);
    else if (type == cart::kTypeSmd)
        m_launch.mnu_convSMD->setEnabled(false);
    else if (type == cart::kTypeMd)
        m_launch.mnu_convMD->setEnabled(false);
}

void RomTools::mnu_convBIN_Click()
{
    convertTo(kExtBin);
}

void RomTools::mnu_convSMD_Click()
{
    convertTo(kExtSmd);
}

void RomTools::mnu_convMD_Click()
{
    convertTo(kExtMd);
}

// On true, source is open for reading and target is open under its temporary name. On false, the
// user has seen a message or given up choosing a name, and target, passed in empty, is empty
// again, so the caller can simply return.
bool RomTools::OpenConversionFiles(const QString& extension, BinaryFile& source,
                                   std::unique_ptr<ReplacingFile>& target)
{
    const QString sourcePath = selectedFile();
    if (!source.open(sourcePath, BinaryFile::Mode::Read)) {
        MsgBox(source.errorString(), kMsgCritical);
        return false;
    }

    const QString root = services::GetDriveRoot(sourcePath);
    // The source must be open by now, because the space needed is worked out from its length. The
    // free space is asked through the replaceable member, not the service directly.
    if (diskFreeBytes(root) < conversionSpaceNeeded(source.length())) {
        MsgBox(QStringLiteral("There's not enough disk space in drive ") + root +
                   QStringLiteral("!!!"),
               kMsgCritical);
        source.close();
        return false;
    }

    QString targetPath = conversionTargetPath(sourcePath, extension);
    const QString filter = cart::GetFormatName(extension) + QStringLiteral("|*.") + extension;
    // A name the user agreed to replace is free: its file stays until the new one takes its
    // place. The source itself is never replaced.
    bool agreed = false;
    // A proposed name that exists leads to the message and the dialog. A chosen name ends the loop
    // even if it exists, unless it is the source itself, in which case the user is asked again.
    while (services::FileOrDirExists(targetPath, true) &&
           (!agreed || platform::FileOps::sameFile(targetPath, sourcePath))) {
        MsgBox(QStringLiteral("The ROM ") + QFileInfo(targetPath).fileName() +
                   QStringLiteral(" exists! Type another name!"),
               kMsgCritical, QStringLiteral("filename error"));
        const QString chosen = services::ShowSaveDialog(QStringLiteral("Choose a ROM filename"),
                                                        filter, &m_launch, extension, QString());
        if (platform::text_rules::Trim(chosen).isEmpty()) {
            source.close();
            return false;
        }
        targetPath = chosen;
        agreed = true;
    }
    if (platform::textMayMissItsFile(targetPath)) {
        MsgBox(platform::unheldNameNotice(targetPath), kMsgCritical);
        source.close();
        return false;
    }

    target = std::make_unique<ReplacingFile>(targetPath);
    if (!target->open()) {
        MsgBox(platform::writeFailure(targetPath, target->errorString()), kMsgCritical);
        target.reset();
        source.close();
        return false;
    }
    return true;
}

// The new image is written under a temporary name and takes its place only when complete.
// The main window stays disabled until the progress dialog's OK, which is usable from 100 on.
void RomTools::convertTo(const QString& extension)
{
    if (m_launch.selectedEntry().isEmpty() || refusesUnheldName(selectedFile()))
        return;
    // Empty until the cursor is wanted: for kExtMd from here on, for kExtBin once the progress
    // dialog shows, otherwise when the conversion reports the header written.
    std::optional<widgets::WaitCursor> hourglass;
    if (extension == kExtMd)
        hourglass.emplace();
    BinaryFile source;
    std::unique_ptr<ReplacingFile> target;
    if (!OpenConversionFiles(extension, source, target))
        return;
    const QString type = cart::GetRomType(source);

    m_launch.Ativado(false);
    window::Launch* launch = &m_launch;
    // The callback holds the window's pointer rather than this, so it needs nothing from the
    // RomTools object.
    m_progress = new services::frmPorcento(&m_launch, [launch] { launch->Ativado(true); });
    m_progress->show();
    if (extension == kExtBin)
        hourglass.emplace();

    ConversionSteps steps;
    // Both callbacks refer to locals or members of this call and are used only while ConvertRom
    // runs. The test keeps a cursor that is already set from being built a second time.
    steps.headerWritten = [&hourglass] {
        if (!hourglass)
            hourglass.emplace();
    };
    steps.progress = [this](int percent) {
        // Tested on each call, because processEvents() below can let the dialog close and be
        // destroyed between two steps; the QPointer is then null.
        if (m_progress)
            m_progress->setProgresso(percent);
        QCoreApplication::processEvents();
    };
    QString error;
    bool ok = ConvertRom(source, type, extension, target->file(), steps, &error);
    // commit() is reached only after a complete conversion. If it fails, the error text is
    // replaced by the write failure and the path below is taken as for a failed conversion.
    if (ok && !target->commit()) {
        ok = false;
        error = platform::writeFailure(target->targetPath(), target->errorString());
    }
    source.close();
    if (!ok) {
        target->discard();
        // The wait cursor and the dialog go before the message appears, and the window is enabled
        // here because the user will not press the dialog's OK.
        hourglass.reset();
        if (m_progress)
            m_progress->Unload();
        m_launch.Ativado(true);
        MsgBox(error.isEmpty() ? QStringLiteral("The conversion failed.") : error, kMsgCritical);
        return;
    }
    // On success the dialog stays open at 100 and the window stays disabled until its OK runs the
    // callback given above.
    if (m_progress)
        m_progress->setProgresso(100);
    m_launch.MontaFile();
}

} // namespace quillon::tools
