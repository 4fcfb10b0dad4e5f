#include "sessions/launch_sequence.h"

#include "browser/launch.h"
#include "browser/rom_list_interaction.h"
#include "cart/rom_layout.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "services/zip_access.h"
#include "sessions/emulator_runner.h"
#include "sessions/emulator_sessions.h"
#include "sessions/open_by_path.h"
#include "sessions/option_strings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

namespace quillon::sessions {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::MsgBox;

namespace {

const QString kPatchError = QStringLiteral("Error in dynamic patch. Please, create it again");

QString journalError()
{
    return QStringLiteral("Error saving the dynamic patch journal in '%1'! The ROM was not "
                          "changed and the emulator was not started.")
        .arg(QDir::toNativeSeparators(PatchJournal::folder()));
}

bool paneShown(const QWidget* pane)
{
    return pane && !pane->isHidden();
}

// Every file inside folder, the ones already known kept first and in their order.
void recordExtracted(LaunchSession& s)
{
    if (s.privateFolder.isEmpty())
        return;
    if (s.extractedFiles.isEmpty() && QFileInfo(s.imagePath).isFile())
        s.extractedFiles << s.imagePath;
    QStringList found;
    QDirIterator it(s.privateFolder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    for (const QString& path : found) {
        if (!s.extractedFiles.contains(path))
            s.extractedFiles << path;
    }
    // A start after a crash deletes what the record lists.
    if (s.journal)
        s.journal->recordExtracted(s.privateFolder, s.extractedFiles);
}

} // namespace

// ---------------------------------------------------------------- one launch

void LaunchSession::cleanUp()
{
    if (m_finished)
        return;
    m_finished = true;
    image.close();
    bool settled = true;
    if (zipMode) {
        // What could not be deleted stays listed in the record, for the next start.
        settled = keepExtracted || deleteExtracted();
    } else if (journal) {
        journal->releaseImage();
    }
    if (journal && settled)
        journal->remove();
    journal.reset();
}

bool LaunchSession::deleteExtracted()
{
    bool all = true;
    for (const QString& path : std::as_const(extractedFiles)) {
        if (!QFileInfo::exists(path))
            continue;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (QFile::remove(path))
            continue;
        all = false;
        if (path == imagePath)
            MsgBox(QStringLiteral("Error deleting from temporary directory!"), kMsgCritical);
    }
    if (privateFolder.isEmpty())
        return all;
    // The folders the members brought, deepest first, then the private folder itself; anything
    // else found there (an emulator's saves) keeps them.
    QStringList folders;
    QDirIterator it(privateFolder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : std::as_const(folders))
        QDir().rmdir(folder);
    QDir().rmdir(privateFolder);
    return all;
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
    browser::Launch& l = m_sessions.launch();
    const QString entry = l.selectedEntry();
    if (entry.isEmpty()) {
        MsgBox(QStringLiteral("Please, select a ROM"), kMsgCritical);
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
        if (!extractMember(s, location, entry))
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
        services::ExtractSplitVolumes(s.imagePath, s.privateFolder + QLatin1Char('/'), location);
        recordExtracted(s);
    }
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
// lies there already is overwritten or later deleted.
bool LaunchSequence::extractMember(LaunchSession& s, const QString& archive, const QString& member)
{
    const QString temp = services::GetSetting(kSectionSettings, QStringLiteral("temp"));
    if (temp.isEmpty() || !platform::FileOrDirExists(temp, false)) {
        MsgBox(QStringLiteral("You must set a temporary folder (in 'Options' menu) in order to "
                              "use ZIP files!"),
               kMsgCritical);
        return false;
    }
    QTemporaryDir folder(services::GetCurrentFolder(temp) + QStringLiteral("quillon-XXXXXX"));
    folder.setAutoRemove(false);
    if (folder.isValid()) {
        s.privateFolder = folder.path();
        s.imagePath = s.privateFolder + QLatin1Char('/') + member;
        // Recorded before anything is extracted. A launch whose record cannot be written still
        // runs: its normal clean-up deletes the copies, only a crash would leave them.
        s.journal = std::make_unique<PatchJournal>();
        if (!s.journal->open() || !s.journal->recordExtracted(s.privateFolder, {s.imagePath})) {
            s.journal->remove();
            s.journal.reset();
        }
        services::ZipExtractMember(archive, member, s.privateFolder + QLatin1Char('/'));
        recordExtracted(s);
    }
    // A failed extraction leaves no file: the open that follows reports it.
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

// False when the launch must stop: the patches could not be entered in the journal, so none
// was written.
bool LaunchSequence::applyDynamicPatches(LaunchSession& s, const QString& entry)
{
    const QList<cart::DynamicPatch> patches = storedPatches(s, entry);
    if (patches.isEmpty())
        return true;
    // An image that cannot be written runs as it is.
    if (!s.image.reopen(s.imagePath, BinaryFile::Mode::ReadWrite))
        return true;
    if (s.zipMode) {
        // The private copy goes with its folder, which the launch's record already names.
        s.applied = planPatches(s.image, patches);
        writePatches(s.image, s.applied);
        return true;
    }
    s.image.close();
    s.journal = std::make_unique<PatchJournal>();
    if (!s.journal->open() || !s.journal->applyPatches(s.imagePath, patches)) {
        s.journal->remove();
        s.journal.reset();
        MsgBox(journalError(), kMsgCritical);
        return false;
    }
    s.applied = s.journal->applied();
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
        MsgBox(QStringLiteral("Error in long file name! Please, rename this ROM!"), kMsgCritical);
        return;
    }
    const std::optional<QString> params = EmulatorParams(m_sessions, shortPath);
    EmulatorRunner(m_sessions).RunEmu(*params);
}

// ---------------------------------------------------------------- wiring

LaunchSequence* attachLaunch(browser::Launch& launch, EmulatorSessions& sessions)
{
    auto* sequence = new LaunchSequence(sessions);
    // What runs left behind when their program died is settled first: patched images get their
    // bytes back, extracted copies go.
    const PatchJournal::RecoveryReport report = PatchJournal::recoverLeftBehind();
    for (int i = 0; i < report.skippedEntries; ++i)
        MsgBox(kPatchError, kMsgCritical);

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
    if (auto* list = launch.findChild<browser::RomListInteraction*>()) {
        list->launchCommand = [guarded] {
            if (guarded)
                guarded->CmdLaunch_Click();
        };
    }
    return sequence;
}

} // namespace quillon::sessions
