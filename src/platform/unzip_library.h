#pragma once

#include <QString>

#include <cstdint>

// The unzip library as the program calls it: the quillon-unzip module, loaded at run time from
// the program's library folder, behind the windll_unzip calls, the DCL and USERFUNCTIONS
// records and the callbacks the callers pass.
// Texts handed in and out are UTF-8 byte strings; paths are in the file-name encoding.
namespace quillon::platform {

// Option record of windll_unzip.
struct DCL
{
    int32_t nvflag = 0;            // 1: list only, 0: extract
    int32_t noflag = 0;            // 1: replace existing files without asking
    int32_t C_flag = 0;            // 1: names match without regard to case
    int32_t PromptToOverwrite = 0; // ask the replace callback (only when noflag is 0)
    int32_t fQuiet = 0;
    int32_t nzflag = 0;
    int32_t ndflag = 0;
    int32_t unusedOptions[8] = {}; // the record's other options; the module reads none
    const char* lpszZipFN = nullptr;
    const char* lpszExtractDir = nullptr;
    // Extracting: for each include entry, which member of exactly that name to take (1 the
    // first); null finds each by its name alone.
    const uint32_t* occurrences = nullptr;
};

// Callbacks of windll_unzip. They run inside the call, on the caller's thread.
using DLLPRNT = int (*)(const char* text, uint32_t length);
using DLLSND = void (*)();
using DLLREPLACE = int (*)(const char* fileName);
using DLLPASSWORD = int (*)(char* password, int size, const char* prompt, const char* name);
// One listed member: sizes in bytes, compression factor in per cent, the date and time of the
// member, a flag character, the name, the method name, the CRC and the encryption flag ('E'
// when encrypted, ' ' otherwise).
using DLLMESSAGE = void (*)(uint64_t uncompressedSize, uint64_t compressedSize, uint32_t factor,
                            uint32_t month, uint32_t day, uint32_t year, uint32_t hour,
                            uint32_t minute, char flag, const char* name, const char* method,
                            uint32_t crc, char encrypted);

// Answers of the replace callback.
constexpr int kReplaceNo = 100;
constexpr int kReplaceYes = 102;
constexpr int kReplaceAll = 103;

struct USERFUNCTIONS
{
    DLLPRNT print = nullptr;
    DLLSND sound = nullptr;
    DLLREPLACE replace = nullptr;
    DLLPASSWORD password = nullptr; // never asked: encrypted members are not extracted
    DLLMESSAGE SendApplicationMessage = nullptr;
    // Filled by the call.
    uint64_t totalCompressed = 0;   // bytes
    uint64_t totalSize = 0;         // uncompressed bytes
    uint32_t compressionFactor = 0; // per cent saved
    uint64_t memberCount = 0;       // members listed or extracted
    uint32_t commentLength = 0;
    int systemError = 0; // errno of the first failed write, 0 for none
};

struct UzpVersionBytes
{
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    uint8_t unused = 0;
};

// Version record of UzpVersion2.
struct UzpVer2
{
    uint32_t structlen = sizeof(UzpVer2);
    uint32_t flag = 0;
    char backend[40] = {}; // the archive library behind the module and its version
    UzpVersionBytes unzip;
    UzpVersionBytes windll; // the version the program checks; 0.0.0 for an unusable module
};

// Result of windll_unzip when the module cannot be loaded or refuses its arguments; other
// positive values are the module's own failure codes below, 0 is success.
constexpr int kUnzipNotLoaded = 99;
constexpr int kUnzipNoMatch = 1;     // a name or pattern matched no member
constexpr int kUnzipBadArchive = 2;  // the archive or a member name cannot be read
constexpr int kUnzipRefused = 3;     // a member name is absolute or leaves the folder
constexpr int kUnzipUnsupported = 4; // encrypted, or packed by a method not supported
constexpr int kUnzipWriteFailed = 5; // see USERFUNCTIONS::systemError
constexpr int kUnzipBadData = 6;     // the member's data is damaged

// Lists (nvflag 1) or extracts the members named by the include list (ifnc entries; when
// extracting each is a member name, when listing a pattern), without the exclude list.
int windll_unzip(int ifnc, const char* const* ifnv, int xfnc, const char* const* xfnv,
                 const DCL* lpDCL, USERFUNCTIONS* lpUserFunc);

// How a call into the library failed, by error number: 53 the module file is missing, 48 it
// cannot be loaded, 453 it lacks an entry point; 0 for success. The start-up check tells the
// first two from the others and shows the number in its message.
struct UnzipCallError
{
    int number = 0;
    QString description;
    bool failed() const { return number != 0; }
};
constexpr int kErrFileNotFound = 53;
constexpr int kErrDllLoad = 48;
constexpr int kErrEntryPoint = 453;

// Fills version. A module of another record layout leaves the windll version 0.0.0.
UnzipCallError UzpVersion2(UzpVer2& version);

// The module file the program loads: the one set by setUnzipModulePath, else the one in the
// program's library folder (beside its bin folder), else the one of the build.
QString unzipModulePath();
// Points the program at another module file ("" for the default) and unloads the current one.
void setUnzipModulePath(const QString& path);

} // namespace quillon::platform
