#pragma once

#include <QProcessEnvironment>
#include <QString>

// One system call of a child program made to fail, or to kill it, through the preloaded fault
// library (tests/support/fault_shim.cpp).
namespace quillon::test {

struct Fault
{
    // open, write, pwrite, fsync, fdatasync, rename, unlink, ftruncate, flock, lock, mkdir,
    // rmdir, link or close.
    QString call;
    // The n-th such call whose path holds pathPart (1-based).
    int nth = 1;
    // An errno name such as "EIO", or "KILL" (before the call) or "KILLAFTER" (just after it).
    QString action = QStringLiteral("EIO");
    QString pathPart;
};

// The preloaded library's path.
QString faultLibraryPath();

// Adds the fault to a child's environment. firedFile is created when the fault fires (so a sweep
// over n knows it went past the last call); logFile, when given, lists every counted call.
void addFault(QProcessEnvironment& env, const Fault& fault, const QString& firedFile,
              const QString& logFile = {});

} // namespace quillon::test
