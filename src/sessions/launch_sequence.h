#pragma once

#include "platform/binary_file.h"
#include "services/extraction_folder.h"
#include "sessions/patch_journal.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quillon::window {
class Launch;
}

// The Launch command: the selected entry to a running emulator and back.
namespace quillon::sessions {

class EmulatorSessions;

inline const QString kRomMissingMessage = QStringLiteral("The specified ROM doesn't exist!");

// Everything one launch has to undo, captured at the moment it happens, so the clean-up never
// depends on what the window shows later (the location can change while the emulator runs).
// The clean-up runs once: explicitly, from the destructor, or from the shut-down.
class LaunchSession
{
public:
    LaunchSession() = default;
    ~LaunchSession() { cleanUp(); }
    LaunchSession(const LaunchSession&) = delete;
    LaunchSession& operator=(const LaunchSession&) = delete;

    // Closes the image, writes the patched bytes back (last patch first) and deletes what was
    // extracted; errors are passed over. Later calls do nothing.
    void cleanUp();
    bool isFinished() const { return m_finished; }

    bool zipMode = false;
    QString imagePath;
    QString typeCode;
    // ZIP mode: the fresh folder inside the temporary folder the members went into, with every
    // file extracted into it (the image first); its record lets the next start remove it.
    services::ExtractionFolder extraction;
    // The hand-over of a non-image to its program keeps the extracted copy.
    bool keepExtracted = false;
    platform::BinaryFile image;
    // This launch's hold on a patched image.
    std::unique_ptr<PatchJournal> journal;

private:
    void deleteExtracted();

    bool m_finished = false;
};

// launch.CmdLaunch_Click on the panes of the sessions controller; one LaunchSession per click.
// A launch started while an emulator runs (the wait lets window events run) nests inside the
// running one and ends first.
class LaunchSequence : public QObject
{
    Q_OBJECT

public:
    explicit LaunchSequence(EmulatorSessions& sessions);
    ~LaunchSequence() override;

    EmulatorSessions& sessions() const { return m_sessions; }

    void CmdLaunch_Click();
    // OpenAndLaunchRom for a path (the command line, a favorite); false when the file could
    // not be opened or is not listed, and nothing was launched.
    bool OpenAndLaunchRom(const QString& path);
    // Whether the last OpenAndLaunchRom launched nothing.
    bool lastOpenFailed() const { return m_lastOpenFailed; }

    // Runs the clean-up of every launch still waiting for its emulator, innermost first; the
    // emulators themselves go on running.
    void finishPendingLaunches();
    int pendingLaunches() const { return int(m_active.size()); }

private:
    bool extractMember(LaunchSession& s, const QString& archive, const QString& member,
                       int occurrence);
    bool handOver(LaunchSession& s);
    bool passesTypeRules(LaunchSession& s);
    QList<cart::DynamicPatch> storedPatches(const LaunchSession& s, const QString& entry) const;
    bool applyDynamicPatches(LaunchSession& s, const QString& entry);
    void runEmulator(LaunchSession& s);

    EmulatorSessions& m_sessions;
    std::vector<LaunchSession*> m_active;
    bool m_lastOpenFailed = false;
};

// Attaches the launch to the window: CmdLaunch runs CmdLaunch_Click, the window's hooks get
// openAndLaunchRom and finishPendingLaunches, and images left patched by a run that never
// ended are restored. The sequence is owned by sessions.
LaunchSequence* attachLaunch(window::Launch& launch, EmulatorSessions& sessions);

} // namespace quillon::sessions
