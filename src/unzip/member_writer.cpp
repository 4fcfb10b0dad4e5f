/*
 * Extracts one archive member to disk. writeMember() wraps writeMemberFile(), which checks the
 * member's encryption and compression, opens its parent folder piece by piece, clears the target
 * name, streams the data into a temporary file and renames that into place. Helpers fill message
 * where they fail, and errnoText() also leaves errno in lastSystemError, from which writeMember()
 * fills WriterState. One WriterState has to serve all members of a run, as it carries the "replace
 * all" answer and the first system error.
 */
#include "unzip/member_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace quillon::unzip {

namespace {

constexpr size_t kBlock = 64 * 1024;

// Owns one descriptor and closes it on destruction; a negative value means none. Copying is
// deleted because two owners would close the same number twice.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// errno of the last failure that errnoText described; the caller hands it on. The module is
// called from one thread at a time, and a loaded module keeps no thread-local storage, which
// leak checkers cannot follow through a library loaded at run time.
int lastSystemError = 0;

// Has to be called directly after the failed call, while errno still belongs to it.
std::string errnoText(const char* what)
{
    lastSystemError = errno;
    return std::string(what) + ": " + std::strerror(errno);
}

// Opens (creating when missing) the folder for the pieces before the last one, below folder,
// never through a link. -1 with message on failure.
int openParent(int folder, const std::vector<std::string>& pieces, std::string& message)
{
    // A duplicate, so that closing current never closes the caller's folder.
    Fd current(::dup(folder));
    if (current.get() < 0) {
        message = errnoText("cannot open the folder");
        return -1;
    }
    // For {"a", "b", "c.bin"} the loop enters a and then a/b. With a single piece it does not run,
    // and the duplicate itself is the parent.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const char* piece = pieces[i].c_str();
        // EEXIST also comes back when the name is a file or a link; O_DIRECTORY and O_NOFOLLOW
        // make the openat() below refuse those.
        if (::mkdirat(current.get(), piece, 0777) != 0 && errno != EEXIST) {
            message = errnoText("cannot create a folder");
            return -1;
        }
        const int next =
            ::openat(current.get(), piece, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            message = errnoText("cannot enter a folder");
            return -1;
        }
        current.reset(next);
    }
    return current.release();
}

