#include "sessions/launch_sequence.h"

#include "cart/rom_layout.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "services/extraction_folder.h"
#include "services/file_helpers.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "services/zip_access.h"
#include "sessions/emulator_runner.h"
#include "sessions/emulator_sessions.h"
#include "sessions/open_by_path.h"
#include "sessions/option_strings.h"
#include "window/launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace quillon::sessions {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::MsgBox;

namespace {

const QString kPatchError = QStringLiteral("Error in dynamic patch. Please, create it again");

bool paneShown(const QWidget* pane)
{
    return pane && !pane->isHidden();
}

} // namespace

// ---------------------------------------------------------------- one launch

void LaunchSession::cleanUp()
{
    if (m_finished)
        return;
    m_finished = true;
    image.close();
    if (zipMode) {
        if (keepExtracted)
            extraction.keep();
        else
            deleteExtracted();
    } else if (journal) {
        // A failure is told there, and what is left stays for the next start.
        journal->releaseImage();
    }
    journal.reset();
}

void LaunchSession::deleteExtracted()
{
    // What could not be deleted stays recorded, for the next start.
    const QStringList left = extraction.remove();
    if (left.contains(imagePath))
        MsgBox(QStringLiteral("Error deleting from temporary directory!"), kMsgCritical);
}

// ---------------------------------------------------------------- the sequence

LaunchSequence::LaunchSequence(EmulatorSessions& sessions)
    : QObject(&sessions), m_sessions(sessions)
{
}

LaunchSequence::~LaunchSequence()
{
    finishPendingLaunches();
}

void LaunchSequence::finishPendingLaunches()
{
    for (auto it = m_active.rbegin(); it != m_active.rend(); ++it)
        (*it)->cleanUp();
}

bool LaunchSequence::OpenAndLaunchRom(const QString& path)
{
    m_lastOpenFailed = !sessions::OpenAndLaunchRom(*this, path);
    return !m_lastOpenFailed;
}

void LaunchSequence::CmdLaunch_Click()
{
    window::Launch& l = m_sessions.launch();
    const QString entry = l.selectedEntry();
    if (entry.isEmpty()) {
        MsgBox(QStringLiteral("Please, select a ROM"), kMsgCritical);
        return;
    }
    // A name whose text may stand for other bytes would reach another file, or none.
    if (platform::textMayMissItsFile(entry) || platform::textMayMissItsFile(l.Diret())) {
        MsgBox(platform::kLongNameMessage, kMsgCritical);
        return;
    }

    LaunchSession s;
    m_active.push_back(&s);
    QPointer<LaunchSequence> self(this);
    const auto finish = qScopeGuard([&] {
        s.cleanUp();
        if (self)
            m_active.erase(std::remove(m_active.begin(), m_active.end(), &s), m_active.end());
    });

    // Captured once: the clean-up must not follow a later change of location.
    s.zipMode = l.isZipMode();
    const QString location = l.Diret();
    if (s.zipMode) {
        if (!extractMember(s, location, entry, l.selectedMemberOccurrence()))
            return;
    } else {
        s.imagePath = services::GetCurrentFolder(location) + entry;
    }

    // Read only for classifying; only patches need the file writable.
    if (!s.image.open(s.imagePath, BinaryFile::Mode::Read)) {
        MsgBox(kRomMissingMessage, kMsgCritical);
        return;
    }
    s.typeCode = cart::GetRomType(s.image);
    if (s.zipMode && s.typeCode == cart::kTypeSplitFirst) {
        const QString failure =
            services::ExtractSplitVolumes(s.imagePath, s.extraction.path(), location);
        s.extraction.recordExtracted();
        if (!failure.isEmpty()) {
            MsgBox(failure, kMsgCritical);
            return;
        }
    }
    if (s.zipMode)
        s.extraction.finishExtraction();
    if (!passesTypeRules(s))
        return;

    if (l.mnu_savcart->isChecked())
        m_sessions.SaveEmuOptions(kSectionCartridge);
    const QCheckBox* chkIPS = m_sessions.panes.chkIPS;
    if (chkIPS->isEnabled() && chkIPS->checkState() == Qt::Checked &&
        !applyDynamicPatches(s, entry))
        return;
    s.image.close();

    if (m_sessions.CheckFirstRun())
        return;
    if (m_sessions.IsEmulatorRunning() &&
        MsgBox(QStringLiteral("An emulator is already running! Are you sure you want to "
                              "continue?\r\n(the system may get too slow)"),
               platform::kMsgYesNoExclamation) == platform::kAnswerNo)
        return;
    runEmulator(s);
}

// The member goes into a fresh folder of its own inside the temporary folder, so no file that
// lies there already is overwritten or later deleted. A failed extraction is reported with its
// cause and stops the launch.
bool LaunchSequence::extractMember(LaunchSession& s, const QString& archive, const QString& member,
                                   int occurrence)
{
    const QString temp = services::ZipTempFolder();
    if (temp.isEmpty()) {
        MsgBox(services::kNoTempFolderNotice, kMsgCritical);
        return false;
    }
    if (!s.extraction.create(temp)) {
        MsgBox(QStringLiteral("Error extracting %1: %2")
                   .arg(member, QStringLiteral("the folder could not be made in ") + temp),
               kMsgCritical);
        return false;
    }
    s.imagePath = s.extraction.path() + member;
    const services::ZipExtraction extracted =
        s.extraction.extractMember(archive, member, occurrence);
    if (!extracted.ok()) {
        MsgBox(extracted.message, kMsgCritical);
        return false;
    }
    return true;
}

