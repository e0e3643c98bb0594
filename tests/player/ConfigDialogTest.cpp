// The settings dialog: what it loads, what OK writes, the interval check and the path controls.
#include "DialogTestSupport.h"

#include "CConfiguration.h"
#include "TestEnvironment.h"
#include "UCDlgConfig.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Every setting the dialog edits, as one text, so a mismatch shows which one.
QString edited(const CConfiguration& c)
{
    // Comparisons in these tests cover just the fields listed here, so a setting added to the
    // dialog has to be added too. The flags print as digits in a fixed order: setAll() with flag
    // true gives SHOW=10101010.
    return QStringList{
        "SEQUENCE=" + QString::number(c.SEQUENCE),
        "CAPTUREPATH=" + c.CAPTUREPATH,
        "STREAMINGPATH=" + c.STREAMINGPATH,
        "SCHEDULEPATH=" + c.SCHEDULEPATH,
        "FASTPATH=" + c.FASTPATH,
        "SCREEN_RATIO=" + QString::number(c.SCREEN_RATIO),
        "SKIN=" + QString::number(c.SKIN),
        "LANGUAGE=" + QString::number(c.LANGUAGE),
        "FONTSIZE=" + QString::number(c.FONTSIZE),
        QString("SHOW=%1%2%3%4%5%6%7%8")
            .arg(c.SHOW_TEXT_SITENAME).arg(c.SHOW_TEXT_CHANNEL_TITLE).arg(c.SHOW_TEXT_MODE)
            .arg(c.SHOW_TEXT_DATETIME).arg(c.SHOW_TEXT_RESOLUTION).arg(c.SHOW_TEXT_FPS)
            .arg(c.SHOW_TEXT_DZOOM).arg(c.SHOW_TEXT_PTZ),
        QString("AUTO_LOGIN=%1 CLOSE_ASK=%2 SPEC_HIGH=%3 FILL=%4")
            .arg(c.AUTO_LOGIN).arg(c.CLOSE_ASK).arg(c.SPEC_HIGH).arg(c.FILL_THE_IMAGE),
        QString("SPACE T%1 B%2 L%3 R%4 C%5")
            .arg(c.TOP_SPACE).arg(c.BOTTOM_SPACE).arg(c.LEFT_SPACE).arg(c.RIGHT_SPACE).arg(c.CELL_SPACE),
    }.join('\n');
}

// Settings that differ from the defaults in every edited field, the space values all distinct.
void setAll(CConfiguration& c, bool flag, int base)
{
    // The base value picks a distinct set of settings, and the remainders keep each index small
    // enough to be a real choice. Base 10 gives sequence 40, ratio 1, skin 1, language 0 and font
    // size 4; base 21 gives 51, 0, 0, 1 and 3. The sequence must stay within 5 to 3600 or OK
    // refuses it.
    c.SEQUENCE = 30 + base;
    c.CAPTUREPATH = QString("/capture%1").arg(base);
    c.STREAMINGPATH = QString("/streaming%1").arg(base);
    c.SCHEDULEPATH = QString("/schedule%1").arg(base);
    c.FASTPATH = QString("/fast%1").arg(base);
    c.SCREEN_RATIO = base % 3;
    c.SKIN = base % 3;
    c.LANGUAGE = base % 2;
    c.FONTSIZE = base % 6;
    // Neighbouring flags get opposite values, so a check box wired to the field next to its own
    // shows up as a mismatch.
    c.SHOW_TEXT_SITENAME = flag;
    c.SHOW_TEXT_CHANNEL_TITLE = !flag;
    c.SHOW_TEXT_MODE = flag;
    c.SHOW_TEXT_DATETIME = !flag;
    c.SHOW_TEXT_RESOLUTION = flag;
    c.SHOW_TEXT_FPS = !flag;
    c.SHOW_TEXT_DZOOM = flag;
    c.SHOW_TEXT_PTZ = !flag;
    c.AUTO_LOGIN = flag;
    c.CLOSE_ASK = !flag;
    c.SPEC_HIGH = flag;
    c.FILL_THE_IMAGE = !flag;
    // Base 10 gives 11 to 15 here, so two swapped space fields cannot go unnoticed.
    c.TOP_SPACE = base + 1;
    c.BOTTOM_SPACE = base + 2;
    c.LEFT_SPACE = base + 3;
    c.RIGHT_SPACE = base + 4;
    c.CELL_SPACE = base + 5;
}

