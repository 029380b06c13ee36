// The authorization keyboard on the QZ6 memory: the digest compared with an
// account's stored one, log-in and unlock with their single action per
// Enter, the administrator's password above account 1, what cannot be
// typed, and accounts and modes it refuses.
#include "keyboard_views_test_support.h"

#include "Keyboard/View_KeyboardAuthorization.h"
#include "Keyboard/ZorvanPasswordDigest.h"

#include "ZorvanUserLevel.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

namespace {

using ZORVAN::View_KeyboardAuthorization;

constexpr const char* kAkbCurrentUser = "/StaticSetup/UserAccount:0/CurrentUserIndex:0";
constexpr const char* kAkbLock = "/Volatile/ConsoleLock:0/Lock:0";
// The digests of "Qz6mix", "Adm1n" and "user4".
constexpr const char* kAkbQz6mix = "fMg9eG6LNvxtDBcfNZPW8w==";
constexpr const char* kAkbAdm1n = "vKkfNzkI9k5v/lcAqCSRug==";
constexpr const char* kAkbUser4 = "PwLr49eSmwkePYzP3i87xg==";

// Puts the authorization keyboard in LayerIncoming and records the log-in and lock views in
// LayerService, where a test can see which one was opened. All five accounts, 0 to 4, start with
// an empty password, so each test sets just those it needs. Account 0 plays the administrator.
class AuthorizationKeyboard : public KeyboardTest::KeyboardViewTest {
protected:
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        screen->add<View_KeyboardAuthorization>("LayerIncoming", "View_KeyboardAuthorization");
        screen->record("LayerService", "View_SettingLogin");
        screen->record("LayerService", "View_Lock");
        for (int a = 0; a < 5; ++a) {
            setPassword(a, "");
        }
        show();
    }
    void TearDown() override
    {
        (void)ZORVAN::ZorvanUserLevel::finalize();
        // The makers are cleared only after the user level has been finalized, the reverse of the
        // order in lockAtStart. This also runs after tests that never called lockAtStart.
        MMSFUNC::setUserLevelImplMaker(nullptr);
        MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        KeyboardViewTest::TearDown();
    }
    // Takes the stored form, the Base64 digest, and not the password itself; an empty text means
    // the account has none.
    void setPassword(int account, const char* digest)
    {
        const QByteArray a = QStringLiteral("/Security/UserAccount:0/QZ:0/Account:%1/Password:0").arg(account).toLatin1();
        writeText(a.constData(), digest);
    }
    // The console locked at start: the current user has a password.
    void lockAtStart()
    {
        // The makers must be installed before initialize. The test has to write the current user
        // and that user's password beforehand, because the lock expected below depends on them. A
        // failed ASSERT here leaves only this helper, not the calling test.
        MMSFUNC::installUserLevelImplsForQZ();
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        deliver();
        ASSERT_EQ(read(kAkbLock), 1);
    }
    // An invalid QVariant leaves its argument out of the call altogether, which is how a test
    // opens the view without naming an account. The password box gets the focus because the soft
    // keyboard sends its keys to the focus widget. The result can be null, so callers check it.
    View_KeyboardAuthorization* openFor(QVariant account, QVariant mode)
    {
        QVariantMap args;
        if (account.isValid()) {
            args.insert(QStringLiteral("_UserAccountIndex"), account);
        }
        if (mode.isValid()) {
            args.insert(QStringLiteral("_Mode"), mode);
        }
        auto* kb = openKeyboard<View_KeyboardAuthorization>("View_KeyboardAuthorization", args);
        if (kb != nullptr) {
            kb->passwordEdit()->setFocus(Qt::OtherFocusReason);
        }
        return kb;
    }
};

TEST_F(AuthorizationKeyboard, TheDigestIsMd5InBase64OfTheUtf8Bytes)
{
    EXPECT_EQ(ZORVAN::passwordDigestOfBytes(QByteArray("Qz6mix")), QByteArray(kAkbQz6mix));
    EXPECT_TRUE(ZORVAN::passwordDigestOfBytes(QByteArray()).isEmpty());
    // The 16 digest bytes make 22 Base64 characters and two "=" of padding, 24 in all.
    EXPECT_EQ(ZORVAN::passwordDigestOfBytes(QByteArray("Qz6mix")).size(), 24);
}

