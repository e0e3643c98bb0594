// The login dialog: branding pictures, the start-up splash, the login check and dragging.
#include "DialogTestSupport.h"

#include "CConfiguration.h"
#include "SettingsGuard.h"
#include "TestEnvironment.h"
#include "UCDlgLogin.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using playertest::MessageBoxCloser;

namespace {

// Keeps the fields of the global settings object that a login writes.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings object is global, so a value changed here would reach later tests of the
        // program. oemCode is on the list for the branding test, which sets it; the other fields
        // are those that markSettings() or a login changes.
        m_saved.keep(configuration.FIRST_LOGIN, configuration.REMEMBER_ME, configuration.AUTO_LOGIN,
                     configuration.LAST_EL1, configuration.LAST_EL2, configuration.permissionMask,
                     configuration.oemCode);
    }
    void TearDown() override { m_saved.restore(); }

    // Fields a failed or a list login must leave alone start from known marks.
    static void markSettings()
    {
        // Each mark differs from what a login would leave: a single-account login clears
        // FIRST_LOGIN, and an accepted login replaces both texts and sets a mask other than 0.
        configuration.FIRST_LOGIN = true;
        configuration.REMEMBER_ME = false;
        configuration.AUTO_LOGIN = false;
        configuration.LAST_EL1 = "mark1";
        configuration.LAST_EL2 = "mark2";
        configuration.permissionMask = 0;
    }

private:
    SettingsGuard m_saved;
};

// Fills the fields directly and starts no check; the caller follows with a click on the OK button
// or with accept().
void typeLogin(UCDlgLogin& dlg, const QString& user, const QString& password, bool remember, bool autoLogin)
{
    dlg.splash_admin->setText(user);
    dlg.splash_pw1->setText(password);
    dlg.cbRememberMe->setChecked(remember);
    dlg.cbAutoLogin->setChecked(autoLogin);
}

} // namespace

TEST_F(LoginTest, BrandingChoosesPicturesByProfileKeyInOrder)
{
    // Each code is turned into a profile string by getOEMString(), and brandingImages() picks the
    // pictures from that string. Codes 850 and 0 both end at the default set.
    const struct {
        int code;
        const char* login;
        const char* logo;
        const char* splash;
    } cases[] = {
        {810, ":/OSTREL/images/splash_nologo.png", ":/OSTREL/images/tarnow/logo_text.png",
         ":/OSTREL/images/tarnow/splash.png"},
        {210, ":/OSTREL/images/splash_nologo.png", ":/OSTREL/images/lumis/logo_text.png",
         ":/OSTREL/images/lumis/splash.png"},
        {200, ":/OSTREL/images/splash_nologo.png", ":/OSTREL/images/vorn/logo_text.png",
         ":/OSTREL/images/vorn/splash.png"},
        {840, ":/OSTREL/images/splash_nologo.png", ":/OSTREL/images/solvane/logo_text.png",
         ":/OSTREL/images/solvane/splash.png"},
        {300, ":/OSTREL/images/splash_nologo.png", ":/OSTREL/images/ferrox/logo_text.png",
         ":/OSTREL/images/ferrox/splash.png"},
        {850, ":/OSTREL/images/OSTREL_splash_nologo.png", ":/OSTREL/images/ostrel_logo_text.png",
         ":/OSTREL/images/OSTREL_splash.png"},
        {0, ":/OSTREL/images/OSTREL_splash_nologo.png", ":/OSTREL/images/ostrel_logo_text.png",
         ":/OSTREL/images/OSTREL_splash.png"},
    };
    for (const auto& c : cases) {
        const UCDlgLogin::Images images = UCDlgLogin::brandingImages(configuration.getOEMString(c.code));
        EXPECT_EQ(images.loginBackground, c.login) << c.code;
        EXPECT_EQ(images.logo, c.logo) << c.code;
        EXPECT_EQ(images.splashBackground, c.splash) << c.code;
    }
    // lumis decides only inside a vorn profile; tarn comes before everything.
    EXPECT_EQ(UCDlgLogin::brandingImages("lumis").logo, ":/OSTREL/images/ostrel_logo_text.png");
    // The string holds all three keys, and tarn wins although it stands last, so the order of the
    // checks decides and not the position in the string.
    EXPECT_EQ(UCDlgLogin::brandingImages("vorn_lumis_tarn").logo, ":/OSTREL/images/tarnow/logo_text.png");
    // Keys are compared with case: "Vorn" does not match vorn and gets the default logo.
    EXPECT_EQ(UCDlgLogin::brandingImages("Vorn").logo, ":/OSTREL/images/ostrel_logo_text.png");
}

