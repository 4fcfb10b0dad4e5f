#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QListWidget;

// ZIP listing and extraction through the unzip library, and its start-up check. Members packed
// with the old shrink, reduce or implode methods, and encrypted members, are listed but cannot be
// extracted: their extraction fails and writes nothing.
namespace quillon::services {

// Lists (extract false) or extracts (extract true) the members matching patterns (";"
// separated; "*" any run of characters, "?" one, letter case ignored). When extracting, each
// part is a member's exact name and the member is written as folder + name. Listed members go
// into the bound ROM list when addToList is set. True when the library reports success: every
// part matched and every extraction was written. Shows nothing.
bool UnzipFiles(const QString& archive, const QString& patterns, const QString& folder,
                bool extract, bool addToList);

// Extracts the one member named member (";" is part of the name here) as folder + member.
bool ZipExtractMember(const QString& archive, const QString& member, const QString& folder);

// True when member names a place inside the folder it is extracted to: not empty, not absolute,
// no ".." piece.
bool IsSafeMemberName(const QString& member);

// The names of the members matching patterns, in archive order; false as UnzipFiles answers.
bool ZipListMembers(const QString& archive, const QString& patterns, QStringList& names);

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

// The ROM list that listed members go into, and whether it is ordered by name (else by type);
// the main window binds its list and its sort menu here. nullptr unbinds.
void bindZipMemberList(QListWidget* list, std::function<bool()> orderByName);

// Where name goes among entries: by name, before the first entry that sorts after it; by type,
// inside the group of its extension (groups in the order of their first entry, names ordered
// within a group), or at the end when no entry has its extension.
int zipInsertPosition(const QStringList& entries, const QString& name, bool byName);

} // namespace quillon::services