TEST_F(AuthorizationKeyboard, LogInWithTheRightPasswordActsOnceAWrongOneWarnsOnce)
{
    // The current user, account 0, needs a password for the console to start locked; account 2 is
    // the one that logs in. Both are written before lockAtStart for that reason.
    setPassword(0, kAkbAdm1n);
    setPassword(2, kAkbQz6mix);
    write(kAkbCurrentUser, HVariant(std::int32_t(0)));
    lockAtStart();
    auto* kb = openFor(2u, 1u);
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->accountIndex(), 2u);
    EXPECT_TRUE(kb->needsPassword());
    EXPECT_EQ(kb->passwordEdit()->lineEdit()->editor()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(kb->passwordEdit()->editMenuEnabled());

    // Wrong: one warning, the view stays with the typed text.
    type(kb->keyboard(), QStringLiteral("qz6mix"));
    ASSERT_EQ(kb->passwordEdit()->text(), QStringLiteral("qz6mix"));
    tap(kb->keyboard(), Qt::Key_Enter);
    settle();
    EXPECT_EQ(warnings->count("WMID_WRONG_PASSWORD"), 1);
    EXPECT_EQ(warnings->texts["WMID_WRONG_PASSWORD"], "Incorrect password entered.");
    EXPECT_EQ(kb->actionCount(), 0u);
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardAuthorization"));
    EXPECT_EQ(kb->passwordEdit()->text(), QStringLiteral("qz6mix"));
    EXPECT_EQ(read(kAkbCurrentUser), 0);
    EXPECT_EQ(read(kAkbLock), 1);

    // Right: the account is the current user, the lock released, once.
    ASSERT_EQ(kb->passwordEdit()->setText(QStringLiteral("Qz6mix")), 0u);
    tap(kb->keyboard(), Qt::Key_Enter);
    EXPECT_EQ(kb->actionCount(), 1u);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    deliver();
    // Counted right after Enter and again once the view has closed and changes are delivered, so a
    // late second action would show as 2.
    EXPECT_EQ(kb->actionCount(), 1u);
    EXPECT_EQ(read(kAkbCurrentUser), 2);
    EXPECT_EQ(read(kAkbLock), 0);
    // Still the one warning from the wrong attempt; the right password added none.
    EXPECT_EQ(warnings->count("WMID_WRONG_PASSWORD"), 1);
}

