#include "support/fault_injection.h"

#include "support/test_env.h"

namespace quillon::test {

QString faultLibraryPath()
{
    return libraryFolder() + QStringLiteral("/libquillon_fault.so");
}

void addFault(QProcessEnvironment& env, const Fault& fault, const QString& firedFile,
              const QString& logFile)
{
    const QString preload = env.value(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("LD_PRELOAD"), preload.isEmpty()
                                                 ? faultLibraryPath()
                                                 : preload + QLatin1Char(':') + faultLibraryPath());
    // Under the address sanitizer its runtime must come first among the loaded libraries; the
    // fault library, built without it, goes before it and only forwards calls.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan.isEmpty() ? QStringLiteral("verify_asan_link_order=0")
                              : asan + QStringLiteral(":verify_asan_link_order=0"));
    env.insert(QStringLiteral("QUILLON_FAULT"), QStringLiteral("%1:%2:%3:%4")
                                                    .arg(fault.call)
                                                    .arg(fault.nth)
                                                    .arg(fault.action, fault.pathPart));
    env.insert(QStringLiteral("QUILLON_FAULT_FIRED"), firedFile);
    if (!logFile.isEmpty())
        env.insert(QStringLiteral("QUILLON_FAULT_LOG"), logFile);
}

} // namespace quillon::test
