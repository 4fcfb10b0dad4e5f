// A library preloaded into a program under test (LD_PRELOAD) that makes one system call fail, or
// kills the program at it, so a test can try every failure point of a command on real files.
//
//   QUILLON_FAULT="<call>:<n>:<action>[:<path part>]"
//     call       open, write, pwrite, fsync, fdatasync, rename, unlink, ftruncate, flock, mkdir,
//                rmdir, link, close, lock (fcntl record locks) (each covers its 64-bit, "at" and
//                fortified forms)
//     n          the n-th such call (1-based) whose path holds <path part> is the one that fails
//     action     an errno name (EIO, ENOSPC, EMFILE, EACCES, EROFS, EPERM, ENOENT, EEXIST) to fail
//                with, KILL to die of SIGKILL before the call, or KILLAFTER to die just after it
//   QUILLON_FAULT_FIRED=<file>  created when the fault fires, so a test knows n was reached
//   QUILLON_FAULT_LOG=<file>    each counted call appended as "<call> <path>\n"
//
// For calls on a descriptor the path is the one /proc/self/fd gives for it.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The parsed fault request that the wrappers below consult through judge(). At most one of error,
// kill and killAfter describes the action, since readPlan() picks one branch. A default Plan is
// inactive, and then the wrappers just forward their calls.
struct Plan
{
    std::string call;
    // 1-based; 0 or less leaves the plan inactive.
    long nth = 0;
    // The errno to fail with; it stays 0 when the action is one of the two kills.
    int error = 0;
    bool kill = false;
    bool killAfter = false;
    // Matched as a plain substring anywhere in the path, not as a prefix or pattern. Empty matches
    // every path, including the empty path of a descriptor that cannot be resolved.
    std::string pathPart;
    // Null when its variable is unset, and then no marker is written; logFile works the same way.
    const char* firedFile = nullptr;
    const char* logFile = nullptr;
    bool active = false;
};

// Turns an action's name into the errno value by a linear search of the table. A name missing from
// the table gives EIO, so a new errno has to be added here before a plan can ask for it.
int errnoNamed(const std::string& name)
{
    static const struct
    {
        const char* name;
        int value;
    } kErrors[] = {{"EIO", EIO},
                   {"ENOSPC", ENOSPC},
                   {"EMFILE", EMFILE},
                   {"EACCES", EACCES},
                   {"EROFS", EROFS},
                   {"EPERM", EPERM},
                   {"ENOENT", ENOENT},
                   {"EEXIST", EEXIST},
                   {"EINTR", EINTR},
                   {"EBADF", EBADF},
                   {"EDQUOT", EDQUOT},
                   {"ENOLCK", ENOLCK},
                   {"EWOULDBLOCK", EWOULDBLOCK}};
    for (const auto& e : kErrors)
        if (name == e.name)
            return e.value;
    return EIO;
}

