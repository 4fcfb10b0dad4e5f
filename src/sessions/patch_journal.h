#pragma once

#include "cart/patch_values.h"
#include "platform/binary_file.h"
#include "platform/file_lock.h"
#include "platform/state_files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDataStream;

// The dynamic patches a launch writes into an image for the time of a run, and the journal that
// lets the last launch out, or the next start after a crash, give the bytes back.
//
// The patches of one file live in one journal, named by the file's identity (device and inode)
// and kept in the journal folder that every program of the user shares: the bytes each launch
// wrote, in order, with the bytes they replaced, the names the file was reached by and the
// launches that hold it. Each launch holds a lock of its own for its life (the kernel drops it
// when the program ends, however it ends), and changes to a journal are made under the journal's
// lock. A launch keeps the file open from its patch to its release, so the bytes go back to the
// file that was patched whatever its name is by then; the last launch out gives them back.
//
// One rule gives bytes back, after a run and after a crash alike: a patch is undone, last patch
// first, only where its place still holds the bytes it wrote, and never past the end of the file.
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

// A list of patches in a journal: its count, then each one's position, written and before
// bytes. A count the bytes left cannot fill is refused before anything is read for it.
void writePatchList(QDataStream& out, const QList<AppliedPatch>& patches);
bool readPatchList(QDataStream& in, QList<AppliedPatch>& patches);

// Writes the patches' bytes into an open writable file, in order. False when a write fails.
bool writePatches(platform::BinaryFile& file, const QList<AppliedPatch>& patches);

// What giving back the bytes of one file did.
struct Recovery
{
    int restored = 0;
    // Patches whose place no longer holds their bytes (or lies past the end): left for good.
    int passedOver = 0;
    // Patches that could not be settled (a read or write failed), in order, to keep.
    QList<AppliedPatch> unsettled;
    QString error; // the system's reason for the first failure
};

// The one rule: undoes, last patch first, every patch whose place in the open writable file
// still holds the bytes it wrote (once the later ones are undone), and syncs.
Recovery restoreWhereUnchanged(platform::BinaryFile& file, const QList<AppliedPatch>& patches);

// What the user is told when a file keeps patched bytes that could not be given back.
QString keptPatchesMessage(const QString& path, const QString& reason,
                           const QList<AppliedPatch>& patches);
// What the user is told when the patches cannot be written into path; undone: the file is as it
// was.
QString patchWriteMessage(const QString& path, const QString& reason, bool undone);
// What the user is told of a journal that was read and found damaged (it is deleted), and of one
// that could not be read (it is kept).
QString damagedJournalMessage(const QString& journal);
QString unreadableJournalMessage(const QString& journal, const QString& reason);

// Removes from folder what ended programs left of the files kept there under a lock of their own
// ("<file>.lock"): the temporaries that fileOfTemporary names a file for ("" for a name that is
// none), and the lock files whose file is gone, each under that file's lock.
void removeLeftFiles(const QString& folder,
                     const std::function<QString(const QString& name)>& fileOfTemporary);

// The journal side of one launch.
class PatchJournal
{
public:
    PatchJournal() = default;
    // Leaves the journal as it is, for the next start, when the image was not released.
    ~PatchJournal() = default;
    PatchJournal(const PatchJournal&) = delete;
    PatchJournal& operator=(const PatchJournal&) = delete;

    // Enters this launch's patches in the journal of the file at imagePath and syncs it, then
    // writes them into the file and syncs it, all under the journal's lock. The file stays open
    // until the release. A failure is told to the user and leaves the file as it was (what was
    // written is undone): false, and the launch must stop.
    bool applyPatches(const QString& imagePath, const QList<cart::DynamicPatch>& patches);
    bool holdsImage() const { return m_image.isOpen(); }

    // This launch is done with the image. The last launch out gives the bytes back; what it
    // cannot give back is told to the user, naming the file, and stays in the journal for the
    // next start (false then).
    bool releaseImage();

    // The folder of the journals: the user's journal folder, whatever the settings folder.
    static QString folder();

    struct RecoveryReport
    {
        QStringList restoredImages;
        QStringList deletedFolders;
    };
    // Settles what programs that have ended left behind: the files whose journals no running
    // launch holds get their bytes back, what their ZIP launches extracted is deleted, and their
    // lock, record and half-written files go. Journals of the previous formats and places are
    // settled the same way. Anything of a running program stays; what cannot be settled is told
    // and kept for a later start.
    static RecoveryReport recoverLeftBehind();

private:
    bool takeHolderLock();
    void letGo();

    platform::FileLock m_holder;
    QString m_holderName;
    platform::BinaryFile m_image;
    QString m_imagePath;
    platform::FileIdentity m_identity;
    QList<AppliedPatch> m_applied;
};

} // namespace quillon::sessions
