#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>

namespace quillon::widgets {
class EntryList;
}

// ZIP listing and extraction through the unzip library, and its start-up check. Members packed
// with the shrink, reduce or implode methods, and encrypted members, are listed but cannot be
// extracted: their extraction fails and writes nothing.
namespace quillon::services {

// Lists (extract false) or extracts (extract true) the members matching patterns (";"
// separated; "*" any run of characters, "?" one, letter case ignored). When extracting, each
// part is a member's exact name and the member is written as folder + name. Listed members go
// into the bound ROM list when addToList is set, each at its place in the list's order. True
// when the library reports success: every part matched and every extraction was written. When
// the archive cannot be read unreadable, when given, receives the message to show; it is cleared
// otherwise. Shows nothing.
bool UnzipFiles(const QString& archive, const QString& patterns, const QString& folder,
                bool extract, bool addToList, QString* unreadable = nullptr);

// Why an extraction gave no file.
enum class ZipFailure {
    None,
    NoLibrary,   // the unzip library cannot be loaded
    Unreadable,  // the archive cannot be read: damaged, or a member name cannot be read
    NotFound,    // no such member
    BadName,     // the member's name leads out of the folder
    Encrypted,   // encrypted members cannot be extracted
    Unsupported, // packed by a method the library cannot unpack
    BadData,     // the member's data is damaged
    NoSpace,     // its stated size exceeds the free space of the folder
    WriteFailed, // the system refused a write; the message gives its reason
};

struct ZipExtraction
{
    ZipFailure failure = ZipFailure::None;
    QString message; // names the member and the cause; empty on success
    bool ok() const { return failure == ZipFailure::None; }
};

// Extracts one member (";" is part of the name here) as folder + member: of the members of
// exactly that name the occurrence-th in archive order (1 the first). The member's stated size
// is compared with the free space of folder first, and a member that does not fit is refused
// before anything is written. Shows nothing: the caller shows the message.
ZipExtraction ExtractZipMember(const QString& archive, const QString& member, const QString& folder,
                               int occurrence = 1);
// Extracts each of members in turn as ExtractZipMember does (the first member of each name),
// listing the archive once for all of them; goOn hears each member's result and answers whether
// to go on.
void ExtractZipMembers(
    const QString& archive, const QStringList& members, const QString& folder,
    const std::function<bool(const QString& member, const ZipExtraction&)>& goOn);
// The same as ExtractZipMember, answering only whether the file was written.
bool ZipExtractMember(const QString& archive, const QString& member, const QString& folder);

// Where a free-space figure comes from: bytes available in folder, -1 when unknown (no check is
// made then). Tests put their own here; null restores the file system's.
void setZipFreeSpaceQuery(std::function<qint64(const QString& folder)> query);

// True when member names a place inside the folder it is extracted to: not empty, not absolute,
// no ".." piece.
bool IsSafeMemberName(const QString& member);

// The names of the members matching patterns, in archive order; false as UnzipFiles answers.
// When the archive cannot be read (damaged, or names that cannot be read) unreadable, when
// given, receives the message to show; it is cleared otherwise.
bool ZipListMembers(const QString& archive, const QString& patterns, QStringList& names,
                    QString* unreadable = nullptr);

// Calls the library on the include and exclude lists that UnzipFiles filled; listOnly 1 lists,
// 0 extracts. Answers the library's result (0 success).
long CallUnzipDll(const QString& archive, const QString& folder, int listOnly, long includeCount,
                  long excludeCount);

// Start-up check: true when the library is recent enough, and also when it is missing (then
// with its own notice).
bool CheckUnzipDllVersion();

// The version number the check compares: major * 100 + minor * 10 + patch; 532 is required.
int UnzipVersionNumber(uint8_t major, uint8_t minor, uint8_t patch);

template <typename Procedure> Procedure FunctionAddress(Procedure procedure)
{
    return procedure;
}

// The library's callbacks.
int ZipPrintCallback(const char* text, uint32_t length);
int ZipReplaceCallback(const char* fileName);
void ZipMemberCallback(uint64_t uncompressedSize, uint64_t compressedSize, uint32_t factor,
                       uint32_t month, uint32_t day, uint32_t year, uint32_t hour, uint32_t minute,
                       char flag, const char* name, const char* method, uint32_t crc,
                       char encrypted);

// Where the extension groups of a list in type order lie: for each case-folded extension (see
// zipTypeExtension) its first row and the row after its last.
using ZipTypeGroups = QHash<QString, std::pair<int, int>>;

// The ROM list that listed members go into, and whether it is ordered by name (else by type);
// the main window binds its list and its sort menu here. nullptr unbinds. In type order, groups
// when given receives where the list's groups lie after each listing into it.
void bindZipMemberList(widgets::EntryList* list, std::function<bool()> orderByName,
                       ZipTypeGroups* groups = nullptr);

// The extension a member is grouped by in type order: the text after its last "." (all of the
// name without one). Groups are told apart without regard to case.
QStringView zipTypeExtension(QStringView name);

// Where name goes among entries: by name, before the first entry that sorts after it; by type,
// inside the group of its extension (groups in the order of their first entry, names ordered
// within a group), or at the end when no entry has its extension.
int zipInsertPosition(const QStringList& entries, const QString& name, bool byName);

} // namespace quillon::services
