// Entry points of the quillon-unzip module: listing and extraction over libzip.

#include "unzip/member_writer.h"
#include "unzip/name_rules.h"
#include "unzip/quillon_unzip.h"

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Lists or extracts the members of one archive per call. quillon_unzip checks the record sizes and
// builds a Call on its stack; run checks the arguments, opens the archive and then either matches
// its members against the patterns or writes the named members one after another. Both ways add to
// the same member count, byte total and first-failure code, which run hands back at the end. Only
// the backend text of quillon_unzip_version outlives a call.
#define QUILLON_UNZIP_EXPORT extern "C" __attribute__((visibility("default")))

namespace quillon::unzip {

namespace {

constexpr uint8_t kMajor = 6;
constexpr uint8_t kMinor = 0;
constexpr uint8_t kPatch = 0;

class Call
{
public:
    Call(const QuillonUnzipOptions& options, QuillonUnzipCallbacks* callbacks)
        : m_options(options), m_callbacks(callbacks)
    {
    }
    ~Call()
    {
        // Null when zip_open failed or was not reached. zip_discard frees the handle without
        // writing anything back, which is enough for an archive opened read-only.
        if (m_archive)
            zip_discard(m_archive);
    }

    int run(int includeCount, const char* const* include, int excludeCount,
            const char* const* exclude);

private:
    const QuillonUnzipOptions& m_options;
    QuillonUnzipCallbacks* m_callbacks;
    zip_t* m_archive = nullptr;
    uint64_t m_count = 0;
    uint64_t m_bytes = 0;
    int m_result = QUILLON_UNZIP_OK;

    // Only the first failure sticks: REFUSED followed by NO_MATCH stays REFUSED. Passing OK
    // changes nothing, so extract can hand over any result.
    void fail(int code)
    {
        if (m_result == QUILLON_UNZIP_OK)
            m_result = code;
    }
    void print(const std::string& text)
    {
        if (m_callbacks && m_callbacks->print)
            m_callbacks->print(m_callbacks->context, text.data(), text.size());
    }
    // Patterns and names must both pass through here, or folded text would be compared with
    // unfolded. Decoding first lets "?" match one letter such as é, which takes two bytes in
    // UTF-8.
    std::u32string key(std::string_view text) const
    {
        return m_options.ignoreCase ? folded(decodeUtf8(text)) : decodeUtf8(text);
    }

