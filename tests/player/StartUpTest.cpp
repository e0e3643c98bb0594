// The player's start-up in application folders of the test's own: the branding file's outcomes,
// the first-run defaults, the translation and style sheet chosen by language, skin and layout,
// the three settings saves and the window rectangle.
#include "CConfiguration.h"
#include "CPlayerStartUp.h"
#include "DialogTestSupport.h"
#include "TestEnvironment.h"
#include "UCUtility.h"
#include "Vantor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

#include <vector>

namespace {

// Creates the parent folders first, so a test can name a path such as res/lang/x.qm in a folder
// that does not exist yet, and replaces a file already there. ASSERT_TRUE needs a void function
// and returns only from this one: when the open fails the test is marked failed but its body
// carries on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// An empty but valid translation file: the 16 bytes every .qm file starts with.
QByteArray emptyTranslation()
{
    static const unsigned char magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                            0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    // The length is given outright because the bytes are binary and have no terminator to measure
    // by.
    return QByteArray(reinterpret_cast<const char*>(magic), sizeof magic);
}

// Makes the content of a valid ostrel.dat. The start-up expects the text encoded:
// branding("oem_820") yields code 820, while the plain bytes "oem_820" are refused as corrupted.
QByteArray branding(const QString& plain)
{
    return UCUtility::crypt_encode(plain).toUtf8();
}

// Reads one "SECTION/KEY" entry through a QSettings of its own, so a test compares what was stored
// and not the fields in memory. A missing key gives an invalid QVariant, which toInt() turns into
// 0 and toRect() into a null rectangle.
QVariant stored(const char* key)
{
    QSettings s(CConfiguration::settingsFilePath(), QSettings::IniFormat);
    return s.value(QLatin1String(key));
}

// Every test starts from no settings file, the default branding and the application's own font,
// and leaves the same behind.
class StartUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to go before loadSettings(), or the values of an earlier test would be
        // loaded again.
        QFile::remove(CConfiguration::settingsFilePath());
        configuration.oemCode = 0;
        configuration.styleSheetText.clear();
        configuration.loadSettings();
        m_font = QApplication::font();
        // The extra /bin level keeps the parent inside the temporary folder too, so files a test
        // puts in ../res or ../css belong to that test alone.
        m_appDir = TestEnvironment::makeTempDir(QStringLiteral("app")) + "/bin";
        QDir().mkpath(m_appDir);
    }
    void TearDown() override
    {
        for (QTranslator* t : m_translators) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        // prepare() changes the font of the whole application, which would otherwise carry over
        // into later tests.
        QApplication::setFont(m_font);
        QFile::remove(CConfiguration::settingsFilePath());
        configuration.oemCode = 0;
        configuration.styleSheetText.clear();
        configuration.loadSettings();
    }
    // Hands the translator to the fixture, which removes and deletes it in TearDown. It goes after
    // prepare(), and a null is skipped so that it may also follow a start that stopped early.
    // Keeping the same translator twice would delete it twice.
    void keep(CPlayerStartUp& s)
    {
        if (s.translator())
            m_translators.push_back(s.translator());
    }
    // Loads before changing, so the save writes the other settings back as the file had them. The
    // change also stays in the configuration object, so a test that wants to prove a value came
    // from the file must alter the memory afterwards.
    void storeSettings(const std::function<void(CConfiguration&)>& change)
    {
        configuration.loadSettings();
        change(configuration);
        configuration.saveSettings();
    }

    QString m_appDir;
    QFont m_font;
    std::vector<QTranslator*> m_translators;
};

} // namespace