TEST_F(LoginTest, BrandedPicturesFillTheDialog)
{
    for (int code : {0, 810, 210}) {
        // Must be set before the dialog is built, since the constructor is given no code.
        configuration.oemCode = code;
        // The last argument is the splash time; a short one lets showSplash() below end by itself
        // quickly.
        UCDlgLogin dlg(nullptr, Qt::FramelessWindowHint, 10);
        const QImage logo(UCDlgLogin::brandingImages(configuration.getOEMString(-1)).logo);
        // A picture that failed to load has size 0x0, the same as an empty label, so the size
        // comparison below would pass without this check.
        ASSERT_FALSE(logo.isNull()) << code;
        EXPECT_EQ(dlg.labelOSTREL->pixmap(Qt::ReturnByValue).size(), logo.size()) << code;
        // A texture brush shows that the background is a picture put into the palette and not a
        // plain colour.
        EXPECT_EQ(dlg.palette().brush(dlg.backgroundRole()).style(), Qt::TexturePattern) << code;
        EXPECT_EQ(dlg.okButton->styleSheet(), "QPushButton:pressed{border:none; background:transparent;}");
        EXPECT_EQ(dlg.cancelButton->styleSheet(), dlg.okButton->styleSheet());
        dlg.showSplash();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << code;
    }
}

TEST_F(LoginTest, SplashShowsOnlyThePictureAndAcceptsWithoutALogin)
{
    markSettings();
    // Built after markSettings(), so the checks at the end can tell whether a login check wrote
    // anything.
    UCDlgLogin dlg(nullptr, Qt::FramelessWindowHint | Qt::WindowTitleHint, 20);
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    MessageBoxCloser boxes;
    QStringList shown;
    bool running = false;
    // The first lambda runs inside the event loop of showSplash(), while the splash is up. The
    // last one ends a splash that hangs with Rejected, so a watchdog exit cannot be mistaken for
    // the expected Accepted.
    playertest::whileRunning(
        [&] {
            running = dlg.isVisible();
            // The search covers children at every depth. A visible widget without an object name
            // still adds an empty entry, so the isEmpty() check below catches it too.
            for (QWidget* w : dlg.findChildren<QWidget*>())
                if (w->isVisible())
                    shown << w->objectName();
        },
        [&] { dlg.showSplash(); }, [&] { dlg.done(QDialog::Rejected); });
    EXPECT_TRUE(running);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The splash must report its end once; a second accepted signal would make a connected owner
    // act twice.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_TRUE(boxes.titles.isEmpty());
    // No login check ran.
    EXPECT_TRUE(configuration.FIRST_LOGIN);
    EXPECT_EQ(configuration.permissionMask, 0);
    EXPECT_EQ(configuration.LAST_EL1, "mark1");
}

