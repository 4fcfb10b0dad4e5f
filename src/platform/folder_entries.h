#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

namespace quillon::platform {

// Names kept end to end as UTF-8, the encoding of file names here: name i is
// bytes[ends[i - 1], ends[i]), the first from 0.
struct FolderNames
{
    QByteArray bytes;
    std::vector<quint32> ends;

    qsizetype size() const { return qsizetype(ends.size()); }
    quint32 startOf(qsizetype i) const { return i == 0 ? 0 : ends[std::size_t(i) - 1]; }
    QByteArrayView at(qsizetype i) const
    {
        const quint32 start = startOf(i);
        return QByteArrayView(bytes).sliced(start, ends[std::size_t(i)] - start);
    }
};

// The names of the regular files of folder that are not hidden (the name does not begin with
// "."), in the order the file system gives them. A symbolic link counts as what it points to: a
// link to a regular file is listed, a dangling one is not. The type of an entry is taken from
// the folder itself; only an entry the file system gives no type for, or a link, is looked up.
// A name whose bytes its text cannot hold (not valid UTF-8) is left out, as that text would
// name another file or none.
// False, with no names, when the folder cannot be read.
bool readRegularFiles(const QString& folder, FolderNames& names);

// Starts reading a folder as readRegularFiles does, on a thread of its own, while the caller
// goes on with other work (the window being built): the folder that folderOf answers there
// (none when empty). The next readRegularFiles, waiting for the thread if need be, takes what
// was read when it asks for that folder, and drops it otherwise. The thread touches nothing but
// what folderOf does. This and readRegularFiles are called from one thread.
void readRegularFilesAhead(std::function<QString()> folderOf);
// Forgets a read ahead that no listing has taken, once it has ended.
void dropReadAhead();

} // namespace quillon::platform
