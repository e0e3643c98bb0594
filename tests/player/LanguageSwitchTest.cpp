// Switching the language: the start-up's translation for each setting, and a choice made in the
// settings dialog taking effect at once as the main window's language step does it (a new
// translator from the folder beside the program, installed after the start-up's one; Qt's
// language-change event re-translates the window, menus re-read their texts when they open and
// dialogs are built anew). The English translation must win over the Korean one left installed.
#include "CPlayerStartUp.h"
#include "MainWindowFixture.h"
#include "UCDlgConfig.h"
#include "Vantor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

class LanguageSwitch : public ::testing::Test
{
protected:
    void SetUp() override { playertest::resetSettings(); }
    void TearDown() override
    {
        for (QTranslator* t : translators)
            QCoreApplication::removeTranslator(t);
        qDeleteAll(translators);
        playertest::resetSettings();
    }

    // The player's start-up for the stored LANGUAGE.
    QString startUp()
    {
        CPlayerStartUp start(QStringLiteral(VANTOR_PLAYER_DIR));
        start.installTranslation();
        translators.push_back(start.translator());
        return start.translationFile();
    }

    // The main window's language step for a setting: the file by the start-up's rule, from the
    // folder by the start-up's rule, in a translator installed after every earlier one.
    bool switchTo(int language)
    {
        const QString name = CPlayerStartUp::translationName(language);
        auto* translator = new QTranslator;
        translators.push_back(translator);
        const bool loaded = translator->load(name, CPlayerStartUp::translationFolder(QStringLiteral(VANTOR_PLAYER_DIR), name));
        QCoreApplication::installTranslator(translator);
        // What the event loop does next: the language-change event reaches every widget.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        return loaded;
    }

    // The language chosen in the settings dialog and confirmed.
    static int chooseInDialog(int index)
    {
        UCDlgConfig dialog(&configuration);
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cbLanguage"));
        combo->setCurrentIndex(index);
        dialog.accept();
        return configuration.LANGUAGE;
    }

    static QString firstMenuEntry(Vantor& window)
    {
        QString text;
        window.setMenuRunner([&](QMenu* menu, QPoint) { text = menu->actions().value(0)->text(); });
        window.slotDisplayContextMenu(QPoint(5, 5));
        return text;
    }

    std::vector<QTranslator*> translators;
};

TEST_F(LanguageSwitch, StartUpLoadsTheFileOfTheSetting)
{
    const struct {
        int language;
        const char* file;
        const char* tip;
    } cases[] = {{1, "vantor_len_ko.qm", "설정"}, {0, "vantor_len_en.qm", "Configuration"}, {5, "vantor_len_en.qm", "Configuration"}};
    for (const auto& c : cases) {
        configuration.LANGUAGE = c.language;
        configuration.saveSettings();
        EXPECT_EQ(startUp(), QStringLiteral(VANTOR_PLAYER_DIR "/res/lang/") + c.file) << c.language;
        Vantor window;
        EXPECT_EQ(window.form()->pbConfig->toolTip(), QString::fromUtf8(c.tip)) << c.language;
    }
}

TEST_F(LanguageSwitch, ChoiceInTheSettingsDialogTakesEffectAtOnce)
{
    configuration.LANGUAGE = 1;
    configuration.saveSettings();
    startUp();
    Vantor window;
    ASSERT_EQ(window.form()->pbConfig->toolTip(), QStringLiteral("설정"));
    ASSERT_EQ(firstMenuEntry(window), QStringLiteral("모든 채널 닫기"));

    ASSERT_EQ(chooseInDialog(0), 0);
    ASSERT_TRUE(switchTo(configuration.LANGUAGE));
    EXPECT_EQ(window.form()->pbConfig->toolTip(), QStringLiteral("Configuration"));
    EXPECT_EQ(window.form()->lbFileDrive->text(), QStringLiteral("File Drive List"));
    EXPECT_EQ(firstMenuEntry(window), QStringLiteral("Close all Channels"));
    {
        UCDlgConfig dialog(&configuration);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configuration"));
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("cbLanguage"))->itemText(1), QStringLiteral("Korean"));
    }

    ASSERT_EQ(chooseInDialog(1), 1);
    ASSERT_TRUE(switchTo(configuration.LANGUAGE));
    EXPECT_EQ(window.form()->pbConfig->toolTip(), QStringLiteral("설정"));
    EXPECT_EQ(firstMenuEntry(window), QStringLiteral("모든 채널 닫기"));
}

} // namespace