class ConfigTest : public ::testing::Test {
protected:
    // Saving right after loading makes sure that the file in the new home exists and matches
    // m_stored, which TearDown() later compares with the file. Tests are therefore free to change
    // m_settings, as long as nothing saves it.
    void SetUp() override
    {
        m_home = TestEnvironment::makeTempDir(QStringLiteral("home"));
        qputenv("HOME", m_home.toUtf8());
        m_settings.loadSettings();
        m_settings.saveSettings();
        m_stored = edited(m_settings);
    }
    void TearDown() override
    {
        // The dialog itself never writes the settings file.
        EXPECT_EQ(edited(*fromFile()), m_stored);
        // HOME goes back only after fromFile() above has read this test's file; switched earlier,
        // the comparison would read the settings of the shared home.
        qputenv("HOME", TestEnvironment::homeDir().toUtf8());
        QDir(m_home).removeRecursively();
    }

    static std::unique_ptr<CConfiguration> fromFile()
    {
        auto c = std::make_unique<CConfiguration>();
        c->loadSettings();
        return c;
    }

    // Builds the dialog on m_settings itself, so OK and the branding reset show up there directly.
    // Call it after the settings are prepared, because the controls are filled during
    // construction.
    std::unique_ptr<UCDlgConfig> makeDialog()
    {
        auto dlg = std::make_unique<UCDlgConfig>(&m_settings, nullptr,
                                                 Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        // The default chooser fails the test and answers as if cancelled, so a path button pressed
        // by mistake is reported. Tests that choose folders put their own in its place. A chooser
        // gets the parent, the start folder and a place for the result, and returns true when
        // confirmed.
        dlg->setFolderChooser([](QWidget*, const QString&, QString*) {
            ADD_FAILURE() << "unexpected folder chooser";
            return false;
        });
        return dlg;
    }

    template <class T> static T* child(QWidget& dlg, const char* name)
    {
        T* w = dlg.findChild<T*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }

    // The form's OK button is named pushButton and its cancel button pushButton_2. click() also
    // works on a dialog that was never shown, so most tests do not call show().
    static void pressOk(QWidget& dlg) { child<QPushButton>(dlg, "pushButton")->click(); }

    CConfiguration m_settings;
    QString m_stored;

private:
    QString m_home;
};

} // namespace

TEST_F(ConfigTest, ControlsShowTheSettingsAndOkWithoutChangesKeepsThem)
{
    for (bool flag : {true, false}) {
        setAll(m_settings, flag, flag ? 10 : 20);
        // Taken before the dialog is built, so a setting altered by construction alone would also
        // be caught by the comparison after OK.
        const QString before = edited(m_settings);
        auto dlg = makeDialog();
        QWidget& d = *dlg;
        EXPECT_EQ(d.windowTitle(), "Configuration");
        EXPECT_EQ(child<QTabWidget>(d, "tabWidget")->currentIndex(), 0);
        EXPECT_EQ(child<QLineEdit>(d, "leExportPath")->text(), m_settings.CAPTUREPATH);
        EXPECT_EQ(child<QLineEdit>(d, "leStreamingPath")->text(), m_settings.STREAMINGPATH);
        EXPECT_EQ(child<QLineEdit>(d, "leSchedulePath")->text(), m_settings.SCHEDULEPATH);
        EXPECT_EQ(child<QLineEdit>(d, "leFilePath")->text(), m_settings.FASTPATH);
        EXPECT_EQ(child<QComboBox>(d, "cbSkin")->currentIndex(), m_settings.SKIN);
        EXPECT_EQ(child<QComboBox>(d, "cbLanguage")->currentIndex(), m_settings.LANGUAGE);
        EXPECT_EQ(child<QComboBox>(d, "cbFontSize")->currentIndex(), m_settings.FONTSIZE);
        EXPECT_EQ(child<QCheckBox>(d, "cbShowTextSiteName")->isChecked(), flag);
        EXPECT_EQ(child<QCheckBox>(d, "cbShowTextChannelTitle")->isChecked(), !flag);
        EXPECT_EQ(child<QCheckBox>(d, "cbShowTextPtz")->isChecked(), !flag);
        // These two boxes are hidden yet still take part: their values are loaded and must come
        // through OK unchanged, as edited() includes both.
        EXPECT_TRUE(child<QCheckBox>(d, "cbShowTextPtz")->isHidden());
        EXPECT_TRUE(child<QCheckBox>(d, "cbShowTextDZoom")->isHidden());
        EXPECT_EQ(child<QRadioButton>(d, "rbSpecHigh")->isChecked(), flag);
        EXPECT_EQ(child<QRadioButton>(d, "rbSpecDefault")->isChecked(), !flag);
        EXPECT_EQ(child<QCheckBox>(d, "cbAutoClose")->isChecked(), !flag);
        EXPECT_EQ(child<QLineEdit>(d, "leLeftSpace")->text(), QString::number(m_settings.LEFT_SPACE));
        EXPECT_EQ(child<QLineEdit>(d, "leSequence")->text(), QString::number(m_settings.SEQUENCE));
        for (const char* name : {"leExportPath", "leStreamingPath", "leSchedulePath", "leFilePath"})
            EXPECT_TRUE(child<QLineEdit>(d, name)->isReadOnly()) << name;

        pressOk(d);
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << flag;
        EXPECT_EQ(edited(m_settings), before) << flag;
    }
}

