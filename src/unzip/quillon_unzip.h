#pragma once

// The C interface of the quillon-unzip module. The program loads the module at run time and
// reaches it only through these two entry points and records. Texts are UTF-8.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Layout revision of the records below; the loader refuses a module of another one.
#define QUILLON_UNZIP_ABI 1

// Module version, filled by quillon_unzip_version.
typedef struct QuillonUnzipVersion
{
    uint32_t size; // set by the caller to sizeof(QuillonUnzipVersion)
    uint32_t abi;  // QUILLON_UNZIP_ABI of the module
    uint8_t major;
    uint8_t minor;
    uint8_t patch;
    uint8_t reserved;
    const char* backend; // the archive library and its version, static text
} QuillonUnzipVersion;

// What one call does.
typedef struct QuillonUnzipOptions
{
    uint32_t size;       // sizeof(QuillonUnzipOptions)
    int32_t listOnly;    // 1: list the members matching the patterns; 0: extract named members
    int32_t overwrite;   // 1: replace existing files without asking the replace callback
    int32_t ignoreCase;  // 1: patterns and names match without regard to case
    const char* archive; // path of the archive
    const char* folder;  // extraction folder; unused when listing
    // Extracting: for each include entry, which member of exactly that name to take (1 the
    // first in archive order, 2 the second, ...); 0, or a null array, finds it by name alone.
    // Callers built before this field pass a smaller size and are served without it.
    const uint32_t* occurrences;
} QuillonUnzipOptions;

// One listed member.
typedef struct QuillonUnzipMember
{
    uint32_t size; // sizeof(QuillonUnzipMember)
    uint64_t index;
    uint64_t uncompressedSize;
    uint64_t compressedSize;
    int32_t ratio; // per cent saved by compression, 0 to 100
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t encrypted; // 1 when the member is encrypted
    uint8_t reserved;
    uint32_t crc;
    const char* name;   // as stored, converted to UTF-8
    const char* method; // "Stored", "Deflate", "BZip2", ...
} QuillonUnzipMember;

// Answers of the replace callback.
#define QUILLON_UNZIP_REPLACE_NO 0
#define QUILLON_UNZIP_REPLACE_YES 1
#define QUILLON_UNZIP_REPLACE_ALL 2

// Callbacks; any may be null. They run inside quillon_unzip, on the caller's thread.
typedef struct QuillonUnzipCallbacks
{
    uint32_t size; // sizeof(QuillonUnzipCallbacks)
    void* context; // handed back to every callback
    // A diagnostic line (not zero-terminated).
    void (*print)(void* context, const char* text, size_t length);
    // Asked before an existing file is replaced, unless overwrite is set.
    int (*replace)(void* context, const char* path);
    // Once per listed member, in archive order; never while extracting.
    void (*member)(void* context, const QuillonUnzipMember* member);
    // Filled by the module when the call returns.
    uint64_t memberCount; // members listed or extracted
    uint64_t totalSize;   // their uncompressed bytes
    int32_t systemError;  // errno of the first failed write or folder access, 0 for none
} QuillonUnzipCallbacks;

// Results of quillon_unzip. Zero is success.
#define QUILLON_UNZIP_OK 0
#define QUILLON_UNZIP_NO_MATCH 1    // an include entry matched no member
#define QUILLON_UNZIP_BAD_ARCHIVE 2 // the archive cannot be opened, or a member name cannot be read
#define QUILLON_UNZIP_REFUSED 3     // a member name is absolute or leaves the folder
#define QUILLON_UNZIP_UNSUPPORTED 4 // encrypted, or a compression method not supported
#define QUILLON_UNZIP_WRITE_FAILED 5
#define QUILLON_UNZIP_BAD_DATA 6 // the member's data is damaged (CRC or decompression)
#define QUILLON_UNZIP_BAD_ARGUMENTS 7

// Lists or extracts. When listing, the include entries are patterns ("*" any run of
// characters, "/" included; "?" one character; nothing else is special) and a member is listed
// when it matches one of them and none of the exclude entries; folder members are skipped.
// When extracting, each include entry is a member name, found by its exact name (then, with
// ignoreCase, by the name without regard to case) and written as folder/entry. Every entry is
// handled even after a failure; the result is the first failure met.
typedef int (*QuillonUnzipFunction)(const QuillonUnzipOptions* options, int includeCount,
                                    const char* const* include, int excludeCount,
                                    const char* const* exclude, QuillonUnzipCallbacks* callbacks);
typedef void (*QuillonUnzipVersionFunction)(QuillonUnzipVersion* version);

#define QUILLON_UNZIP_ENTRY "quillon_unzip"
#define QUILLON_UNZIP_VERSION_ENTRY "quillon_unzip_version"

#ifdef __cplusplus
}
#endif