    bool open();
    void list(const std::vector<std::u32string>& include,
              const std::vector<std::u32string>& exclude);
    void extract(const char* name, uint32_t occurrence, int folder, WriterState& writer);
    zip_int64_t locate(const char* name, uint32_t occurrence) const;
    void report(zip_uint64_t index, const char* name);
};

const char* methodName(zip_int32_t method)
{
    // report passes -1 when the archive gives no method, which ends in the default. The texts are
    // literals, so the pointer in a record stays valid.
    switch (method) {
    case ZIP_CM_STORE:
        return "Stored";
    case ZIP_CM_SHRINK:
        return "Shrunk";
    case ZIP_CM_REDUCE_1:
    case ZIP_CM_REDUCE_2:
    case ZIP_CM_REDUCE_3:
    case ZIP_CM_REDUCE_4:
        return "Reduced";
    case ZIP_CM_IMPLODE:
        return "Imploded";
    case ZIP_CM_DEFLATE:
        return "Deflate";
    case ZIP_CM_DEFLATE64:
        return "Deflate64";
    case ZIP_CM_BZIP2:
        return "BZip2";
    case ZIP_CM_LZMA:
    case ZIP_CM_LZMA2:
        return "LZMA";
    case ZIP_CM_XZ:
        return "XZ";
    case 93: // Zstandard
        return "Zstd";
    default:
        return "Unknown";
    }
}

bool Call::open()
{
    int error = 0;
    m_archive = zip_open(m_options.archive, ZIP_RDONLY, &error);
    if (m_archive)
        return true;
    // zip_open leaves only a number behind. The text belongs to details, so it is copied into the
    // message before zip_error_fini releases it.
    zip_error_t details;
    zip_error_init_with_code(&details, error);
    print(std::string("cannot open ") + m_options.archive + ": " + zip_error_strerror(&details));
    zip_error_fini(&details);
    return false;
}

// Counts the member even when there is no member callback. The record lives in this frame, so a
// callback must copy what it wants to keep.
void Call::report(zip_uint64_t index, const char* name)
{
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(m_archive, index, 0, &st);
    QuillonUnzipMember member{};
    member.size = sizeof member;
    member.index = index;
    member.uncompressedSize = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    member.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // 1000 bytes packed into 250 give 100 - 25 = 75. The division rounds down, so 999 of 1000
    // still count as 1 per cent saved. Empty members and those that grew keep 0, which also avoids
    // dividing by zero.
    if (member.uncompressedSize > 0 && member.compressedSize < member.uncompressedSize)
        member.ratio = int32_t(100 - member.compressedSize * 100 / member.uncompressedSize);
    // The time is turned into local time. tm_year counts from 1900 and tm_mon from 0, so 124 and 0
    // become 2024 and 1; without a stored time the fields stay 0.
    if (st.valid & ZIP_STAT_MTIME) {
        std::tm t{};
        localtime_r(&st.mtime, &t);
        member.year = uint16_t(t.tm_year + 1900);
        member.month = uint8_t(t.tm_mon + 1);
        member.day = uint8_t(t.tm_mday);
        member.hour = uint8_t(t.tm_hour);
        member.minute = uint8_t(t.tm_min);
    }
    member.encrypted =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    member.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    member.name = name;
    member.method = methodName((st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : -1);
    ++m_count;
    m_bytes += member.uncompressedSize;
    if (m_callbacks && m_callbacks->member)
        m_callbacks->member(m_callbacks->context, &member);
}

void Call::list(const std::vector<std::u32string>& include,
                const std::vector<std::u32string>& exclude)
{
    // One flag per include pattern, set before the excludes are looked at: a pattern whose members
    // are all excluded still counts as matched.
    std::vector<bool> hit(include.size(), false);
    const zip_int64_t total = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        const char* name = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name) {
            print("a member name cannot be read: " + std::string(zip_strerror(m_archive)));
            fail(QUILLON_UNZIP_BAD_ARCHIVE);
            continue;
        }
        if (isFolderName(name))
            continue;
        const std::u32string k = key(name);
        bool listed = include.empty();
        // No early exit at the first match, since each pattern needs its own hit flag.
        for (size_t p = 0; p < include.size(); ++p) {
            if (matchPattern(include[p], k)) {
                hit[p] = true;
                listed = true;
            }
        }
        for (const std::u32string& pattern : exclude)
            listed = listed && !matchPattern(pattern, k);
        if (listed)
            report(zip_uint64_t(i), name);
    }
    for (bool h : hit)
        if (!h)
            fail(QUILLON_UNZIP_NO_MATCH);
}

zip_int64_t Call::locate(const char* name, uint32_t occurrence) const
{
    const zip_int64_t total = zip_get_num_entries(m_archive, 0);
    // With members a, b, a and occurrence 2 the result is index 2.
    if (occurrence > 1) {
        // Only a member of exactly that name counts; the archive's name index knows the first.
        uint32_t seen = 0;
        for (zip_int64_t i = 0; i < total; ++i) {
            const char* candidate = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (candidate && std::strcmp(candidate, name) == 0 && ++seen == occurrence)
                return i;
        }
        return -1;
    }
    // 0 and 1 both come here. The exact name goes first, so with ignoreCase "a.txt" is not
    // answered by an "A.TXT" that stands earlier in the archive.
    const zip_int64_t exact = zip_name_locate(m_archive, name, ZIP_FL_ENC_GUESS);
    if (exact >= 0 || !m_options.ignoreCase)
        return exact;
    const std::u32string wanted = key(name);
    for (zip_int64_t i = 0; i < total; ++i) {
        const char* candidate = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (candidate && key(candidate) == wanted)
            return i;
    }
    return -1;
}

void Call::extract(const char* name, uint32_t occurrence, int folder, WriterState& writer)
{
    const zip_int64_t index = isFolderName(name) ? -1 : locate(name, occurrence);
    if (index < 0) {
        print(std::string("not found: ") + name);
        fail(QUILLON_UNZIP_NO_MATCH);
        return;
    }
    // The file is written under the name asked for, so the caller finds it there.
    const std::vector<std::string> pieces = safePathPieces(name);
    // Checked after the search, so "../x" is refused only when the archive holds it; otherwise it
    // is reported as not found.
    if (pieces.empty()) {
        print(std::string("refused, the name leaves the folder: ") + name);
        fail(QUILLON_UNZIP_REFUSED);
        return;
    }
    std::string message;
    const int result = writeMember(m_archive, zip_uint64_t(index), folder, pieces, writer, message);
    if (!message.empty())
        print(message + ": " + name);
    if (result == QUILLON_UNZIP_OK) {
        ++m_count;
        zip_stat_t st;
        if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &st) == 0 &&
            (st.valid & ZIP_STAT_SIZE))
            m_bytes += st.size;
    }
    fail(result);
}