TEST_F(ConfigTest, OkWritesEveryControlIntoTheSettings)
{
    setAll(m_settings, true, 10);
    auto dlg = makeDialog();
    QWidget& d = *dlg;
    // The dialog is loaded with flag true and base 10, while the target uses false and 21. Each
    // control set below therefore really changes, for example the sequence from 40 to 51 and the
    // font size from 4 to 3, and a control that OK ignored would leave its old value behind.
    CConfiguration expected;
    setAll(expected, false, 21);
    expected.CAPTUREPATH = m_settings.CAPTUREPATH; // paths change only through the chooser
    expected.STREAMINGPATH = m_settings.STREAMINGPATH;
    expected.SCHEDULEPATH = m_settings.SCHEDULEPATH;
    expected.FASTPATH = m_settings.FASTPATH;

    child<QLineEdit>(d, "leSequence")->setText(QString::number(expected.SEQUENCE));
    child<QComboBox>(d, "cbScreenRatio")->setCurrentIndex(expected.SCREEN_RATIO);
    child<QComboBox>(d, "cbSkin")->setCurrentIndex(expected.SKIN);
    child<QComboBox>(d, "cbLanguage")->setCurrentIndex(expected.LANGUAGE);
    child<QComboBox>(d, "cbFontSize")->setCurrentIndex(expected.FONTSIZE);
    child<QCheckBox>(d, "cbShowTextSiteName")->setChecked(expected.SHOW_TEXT_SITENAME);
    child<QCheckBox>(d, "cbShowTextChannelTitle")->setChecked(expected.SHOW_TEXT_CHANNEL_TITLE);
    child<QCheckBox>(d, "cbShowTextMode")->setChecked(expected.SHOW_TEXT_MODE);
    child<QCheckBox>(d, "cbShowTextDateTime")->setChecked(expected.SHOW_TEXT_DATETIME);
    child<QCheckBox>(d, "cbShowTextResolution")->setChecked(expected.SHOW_TEXT_RESOLUTION);
    child<QCheckBox>(d, "cbShowTextFps")->setChecked(expected.SHOW_TEXT_FPS);
    child<QCheckBox>(d, "cbShowTextDZoom")->setChecked(expected.SHOW_TEXT_DZOOM);
    child<QCheckBox>(d, "cbShowTextPtz")->setChecked(expected.SHOW_TEXT_PTZ);
    child<QCheckBox>(d, "cbAutoLogin")->setChecked(expected.AUTO_LOGIN);
    child<QCheckBox>(d, "cbAutoClose")->setChecked(expected.CLOSE_ASK);
    // SPEC_HIGH is expected to be false, so this ticks the default button. Unticking rbSpecHigh
    // instead would not work, since a checked button in an exclusive group stays checked until
    // another one is chosen.
    child<QRadioButton>(d, "rbSpecDefault")->setChecked(!expected.SPEC_HIGH);
    child<QCheckBox>(d, "cbFillImg")->setChecked(expected.FILL_THE_IMAGE);
    child<QLineEdit>(d, "leTopSpace")->setText(QString::number(expected.TOP_SPACE));
    child<QLineEdit>(d, "leBottomSpace")->setText(QString::number(expected.BOTTOM_SPACE));
    child<QLineEdit>(d, "leLeftSpace")->setText(QString::number(expected.LEFT_SPACE));
    child<QLineEdit>(d, "leRightSpace")->setText(QString::number(expected.RIGHT_SPACE));
    child<QLineEdit>(d, "leCellSpace")->setText(QString::number(expected.CELL_SPACE));
    pressOk(d);

    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(edited(m_settings), edited(expected));
}