// A fresh temporary file beside the target; its name is left in name.
int createTemporary(int parent, std::string& name)
{
    // The process id keeps running programs apart, the counter the calls within one. O_EXCL turns
    // a name that is taken all the same into EEXIST, and the loop tries the next.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".quillon-unzip-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
               ".part";
        const int fd = ::openat(parent, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// write() may take only part of the data, so the loop advances by what was taken; a call
// interrupted by a signal is repeated.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Streams the member into fd; QUILLON_UNZIP_OK or the failure's code with message.
int copyData(zip_t* archive, zip_uint64_t index, int fd, std::string& message)
{
    zip_file_t* member = zip_fopen_index(archive, index, 0);
    if (!member) {
        message = std::string("cannot read the member: ") + zip_strerror(archive);
        return QUILLON_UNZIP_BAD_DATA;
    }
    std::vector<char> buffer(kBlock);
    int result = QUILLON_UNZIP_OK;
    for (;;) {
        const zip_int64_t got = zip_fread(member, buffer.data(), buffer.size());
        if (got < 0) {
            message =
                std::string("damaged data: ") + zip_error_strerror(zip_file_get_error(member));
            result = QUILLON_UNZIP_BAD_DATA;
            break;
        }
        if (got == 0)
            break;
        if (!writeAll(fd, buffer.data(), size_t(got))) {
            message = errnoText("cannot write");
            result = QUILLON_UNZIP_WRITE_FAILED;
            break;
        }
    }
    // The member is closed after a failure too, but a close error counts only when nothing failed
    // earlier, so the first message survives.
    if (zip_fclose(member) != 0 && result == QUILLON_UNZIP_OK) {
        message = "damaged data";
        result = QUILLON_UNZIP_BAD_DATA;
    }
    return result;
}

// A field of st means something only when its bit in valid is set, so each test looks at the bit
// first; a field that is not set raises no objection.
int checkSupported(const zip_stat_t& st, std::string& message)
{
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        message = "encrypted member";
        return QUILLON_UNZIP_UNSUPPORTED;
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
        message = "compression method not supported";
        return QUILLON_UNZIP_UNSUPPORTED;
    }
    return QUILLON_UNZIP_OK;
}

// Clears the way for leaf in parent: answers false with message when it must not be replaced
// (skip set when the user declined).
bool clearTarget(int parent, const char* leaf, WriterState& state, bool& skip, std::string& message)
{
    struct stat existing;
    // Any failure of the lookup counts as a free name. AT_SYMLINK_NOFOLLOW judges a link itself,
    // so a link to a folder is handled like a file.
    if (::fstatat(parent, leaf, &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    if (S_ISDIR(existing.st_mode)) {
        message = "a folder of that name exists";
        return false;
    }
    if (!state.overwrite) {
        // "No" is the starting value, so an existing file is kept when there is no replace
        // callback.
        int answer = QUILLON_UNZIP_REPLACE_NO;
        QuillonUnzipCallbacks* cb = state.callbacks;
        if (cb && cb->replace)
            answer = cb->replace(cb->context, leaf);
        if (answer == QUILLON_UNZIP_REPLACE_ALL)
            state.overwrite = true;
        if (answer != QUILLON_UNZIP_REPLACE_YES && answer != QUILLON_UNZIP_REPLACE_ALL) {
            skip = true;
            message = "existing file kept";
            return false;
        }
    }
    if (::unlinkat(parent, leaf, 0) != 0 && errno != ENOENT) {
        message = errnoText("cannot remove the existing file");
        return false;
    }
    return true;
}

} // namespace

namespace {

// pieces must hold at least one name, as pieces.back() is the file to write. Unsupported members
// are turned away before any folder is made or file removed.
int writeMemberFile(zip_t* archive, zip_uint64_t index, int folder,
                    const std::vector<std::string>& pieces, WriterState& state,
                    std::string& message)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0) {
        message = std::string("cannot read the member: ") + zip_strerror(archive);
        return QUILLON_UNZIP_BAD_DATA;
    }
    if (const int unsupported = checkSupported(st, message))
        return unsupported;

    Fd parent(openParent(folder, pieces, message));
    if (parent.get() < 0)
        return QUILLON_UNZIP_WRITE_FAILED;
    const char* leaf = pieces.back().c_str();
    bool skip = false;
    if (!clearTarget(parent.get(), leaf, state, skip, message))
        return skip ? QUILLON_UNZIP_OK : QUILLON_UNZIP_WRITE_FAILED;

    std::string temporary;
    Fd out(createTemporary(parent.get(), temporary));
    if (out.get() < 0) {
        message = errnoText("cannot create the file");
        return QUILLON_UNZIP_WRITE_FAILED;
    }
    int result = copyData(archive, index, out.get(), message);
    // The time is set after the last write, which would change it again, and while the descriptor
    // is still open. Failing to set it does not fail the member.
    if (result == QUILLON_UNZIP_OK && (st.valid & ZIP_STAT_MTIME)) {
        const struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
        ::futimens(out.get(), times);
    }
    // release() gives the descriptor up so that Fd does not close it again. The result is checked
    // because some write errors show up only at close().
    if (::close(out.release()) != 0 && result == QUILLON_UNZIP_OK) {
        message = errnoText("cannot write");
        result = QUILLON_UNZIP_WRITE_FAILED;
    }
    // Both names lie in the same folder, so the finished file takes its name in one step, without
    // a copy.
    if (result == QUILLON_UNZIP_OK &&
        ::renameat(parent.get(), temporary.c_str(), parent.get(), leaf) != 0) {
        message = errnoText("cannot put the file in place");
        result = QUILLON_UNZIP_WRITE_FAILED;
    }
    if (result != QUILLON_UNZIP_OK)
        ::unlinkat(parent.get(), temporary.c_str(), 0);
    return result;
}

} // namespace

int writeMember(zip_t* archive, zip_uint64_t index, int folder,
                const std::vector<std::string>& pieces, WriterState& state, std::string& message)
{
    lastSystemError = 0;
    const int result = writeMemberFile(archive, index, folder, pieces, state, message);
    // Only the first errno is kept. A failure without one, such as a folder in the way, leaves 0,
    // so a later failure can still fill it.
    if (result == QUILLON_UNZIP_WRITE_FAILED && state.systemError == 0)
        state.systemError = lastSystemError;
    return result;
}

} // namespace quillon::unzip