TEST_F(LoginTest, EscapeEndsTheSplashAtOnceAndEnterDoesNothing)
{
    // A splash time far beyond the watchdog: only the keys can end it in time.
    UCDlgLogin dlg(nullptr, Qt::FramelessWindowHint, 600000);
    // Collects warnings raised by the Enter keys: if one of them started a login check, its title
    // would show up in the last expectation.
    MessageBoxCloser boxes;
    bool visibleAfterEnter = false;
    playertest::whileRunning(
        [&] {
            // Return and the keypad's Enter are separate key codes in Qt, and a dialog by default
            // treats both as a press of its default button, so both are sent.
            QTest::keyClick(&dlg, Qt::Key_Return);
            QTest::keyClick(&dlg, Qt::Key_Enter);
            // Read before Escape is sent; afterwards the dialog is closed and could not show
            // whether Enter had ended it.
            visibleAfterEnter = dlg.isVisible();
            QTest::keyClick(&dlg, Qt::Key_Escape);
        },
        [&] { dlg.showSplash(); }, [&] { dlg.done(QDialog::Accepted); });
    // Stays false if the first lambda never ran, so this also proves that the keys were sent.
    EXPECT_TRUE(visibleAfterEnter);
    // Here the watchdog would end the dialog with Accepted, so Rejected can be credited to Escape.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(boxes.titles.isEmpty());
}

TEST_F(LoginTest, AccountListLogin)
{
    // The three lists run in parallel: an index names one account in all of them. For example,
    // index 1 is guard with the password "night" and the mask 0x20.
    const QStringList names = {"admin", "guard", "dup", "dup", "blank", "broken", "empty"};
    const QStringList passwords = {UCUtility::crypt_encode("1234"),   UCUtility::crypt_encode("night"),
                                   UCUtility::crypt_encode("first"),  UCUtility::crypt_encode("second"),
                                   UCUtility::crypt_encode(""),       "not a cipher text",
                                   ""};
    // All masks differ, so the stored mask tells which account was matched: dup with "first" must
    // give 0x1, while the second dup would give 0x2.
    const QList<int> permissions = {0x3, 0x20, 0x1, 0x2, 0x4, 0x8, 0x10};
    const struct {
        const char* user;
        const char* password;
        bool remember, autoLogin;
        // Index into the three lists above, used below to look up the expected name, password text
        // and mask.
        int account; // -1: refused
    } cases[] = {
        {"admin", "1234", true, false, 0},
        {"guard", "night", false, true, 1},
        {"admin", "12345", false, false, -1},
        {"admin", "", false, false, -1},
        {"Admin", "1234", false, false, -1},
        {"admin ", "1234", false, false, -1},
        {"dup", "first", true, true, 2},
        {"dup", "second", false, false, -1}, // the first account of a name decides
        {"blank", "", false, false, 4},
        {"blank", " ", false, false, -1},
        {"broken", "", false, false, -1}, // a stored text that does not decipher opens nothing
        {"empty", "", false, false, -1},
        {"nobody", "", false, false, -1},
        {"", "", false, false, -1},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.user) + "/" + c.password;
        markSettings();
        UCDlgLogin dlg(nullptr, Qt::FramelessWindowHint);
        // The dialog gets the addresses of the lists, which are declared outside the loop and so
        // outlive each dialog.
        dlg.setAccounts(&names, &passwords, &permissions);
        // Shown without exec(), so the test keeps control, and isVisible() can later tell an open
        // dialog from a closed one.
        dlg.show();
        typeLogin(dlg, c.user, c.password, c.remember, c.autoLogin);
        QSignalSpy finished(&dlg, &QDialog::finished);
        // Must exist before the click: a refusal raises a modal box inside the click, and the
        // closer's timer is what ends it so that mouseClick() returns.
        MessageBoxCloser boxes;
        // A real click, unlike the accept() calls of the later tests, also covers the connection
        // from the button to the login check.
        QTest::mouseClick(dlg.okButton, Qt::LeftButton);

        if (c.account < 0) {
            EXPECT_EQ(boxes.titles, QStringList{"Warning"}) << label;
            EXPECT_EQ(boxes.texts, QStringList{"The user name or password is incorrect."}) << label;
            // A refusal keeps the dialog open with the typed texts in place, so that the user can
            // correct them, and leaves the stored login as it was.
            EXPECT_TRUE(dlg.isVisible()) << label;
            EXPECT_EQ(finished.count(), 0) << label;
            EXPECT_EQ(dlg.splash_admin->text(), c.user) << label;
            EXPECT_EQ(dlg.splash_pw1->text(), c.password) << label;
            EXPECT_EQ(configuration.LAST_EL1, "mark1") << label;
            EXPECT_EQ(configuration.LAST_EL2, "mark2") << label;
            EXPECT_EQ(configuration.permissionMask, 0) << label;
            continue;
        }
        EXPECT_TRUE(boxes.titles.isEmpty()) << label;
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << label;
        EXPECT_FALSE(dlg.isVisible()) << label;
        // The user name is stored enciphered, so it is deciphered before the comparison.
        EXPECT_EQ(UCUtility::crypt_decode(configuration.LAST_EL1), names.at(c.account)) << label;
        // The password stays enciphered exactly as the account holds it.
        EXPECT_EQ(configuration.LAST_EL2, passwords.at(c.account)) << label;
        EXPECT_EQ(configuration.permissionMask, permissions.at(c.account)) << label;
        EXPECT_EQ(configuration.REMEMBER_ME, c.remember) << label;
        EXPECT_EQ(configuration.AUTO_LOGIN, c.autoLogin) << label;
        // A login from the account list leaves this flag alone; the single-account login in the
        // next test clears it.
        EXPECT_TRUE(configuration.FIRST_LOGIN) << label;
    }
    // Saving is the caller's business.
    EXPECT_FALSE(QFile::exists(CConfiguration::settingsFilePath()));
}