TEST_F(ConfigTest, CancelKeepsTheSettings)
{
    setAll(m_settings, true, 10);
    const QString before = edited(m_settings);
    auto dlg = makeDialog();
    // 77 is a valid interval and the other two edits also differ from the loaded values, so
    // cancelling is the only thing that keeps them out of the settings.
    child<QLineEdit>(*dlg, "leSequence")->setText("77");
    child<QComboBox>(*dlg, "cbSkin")->setCurrentIndex(2);
    child<QCheckBox>(*dlg, "cbAutoLogin")->setChecked(false);
    child<QPushButton>(*dlg, "pushButton_2")->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(edited(m_settings), before);
}

TEST_F(ConfigTest, IntervalOutsideItsBoundsIsRefused)
{
    // Both bounds are themselves accepted. Empty text, letters and a number too long for an int
    // count as too small, which fits toInt() giving 0 for text it cannot convert; only a readable
    // number above 3600 gets the upper message and reset.
    const struct {
        const char* typed;
        bool accepted;
        const char* message; // refused only
        const char* reset;
    } cases[] = {
        {"5", true, "", ""},
        {"3600", true, "", ""},
        {"4", false, "Please enter a value greater than to 5.", "5"},
        {"0", false, "Please enter a value greater than to 5.", "5"},
        {"-20", false, "Please enter a value greater than to 5.", "5"},
        {"", false, "Please enter a value greater than to 5.", "5"},
        {"abc", false, "Please enter a value greater than to 5.", "5"},
        {"3601", false, "Please enter an interval number of 3600 or less.", "3600"},
        {"99999999999", false, "Please enter a value greater than to 5.", "5"}, // too long for an int
    };
    for (const auto& c : cases) {
        setAll(m_settings, true, 10);
        const QString before = edited(m_settings);
        auto dlg = makeDialog();
        dlg->show();
        // A second edit, valid in itself. When the interval is refused this one must not be
        // written either, so the check has to come before any setting is stored.
        child<QCheckBox>(*dlg, "cbAutoLogin")->setChecked(false);
        // setText() bypasses the field's validator, so values that could not be typed still reach
        // the check made by OK.
        child<QLineEdit>(*dlg, "leSequence")->setText(c.typed);
        // Has to exist before OK is pressed, as it collects the title and text of the message box
        // that appears during the click. A new one for each case starts with empty lists.
        playertest::MessageBoxCloser closer;
        pressOk(*dlg);

        if (c.accepted) {
            EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.typed;
            EXPECT_EQ(m_settings.SEQUENCE, QString(c.typed).toInt()) << c.typed;
            EXPECT_FALSE(m_settings.AUTO_LOGIN) << c.typed;
            EXPECT_TRUE(closer.texts.isEmpty()) << c.typed;
            continue;
        }
        EXPECT_TRUE(dlg->isVisible()) << c.typed;
        // An unfinished dialog also reports Rejected, so together with the visibility check this
        // means that OK was refused and the dialog stayed open.
        EXPECT_EQ(dlg->result(), QDialog::Rejected) << c.typed;
        // Comparing with a list of one entry also rules out a second message box.
        EXPECT_EQ(closer.titles, QStringList{"Information"}) << c.typed;
        EXPECT_EQ(closer.texts, QStringList{c.message}) << c.typed;
        EXPECT_EQ(child<QLineEdit>(*dlg, "leSequence")->text(), c.reset) << c.typed;
        // After a refusal the user should land on the field to correct: it holds the nearest
        // bound, has the focus, and its tab is in front.
        EXPECT_EQ(dlg->focusWidget(), child<QLineEdit>(*dlg, "leSequence")) << c.typed;
        EXPECT_EQ(child<QTabWidget>(*dlg, "tabWidget")->currentWidget()->objectName(), "tabVideo") << c.typed;
        EXPECT_EQ(edited(m_settings), before) << c.typed;

        // The reset value itself passes.
        pressOk(*dlg);
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(m_settings.SEQUENCE, QString(c.reset).toInt()) << c.typed;
    }
}

