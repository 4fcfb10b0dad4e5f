/*
 * Checks the password lock on interface editing, from the stored password forms to the menu
 * command that locks and unlocks. Locking asks for a password twice, then whether to hide the
 * menus and the toolbar, and stores the answer and a digest; unlocking asks once and clears the
 * password. The entry dialogs are modal, so the script that answers them must be in place before
 * the command is triggered. Editing follows the lock at once, whereas hiding waits for the next
 * start.
 */
#include "interface/interface_lock.h"

#include "interface/layout_editing.h"
#include "layout_fixture.h"
#include "services/frm_entra_dados.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace quillon::interface::test {

namespace {

// The menu text names what the command will do next, so "Un&lock" means that the interface is
// locked now.
const QString kLocked = QStringLiteral("Un&lock interface settings...");
const QString kUnlockedAfter = QStringLiteral("&Lock interface settings...");

// Filled before anything is typed, so startedEmpty shows whether the dialog opened with text
// already in it.
struct Prompt
{
    QString title;
    QString text;
    bool echoPassword;
    bool startedEmpty;
    QString caption;
};

// Answers the next text-entry dialogs in turn: each entry is typed and OK pressed; a null
// entry presses Cancel. What each dialog showed is kept.
class EntryScript
{
public:
    // The first answer is queued here, so the script must be created before the command runs. It
    // must also live until the command returns, because the queued call uses this object.
    explicit EntryScript(QStringList entries) : m_entries(std::move(entries)) { next(); }
    std::vector<Prompt> prompts;

private:
    void next()
    {
        if (m_entries.isEmpty())
            return;
        // A zero timer fires once an event loop runs, here the dialog's own, while the code that
        // opened the dialog still waits for it to close.
        QTimer::singleShot(0, [this] {
            auto* d = qobject_cast<services::frmEntraDados*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            prompts.push_back({d->Title->text(), d->Text->text(),
                               d->Text->echoMode() == QLineEdit::Password,
                               d->Text->text().isEmpty(), d->windowTitle()});
            // The entry is taken before next() looks at the list, or one more call would be queued
            // for a dialog that never opens. next() runs before the buttons are clicked, so the
            // Cancel branch, which returns early, prepares the following answer too.
            const QString entry = m_entries.takeFirst();
            next();
            if (entry.isNull()) {
                QTest::mouseClick(d->Command2, Qt::LeftButton);
                return;
            }
            QTest::keyClicks(d->Text, entry);
            QTest::mouseClick(d->Command1, Qt::LeftButton);
        });
    }
    QStringList m_entries;
};

// A missing value and an empty one both give an empty array, so the tests cannot tell them apart
// here.
QByteArray stored(const QString& name)
{
    std::optional<QByteArray> value;
    services::RegGetValue(services::HKEY_CURRENT_USER, kLockKeyPath, name, value);
    return value.value_or(QByteArray());
}

// Tells whether Ctrl with the right button still changes the size frame of Check1. A frame left
// behind is taken off by a direct call and not through the mouse, so the next check starts without
// one.
bool ctrlPressFrames(window::Launch& w)
{
    QWidget* check = w.findChild<QWidget*>(QStringLiteral("Check1"));
    const bool before = HasSizeFrame(check);
    press(check, Qt::RightButton, Qt::ControlModifier);
    release(check, Qt::RightButton, Qt::ControlModifier);
    const bool changed = HasSizeFrame(check) != before;
    if (HasSizeFrame(check))
        ToggleSizeFrame(w, check, kCtrlMask);
    return changed;
}

} // namespace

