/*
 * Locks the interface with a password and lifts that lock again. The menu command asks for a
 * password and then follows isLocked(): unlock checks the entry and empties the stored value,
 * while lock asks for confirmation and stores a digest. Both change only the registry values and
 * the menu caption; the running window keeps its present lock state until the next start. Reading
 * accepts two stored forms, told apart by the digest tag.
 */
#include "interface/interface_lock.h"

#include "cart/string_helpers.h"
#include "interface/lock_values.h"
#include "platform/ansi.h"
#include "platform/user_dialogs.h"
#include "services/frm_entra_dados.h"
#include "services/registry_access.h"
#include "window/launch.h"

#include <QLabel>
#include <QLineEdit>

#include <sodium.h>

#include <memory>

namespace quillon::interface {

using platform::MsgBox;

namespace {

const QString kUnlockedCaption = QStringLiteral("&Lock interface settings...");

bool sodiumReady()
{
    // The static runs sodium_init once. It returns 0 on success, 1 when the library was already
    // initialised and -1 on failure, so 0 and above both mean ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

qint32 writeToRegistry(const QString& name, const QString& value)
{
    return services::RegSaveValue(services::HKEY_CURRENT_USER, kLockKeyPath, name,
                                  platform::Ansi::fromText(value), services::REG_SZ);
}

QByteArray storedPassword()
{
    std::optional<QByteArray> value;
    // A failed read and an absent value both end as empty bytes, which unlock takes as "no lock
    // stored".
    if (services::RegGetValue(services::HKEY_CURRENT_USER, kLockKeyPath, kLockPasswordValue,
                              value) != 0 ||
        !value)
        return QByteArray();
    return *value;
}

// Shows the dialog with a prompt and takes its text out of it.
QString ask(services::frmEntraDados& dialog, const QString& prompt)
{
    dialog.Title->setText(prompt);
    dialog.exec();
    // The text is copied out before the box is cleared, so the same dialog can ask its next
    // question with an empty field.
    const QString text = dialog.Text->text();
    dialog.Text->clear();
    return text;
}

} // namespace

QString MakeLockDigest(const QString& password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The salt is random, so the same password gives a different digest each time and digests
    // cannot be compared as text. The cost limits are written into the digest, so changing them
    // here leaves stored digests verifiable.
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

QByteArray ScrambledLockForm(const QByteArray& password)
{
    if (password.isEmpty())
        return QByteArray();
    // The cast keeps the seed between 0 and 255 where char is signed: byte 0xE9 gives 233, not
    // -23. For "abc" the seed is 97 and the result is "a" followed by three scrambled bytes.
    const int seed = static_cast<unsigned char>(password.at(0));
    return password.left(1) + cart::XorScramble(password, seed);
}

bool VerifyLockPassword(const QString& entry, const QByteArray& stored)
{
    if (entry.isEmpty() || stored.isEmpty())
        return false;
    if (stored.startsWith(kLockDigestTag.toLatin1())) {
        if (!sodiumReady())
            return false;
        // libsodium reads the digest as a zero-terminated string, so the terminator is added
        // explicitly.
        const QByteArray digest = stored + '\0';
        // The encoding must stay the same as in MakeLockDigest, or passwords with accented letters
        // would no longer match.
        const QByteArray bytes = entry.toUtf8();
        return crypto_pwhash_str_verify(digest.constData(), bytes.constData(),
                                        quint64(bytes.size())) == 0;
    }
    // A character outside the 8-bit set has no byte of its own; converting it anyway could make
    // the entry equal to a different password.
    if (!platform::Ansi::canEncode(entry))
        return false;
    // The stored value is not unscrambled. The entry is scrambled the same way and the two results
    // are compared.
    return ScrambledLockForm(platform::Ansi::fromText(entry)) == stored;
}

InterfaceLock::InterfaceLock(window::Launch& launch)
    : writeLockValue(writeToRegistry), m_launch(launch)
{
}

void InterfaceLock::mnu_lockcont_Click()
{
    // A fresh dialog each time; it goes with every way out.
    auto dialog = std::make_unique<services::frmEntraDados>(&m_launch);
    dialog->setWindowTitle(QStringLiteral("Password protection"));
    dialog->Text->setEchoMode(QLineEdit::Password);
    // Qt takes the mask character as a Unicode number; 42 is the asterisk.
    dialog->Text->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    const QString entry = ask(*dialog, QStringLiteral("Type password"));
    if (!entry.isEmpty()) {
        if (m_launch.isLocked())
            unlock(entry);
        else
            lock(entry, *dialog);
    }
    dialog->Text->clear();
    dialog->Unload();
}

void InterfaceLock::unlock(const QString& entry)
{
    const QByteArray stored = storedPassword();
    // An empty value means the store no longer holds a lock: nothing to check against.
    if (!stored.isEmpty() && !VerifyLockPassword(entry, stored)) {
        MsgBox(QStringLiteral("You typed the wrong password! Try again!"), platform::kMsgCritical);
        return;
    }
    // The lock is lifted by storing an empty text, not by removing the value: the start-up check
    // counts only a non-empty password value as a lock.
    if (writeLockValue(kLockPasswordValue, QString()) == 0) {
        m_launch.mnu_lockcont->setText(kUnlockedCaption);
        MsgBox(QStringLiteral("Interface settings will be unlocked next time you start Quillon!"),
               platform::kMsgExclamation);
    } else {
        MsgBox(QStringLiteral("Error erasing password from system registry! Interface settings "
                              "LOCKED!"),
               platform::kMsgCritical);
    }
}

void InterfaceLock::lock(const QString& entry, services::frmEntraDados& dialog)
{
    const QString confirmation = ask(dialog, QStringLiteral("Confirm password"));
    if (confirmation.isEmpty())
        return;
    if (confirmation != entry) {
        MsgBox(QStringLiteral("You misspeled the password. Interface settings are NOT locked!"),
               platform::kMsgCritical);
        return;
    }
    const bool hideMenus = MsgBox(QStringLiteral("Do you want to lock all menus and the toolbar?"),
                                  platform::kMsgYesNoQuestion) == platform::kAnswerYes;
    writeLockValue(kLockMenuValue, hideMenus ? QStringLiteral("1") : QStringLiteral("0"));
    const QString digest = MakeLockDigest(entry);
    // An empty digest means hashing failed and must not be written, since an empty value reads as
    // unlocked. The password goes in after the menu choice because it is the value that turns the
    // lock on.
    if (!digest.isEmpty() && writeLockValue(kLockPasswordValue, digest) == 0) {
        m_launch.mnu_lockcont->setText(window::kLockedCaption);
        MsgBox(QStringLiteral("Controls will be locked next time you restart Quillon"),
               platform::kMsgInformation);
    } else {
        MsgBox(QStringLiteral("Error saving password to the system registry!"),
               platform::kMsgCritical);
    }
}

} // namespace quillon::interface