TEST_F(ConfigTest, TypingIsHeldToTheFieldRanges)
{
    auto dlg = makeDialog();
    dlg->show();
    // Keys arrive one at a time and each is kept or dropped on its own. For 99999 the text grows
    // to 999, then 9999 would exceed 3600, so the fourth and fifth keys are dropped. For 3601 just
    // the last key is lost, leaving 360, and in 1x5 the letter is skipped.
    const struct {
        const char* field;
        const char* keys;
        const char* shown;
    } cases[] = {
        {"leTopSpace", "200", "20"},
        {"leCellSpace", "128", "128"},
        {"leRightSpace", "1x5", "15"},
        {"leSequence", "99999", "999"},
        {"leSequence", "3600", "3600"},
        {"leSequence", "3601", "360"},
        {"leSequence", "4", "4"}, // on the way to 40; OK refuses it
    };
    for (const auto& c : cases) {
        auto* edit = child<QLineEdit>(*dlg, c.field);
        // Several cases use the same field, so text left by the case before has to go first.
        edit->clear();
        QTest::keyClicks(edit, c.keys);
        EXPECT_EQ(edit->text(), c.shown) << c.field << " " << c.keys;
    }
}

TEST_F(ConfigTest, EmptySpaceFieldsAreStoredAsZero)
{
    auto dlg = makeDialog();
    for (const char* name : {"leTopSpace", "leBottomSpace", "leLeftSpace", "leRightSpace", "leCellSpace"})
        child<QLineEdit>(*dlg, name)->clear();
    // Unlike the interval, an empty space field is no reason to refuse OK.
    pressOk(*dlg);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    for (int value : {m_settings.TOP_SPACE, m_settings.BOTTOM_SPACE, m_settings.LEFT_SPACE,
                      m_settings.RIGHT_SPACE, m_settings.CELL_SPACE})
        EXPECT_EQ(value, 0);
}

TEST_F(ConfigTest, ScreenRatioChoice)
{
    // Values other than 0 and 1 are shown as 16:9, and OK then writes 2. A stored 7 or -1 is thus
    // replaced even if the user touches nothing, unlike the skin, language and font size in the
    // next test.
    const struct {
        int stored;
        const char* shown;
        int written;
    } cases[] = {{0, "Native", 0}, {1, "4:3", 1}, {2, "16:9", 2}, {7, "16:9", 2}, {-1, "16:9", 2}};
    for (const auto& c : cases) {
        m_settings.SCREEN_RATIO = c.stored;
        auto dlg = makeDialog();
        EXPECT_EQ(child<QComboBox>(*dlg, "cbScreenRatio")->currentText(), c.shown) << c.stored;
        pressOk(*dlg);
        EXPECT_EQ(m_settings.SCREEN_RATIO, c.written) << c.stored;
    }
}

// A stored index the combo box has no item for is kept, not replaced by -1.
TEST_F(ConfigTest, UnknownStoredChoicesSurviveOk)
{
    // Each index must lie past the end of its combo box. If a box gains enough items to include
    // its value, the test still passes but no longer covers this case, so raise the number along
    // with the items.
    m_settings.SKIN = 5;
    m_settings.LANGUAGE = 9;
    m_settings.FONTSIZE = 6;
    auto dlg = makeDialog();
    pressOk(*dlg);
    EXPECT_EQ(m_settings.SKIN, 5);
    EXPECT_EQ(m_settings.LANGUAGE, 9);
    EXPECT_EQ(m_settings.FONTSIZE, 6);
}

TEST_F(ConfigTest, DarkOnlyBrandingsResetTheSkinAndHideItsChoice)
{
    const struct {
        int code;
        bool darkOnly;
    } cases[] = {{200, true}, {210, true}, {840, true}, {300, false}, {0, false}};
    for (const auto& c : cases) {
        m_settings.oemCode = c.code;
        // A skin other than 0, so that the reset can be told from a skin that was 0 all along.
        m_settings.SKIN = 2;
        auto dlg = makeDialog();
        EXPECT_EQ(child<QGroupBox>(*dlg, "gbConfiguSkin")->isHidden(), c.darkOnly) << c.code;
        EXPECT_EQ(child<QComboBox>(*dlg, "cbSkin")->currentIndex(), c.darkOnly ? 0 : 2) << c.code;
        // The reset happens while the dialog is being built and goes straight into the settings,
        // so cancelling does not bring the old skin back.
        dlg->reject();
        EXPECT_EQ(m_settings.SKIN, c.darkOnly ? 0 : 2) << c.code;
    }
}

