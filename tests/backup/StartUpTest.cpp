// What the backup tool's start-up picks from the folder of the executable (translation file,
// style sheet for branding and skin), the branding file's code, and the login item entry.
#include "CBackupStartUp.h"
#include "CBrandingFile.h"
#include "CLoginItem.h"
#include "QtTranslation.h"
#include "TestEnvironment.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTranslator>

#include <memory>

namespace {

// Checks the start-up helpers against real files: the tests that depend on folder contents build
// their own temporary folders, mostly through touch, and compare the paths, codes or texts that
// come back. Choosing a path and reading it are separate steps, so a chosen style sheet path may
// name a file that does not exist. The translation test changes the application's global state and
// resets Qt's part at its end. The login item tests need the test environment's home folder, since
// they write a real autostart entry.
void touch(const QString& file, const QByteArray& content = "x")
{
    // Resolves ".." in the text before folders are made: app/bin/../res/lang becomes app/res/lang.
    const QString path = QDir::cleanPath(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed assertion returns from touch only; the calling test goes on without the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(StartUp, TranslationFileAndFolder)
{
    EXPECT_EQ(CBackupStartUp::translationName(1), "dastrim_len_ko");
    // Both an unlisted 2 and a negative value fall back to English.
    for (int language : {0, 2, -1})
        EXPECT_EQ(CBackupStartUp::translationName(language), "dastrim_len_en") << language;

    const QString root = TestEnvironment::makeTempDir("app");
    const QString appDir = root + "/bin";
    QDir().mkpath(appDir);
    // Neither folder holds the file yet, so the answer is the fallback below appDir, which need
    // not exist.
    EXPECT_EQ(CBackupStartUp::translationFolder(appDir, "dastrim_len_en"), appDir + "/res/lang");
    touch(appDir + "/../res/lang/dastrim_len_en.qm");
    // The ".." stays in the returned path, so the comparison is with the unresolved text.
    EXPECT_EQ(CBackupStartUp::translationFolder(appDir, "dastrim_len_en"), appDir + "/../res/lang");
    // The search is per file: the English file one level up does not move the Korean lookup there.
    EXPECT_EQ(CBackupStartUp::translationFolder(appDir, "dastrim_len_ko"), appDir + "/res/lang");
}

// The start-up's translation speaks for Qt's own dialogs too (the file and folder choosers of the
// conversion and schedule pages), in the language of the setting.
TEST(StartUp, QtsOwnDialogsSpeakTheLanguageOfTheSetting)
{
    // Korean comes twice, with English between, so a language that stuck after a switch would fail
    // a later round.
    const struct {
        int language;
        const char* lookIn;
        const char* menu; // a text of the tool itself
    } cases[] = {{1, "다음에서 찾기:", "복원(&R)"}, {0, "Look in:", "&Restore"}, {1, "다음에서 찾기:", "복원(&R)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Owned for one round: destroying a QTranslator takes it out of the application, so its
        // texts cannot answer in the next round.
        const std::unique_ptr<QTranslator> translator(
            CBackupStartUp::installTranslation(QStringLiteral(VANTOR_BACKUP_DIR), c.language));
        for (QFileDialog::FileMode mode : {QFileDialog::ExistingFile, QFileDialog::Directory}) {
            QFileDialog chooser;
            // A native chooser would take its texts from the platform and have no Qt label to look
            // up.
            chooser.setOption(QFileDialog::DontUseNativeDialog);
            chooser.setFileMode(mode);
            // The label is found by the object name Qt gives it inside its own dialog, so the
            // assertion also catches a Qt without that name.
            auto* lookIn = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
            ASSERT_NE(lookIn, nullptr);
            EXPECT_EQ(lookIn->text().toStdString(), c.lookIn);
        }
        // translate returns the source text when nothing matches, so only the Korean rounds prove
        // that the tool's own file was loaded.
        EXPECT_EQ(QCoreApplication::translate("Brellin", "&Restore").toStdString(), c.menu);
    }
    // The last round was Korean; this puts Qt's texts back to language 0 for the tests that
    // follow.
    installQtTranslation(0);
}

TEST(StartUp, StyleSheetForBrandingAndSkin)
{
    struct Case
    {
        bool upperCss; // the plain sheet under appDir/../css
        const char* profile;
        int skin;
        const char* path; // relative to appDir
    };
    // The profile counts only with skin 0: "vorn" with skin 1 gives the light sheet. A profile may
    // hold several words, where lumis wins over vorn and vorn over solvane. An unknown skin (3 or
    // 5) gives the plain sheet one level up, even if it is not there.
    const Case cases[] = {
        {true, "standard", 0, "/../css/style_schedule_backup.css"},
        {true, "vorn", 0, "/../css/style_schedule_backup_vorn.css"},
        {true, "vorn_lumis", 0, "/../css/style_schedule_backup_lumis.css"},
        {true, "vorn solvane", 0, "/../css/style_schedule_backup_vorn.css"},
        {true, "solvane", 0, "/../css/style_schedule_backup_solvane.css"},
        {true, "vorn", 1, "/../css/style_schedule_backup_light.css"},
        {true, "solvane", 2, "/../css/style_schedule_backup_gray.css"},
        {true, "vorn", 3, "/../css/style_schedule_backup.css"},
        {false, "vorn", 0, "/css/style_schedule_backup_vorn.css"},
        {false, "standard", 0, "/css/style_schedule_backup.css"},
        {false, "standard", 1, "/css/style_schedule_backup_light.css"},
        {false, "standard", 2, "/css/style_schedule_backup_gray.css"},
        {false, "standard", 5, "/../css/style_schedule_backup.css"},
    };
    const QString withCss = TestEnvironment::makeTempDir("css") + "/bin";
    QDir().mkpath(withCss);
    // Only the plain sheet is created, yet the variants are expected beside it: its presence
    // decides the folder for skins 0 to 2.
    touch(withCss + "/../css/style_schedule_backup.css");
    const QString without = TestEnvironment::makeTempDir("nocss") + "/bin";
    QDir().mkpath(without);
    for (const Case& c : cases) {
        const QString appDir = c.upperCss ? withCss : without;
        EXPECT_EQ(CBackupStartUp::styleSheetPath(appDir, c.profile, c.skin).toStdString(), (appDir + c.path).toStdString())
            << c.profile << " skin " << c.skin << " upper " << c.upperCss;
    }
}

TEST(StartUp, MissingVariantLeavesNoSheet)
{
    const QString appDir = TestEnvironment::makeTempDir("variant") + "/bin";
    QDir().mkpath(appDir);
    touch(appDir + "/../css/style_schedule_backup.css", "QWidget { color: red; }");
    QString sheet;
    // The plain sheet places the choice in ../css, but the vorn sheet is not there. Loading then
    // reports false and does not fall back to the plain sheet.
    EXPECT_FALSE(CBackupStartUp::loadStyleSheet(CBackupStartUp::styleSheetPath(appDir, "vorn", 0), &sheet));
    EXPECT_TRUE(sheet.isEmpty());
    EXPECT_TRUE(CBackupStartUp::loadStyleSheet(CBackupStartUp::styleSheetPath(appDir, "standard", 0), &sheet));
    EXPECT_EQ(sheet, "QWidget { color: red; }");
}

TEST(StartUp, BrandingFileCodes)
{
    struct Case
    {
        const char* what;
        QByteArray content; // null: no file
        CBrandingFile::Status status;
        int code;
    };
    // Ok with code 0 is a valid result: "oem_abc" deciphers properly but has no number. The bare
    // "oem_840" is corrupt because the file must hold enciphered text.
    const Case cases[] = {
        {"code 840", UCUtility::crypt_encode("oem_840").toUtf8(), CBrandingFile::Status::Ok, 840},
        {"letters after oem_", UCUtility::crypt_encode("oem_abc").toUtf8(), CBrandingFile::Status::Ok, 0},
        {"empty file", QByteArray(""), CBrandingFile::Status::Corrupt, 0},
        {"not a cipher text", QByteArray("oem_840"), CBrandingFile::Status::Corrupt, 0},
        {"no file", QByteArray(), CBrandingFile::Status::Missing, 0},
    };
    for (const Case& c : cases) {
        const QString path = TestEnvironment::makeTempDir("brand") + "/ostrel.dat";
        // QByteArray("") is empty but not null, so it still creates a file; this keeps the corrupt
        // and the missing case apart.
        if (!c.content.isNull())
            touch(path, c.content);
        const CBrandingFile::Result r = CBrandingFile::read(path, CBrandingFile::Mode::StartUp);
        EXPECT_EQ(int(r.status), int(c.status)) << c.what;
        // The code is compared only after a successful read; the 0 in the other rows is not
        // checked.
        if (r.ok()) {
            EXPECT_EQ(r.code, c.code) << c.what;
        }
    }
}

TEST(LoginItem, ExecValueQuotesEveryReservedCharacter)
{
    struct Case
    {
        QString program;
        QString exec;
    };
    // Escaping happens in two layers: a reserved character gets a backslash for the quoted
    // argument, then each backslash is doubled for the desktop entry string. So a quote ends up
    // behind two backslashes, and one backslash becomes four. A percent sign is doubled, as it
    // would start a field code. A line break cannot be expressed and gives an empty value.
    const Case cases[] = {
        {"/opt/brellin/Brellin", "\"/opt/brellin/Brellin\""},
        {"/home/a b/Brellin", "\"/home/a b/Brellin\""},
        {"/x/\"q\"/B", "\"/x/\\\\\"q\\\\\"/B\""},
        {"/x/$HOME/`id`/B", "\"/x/\\\\$HOME/\\\\`id\\\\`/B\""},
        {"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
        {"/x/100%/B", "\"/x/100%%/B\""},
        {"/x/new\nline", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLoginItem::execValue(c.program), c.exec) << c.program.toStdString();
    // AppleScript needs one layer only: a single backslash before each quote and backslash.
    EXPECT_EQ(CLoginItem::appleScriptString("a\"b\\c"), "\"a\\\"b\\\\c\"");
}

TEST(LoginItem, EntryIsWrittenAndRemovedInTheConfigurationFolder)
{
    const QString path = CLoginItem::entryPath("Brellin");
    EXPECT_TRUE(path.startsWith(TestEnvironment::homeDir())) << path.toStdString();
    EXPECT_TRUE(path.endsWith("/autostart/Brellin.desktop"));
    // A name cannot leave the folder.
    EXPECT_EQ(QFileInfo(CLoginItem::entryPath("../x/y")).absolutePath(), QFileInfo(path).absolutePath());

    EXPECT_TRUE(CLoginItem::remove("Brellin")); // nothing there
    ASSERT_TRUE(CLoginItem::add("Brellin", "/opt/b r/Brellin"));
    EXPECT_TRUE(CLoginItem::exists("Brellin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The line breaks on both sides pin the whole line, so a longer key ending in "Exec" would not
    // match.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/b r/Brellin\"\n"));
    f.close();
    // This path has no Exec value, so add must refuse before it touches the existing file.
    EXPECT_FALSE(CLoginItem::add("Brellin", "/bad\npath"));
    EXPECT_TRUE(CLoginItem::exists("Brellin")); // the former entry stays
    EXPECT_TRUE(CLoginItem::remove("Brellin"));
    EXPECT_FALSE(CLoginItem::exists("Brellin"));
}