TEST_F(LoginTest, SingleAccountLoginChecksTheFirstAccountAndGrantsEveryRight)
{
    // The second account is a valid pair of name and password, yet it must be refused, because
    // single-account mode looks at index 0 and no further.
    const QStringList names = {"admin", "other"};
    const QStringList passwords = {UCUtility::crypt_encode("1234"), UCUtility::crypt_encode("x")};
    const struct {
        const char* user;
        const char* password;
        bool ok;
    } cases[] = {
        {"admin", "1234", true},
        {"other", "x", false},
        {"admin", "x", false},
        {"ADMIN", "1234", false},
    };
    for (const auto& c : cases) {
        markSettings();
        UCDlgLogin dlg(nullptr, Qt::FramelessWindowHint);
        dlg.setSingleAccount(true);
        // No permission list is needed in this mode: an accepted login sets the mask to 0xFFFF.
        dlg.setAccounts(&names, &passwords, nullptr);
        dlg.show();
        // Both boxes are ticked in every case, so after a refusal the two flags must still be
        // false from markSettings(), although the user asked for them.
        typeLogin(dlg, c.user, c.password, true, true);
        MessageBoxCloser boxes;
        dlg.accept();
        EXPECT_EQ(boxes.titles.size(), c.ok ? 0 : 1) << c.user;
        EXPECT_EQ(dlg.isVisible(), !c.ok) << c.user;
        EXPECT_EQ(configuration.FIRST_LOGIN, !c.ok) << c.user;
        EXPECT_EQ(configuration.permissionMask, c.ok ? 0xFFFF : 0) << c.user;
        EXPECT_EQ(configuration.REMEMBER_ME, c.ok) << c.user;
        EXPECT_EQ(configuration.AUTO_LOGIN, c.ok) << c.user;
        if (c.ok) {
            EXPECT_EQ(UCUtility::crypt_decode(configuration.LAST_EL1), "admin");
            EXPECT_EQ(configuration.LAST_EL2, passwords.at(0));
        }
    }
}

