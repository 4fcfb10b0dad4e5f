#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace quillon::window {
class Launch;
}
namespace quillon::services {
class frmEntraDados;
}

namespace quillon::interface {

// The tag that begins the stored digest form of the lock password.
inline const QString kLockDigestTag = QStringLiteral("$argon2id$");

// The stored form of a lock password: a salted Argon2id digest in libsodium's text encoding
// ("$argon2id$v=19$m=...,t=...,p=...$salt$digest"); never empty. "" only when hashing failed.
QString MakeLockDigest(const QString& password);
// The scrambled form some stored lock values still hold: the first character, then the
// scramble of the password seeded with that character's code. Only accepted, never written.
QByteArray ScrambledLockForm(const QByteArray& password);
// True when entry is the password of the stored value (digest or scrambled form).
bool VerifyLockPassword(const QString& entry, const QByteArray& stored);

// The Options menu's lock command: locks the interface with a password and unlocks it.
class InterfaceLock
{
public:
    explicit InterfaceLock(window::Launch& launch);

    void mnu_lockcont_Click();

    // Writes one lock value; 0 on success. The registry by default; tests put a failing one.
    std::function<qint32(const QString& name, const QString& value)> writeLockValue;

private:
    void unlock(const QString& entry);
    void lock(const QString& entry, services::frmEntraDados& dialog);

    window::Launch& m_launch;
};

} // namespace quillon::interface