int Call::run(int includeCount, const char* const* include, int excludeCount,
              const char* const* exclude)
{
    if (!m_options.archive || includeCount < 0 || excludeCount < 0 ||
        (includeCount > 0 && !include) || (excludeCount > 0 && !exclude))
        return QUILLON_UNZIP_BAD_ARGUMENTS;
    if (!m_options.listOnly && (!m_options.folder || !*m_options.folder))
        return QUILLON_UNZIP_BAD_ARGUMENTS;
    if (!open())
        return QUILLON_UNZIP_BAD_ARCHIVE;

    if (m_options.listOnly) {
        std::vector<std::u32string> in;
        std::vector<std::u32string> out;
        for (int i = 0; i < includeCount; ++i)
            in.push_back(key(include[i] ? include[i] : ""));
        for (int i = 0; i < excludeCount; ++i)
            out.push_back(key(exclude[i] ? exclude[i] : ""));
        list(in, out);
    } else {
        const int folder = ::open(m_options.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            // errno is taken before print, whose callback could change it.
            if (m_callbacks)
                m_callbacks->systemError = errno;
            print(std::string("cannot open the folder ") + m_options.folder);
            return QUILLON_UNZIP_WRITE_FAILED;
        }
        // An older caller's record ends before occurrences; reading the field there would run past
        // its memory.
        const uint32_t* occurrences =
            m_options.size >= sizeof(QuillonUnzipOptions) ? m_options.occurrences : nullptr;
        WriterState writer;
        writer.overwrite = m_options.overwrite != 0;
        writer.callbacks = m_callbacks;
        for (int i = 0; i < includeCount; ++i)
            extract(include[i] ? include[i] : "", occurrences ? occurrences[i] : 0, folder, writer);
        ::close(folder);
        if (m_callbacks)
            m_callbacks->systemError = writer.systemError;
        // An empty include list is a failure here, while a listing takes it as everything.
        if (includeCount == 0)
            fail(QUILLON_UNZIP_NO_MATCH);
    }
    if (m_callbacks) {
        m_callbacks->memberCount = m_count;
        m_callbacks->totalSize = m_bytes;
    }
    return m_result;
}

} // namespace

} // namespace quillon::unzip

QUILLON_UNZIP_EXPORT void quillon_unzip_version(QuillonUnzipVersion* version)
{
    // A shorter record is left untouched, since filling it would write past its end.
    if (!version || version->size < sizeof(QuillonUnzipVersion))
        return;
    version->abi = QUILLON_UNZIP_ABI;
    version->major = quillon::unzip::kMajor;
    version->minor = quillon::unzip::kMinor;
    version->patch = quillon::unzip::kPatch;
    // Built once and kept until the module goes, so the pointer handed out stays valid between
    // calls.
    static const std::string backend = std::string("libzip ") + zip_libzip_version();
    version->backend = backend.c_str();
}

QUILLON_UNZIP_EXPORT int quillon_unzip(const QuillonUnzipOptions* options, int includeCount,
                                       const char* const* include, int excludeCount,
                                       const char* const* exclude, QuillonUnzipCallbacks* callbacks)
{
    // The smallest record accepted ends just before occurrences; run reads that field only when
    // the size covers it.
    if (!options || options->size < offsetof(QuillonUnzipOptions, occurrences))
        return QUILLON_UNZIP_BAD_ARGUMENTS;
    if (callbacks && callbacks->size < sizeof(QuillonUnzipCallbacks))
        return QUILLON_UNZIP_BAD_ARGUMENTS;
    // Cleared first, so a listing or an early return of run does not show the code of an earlier
    // call.
    if (callbacks)
        callbacks->systemError = 0;
    try {
        quillon::unzip::Call call(*options, callbacks);
        return call.run(includeCount, include, excludeCount, exclude);
    } catch (...) {
        // Nothing may unwind into the caller's C frames.
        return QUILLON_UNZIP_BAD_ARGUMENTS;
    }
}