// Owners that hand no accounts, empty lists or lists of different lengths get a refusal, never a
// read past a list.
TEST_F(LoginTest, MissingOrUnevenAccountListsRefuseCleanly)
{
    const QStringList two = {"admin", "guard"};
    const QStringList onePassword = {UCUtility::crypt_encode("1234")};
    const QStringList twoPasswords = {UCUtility::crypt_encode("1234"), UCUtility::crypt_encode("night")};
    const QStringList none;
    const QList<int> onePermission = {7};
    const QList<int> twoPermissions = {7, 9};
    // What counts is whether the matched index exists in each list the mode uses, not whether the
    // lengths agree. guard has index 1 and is refused when the password or permission list holds
    // one entry; admin has index 0 and is accepted from the same short lists.
    const struct {
        const char* name;
        bool single;
        const QStringList* names;
        const QStringList* passwords;
        const QList<int>* permissions;
        const char* user;
        const char* password;
        bool ok;
    } cases[] = {
        {"no lists", false, nullptr, nullptr, nullptr, "admin", "", false},
        {"no lists, single", true, nullptr, nullptr, nullptr, "admin", "", false},
        {"empty lists", false, &none, &none, nullptr, "", "", false},
        {"empty lists, single", true, &none, &none, nullptr, "", "", false},
        {"password missing", false, &two, &onePassword, &twoPermissions, "guard", "night", false},
        {"permission missing", false, &two, &twoPasswords, &onePermission, "guard", "night", false},
        {"first of uneven lists", false, &two, &onePassword, &onePermission, "admin", "1234", true},
        {"single, password list shorter", true, &two, &onePassword, nullptr, "admin", "1234", true},
    };
    for (const auto& c : cases) {
        markSettings();
        UCDlgLogin dlg(nullptr, Qt::FramelessWindowHint);
        dlg.setSingleAccount(c.single);
        dlg.setAccounts(c.names, c.passwords, c.permissions);
        dlg.show();
        typeLogin(dlg, c.user, c.password, false, false);
        MessageBoxCloser boxes;
        dlg.accept();
        EXPECT_EQ(boxes.titles.size(), c.ok ? 0 : 1) << c.name;
        // Rejected is 0, which is also the result of a dialog that has not finished, so a refused
        // login that stays open passes here as well.
        EXPECT_EQ(dlg.result(), c.ok ? QDialog::Accepted : QDialog::Rejected) << c.name;
    }
}

TEST_F(LoginTest, PasswordFieldHidesWhatIsTyped)
{
    // A dialog without accounts is enough here: the limits, the prefilled user name and the empty
    // password come from its construction.
    UCDlgLogin dlg(nullptr, Qt::FramelessWindowHint);
    EXPECT_EQ(dlg.splash_pw1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.splash_pw1->maxLength(), 20);
    EXPECT_EQ(dlg.splash_admin->maxLength(), 30);
    EXPECT_EQ(dlg.splash_admin->text(), "admin");
    EXPECT_TRUE(dlg.splash_pw1->text().isEmpty());
}

TEST_F(LoginTest, DraggingMovesTheWindowWithTheCursorOnlyWhileHeld)
{
    UCDlgLogin dlg(nullptr, Qt::FramelessWindowHint);
    dlg.move(100, 100);
    dlg.show();
    // Read back after show(), because a window manager may place the window elsewhere than asked;
    // all later positions are relative to this one.
    const QPoint start = dlg.pos();
    QCursor::setPos(start + QPoint(40, 30));
    // The drag is checked against the real cursor position, so the test is meaningless where
    // setPos() has no effect. It then fails in a strict environment and is skipped otherwise.
    if (QCursor::pos() != start + QPoint(40, 30)) {
        if (TestEnvironment::strict())
            FAIL() << "this platform does not move the cursor";
        GTEST_SKIP() << "this platform does not move the cursor";
    }

    playertest::pressAt(&dlg, {40, 30}, QCursor::pos());
    // The cursor goes from offset (40, 30) to (140, 80), a way of (100, 50), and the window must
    // move by just that much.
    QCursor::setPos(start + QPoint(140, 80));
    playertest::dragTo(&dlg, {40, 30}, QCursor::pos());
    EXPECT_EQ(dlg.pos(), start + QPoint(100, 50));
    playertest::releaseAt(&dlg, {40, 30}, QCursor::pos());

    QCursor::setPos(start + QPoint(300, 300));
    // This move still claims a held left button, so the dialog has to remember the release by
    // itself. If it went on dragging, the window would land at start + (260, 270), since the grip
    // point was (40, 30).
    playertest::dragTo(&dlg, {40, 30}, QCursor::pos());
    EXPECT_EQ(dlg.pos(), start + QPoint(100, 50));
}
