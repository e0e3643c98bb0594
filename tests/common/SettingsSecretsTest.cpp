// Secrets in the settings file: the mail password is never written in the clear, and the
// remembered login keeps its enciphered form.
#include "SettingsFixture.h"

#include "CUtilCrypt.h"
#include "UCUtility.h"

using namespace settingstest;

namespace {

// Reads the file through a QSettings of its own, so the tests see the text as stored, before
// CConfiguration deciphers it. A missing key and an empty value both come back as an empty string.
QString storedSmtpPassword()
{
    QSettings s(settingsPath(), QSettings::IniFormat);
    return s.value("SENDEMAIL/SMTP_PASSWORD").toString();
}

} // namespace

TEST_F(SettingsTest, MailPasswordIsWrittenEncipheredAndReadBack)
{
    // A plain word, then a text with a non-ASCII letter and characters that have a meaning in INI
    // files, then one of 300 characters to cover length.
    const QString secrets[] = {"s3cret-pass", QString::fromUtf8("p\xc3\xa4ss w=rd;,\"x\""),
                               QString(300, QLatin1Char('k'))};
    for (const QString& secret : secrets) {
        useFreshHome();
        auto c = fresh();
        c->SMTP_PASSWORD = secret;
        c->saveSettings();

        const QByteArray file = readFile(settingsPath());
        // The byte search alone proves little for the second secret, whose quotes the INI format
        // would escape anyway, so the stored text is also checked and deciphered below.
        EXPECT_FALSE(file.contains(secret.toUtf8())) << "in the clear";
        const QString stored = storedSmtpPassword();
        EXPECT_TRUE(UCUtility::is_crypt_decode(stored)) << stored.toStdString();
        EXPECT_EQ(UCUtility::crypt_decode(stored), secret);

        // A new object has no memory of the secret, so the value must come from the file.
        auto back = fresh();
        back->loadSettings();
        EXPECT_EQ(back->SMTP_PASSWORD, secret);
    }
}

TEST_F(SettingsTest, MailPasswordStoredInTheClearIsReadAndEncipheredAtTheNextSave)
{
    const QString plains[] = {
        "hunter2",
        // Looks like a cipher text of the right version, but does not decipher.
        "AwIhunter2xyz",
    };
    for (const QString& plain : plains) {
        useFreshHome();
        writeFile(settingsPath(), "[SENDEMAIL]\nSMTP_PASSWORD=" + plain.toUtf8() + "\n");
        auto c = fresh();
        c->loadSettings();
        // Text that does not decipher has to be taken as the password itself, not dropped or
        // reported as empty.
        EXPECT_EQ(c->SMTP_PASSWORD, plain);
        c->saveSettings();
        const QString stored = storedSmtpPassword();
        EXPECT_NE(stored, plain);
        EXPECT_EQ(UCUtility::crypt_decode(stored), plain);
    }
}

TEST_F(SettingsTest, MailPasswordUnderEitherKeyIsRead)
{
    CUtilCrypt fallback(0x7C4B);
    // The quotes keep the cipher text one string even if it holds a comma or semicolon, which the
    // INI format treats specially.
    writeFile(settingsPath(), "[SENDEMAIL]\nSMTP_PASSWORD=\""
                                  + fallback.encryptToString(QStringLiteral("old-key-secret")).toLatin1()
                                  + "\"\n");
    auto c = fresh();
    c->loadSettings();
    EXPECT_EQ(c->SMTP_PASSWORD, "old-key-secret");
}

TEST_F(SettingsTest, SavingAnUnchangedMailPasswordKeepsTheFileAsItIs)
{
    auto c = fresh();
    c->SMTP_PASSWORD = "same";
    c->saveSettings();
    const QByteArray once = readFile(settingsPath());
    c->saveSettings();
    EXPECT_EQ(readFile(settingsPath()), once);

    // The same must hold for an object that got the password by loading: it has to write back
    // identical cipher text, not merely an equivalent one.
    auto other = fresh();
    other->loadSettings();
    other->saveSettings();
    EXPECT_EQ(readFile(settingsPath()), once);

    // A changed password is enciphered anew; an empty one is written empty.
    c->SMTP_PASSWORD = "changed";
    c->saveSettings();
    EXPECT_EQ(UCUtility::crypt_decode(storedSmtpPassword()), "changed");
    c->SMTP_PASSWORD.clear();
    c->saveSettings();
    EXPECT_EQ(storedSmtpPassword(), "");
    c->loadSettings();
    EXPECT_EQ(c->SMTP_PASSWORD, "");
}

TEST_F(SettingsTest, RememberedLoginPassesThroughInItsEncipheredForm)
{
    // The default remembered user is "admin", enciphered.
    auto c = fresh();
    c->loadSettings();
    EXPECT_TRUE(UCUtility::is_crypt_decode(c->LAST_EL1));
    // No settings file exists yet, so this is the table's default for LAST_EL1.
    EXPECT_EQ(c->LAST_EL1.size(), 16);
    EXPECT_EQ(UCUtility::crypt_decode(c->LAST_EL1), "admin");
    EXPECT_TRUE(c->isAdmin());

    const QString user = UCUtility::crypt_encode("operator");
    const QString password = UCUtility::crypt_encode("pw");
    c->LAST_EL1 = user;
    c->LAST_EL2 = password;
    c->saveSettings();
    EXPECT_FALSE(c->isAdmin());

    QSettings s(settingsPath(), QSettings::IniFormat);
    // Unlike SMTP_PASSWORD, these members hold cipher text themselves, so saving must not encipher
    // them a second time.
    EXPECT_EQ(s.value("APPLICATION/LAST_EL1").toString(), user);
    EXPECT_EQ(s.value("APPLICATION/LAST_EL2").toString(), password);
    auto back = fresh();
    back->loadSettings();
    EXPECT_EQ(back->LAST_EL1, user);
    EXPECT_EQ(back->LAST_EL2, password);

    // No save or load follows, so isAdmin() has to answer from the member's current value.
    back->LAST_EL1 = UCUtility::crypt_encode("admin");
    EXPECT_TRUE(back->isAdmin());
}