TEST_F(AuthorizationKeyboard, UnlockingAnAccountAboveOneAlsoTakesTheAdministratorsPassword)
{
    setPassword(0, kAkbQz6mix);
    setPassword(4, kAkbUser4);
    write(kAkbCurrentUser, HVariant(std::int32_t(4)));
    // The lock is written straight to the memory here, without starting the user level.
    write(kAkbLock, HVariant(std::int32_t(1)));
    auto* kb = openFor(4u, 3u);
    ASSERT_NE(kb, nullptr);
    EXPECT_TRUE(kb->showsUnlockMessage());
    // The account's own password still works beside the administrator's, and case matters for it
    // too.
    EXPECT_TRUE(kb->checkPassword(QStringLiteral("user4")));
    EXPECT_FALSE(kb->checkPassword(QStringLiteral("User4")));
    // This is account 0's password, entered while account 4 is the current user.
    ASSERT_EQ(kb->passwordEdit()->setText(QStringLiteral("Qz6mix")), 0u);
    QTest::mouseClick(kb->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    deliver();
    EXPECT_EQ(read(kAkbLock), 0);
    EXPECT_EQ(kb->actionCount(), 1u);

    // Account 1 as the current user: only its own password, no message.
    setPassword(1, kAkbAdm1n);
    write(kAkbCurrentUser, HVariant(std::int32_t(1)));
    write(kAkbLock, HVariant(std::int32_t(1)));
    kb = openFor(1u, 3u);
    ASSERT_NE(kb, nullptr);
    EXPECT_FALSE(kb->showsUnlockMessage());
    // Still account 0's password, which unlocked account 4 above; for account 1 it is refused.
    EXPECT_FALSE(kb->checkPassword(QStringLiteral("Qz6mix")));
    EXPECT_TRUE(kb->checkPassword(QStringLiteral("Adm1n")));
    // Cancel in mode 3 goes back to the lock screen.
    QTest::mouseClick(kb->cancelButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    settle();
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_Lock"));
    // Cancelling must not release the lock.
    EXPECT_EQ(read(kAkbLock), 1);
}

TEST_F(AuthorizationKeyboard, NineCharactersOrOthersThanLettersAndDigitsCannotBeTyped)
{
    setPassword(2, kAkbQz6mix);
    auto* kb = openFor(2u, 1u);
    ASSERT_NE(kb, nullptr);
    // Nine letters go in through the on-screen keys and the ninth is dropped.
    type(kb->keyboard(), QStringLiteral("abcdefghi"));
    EXPECT_EQ(kb->passwordEdit()->text(), QStringLiteral("abcdefgh"));
    // Emptied first, because a box already holding eight characters would refuse further letters
    // whatever they were.
    ASSERT_EQ(kb->passwordEdit()->setText(QString()), 0u);
    kb->passwordEdit()->setFocus(Qt::OtherFocusReason);
    // Sent straight to the inner line edit, as from a hardware keyboard, so disabled on-screen
    // keys play no part. Of the seven characters the hyphen, the space and the full stop are
    // refused, leaving "abcd".
    QTest::keyClicks(kb->passwordEdit()->lineEdit()->editor(), QStringLiteral("a-b c.d"));
    EXPECT_EQ(kb->passwordEdit()->text(), QStringLiteral("abcd"));
    UIWidgets::PAButton* minus = kb->keyboard()->keyButton('-');
    // keyButton gives null when the layout has no such key; if there is one, it must be disabled.
    if (minus != nullptr) {
        EXPECT_FALSE(minus->isEnabled());
    }
    EXPECT_TRUE(kb->keyboard()->keyButton('A')->isEnabled());
}

TEST_F(AuthorizationKeyboard, AnAccountWithoutAPasswordActsAtOnce)
{
    setPassword(3, "");
    write(kAkbCurrentUser, HVariant(std::int32_t(0)));
    // Calls open directly instead of openFor, since this view acts and closes by itself and there
    // is no password to type.
    const HResult r = open("View_KeyboardAuthorization", {{QStringLiteral("_UserAccountIndex"), 3u},
                                                          {QStringLiteral("_Mode"), 1u}});
    EXPECT_FALSE(hlib_failed(r));
    settle();
    auto* kb = screen->view<View_KeyboardAuthorization>("View_KeyboardAuthorization");
    ASSERT_NE(kb, nullptr);
    // Read before waiting for the layer to empty, while the view is still at hand.
    EXPECT_EQ(kb->actionCount(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([this] { return layerView("LayerIncoming").isEmpty(); }, 20000));
    deliver();
    EXPECT_EQ(read(kAkbCurrentUser), 3);
}

TEST_F(AuthorizationKeyboard, AccountsAndModesItCannotUseKeepItShut)
{
    setPassword(2, kAkbQz6mix);
    write(kAkbCurrentUser, HVariant(std::int32_t(0)));
    // 5 is the first index past the last account, 4. The others are a far larger index, the
    // largest 32-bit value, a negative number, a text and a number too big for 32 bits.
    const QVariant accounts[] = {5u, 99u, 0xffffffffu, -1, QStringLiteral("two"), QVariant(1e12)};
    for (const QVariant& account : accounts) {
        SCOPED_TRACE(account.toString().toStdString());
        const HResult r = open("View_KeyboardAuthorization", {{QStringLiteral("_UserAccountIndex"), account},
                                                              {QStringLiteral("_Mode"), 1u}});
        settle();
        // Refused, or (a text) the last account asked for again.
        if (!hlib_failed(r)) {
            auto* kb = screen->view<View_KeyboardAuthorization>("View_KeyboardAuthorization");
            ASSERT_NE(kb, nullptr);
            EXPECT_LE(kb->accountIndex(), 4u);
            // If account 2 comes up it must still ask for its password; the other accounts have
            // none here, so nothing is asked of them.
            EXPECT_TRUE(kb->needsPassword() || kb->accountIndex() != 2u);
            (void)close("LayerIncoming");
            settle();
        }
        // Whether the view was refused or opened, the current user must stay account 0.
        EXPECT_EQ(read(kAkbCurrentUser), 0);
    }
    // Modes are stricter than accounts: a text is refused outright here, with no falling back to
    // an earlier value.
    for (const QVariant& mode : {QVariant(4u), QVariant(QStringLiteral("unlock")), QVariant(-1)}) {
        SCOPED_TRACE(mode.toString().toStdString());
        EXPECT_TRUE(hlib_failed(open("View_KeyboardAuthorization", {{QStringLiteral("_UserAccountIndex"), 2u},
                                                                    {QStringLiteral("_Mode"), mode}})));
        settle();
        EXPECT_EQ(read(kAkbCurrentUser), 0);
    }
    // Reopened without an account: the same account as last time.
    auto* kb = openFor(2u, 1u);
    ASSERT_NE(kb, nullptr);
    (void)close("LayerIncoming");
    // The first view has to be gone before the next opening, so that the account found afterwards
    // was remembered across a close.
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    kb = openFor(QVariant(), 1u);
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->accountIndex(), 2u);
}

}  // namespace