Plan readPlan()
{
    Plan plan;
    const char* spec = std::getenv("QUILLON_FAULT");
    // Without a request the library stays passive, so preloading it alone changes no call's
    // result.
    if (!spec || !*spec)
        return plan;
    std::string text(spec);
    std::string parts[4];
    size_t start = 0;
    // Cuts the text at its first three colons. "write:2:EIO:/tmp/a:b" gives "write", "2", "EIO"
    // and "/tmp/a:b", because the fourth round does not look for a colon. "open:1:KILL" finds none
    // in the third round and stops there, leaving the path part empty.
    for (int i = 0; i < 4; ++i) {
        // The path part, last, may itself hold ':'.
        const size_t colon = i < 3 ? text.find(':', start) : std::string::npos;
        parts[i] =
            text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    plan.call = parts[0];
    // atol gives 0 for a missing or non-numeric count, which the active test below turns into an
    // inactive plan.
    plan.nth = std::atol(parts[1].c_str());
    // The two kill words are tested first; anything else is taken as an errno name.
    if (parts[2] == "KILL")
        plan.kill = true;
    else if (parts[2] == "KILLAFTER")
        plan.killAfter = true;
    else
        plan.error = errnoNamed(parts[2]);
    plan.pathPart = parts[3];
    plan.firedFile = std::getenv("QUILLON_FAULT_FIRED");
    plan.logFile = std::getenv("QUILLON_FAULT_LOG");
    plan.active = !plan.call.empty() && plan.nth > 0;
    return plan;
}

// The plan is read from the environment once, at the first judged call, so later changes to the
// variables have no effect. A function-local static is used because other libraries may call open
// or write while the program is still loading, before a global of this library would have been
// constructed; its initialisation is also guarded between threads.
const Plan& plan()
{
    static const Plan p = readPlan();
    return p;
}

// Both are shared by all wrappers and threads of the process. g_count counts the calls that
// matched name and path; g_fired ends the counting, so a process gets at most one fault. Atomics
// with constant initial values are ready before any constructor runs.
std::atomic<long> g_count{0};
std::atomic<bool> g_fired{false};

// Finds the next definition of name after this library in the search order, the one the program
// would have got without the preload. Calling the name directly would enter the wrapper again.
template <typename F> F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

// This and the two functions below reach the real calls past the wrappers, so the library's own
// log and marker writes are neither counted nor made to fail.
int rawOpen(const char* path, int flags, mode_t mode)
{
    static const OpenFn real = next<OpenFn>("open64");
    return real(path, flags, mode);
}

ssize_t rawWrite(int fd, const void* data, size_t size)
{
    using Fn = ssize_t (*)(int, const void*, size_t);
    static const Fn real = next<Fn>("write");
    return real(fd, data, size);
}

int rawClose(int fd)
{
    using Fn = int (*)(int);
    static const Fn real = next<Fn>("close");
    return real(fd);
}

// Opens, appends and closes on each call, so the text has reached the kernel when this returns and
// outlasts a SIGKILL that follows. A file that cannot be opened is passed over silently, and the
// program under test goes on. Callers must expect errno to be changed.
void appendTo(const char* file, const std::string& text)
{
    const int fd = rawOpen(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    rawWrite(fd, text.data(), text.size());
    rawClose(fd);
}

// Gives what the kernel names the descriptor: a file's absolute path, or something like
// "pipe:[123]" for a pipe. An invalid descriptor gives "", which matches only a plan without a
// path part.
std::string pathOfFd(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    // readlink does not terminate the text, so the string is built from the returned length.
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// The path as the plan sees it. A relative path with AT_FDCWD stays as written and is not joined
// to the working directory, so a path part naming an absolute folder does not match it.
std::string pathAt(int dirFd, const char* path)
{
    // A std::string must not be built from a null pointer.
    if (!path)
        return {};
    if (path[0] == '/' || dirFd == AT_FDCWD)
        return path;
    // Relative to an open folder: a descriptor of /tmp/x and the name "a" give "/tmp/x/a".
    return pathOfFd(dirFd) + "/" + path;
}

// What the wrapper of one call does: go on, fail with errno, or die after the real call.
enum class Verdict { Proceed, Fail, KillAfter };

// pathOf is called only for the planned call: reading a descriptor's path costs a system call.
template <typename PathOf> Verdict judge(const char* call, PathOf pathOf)
{
    const Plan& p = plan();
    // The cheap tests come first, since every wrapped call passes here. Once the fault has fired,
    // all later calls go through, so the program's handling of the error runs against a working
    // system.
    if (!p.active || g_fired.load() || p.call != call)
        return Verdict::Proceed;
    const std::string path = pathOf();
    if (!p.pathPart.empty() && path.find(p.pathPart) == std::string::npos)
        return Verdict::Proceed;
    // Logged before the count is compared, so the log also holds the call that fires, as its last
    // entry in a single-threaded program.
    if (p.logFile)
        appendTo(p.logFile, std::string(call) + " " + path + "\n");
    // With nth = 2 the first match makes the count 1 and proceeds; the second makes it 2 and falls
    // through to the fault. The atomic increment gives each thread its own number, so only one
    // call can equal nth.
    if (++g_count != p.nth)
        return Verdict::Proceed;
    g_fired = true;
    // The marker must be written before either kill, as nothing of this process runs after
    // SIGKILL. sweepFaults() reads its absence as having gone past the last call.
    if (p.firedFile)
        appendTo(p.firedFile, std::string(call) + " " + path + "\n");
    // SIGKILL cannot be caught, so no destructors run and no buffers are flushed, and the real
    // call is never made.
    if (p.kill)
        ::raise(SIGKILL);
    if (p.killAfter)
        return Verdict::KillAfter;
    // Set last, because writing the log and the marker may itself change errno.
    errno = p.error;
    return Verdict::Fail;
}

// The real call is written as an argument of finish(), so it has completed before this body runs;
// that is what makes KILLAFTER die just after the call. For Proceed the result and errno pass
// through untouched.
template <typename T> T finish(Verdict v, T result)
{
    if (v == Verdict::KillAfter)
        ::raise(SIGKILL);
    return result;
}

// The mode is passed only when a file may be created, and reading an argument that was not passed
// is undefined. O_TMPFILE contains the O_DIRECTORY bit, so all its bits are compared: opening a
// folder with O_DIRECTORY alone must not read a mode.
mode_t modeArg(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

// Leaves a variable named verdict behind for the finish() call that follows it in each wrapper,
// and returns from the wrapper on Fail without making the real call. The path expression is
// wrapped in a lambda, so it is evaluated only if judge() asks for it.
#define QUILLON_FAIL_OR(call, path, failValue)                                                     \
    const Verdict verdict = judge(call, [&] { return path; });                                     \
    if (verdict == Verdict::Fail)                                                                  \
        return failValue;

extern "C" {

// Defines one exported wrapper. #name looks up the real function of the same name, so each variant
// forwards to its own counterpart, while the string given to judge() is the common call name of
// the plan.
#define QUILLON_OPEN(name)                                                                         \
    int name(const char* path, int flags, ...)                                                     \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = modeArg(flags, args);                                                  \
        va_end(args);                                                                              \
        static const OpenFn real = next<OpenFn>(#name);                                            \
        QUILLON_FAIL_OR("open", pathAt(AT_FDCWD, path), -1)                                        \
        return finish(verdict, real(path, flags, mode));                                           \
    }
// All open variants share one count: an open() followed by an openat64() on matching paths are
// calls 1 and 2.
QUILLON_OPEN(open)
QUILLON_OPEN(open64)

#define QUILLON_OPENAT(name)                                                                       \
    int name(int dirFd, const char* path, int flags, ...)                                          \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = modeArg(flags, args);                                                  \
        va_end(args);                                                                              \
        static const OpenAtFn real = next<OpenAtFn>(#name);                                        \
        QUILLON_FAIL_OR("open", pathAt(dirFd, path), -1)                                           \
        return finish(verdict, real(dirFd, path, flags, mode));                                    \
    }
QUILLON_OPENAT(openat)
QUILLON_OPENAT(openat64)

#define QUILLON_OPEN_2(name)                                                                       \
    int name(const char* path, int flags)                                                          \
    {                                                                                              \
        using Fn = int (*)(const char*, int);                                                      \
        static const Fn real = next<Fn>(#name);                                                    \
        QUILLON_FAIL_OR("open", pathAt(AT_FDCWD, path), -1)                                        \
        return finish(verdict, real(path, flags));                                                 \
    }
QUILLON_OPEN_2(__open_2)
QUILLON_OPEN_2(__open64_2)

#define QUILLON_FD_CALL(ret, name, call, params, args)                                             \
    ret name params                                                                                \
    {                                                                                              \
        using Fn = ret(*) params;                                                                  \
        static const Fn real = next<Fn>(#name);                                                    \
        QUILLON_FAIL_OR(call, pathOfFd(fd), -1)                                                    \
        return finish(verdict, real args);                                                         \
    }
QUILLON_FD_CALL(ssize_t, write, "write", (int fd, const void* data, size_t size), (fd, data, size))
QUILLON_FD_CALL(ssize_t, pwrite, "pwrite", (int fd, const void* data, size_t size, off_t at),
                (fd, data, size, at))
QUILLON_FD_CALL(ssize_t, pwrite64, "pwrite", (int fd, const void* data, size_t size, off64_t at),
                (fd, data, size, at))
QUILLON_FD_CALL(int, fsync, "fsync", (int fd), (fd))
QUILLON_FD_CALL(int, fdatasync, "fdatasync", (int fd), (fd))
QUILLON_FD_CALL(int, ftruncate, "ftruncate", (int fd, off_t size), (fd, size))
QUILLON_FD_CALL(int, ftruncate64, "ftruncate", (int fd, off64_t size), (fd, size))
QUILLON_FD_CALL(int, flock, "flock", (int fd, int operation), (fd, operation))
QUILLON_FD_CALL(int, close, "close", (int fd), (fd))

// Record locks taken through fcntl count as the call "lock".
static int fcntlLock(int (*real)(int, int, ...), int fd, int command, void* arg)
{
    // Only the command is looked at, not the lock type in arg, so releasing a lock with F_SETLK
    // counts as well as taking one. Queries such as F_GETLK do not.
    const bool isLock = command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK ||
                        command == F_OFD_SETLKW;
    // Other fcntl commands are forwarded without being counted or logged.
    const Verdict verdict = isLock ? judge("lock", [&] { return pathOfFd(fd); }) : Verdict::Proceed;
    if (verdict == Verdict::Fail)
        return -1;
    return finish(verdict, real(fd, command, arg));
}

// What the third argument is depends on the command; for the lock commands it points to a struct
// flock. It is carried as a void* and handed on as it came.
#define QUILLON_FCNTL(name)                                                                        \
    int name(int fd, int command, ...)                                                             \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, command);                                                                   \
        void* arg = va_arg(args, void*);                                                           \
        va_end(args);                                                                              \
        using Fn = int (*)(int, int, ...);                                                         \
        static const Fn real = next<Fn>(#name);                                                    \
        return fcntlLock(real, fd, command, arg);                                                  \
    }
QUILLON_FCNTL(fcntl)
QUILLON_FCNTL(fcntl64)

#define QUILLON_PATH_CALL(name, call, params, path, args)                                          \
    int name params                                                                                \
    {                                                                                              \
        using Fn = int(*) params;                                                                  \
        static const Fn real = next<Fn>(#name);                                                    \
        QUILLON_FAIL_OR(call, path, -1)                                                            \
        return finish(verdict, real args);                                                         \
    }
QUILLON_PATH_CALL(rename, "rename", (const char* from, const char* to), pathAt(AT_FDCWD, from),
                  (from, to))
QUILLON_PATH_CALL(renameat, "rename", (int fromDir, const char* from, int toDir, const char* to),
                  pathAt(fromDir, from), (fromDir, from, toDir, to))
QUILLON_PATH_CALL(renameat2, "rename",
                  (int fromDir, const char* from, int toDir, const char* to, unsigned flags),
                  pathAt(fromDir, from), (fromDir, from, toDir, to, flags))
QUILLON_PATH_CALL(unlink, "unlink", (const char* path), pathAt(AT_FDCWD, path), (path))
QUILLON_PATH_CALL(unlinkat, "unlink", (int dirFd, const char* path, int flags), pathAt(dirFd, path),
                  (dirFd, path, flags))
QUILLON_PATH_CALL(rmdir, "rmdir", (const char* path), pathAt(AT_FDCWD, path), (path))
QUILLON_PATH_CALL(mkdir, "mkdir", (const char* path, mode_t mode), pathAt(AT_FDCWD, path),
                  (path, mode))
QUILLON_PATH_CALL(link, "link", (const char* from, const char* to), pathAt(AT_FDCWD, to),
                  (from, to))
QUILLON_PATH_CALL(linkat, "link",
                  (int fromDir, const char* from, int toDir, const char* to, int flags),
                  pathAt(toDir, to), (fromDir, from, toDir, to, flags))

} // extern "C"