TEST_F(StartUpTest, BrandingFileOutcomes)
{
    struct Case {
        const char* what;
        QByteArray content; // null: no file
        bool directory;     // a folder in the file's place cannot be read
        bool ok;
        const char* title;
        const char* text;
        int code;
    };
    // QByteArray() is null and leaves the file out, whereas QByteArray("") is empty but not null,
    // so the last row writes a file of zero bytes. The two cases differ in both title and text of
    // the message.
    const Case cases[] = {
        {"oem_820", branding("oem_820"), false, true, "", "", 820},
        {"no number", branding("oem_"), false, true, "", "", 0},
        {"missing", QByteArray(), false, false, "Player Error", "The ostrel.dat file does not exist.", 0},
        {"unreadable", QByteArray(), true, false, "Player", "The ostrel.dat file is corrupted.", 0},
        {"not a cipher text", QByteArray("oem_820"), false, false, "Player", "The ostrel.dat file is corrupted.", 0},
        {"empty plain text", branding(QString()), false, false, "Player", "The ostrel.dat file is corrupted.", 0},
        {"empty file", QByteArray(""), false, false, "Player", "The ostrel.dat file is corrupted.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString appDir = TestEnvironment::makeTempDir(QStringLiteral("brand"));
        if (c.directory)
            QDir().mkpath(appDir + "/ostrel.dat");
        else if (!c.content.isNull())
            writeFile(appDir + "/ostrel.dat", c.content);
        QFile::remove(CConfiguration::settingsFilePath());
        // No row expects -5. After a success it shows that the code was really set, even to the 0
        // of "oem_", and after a failure that it was not touched.
        configuration.oemCode = -5;

        // Set up before prepare() so that it is there when a message box opens. A new one for each
        // row starts with empty lists, so the counts below belong to this row.
        playertest::MessageBoxCloser closer;
        CPlayerStartUp startUp(appDir);
        const bool ok = startUp.prepare();
        keep(startUp);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(configuration.oemCode, c.code);
            EXPECT_TRUE(closer.titles.isEmpty());
            continue;
        }
        // The start stops before the settings: nothing read, nothing written.
        EXPECT_EQ(configuration.oemCode, -5);
        // The row removed the settings file before the start, so a file here could only have been
        // written by prepare().
        EXPECT_FALSE(QFileInfo::exists(CConfiguration::settingsFilePath()));
        // Has to stop the test on a wrong count, since the next lines index the first entry.
        ASSERT_EQ(closer.titles.size(), 1);
        EXPECT_EQ(closer.titles[0], QLatin1String(c.title));
        EXPECT_EQ(closer.texts[0], QLatin1String(c.text));
    }
}

