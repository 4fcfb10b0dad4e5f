#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Copy, move, delete and rename of files with the confirmations a desktop shell asks, through
// UserDialogs. Only regular files are handled; a folder as a source fails.
namespace quillon::platform {

struct FileOpResult
{
    int done = 0;            // sources handled
    int declined = 0;        // sources the user chose not to touch
    int failed = 0;          // sources that failed
    bool writeError = false; // a failure came from writing (disc full, quota, I/O)
    QString error;           // the system's text of the first failure

    bool ok() const { return failed == 0 && declined == 0; }
    bool cancelled() const { return failed == 0 && declined > 0; }
};

class FileOps
{
public:
    // A target that is an existing folder means "into that folder". An existing target file is
    // replaced only after the user agreed; a copy is written under a temporary name in the
    // target's folder and renamed over the target when complete.
    FileOpResult copy(const QStringList& sources, const QString& target);
    // rename(2) where it can, else copy and remove the source. Moving a file onto itself is done.
    FileOpResult move(const QStringList& sources, const QString& target);
    // After a confirmation, to the freedesktop trash, or for good when permanently is set (its
    // own confirmation). When the trash refuses a file the user is asked to delete it for good.
    FileOpResult remove(const QStringList& sources, bool permanently);
    // Never replaces an existing file.
    FileOpResult rename(const QString& source, const QString& target);

    // Whether a and b name the same file (device and inode); false when either is missing.
    static bool sameFile(const QString& a, const QString& b);
};

// Whether the Shift key is down now. Tests replace the probe; an empty probe restores the
// keyboard query.
bool IsShiftKeyDown();
void setShiftKeyProbe(std::function<bool()> probe);

} // namespace quillon::platform
