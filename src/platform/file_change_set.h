#pragma once

#include "platform/binary_file.h"
#include "platform/change_journal.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillon::platform {

// Changes to a user's files that reach the disk together or not at all: new content for a file,
// written beside it and put in its place, and edits of an existing file, written into the file
// itself. Each change is made to the file a name refers to: beside a symlink's target, and in
// place where the file has other names (hard links), so every name sees it. While the changes
// are made a record in the state folder knows how to put them back: a failure puts them back at
// once, a kill at the next start of the program or of any such change.
class FileChangeSet
{
public:
    struct ReplaceOptions
    {
        bool replaceExisting = true;  // else a file that appears at the name fails the commit
        bool keepMode = true;         // the new file takes the permissions of the one it replaces
        bool replaceReadOnly = false; // a file without its owner's write permission may go
    };

    // Settles what programs that ended before finishing such changes left.
    FileChangeSet();
    // Discards what was not committed.
    ~FileChangeSet();
    FileChangeSet(const FileChangeSet&) = delete;
    FileChangeSet& operator=(const FileChangeSet&) = delete;

    // A new, empty file that takes the place of path on commit; nullptr (with failedPath and
    // errorString) when it cannot be made. An existing file at path must be a regular file with
    // its owner's write permission (unless the options allow a read-only one).
    BinaryFile* replace(const QString& path);
    BinaryFile* replace(const QString& path, const ReplaceOptions& options);
    // A copy of the existing file path, changed through its usual writes; the bytes that differ
    // on commit are written into the file itself. nullptr when path cannot be written.
    BinaryFile* edit(const QString& path);

    // Makes every change, synced; false when one failed, after all of them were put back.
    bool commit();
    void discard();

    QString failedPath() const { return m_failedPath; }
    QString errorString() const { return m_error; }
    // The errno of the last failure, EIO where the failure had none.
    int errorCode() const { return m_errorCode; }
    // The temporary file of the n-th replacement (from 0); "" for an edit.
    QString temporaryPath(int n) const;

private:
    struct Entry;

    bool fail(const QString& path, const QString& reason, int code = 0);
    bool fail(const QString& path, int code);
    bool saveWriting();
    bool prepare(Entry& entry, ChangeList& list, int changeCount);
    bool prepareEdit(Entry& entry, FileChange& change);
    bool prepareReplacement(Entry& entry, FileChange& change, int changeCount);
    bool perform(const Entry& entry, const FileChange& change);
    bool commitList(ChangeList& list);
    bool undo(const ChangeList& list);

    std::vector<std::unique_ptr<Entry>> m_entries;
    ChangeRecord m_record;
    QString m_failedPath;
    QString m_error;
    int m_errorCode = 0;
    bool m_finished = false;
};

} // namespace quillon::platform
