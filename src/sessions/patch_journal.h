#pragma once

#include "cart/patch_values.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLockFile;

namespace quillon::platform {
class BinaryFile;
}

// The dynamic patches a launch writes into an image for the time of a run, and the journal that
// lets the last launch out, or the next start after a crash, put the bytes back.
//
// Every launch that patches an image or extracts a ZIP member keeps a record of its own in the
// journal folder, locked for its life: a record whose lock is free belongs to a launch that has
// ended, however it ended. The patches of one image live in one journal shared by every launch,
// in this program or another, that runs on the image: the bytes each launch wrote, in order,
// with the bytes they replaced, and the records of the launches that hold them. Changes to it are
// made under its lock file. A launch leaving while others still hold the image leaves the bytes;
// the last one out writes them back, last patch first.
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
// reverse order). Patches that do not lie wholly within the file are left out.
QList<AppliedPatch> planPatches(const platform::BinaryFile& file,
                                const QList<cart::DynamicPatch>& patches);

// Writes the patches' bytes into an open writable file, in order. False when a write fails.
bool writePatches(platform::BinaryFile& file, const QList<AppliedPatch>& patches);

// Writes the before bytes back, last patch first, and syncs. False when the file cannot be
// opened for writing or a write fails.
bool restorePatches(const QString& path, const QList<AppliedPatch>& patches);

// What a restore after a crash did with the patches of one image.
struct Recovery
{
    int restored = 0;
    // Entries that do not lie within the file, or are malformed: passed over for good.
    int skipped = 0;
    // Entries that could not be settled (the file could not be read or written), to keep.
    QList<AppliedPatch> unsettled;
};

// Undoes, last patch first, every patch whose place still holds the bytes it wrote (once the
// later ones are undone), and leaves the bytes of the others as they are.
Recovery restoreWhereUnchanged(const QString& path, const QList<AppliedPatch>& patches);

// The journal side of one launch.
class PatchJournal
{
public:
    PatchJournal();
    // Leaves the shared journal and the record as they are, for the next start, and releases
    // the record's lock.
    ~PatchJournal();
    PatchJournal(const PatchJournal&) = delete;
    PatchJournal& operator=(const PatchJournal&) = delete;

    // Creates and locks this launch's record. False when the journal folder or the record
    // cannot be written.
    bool open();
    bool isOpen() const { return m_lock != nullptr; }
    QString name() const { return m_name; }

    // Records the private folder of a ZIP launch and what was extracted into it, synced.
    bool recordExtracted(const QString& privateFolder, const QStringList& files);

    // Enters this launch's patches in the image's shared journal, syncs it, and only then writes
    // them into the image, all under the journal's lock. False, with the image unchanged, when
    // the journal cannot be read or written or the image cannot be opened for writing.
    bool applyPatches(const QString& imagePath, const QList<cart::DynamicPatch>& patches);

    // This launch is done with the image. The last launch out writes the bytes back and removes
    // the shared journal; when that fails the journal stays for the next start.
    void releaseImage();

    // Deletes the record and releases its lock.
    void remove();

    // The folder of the journals, inside the settings store's folder.
    static QString folder();

    struct RecoveryReport
    {
        QStringList restoredImages;
        int skippedEntries = 0;
        QStringList deletedFolders;
    };
    // Settles what launches that have ended left behind: the images whose journals no running
    // launch holds get their bytes back (see restoreWhereUnchanged), and what ZIP launches
    // extracted is deleted. Anything of a running launch stays.
    static RecoveryReport recoverLeftBehind();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QString m_imagePath;
    QList<AppliedPatch> m_applied;
};

} // namespace quillon::sessions
