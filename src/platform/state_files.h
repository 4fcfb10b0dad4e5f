#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDataStream;

// The program's own record of what it is doing to the user's files, kept where every program
// of the user finds it, and the identity by which it knows those files.
namespace quillon::platform {

// $XDG_STATE_HOME/quillon (~/.local/state/quillon when XDG_STATE_HOME is unset or not
// absolute): one folder for every program of the user, whatever its settings folder.
QString stateFolder();
// Its "journal" folder.
QString journalFolder();

// A file as the system knows it, whatever name it was reached by: hard links and a rename
// keep it, a replacement under the same name is another file.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file path names (links followed); nothing when there is none.
std::optional<FileIdentity> identityOfPath(const QString& path);
// A name in folder of the file with that identity; "" when the folder holds none.
QString nameWithIdentity(const QString& folder, const FileIdentity& identity);

// The name a replacement of path is written under before it is renamed over path.
QString replacementPathOf(const QString& path);
// Writes bytes whole under temporary (replacementPathOf(path) when empty; one left there before
// is dropped), syncs it, renames it over path and syncs the folder: a reader finds the old or
// the new file, never a part of one. Only one writer at a time may use a temporary name (its
// caller holds a lock for it, or the name is its own). False, with error set to the system's
// reason, when any step fails; path is then unchanged and nothing is left at temporary.
bool replaceSynced(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                   const QString& temporary = QString());

// A record file: a magic line, the fields in a QDataStream (Qt 6.0 format), and the magic line
// again as the end marker, which tells a whole record from one cut short. Files that earlier
// releases wrote are read by the same layout, so it stays byte for byte as it is.
using RecordFields = std::function<void(QDataStream&)>;

// The bytes of a record whose fields write puts out.
QByteArray encodeRecord(const QByteArray& magic, const RecordFields& write);

// What may follow a record's end marker.
enum class RecordTail { Anything, Nothing };
// Whether bytes are a whole record of that magic: read takes the fields (marking the stream
// QDataStream::ReadCorruptData for a value it refuses), and they and the end marker read
// without a fault.
bool decodeRecord(const QByteArray& bytes, const QByteArray& magic, const RecordFields& read,
                  RecordTail tail = RecordTail::Anything);

enum class RecordRead {
    Whole,
    Missing,    // no file at the path
    Unreadable, // there, but it could not be read now
    Damaged,    // read, and no whole record of that magic
};
// Reads the record file at path with decodeRecord. Where it is missing or unreadable, error
// (when given) has the reason.
RecordRead readRecordFile(const QString& path, const QByteArray& magic, const RecordFields& read,
                          QString* error = nullptr, RecordTail tail = RecordTail::Anything);

// Counted lists in a record read from bytes: a count that the bytes left could not fill is
// refused before anything is allocated for it.
// A count from in that the bytes left can fill with items of at least minItemBytes each;
// nothing (and the stream marked as cut short) otherwise.
std::optional<quint32> readCount(QDataStream& in, qint64 minItemBytes);
// A list written as its count and its strings.
void writeStrings(QDataStream& out, const QStringList& strings);
bool readStrings(QDataStream& in, QStringList& strings);

} // namespace quillon::platform