TEST_F(ConfigTest, PathButtonsChooseTheirOwnFolder)
{
    const struct {
        const char* button;
        const char* edit;
        // A pointer to the member lets one loop read the matching setting of each row, written as
        // m_settings.*c.setting.
        QString CConfiguration::*setting;
    } cases[] = {
        {"pbExportPath", "leExportPath", &CConfiguration::CAPTUREPATH},
        {"pbStreamingPath", "leStreamingPath", &CConfiguration::STREAMINGPATH},
        {"pbSchedulePath", "leSchedulePath", &CConfiguration::SCHEDULEPATH},
        {"pbFilePath", "leFilePath", &CConfiguration::FASTPATH},
    };
    for (const auto& c : cases) {
        setAll(m_settings, true, 10);
        auto dlg = makeDialog();
        QStringList starts;
        QString answer;
        bool confirm = true;
        // The chooser captures by reference, so changing answer and confirm between clicks changes
        // what it returns next. It also records each start folder for the check further down.
        dlg->setFolderChooser([&](QWidget* parent, const QString& start, QString* chosen) {
            EXPECT_EQ(parent, dlg.get());
            starts << start;
            *chosen = answer;
            return confirm;
        });
        const QString stored = m_settings.*c.setting;
        auto* button = child<QPushButton>(*dlg, c.button);
        auto* edit = child<QLineEdit>(*dlg, c.edit);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << c.button;
        EXPECT_TRUE(button->text().isEmpty()) << c.button;

        answer = "/new/one";
        button->click();
        EXPECT_EQ(edit->text(), "/new/one") << c.button;
        // The choice is only displayed so far; the setting keeps its old folder until OK.
        EXPECT_EQ(m_settings.*c.setting, stored) << c.button;

        // Cancelling keeps the shown choice; the chooser still starts at the stored folder.
        confirm = false;
        // The chooser fills in this path even though it returns false, so the dialog has to go by
        // the return value and not by the text it got.
        answer = "/ignored";
        button->click();
        EXPECT_EQ(edit->text(), "/new/one") << c.button;
        EXPECT_EQ(starts, (QStringList{stored, stored})) << c.button;

        // The row under test is counted too, so exactly 1 means that its own field changed and the
        // other three did not.
        int others = 0;
        for (const auto& o : cases)
            others += child<QLineEdit>(*dlg, o.edit)->text() == "/new/one";
        EXPECT_EQ(others, 1) << c.button;

        pressOk(*dlg);
        EXPECT_EQ(m_settings.*c.setting, "/new/one") << c.button;
    }
}

TEST_F(ConfigTest, ChangeAllToDefaultPath)
{
    setAll(m_settings, true, 10);
    auto dlg = makeDialog();
    QString answer;
    dlg->setFolderChooser([&](QWidget*, const QString&, QString* chosen) {
        *chosen = answer;
        return true;
    });
    auto* all = child<QCheckBox>(*dlg, "cbChangeAllPath");
    EXPECT_FALSE(all->isChecked());
    const char* others[] = {"leStreamingPath", "leSchedulePath", "leFilePath"};
    const char* otherButtons[] = {"pbStreamingPath", "pbSchedulePath", "pbFilePath"};
    // Remembered before the box is ticked, for comparison once it is cleared again: /streaming10,
    // /schedule10 and /fast10.
    const QStringList shown{m_settings.STREAMINGPATH, m_settings.SCHEDULEPATH, m_settings.FASTPATH};

    all->setChecked(true);
    // CAPTUREPATH still equals the shown export path here, /capture10, because no other folder has
    // been chosen yet.
    for (const char* name : others)
        EXPECT_EQ(child<QLineEdit>(*dlg, name)->text(), m_settings.CAPTUREPATH) << name;
    for (const char* name : otherButtons)
        EXPECT_FALSE(child<QPushButton>(*dlg, name)->isEnabled()) << name;

    answer = "/export/new";
    // While the box is ticked, a new export folder is passed on to the other three fields at once.
    child<QPushButton>(*dlg, "pbExportPath")->click();
    for (const char* name : others)
        EXPECT_EQ(child<QLineEdit>(*dlg, name)->text(), "/export/new") << name;

    // Off again: the paths shown before come back and the export choice stays.
    all->setChecked(false);
    // The restored paths are those from before the tick, even though the fields have shown two
    // different export folders since.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(child<QLineEdit>(*dlg, others[i])->text(), shown[i]) << others[i];
    for (const char* name : otherButtons)
        EXPECT_TRUE(child<QPushButton>(*dlg, name)->isEnabled()) << name;
    answer = "/export/later";
    child<QPushButton>(*dlg, "pbExportPath")->click();
    // With the box cleared, choosing an export folder no longer touches the other fields.
    EXPECT_EQ(child<QLineEdit>(*dlg, "leStreamingPath")->text(), shown[0]);

    // Ticking again must copy the export path now shown, /export/later. The stored CAPTUREPATH is
    // still /capture10 until OK is pressed, so copying the setting would give the wrong folder.
    all->setChecked(true);
    pressOk(*dlg);
    for (const QString& path : {m_settings.CAPTUREPATH, m_settings.STREAMINGPATH, m_settings.SCHEDULEPATH,
                                m_settings.FASTPATH})
        EXPECT_EQ(path, "/export/later");
}