TEST(LockPassword, DigestAndScrambledFormsVerify)
{
    const QString digest = MakeLockDigest(QStringLiteral("Secret"));
    ASSERT_TRUE(digest.startsWith(kLockDigestTag));
    EXPECT_FALSE(digest.contains(QStringLiteral("Secret")));
    // Two digests of one password differ, so they cannot be compared as text; VerifyLockPassword
    // has to decide.
    EXPECT_NE(digest, MakeLockDigest(QStringLiteral("Secret"))) << "a fresh salt each time";
    EXPECT_TRUE(VerifyLockPassword(QStringLiteral("Secret"), digest.toLatin1()));
    EXPECT_FALSE(VerifyLockPassword(QStringLiteral("secret"), digest.toLatin1()));
    EXPECT_TRUE(
        VerifyLockPassword(QStringLiteral("ü€"), MakeLockDigest(QStringLiteral("ü€")).toLatin1()));

    const QByteArray scrambled = ScrambledLockForm("Secret");
    // Six letters give seven bytes. This form is as strict as the digest: another last letter or
    // another case fails.
    EXPECT_EQ(scrambled.size(), 7);
    EXPECT_EQ(scrambled.at(0), 'S');
    EXPECT_TRUE(VerifyLockPassword(QStringLiteral("Secret"), scrambled));
    EXPECT_FALSE(VerifyLockPassword(QStringLiteral("Secreu"), scrambled));
    EXPECT_FALSE(VerifyLockPassword(QStringLiteral("secret"), scrambled));
    EXPECT_TRUE(VerifyLockPassword(QStringLiteral("x"), ScrambledLockForm("x")));
    // A character outside the 8-bit set never matches a scrambled value.
    EXPECT_FALSE(VerifyLockPassword(QStringLiteral("S\u4e00"), ScrambledLockForm("S?")));
    EXPECT_FALSE(VerifyLockPassword(QString(), scrambled));
}

TEST_F(LayoutTest, LockWithoutHidingThenUnlock)
{
    window::Launch& w = start();
    ASSERT_TRUE(ctrlPressFrames(w)) << "editing works while unlocked";
    {
        EntryScript script({QStringLiteral("Pa55"), QStringLiteral("Pa55")});
        // The answer to the question about hiding is set up beforehand. No is stored as "0"; the
        // last test answers Yes and finds "1".
        dialogs.answer(platform::kAnswerNo);
        w.mnu_lockcont->trigger();
        ASSERT_EQ(script.prompts.size(), 2u);
        EXPECT_EQ(script.prompts[0].title, "Type password");
        EXPECT_EQ(script.prompts[0].caption, "Password protection");
        EXPECT_TRUE(script.prompts[0].echoPassword);
        EXPECT_EQ(script.prompts[1].title, "Confirm password");
        EXPECT_TRUE(script.prompts[1].startedEmpty);
    }
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "Do you want to lock all menus and the toolbar?");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgYesNoQuestion);
    EXPECT_EQ(dialogs.messages[1].text, "Controls will be locked next time you restart Quillon");
    EXPECT_EQ(dialogs.messages[1].style, platform::kMsgInformation);
    EXPECT_EQ(stored(kLockMenuValue), "0");
    const QByteArray digest = stored(kLockPasswordValue);
    EXPECT_TRUE(digest.startsWith("$argon2id$"));
    EXPECT_FALSE(digest.contains("Pa55"));
    EXPECT_EQ(w.mnu_lockcont->text(), kLocked);
    EXPECT_FALSE(ctrlPressFrames(w)) << "the hooks are inert while locked";
    EXPECT_TRUE(w.pictool->isVisible()) << "locking hides nothing in the running program";

    dialogs.messages.clear();
    {
        // One entry is enough: a wrong password ends the attempt after a single dialog, and the
        // lock stays.
        EntryScript wrong({QStringLiteral("pa55")});
        w.mnu_lockcont->trigger();
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "You typed the wrong password! Try again!");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    EXPECT_EQ(w.mnu_lockcont->text(), kLocked);

    dialogs.messages.clear();
    {
        EntryScript right({QStringLiteral("Pa55")});
        w.mnu_lockcont->trigger();
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Interface settings will be unlocked next time you start Quillon!");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgExclamation);
    EXPECT_EQ(w.mnu_lockcont->text(), kUnlockedAfter);
    // Unlocking empties the password but leaves the stored answer about hiding as it was.
    EXPECT_TRUE(stored(kLockPasswordValue).isEmpty());
    EXPECT_EQ(stored(kLockMenuValue), "0");
    EXPECT_TRUE(ctrlPressFrames(w)) << "editing works again at once";
}