TEST_F(StartUpTest, ExistingSettingsFileIsLeftAsItWasWhenTheBrandingFileIsCorrupt)
{
    storeSettings([](CConfiguration& s) { s.SKIN = 1; });
    QFile before(CConfiguration::settingsFilePath());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Comparing the raw bytes also catches a rewrite that stores equal values in another form or
    // order.
    const QByteArray bytes = before.readAll();
    before.close();
    writeFile(m_appDir + "/ostrel.dat", "garbage");

    playertest::MessageBoxCloser closer;
    CPlayerStartUp startUp(m_appDir);
    EXPECT_FALSE(startUp.prepare());
    QFile after(CConfiguration::settingsFilePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

// With FIRST_LOGIN set, code 810 replaces all five values and code 300 only the skin. After the
// first login, or with code 0, the stored values come through unchanged.
TEST_F(StartUpTest, FirstRunDefaultsOfTarnAndFerrox)
{
    struct Case {
        const char* what;
        int code;
        bool firstLogin;
        int skin, language;
        bool specHigh;
        int ratio;
        bool fill;
    };
    // What the user had stored: skin 0, English, OpenGL tiles, native ratio, no fill.
    const Case cases[] = {
        {"tarn first run", 810, true, 2, 1, false, 2, true},
        {"tarn after the first login", 810, false, 0, 0, true, 0, false},
        {"ferrox first run", 300, true, 1, 0, true, 0, false},
        {"ferrox after the first login", 350, false, 0, 0, true, 0, false},
        {"standard", 0, true, 0, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(m_appDir + "/ostrel.dat", branding(QStringLiteral("oem_%1").arg(c.code)));
        QFile::remove(CConfiguration::settingsFilePath());
        configuration.oemCode = c.code;
        storeSettings([&](CConfiguration& s) {
            s.FIRST_LOGIN = c.firstLogin;
            s.SKIN = 0;
            s.LANGUAGE = 0;
            s.SPEC_HIGH = true;
            s.SCREEN_RATIO = 0;
            s.FILL_THE_IMAGE = false;
        });
        // Between the passes the skin, language and ratio go back to 0 in the file while
        // FIRST_LOGIN is left alone. For 810 the first pass stores skin 2, the reset makes it 0,
        // and the second pass must arrive at 2 again.
        for (int start = 0; start < 2; ++start) { // every start applies them again
            // Only in memory: no row expects 7, so a skin that prepare() neither loads nor sets
            // would show up.
            configuration.SKIN = 7;
            CPlayerStartUp startUp(m_appDir);
            ASSERT_TRUE(startUp.prepare());
            keep(startUp);
            EXPECT_EQ(configuration.SKIN, c.skin);
            EXPECT_EQ(configuration.LANGUAGE, c.language);
            EXPECT_EQ(configuration.SPEC_HIGH, c.specHigh);
            EXPECT_EQ(configuration.SCREEN_RATIO, c.ratio);
            EXPECT_EQ(configuration.FILL_THE_IMAGE, c.fill);
            EXPECT_EQ(stored("APPLICATION/SKIN").toInt(), c.skin);
            EXPECT_EQ(stored("VIDEO/SCREEN_RATIO").toInt(), c.ratio);
            storeSettings([](CConfiguration& s) { s.SKIN = 0; s.LANGUAGE = 0; s.SCREEN_RATIO = 0; });
        }
    }
}

TEST_F(StartUpTest, LanguageChoosesTheTranslationFile)
{
    EXPECT_EQ(CPlayerStartUp::translationName(1), "vantor_len_ko");
    for (int language : {0, 2, 5, -1})
        EXPECT_EQ(CPlayerStartUp::translationName(language), "vantor_len_en") << language;

    // Code 0 brings no first-run defaults, so the language stored for each row is the one that
    // chooses the file.
    writeFile(m_appDir + "/ostrel.dat", branding("oem_0"));
    writeFile(m_appDir + "/res/lang/vantor_len_en.qm", emptyTranslation());
    writeFile(m_appDir + "/res/lang/vantor_len_ko.qm", emptyTranslation());
    struct Case {
        int language;
        bool bundle; // also a copy in ../res/lang
        const char* file;
    };
    // The order of the rows matters. The copy in ../res/lang is written by the third row and
    // stays, so the rows that expect the application folder's English file must run before it. In
    // the fourth row the Korean file is missing from ../res/lang, and the search falls back to the
    // application folder.
    const Case cases[] = {
        {5, false, "/res/lang/vantor_len_en.qm"},
        {1, false, "/res/lang/vantor_len_ko.qm"},
        {0, true, "/../res/lang/vantor_len_en.qm"},
        {1, true, "/res/lang/vantor_len_ko.qm"}, // the bundle holds only the English file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        if (c.bundle)
            writeFile(m_appDir + "/../res/lang/vantor_len_en.qm", emptyTranslation());
        storeSettings([&](CConfiguration& s) { s.LANGUAGE = c.language; });
        CPlayerStartUp startUp(m_appDir);
        ASSERT_TRUE(startUp.prepare());
        keep(startUp);
        ASSERT_NE(startUp.translator(), nullptr);
        // A translator loaded from the bare 16 bytes may well hold no messages, so isEmpty() alone
        // cannot tell a loaded file from a missing one; the file name can.
        EXPECT_FALSE(startUp.translator()->isEmpty() && startUp.translationFile().isEmpty());
        // The paths are compared as text, so the "/../" must stay in the name as it was joined.
        EXPECT_EQ(startUp.translationFile().toStdString(), (m_appDir + c.file).toStdString());
    }
}

TEST_F(StartUpTest, AMissingTranslationStillInstallsAnEmptyTranslator)
{
    writeFile(m_appDir + "/ostrel.dat", branding("oem_0"));
    CPlayerStartUp startUp(m_appDir);
    ASSERT_TRUE(startUp.prepare());
    keep(startUp);
    ASSERT_NE(startUp.translator(), nullptr);
    EXPECT_TRUE(startUp.translationFile().isEmpty());
    // With no message found, translate() answers the source text. This relies on TearDown having
    // removed the translators of earlier tests.
    EXPECT_EQ(QCoreApplication::translate("Vantor", "Close"), "Close");
}

// Skins 1 and 2 decide the sheet whatever the profile, and skin 0 leaves it to the profile, where
// lumis goes before vorn and vorn before solvane: "vorn solvane" gives style_vorn.css. Skin 3
// names ../css/style.css even in the flat layout. Only ../css/style.css is ever written here, so
// the function must name the other sheets without their being present.
TEST_F(StartUpTest, StyleSheetForBrandingSkinAndLayout)
{
    struct Case {
        bool bundle; // ../css/style.css exists
        const char* profile;
        int skin;
        const char* path; // relative to the application folder
    };
    const Case cases[] = {
        {true, "standard", 0, "/../css/style.css"},
        {true, "vorn", 0, "/../css/style_vorn.css"},
        {true, "vorn_lumis", 0, "/../css/style_lumis.css"},
        {true, "solvane", 0, "/../css/style_solvane.css"},
        {true, "vorn solvane", 0, "/../css/style_vorn.css"},
        {true, "standard", 1, "/../css/style_light.css"},
        {true, "solvane", 2, "/../css/style_gray.css"},
        {true, "standard", 3, "/../css/style.css"},
        {false, "standard", 0, "/css/style.css"},
        {false, "vorn_lumis", 0, "/css/style_lumis.css"},
        {false, "standard", 1, "/css/style_light.css"},
        {false, "standard", 2, "/css/style_gray.css"},
        {false, "standard", 3, "/../css/style.css"},
    };
    const QString bundle = TestEnvironment::makeTempDir(QStringLiteral("bundle")) + "/bin";
    // The bin folder must exist before a path through "bin/.." can be opened on systems that
    // resolve each part of it.
    QDir().mkpath(bundle);
    writeFile(bundle + "/../css/style.css", "x");
    // A separate temporary folder, so that no ../css/style.css is found beside it.
    const QString flat = TestEnvironment::makeTempDir(QStringLiteral("flat")) + "/bin";
    QDir().mkpath(flat);
    for (const Case& c : cases) {
        const QString appDir = c.bundle ? bundle : flat;
        EXPECT_EQ(CPlayerStartUp::styleSheetPath(appDir, c.profile, c.skin).toStdString(), (appDir + c.path).toStdString())
            << c.profile << " skin " << c.skin << " bundle " << c.bundle;
    }
}

TEST_F(StartUpTest, StyleSheetIsReadUpToItsFirstNulAndTheWindowGetsItsFirstSection)
{
    struct Case {
        const char* what;
        int skin;
        QByteArray content;  // of the flat layout's css/style.css and css/style_light.css
        const char* whole;   // what the settings object keeps
        const char* section; // what the window gets
    };
    // The NUL row passes its length, 8 + 1 + 4 = 13, because the constructor would otherwise stop
    // at the NUL itself. The skin 3 row looks for ../css/style.css, which this folder lacks, so
    // both results are empty although css/style.css was written.
    const Case cases[] = {
        {"two sections", 0, "QWidget{color:red;}/***Resolution***/QWidget{color:blue;}",
         "QWidget{color:red;}/***Resolution***/QWidget{color:blue;}", "QWidget{color:red;}"},
        {"no separator", 1, "QLabel{color:white;}", "QLabel{color:white;}", "QLabel{color:white;}"},
        {"NUL inside", 0, QByteArray("QLabel{}\0junk", 13), "QLabel{}", "QLabel{}"},
        {"skin 3 in the flat layout", 3, "QLabel{}", "", ""},
    };
    writeFile(m_appDir + "/ostrel.dat", branding("oem_0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(m_appDir + "/css/style.css", c.content);
        writeFile(m_appDir + "/css/style_light.css", c.content);
        storeSettings([&](CConfiguration& s) { s.SKIN = c.skin; });
        // Without this the text of the row before could remain and hide a sheet that was not read,
        // which matters most for the row expecting an empty one.
        configuration.styleSheetText.clear();
        CPlayerStartUp startUp(m_appDir);
        ASSERT_TRUE(startUp.prepare());
        keep(startUp);
        EXPECT_EQ(configuration.styleSheetText, QLatin1String(c.whole));
        EXPECT_EQ(CPlayerStartUp::firstSection(configuration.styleSheetText), QLatin1String(c.section));
    }
}

TEST_F(StartUpTest, SavesThreeTimesAndStoresTheShownWindowsRectangle)
{
    // Code 810 on a first login turns the skin to 2, which is why style_gray.css is the sheet
    // supplied.
    writeFile(m_appDir + "/ostrel.dat", branding("oem_810"));
    writeFile(m_appDir + "/css/style_gray.css", "QMainWindow{background:gray;}/***Resolution***/QLabel{}");
    // A rectangle from an earlier run that the shown window replaces.
    storeSettings([](CConfiguration& s) { s.PRE_OSTREL_RECT = QRect(3, 4, 5, 6); });

    struct Seen {
        CPlayerStartUp::SavePoint point;
        int skin;           // in the file at that save
        QString sheet;      // in memory at that save
        QRect rect;         // in the file at that save
    };
    std::vector<Seen> seen;
    CPlayerStartUp startUp(m_appDir);
    startUp.setSplashMs(20);
    // Set before prepare() so that no save is missed. It reads the file during the callback
    // because a later save overwrites what the earlier one stored.
    startUp.setSaveObserver([&](CPlayerStartUp::SavePoint p) {
        seen.push_back({p, stored("APPLICATION/SKIN").toInt(), configuration.styleSheetText,
                        stored("GENERALS/PRE_OSTREL_RECT").toRect()});
    });
    ASSERT_TRUE(startUp.prepare());
    keep(startUp);
    EXPECT_EQ(QApplication::font().family(), "Tahoma");
    EXPECT_EQ(QApplication::font().pixelSize(), 10);
    {
        Vantor window;
        startUp.showWindow(window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint)) << std::hex << int(window.windowFlags());
        EXPECT_EQ(window.styleSheet(), "QMainWindow{background:gray;}");
        EXPECT_EQ(configuration.PRE_OSTREL_RECT, window.geometry());
        // Stops here on a wrong count, as the lines below index all three entries.
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].point, CPlayerStartUp::SavePoint::FirstRunDefaults);
        EXPECT_EQ(seen[1].point, CPlayerStartUp::SavePoint::StyleSheet);
        EXPECT_EQ(seen[2].point, CPlayerStartUp::SavePoint::WindowRect);
        // The first-run skin is in the file before the sheet is chosen by it.
        EXPECT_EQ(seen[0].skin, 2);
        EXPECT_TRUE(seen[0].sheet.isEmpty());
        // The settings object keeps the whole text, separator included, while the window above
        // received only the part before it.
        EXPECT_EQ(seen[1].sheet, "QMainWindow{background:gray;}/***Resolution***/QLabel{}");
        // The old rectangle is still stored at the second save, so it is the third that replaces
        // it with the window's geometry.
        EXPECT_EQ(seen[1].rect, QRect(3, 4, 5, 6));
        EXPECT_EQ(seen[2].rect, window.geometry());
        window.close();
    }
}