TEST_F(ConfigTest, MaskingToolReportsSuccessOnlyWhenAccepted)
{
    for (bool accepted : {true, false}) {
        auto dlg = makeDialog();
        QSignalSpy spy(dlg.get(), &UCDlgConfig::signalAutoCloseMessage);
        int runs = 0;
        // The editor's return value decides whether the success message is sent; the run count
        // shows that the editor was opened in both rounds.
        dlg->setMaskingEditor([&](QWidget* parent) {
            EXPECT_EQ(parent, dlg.get());
            ++runs;
            return accepted;
        });
        child<QPushButton>(*dlg, "pbMaskingTool")->click();
        EXPECT_EQ(runs, 1);
        // This has to stop the test on a mismatch, since the lines below read the first recorded
        // signal and there may be none.
        ASSERT_EQ(spy.count(), accepted ? 1 : 0) << accepted;
        if (accepted) {
            EXPECT_EQ(spy[0][0].toString(), "Player Capture Masking");
            EXPECT_EQ(spy[0][1].toString(), "Masking image success");
            EXPECT_EQ(spy[0][2].toInt(), 3);
            EXPECT_TRUE(spy[0][3].toString().isEmpty());
        }
    }
    // Without an editor the button does nothing.
    auto dlg = makeDialog();
    QSignalSpy spy(dlg.get(), &UCDlgConfig::signalAutoCloseMessage);
    // Clearing the editor explicitly makes the case independent of what a new dialog starts with.
    dlg->setMaskingEditor(nullptr);
    child<QPushButton>(*dlg, "pbMaskingTool")->click();
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ConfigTest, DraggingMovesTheDialogUntilRelease)
{
    auto dlg = makeDialog();
    dlg->move(40, 40);
    dlg->show();
    playertest::pressAt(dlg.get(), {12, 8}, dlg->pos() + QPoint(12, 8));
    // The dialog was grabbed at 12,8, so a cursor at 212,108 puts its corner at 200,100.
    playertest::dragTo(dlg.get(), {12, 8}, {212, 108});
    EXPECT_EQ(dlg->pos(), QPoint(200, 100));
    playertest::releaseAt(dlg.get(), {12, 8}, {212, 108});
    // If the release had not ended the drag, this move would take the dialog to 388,392.
    playertest::dragTo(dlg.get(), {12, 8}, {400, 400});
    EXPECT_EQ(dlg->pos(), QPoint(200, 100));
}

TEST_F(ConfigTest, SequenceOpenSelectsATab)
{
    auto dlg = makeDialog();
    // Tab 2 comes first so that the later request for tab 1 has to switch away from another tab.
    dlg->slotSequenceOpen(2);
    EXPECT_EQ(child<QTabWidget>(*dlg, "tabWidget")->currentWidget()->objectName(), "tabVideo");
    dlg->slotSequenceOpen(1);
    EXPECT_EQ(child<QTabWidget>(*dlg, "tabWidget")->currentWidget()->objectName(), "tabGeneral");
}