TEST_F(LayoutTest, CancelEmptyConfirmationAndMismatchStoreNothing)
{
    window::Launch& w = start();
    // Kept for comparison, since none of the cases may change the menu text.
    const QString design = w.mnu_lockcont->text();
    // A null entry cancels its dialog, while the empty literal presses OK with nothing typed; both
    // end the attempt without a message. Only a second password that differs, even just in case,
    // brings one up.
    struct Case
    {
        const char* name;
        QStringList entries;
        QStringList messages;
    } cases[] = {
        {"cancel", {QString()}, {}},
        {"ok with nothing", {QStringLiteral("")}, {}},
        {"empty confirmation", {QStringLiteral("abc"), QString()}, {}},
        {"case differs",
         {QStringLiteral("abc"), QStringLiteral("aBc")},
         {QStringLiteral("You misspeled the password. Interface settings are NOT locked!")}},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        EntryScript script(c.entries);
        w.mnu_lockcont->trigger();
        EXPECT_EQ(script.prompts.size(), size_t(c.entries.size())) << c.name;
        EXPECT_TRUE(script.prompts[0].startedEmpty) << c.name;
        // The question about hiding is recorded as a message too, so this also shows that it was
        // not asked.
        EXPECT_EQ(dialogs.messageTexts(), c.messages) << c.name;
        EXPECT_EQ(w.mnu_lockcont->text(), design) << c.name;
        EXPECT_TRUE(stored(kLockPasswordValue).isEmpty()) << c.name;
        EXPECT_TRUE(stored(kLockMenuValue).isEmpty()) << c.name;
    }
}

TEST_F(LayoutTest, FailedWritesLeaveTheStateAsItWas)
{
    window::Launch& w = start();
    QStringList written;
    // Replaces the write to the store: it notes each name and returns 5, an error, for the
    // password and 0, success, for the rest. Nothing is really stored.
    w.findChild<InterfaceLayout*>()->interfaceLock.writeLockValue = [&](const QString& name,
                                                                        const QString&) {
        written << name;
        return name == kLockPasswordValue ? 5 : 0;
    };
    {
        EntryScript script({QStringLiteral("k"), QStringLiteral("k")});
        dialogs.answer(platform::kAnswerYes);
        w.mnu_lockcont->trigger();
    }
    // The answer about hiding goes first and the password last. When the password fails, the menu
    // must not claim to be locked.
    EXPECT_EQ(written, QStringList({kLockMenuValue, kLockPasswordValue}));
    EXPECT_EQ(dialogs.lastMessage(), "Error saving password to the system registry!");
    EXPECT_NE(w.mnu_lockcont->text(), kLocked);

    // Locked by a scrambled value from an older store; clearing it fails.
    services::RegSaveValue(services::HKEY_CURRENT_USER, kLockKeyPath, kLockPasswordValue,
                           ScrambledLockForm("old"), services::REG_SZ);
    // The window was started before this password was stored, so its menu text is set by hand to
    // the locked state. The replaced write is still active and makes the clearing fail.
    w.mnu_lockcont->setText(kLocked);
    {
        EntryScript script({QStringLiteral("old")});
        w.mnu_lockcont->trigger();
    }
    EXPECT_EQ(dialogs.lastMessage(),
              "Error erasing password from system registry! Interface settings LOCKED!");
    EXPECT_EQ(w.mnu_lockcont->text(), kLocked);
}

TEST_F(LayoutTest, LockWithHidingTakesEffectAtTheNextStart)
{
    {
        window::Launch& w = start();
        EntryScript script({QStringLiteral("z"), QStringLiteral("z")});
        dialogs.answer(platform::kAnswerYes);
        w.mnu_lockcont->trigger();
        EXPECT_EQ(stored(kLockMenuValue), "1");
    }
    window::Launch& again = start();
    EXPECT_EQ(again.mnu_lockcont->text(), kLocked);
    EXPECT_FALSE(again.pictool->isVisible());
    EXPECT_FALSE(again.mnu_file->menuAction()->isVisible());
    // The options menu and the lock command must stay visible, or there would be no way to reach
    // the password dialog again.
    EXPECT_TRUE(again.mnu_opt->menuAction()->isVisible());
    EXPECT_TRUE(again.mnu_lockcont->isVisible());
    {
        EntryScript script({QStringLiteral("z")});
        again.mnu_lockcont->trigger();
    }
    EXPECT_EQ(again.mnu_lockcont->text(), kUnlockedAfter);
    EXPECT_FALSE(again.pictool->isVisible()) << "hidden until the next start";
}

} // namespace quillon::interface::test
