#pragma once

#include "cart/patch_values.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace quillon::platform {
class BinaryFile;
}

// The dynamic patches a launch writes into an image for the time of a run, and the journal that
// lets the next start put the bytes back when the program died during the run.
namespace quillon::sessions {

// One patch as written: its 1-based file position, the bytes written there and the bytes that
// were there just before.
struct AppliedPatch
{
    qint64 position = 0;
    QByteArray written;
    QByteArray before;
    bool operator==(const AppliedPatch&) const = default;
};

// The patches as they will be written into file, in order: each one's before bytes are what the
// file holds at its place once the earlier ones are written (so overlapping patches undo in
// reverse order). Every patch must lie within the file.
QList<AppliedPatch> planPatches(const platform::BinaryFile& file,
                                const QList<cart::DynamicPatch>& patches);

// Writes the patches' bytes into an open writable file, in order. False when a write fails.
bool writePatches(platform::BinaryFile& file, const QList<AppliedPatch>& patches);

// Writes the before bytes back, last patch first. False when the file cannot be opened for
// writing or a write fails.
bool restorePatches(const QString& path, const QList<AppliedPatch>& patches);

// Restores the file only when it still holds exactly the bytes the patches left there; a file
// that is missing, shorter or changed since is left alone (false).
bool restoreIfUnchanged(const QString& path, const QList<AppliedPatch>& patches);

// The journal of one launch: a file beside the settings store naming the image and the patches,
// written and synced before the first patch byte goes into the image, and removed once the
// bytes are back. A lock file held for the journal's life tells a running owner from a dead one.
class PatchJournal
{
public:
    PatchJournal();
    // Releases the lock and leaves the journal file (if not removed) for the next start.
    ~PatchJournal();
    PatchJournal(const PatchJournal&) = delete;
    PatchJournal& operator=(const PatchJournal&) = delete;

    // Writes the journal under a fresh name and syncs it. False when it cannot.
    bool write(const QString& imagePath, const QList<AppliedPatch>& patches);
    // Deletes the journal and releases its lock.
    void remove();
    QString filePath() const { return m_path; }

    // The folder of the journals: the settings store's folder.
    static QString folder();
    // Restores the images named by journals whose programs have ended (files that still hold
    // the written bytes only) and removes those journals. Journals of running programs stay.
    // Answers the images restored.
    static QStringList recoverLeftBehind();

    struct Contents
    {
        QString imagePath;
        QList<AppliedPatch> patches;
    };
    // The contents of a journal file; nothing when it is incomplete or not a journal.
    static std::optional<Contents> read(const QString& journalPath);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace quillon::sessions
