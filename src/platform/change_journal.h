#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Changes to a user's files that are under way, each kept as a record in the program's state
// folder ($XDG_STATE_HOME/quillon/changes) until it is complete. A record belongs to the program
// that holds its owner lock (a flock on an open descriptor, which dies with the program), so the
// next start of any program knows what a killed one left half done and puts it back.
namespace quillon::platform {

// A stretch of a file as it was and as it is written: before is empty where the file grows
// there, after is empty where it is cut short there.
struct ByteRange
{
    qint64 offset = 0; // 0-based
    QByteArray before;
    QByteArray after;
};

struct FileChange
{
    enum class Kind {
        Rename,  // temp renamed over target; the old target, if any, moved to backup first
        InPlace, // ranges written into target itself (known by device and inode)
    };
    Kind kind = Kind::Rename;
    QByteArray target;  // file names are bytes
    QByteArray temp;    // the new content beside target (also for an in-place copy)
    QByteArray backup;  // the old target while the change is under way; empty for none
    quint64 device = 0; // Rename: of temp; InPlace: of target
    quint64 inode = 0;
    qint64 lengthBefore = 0;
    qint64 lengthAfter = 0;
    QList<ByteRange> ranges;
};

struct ChangeList
{
    enum class Stage {
        Writing,    // temporary files are being written; the user's files are untouched
        Committing, // the changes are being made; a failure or a kill puts every one back
        Committed,  // done; only the backups and temporary files are left to remove
    };
    Stage stage = Stage::Writing;
    QList<FileChange> changes;
};

// The record of one change list of this program.
class ChangeRecord
{
public:
    ChangeRecord() = default;
    ~ChangeRecord();
    ChangeRecord(const ChangeRecord&) = delete;
    ChangeRecord& operator=(const ChangeRecord&) = delete;

    // Writes the list whole (temporary name, sync, rename); false with the system's reason.
    bool save(const ChangeList& list, QString* reason);
    // Deletes the record: what it describes is finished.
    bool remove(QString* reason = nullptr);
    // Leaves the record for the clearing of unfinished changes to finish, in this program or the
    // next one.
    void giveUp();
    bool isSaved() const { return !m_path.isEmpty(); }

private:
    QString m_path;
};

// Puts back the changes of list as its stage requires: while writing, removes the temporary
// files; while committing, undoes every change, where the bytes written are still there; once
// committed, removes the backups. False when something could not be put back or removed.
bool settleChanges(const ChangeList& list);
// Puts one change back as a committing list would; fd, when given, is the file an in-place
// change was written into.
bool undoChange(const FileChange& change, int fd = -1);

// Settles what programs that ended before finishing their changes left, and the records this
// program gave up on. Records of programs still running are left alone.
void clearUnfinishedChanges();

// The folder of the records.
QString changesFolder();

// The stretches in which after differs from before, the tail where their lengths differ
// included. Stretches closer than a few bytes are joined, so one field is one write.
QList<ByteRange> changedRanges(const QByteArray& before, const QByteArray& after);

// Encoded and decoded records; decoding answers false for bytes that are no whole record.
QByteArray encodeChangeList(const ChangeList& list);
bool decodeChangeList(const QByteArray& bytes, ChangeList& list);

} // namespace quillon::platform