bool LaunchSequence::passesTypeRules(LaunchSession& s)
{
    const EmulatorPanes& p = m_sessions.panes;
    const QString& type = s.typeCode;
    if (type == cart::kTypeSplitFirst) {
        if (!paneShown(p.TabK) && !paneShown(p.TabCyst)) {
            MsgBox(QStringLiteral("You can only run splitted ROMs with KGen or Genecyst"),
                   kMsgCritical);
            return false;
        }
    } else if (type == cart::kTypeMd) {
        if (!paneShown(p.TabGen)) {
            MsgBox(QStringLiteral("You can only run MDs with GenEm"), kMsgCritical);
            return false;
        }
    } else if (type == cart::kTypeNoRom) {
        handOver(s);
        return false;
    } else if (type == cart::kTypeSplitLater) {
        MsgBox(QStringLiteral("You need to run a splitted rom by its first volume!"), kMsgCritical);
        return false;
    }
    return true;
}

// A file that is no image goes to the program the desktop associates with it; programs,
// scripts and desktop entries are never handed over.
bool LaunchSequence::handOver(LaunchSession& s)
{
    s.image.close();
    const QString folder = platform::folderOf(s.imagePath);
    if (platform::Desktop::handlerFor(s.imagePath, folder).isEmpty()) {
        MsgBox(QStringLiteral("Error calling associated program!"), kMsgCritical);
        return false;
    }
    platform::Desktop::open(s.imagePath, folder);
    // Its program still needs the copy.
    s.keepExtracted = true;
    return true;
}

QList<cart::DynamicPatch> LaunchSequence::storedPatches(const LaunchSession& s,
                                                        const QString& entry) const
{
    const QString key = services::SettingsSectionKey(cart::kPatchSection);
    QStringList names;
    services::RegListValueNames(services::HKEY_CURRENT_USER, key, names);
    const qint64 length = s.image.length();
    QList<cart::DynamicPatch> patches;
    for (const QString& name : cart::patchValuesOf(names, entry)) {
        std::optional<QByteArray> data;
        if (services::RegGetValue(services::HKEY_CURRENT_USER, key, name, data) != 0 || !data) {
            MsgBox(QStringLiteral("Error in system registry! Is it corrupt?"), kMsgCritical);
            data = QByteArray();
        }
        // A value that does not lie wholly inside the file is neither written nor restored.
        const std::optional<cart::DynamicPatch> patch = cart::parsePatchValue(*data);
        if (!patch || !patch->liesWithin(length)) {
            MsgBox(kPatchError, kMsgCritical);
            continue;
        }
        patches << *patch;
    }
    return patches;
}

// False when the launch must stop: the patches could not be entered in the journal or written
// (told there), and the image is as it was.
bool LaunchSequence::applyDynamicPatches(LaunchSession& s, const QString& entry)
{
    const QList<cart::DynamicPatch> patches = storedPatches(s, entry);
    if (patches.isEmpty())
        return true;
    // An image that cannot be written runs as it is.
    if (!s.image.reopen(s.imagePath, BinaryFile::Mode::ReadWrite))
        return true;
    if (s.zipMode) {
        // The private copy goes with its folder, which the folder's record already names.
        if (!writePatches(s.image, planPatches(s.image, patches))) {
            MsgBox(patchWriteMessage(s.imagePath, s.image.errorString(), true), kMsgCritical);
            return false;
        }
        return true;
    }
    s.image.close();
    s.journal = std::make_unique<PatchJournal>();
    if (!s.journal->applyPatches(s.imagePath, patches)) {
        s.journal.reset();
        return false;
    }
    return true;
}

void LaunchSequence::runEmulator(LaunchSession& s)
{
    if (!OptionString(m_sessions)) {
        MsgBox(QStringLiteral("Error! Contact the author!"), kMsgCritical);
        return;
    }
    const QString shortPath = services::GetShortPath(s.imagePath);
    if (shortPath.isEmpty()) {
        MsgBox(platform::kLongNameMessage, kMsgCritical);
        return;
    }
    const std::optional<QString> params = EmulatorParams(m_sessions, shortPath);
    EmulatorRunner(m_sessions).RunEmu(*params);
}

// ---------------------------------------------------------------- wiring

LaunchSequence* attachLaunch(window::Launch& launch, EmulatorSessions& sessions)
{
    auto* sequence = new LaunchSequence(sessions);
    // What runs left behind when their program died is settled first: patched images get their
    // bytes back, extracted copies go.
    PatchJournal::recoverLeftBehind();

    QObject::connect(sessions.panes.CmdLaunch, &widgets::CmdX::Click, sequence,
                     &LaunchSequence::CmdLaunch_Click);
    const QPointer<LaunchSequence> guarded(sequence);
    launch.hooks.openAndLaunchRom = [guarded](const QString& path) {
        if (guarded)
            guarded->OpenAndLaunchRom(path);
    };
    launch.hooks.finishPendingLaunches = [guarded] {
        if (guarded)
            guarded->finishPendingLaunches();
    };
    return sequence;
}

} // namespace quillon::sessions
