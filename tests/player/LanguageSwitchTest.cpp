// Switching the language: the start-up's translation for each setting, and a choice made in the
// settings dialog taking effect at once as the main window's language step does it (a new
// translator from the folder beside the program, installed after the start-up's one; Qt's
// language-change event re-translates the window, menus re-read their texts when they open and
// dialogs are built anew). The English translation must win over the Korean one left installed.
#include "CPlayerStartUp.h"
#include "MainWindowFixture.h"
#include "PlayerRecording.h"
#include "QtTranslation.h"
#include "TextWalker.h"
#include "UCDlgConfig.h"
#include "UCMsgBox.h"
#include "Vantor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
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
        installQtTranslation(0);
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

    // What Qt's own dialogs say: the folder label of its file chooser, and whether the window's
    // print preview offers the "Fit width" action under the given text.
    static std::pair<QString, bool> qtOwnTexts(Vantor& window, const QString& fitWidth)
    {
        QFileDialog chooser;
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        bool offered = false;
        window.setDialogRunner([&](QDialog* dialog) {
            for (QAction* a : dialog->findChildren<QAction*>())
                offered = offered || a->text() == fitWidth;
            return 0;
        });
        window.slotPrintClicked(nullptr, nullptr);
        return {lookIn ? lookIn->text() : QString(), offered};
    }

    std::vector<QTranslator*> translators;
};

TEST_F(LanguageSwitch, StartUpLoadsTheFileOfTheSetting)
{
    const struct {
        int language;
        const char* file;
        const char* tip;
        const char* lookIn; // Qt's own file chooser
    } cases[] = {{1, "vantor_len_ko.qm", "설정", "다음에서 찾기:"},
                 {0, "vantor_len_en.qm", "Configuration", "Look in:"},
                 {5, "vantor_len_en.qm", "Configuration", "Look in:"}};
    for (const auto& c : cases) {
        configuration.LANGUAGE = c.language;
        configuration.saveSettings();
        EXPECT_EQ(startUp(), QStringLiteral(VANTOR_PLAYER_DIR "/res/lang/") + c.file) << c.language;
        Vantor window;
        EXPECT_EQ(window.form()->pbConfig->toolTip(), QString::fromUtf8(c.tip)) << c.language;
        QFileDialog chooser;
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text().toStdString(), c.lookIn) << c.language;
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

// The switch as the running window makes it from the settings dialog, while two channels play:
// nothing stays in the old language (the tabs' default names, the skin message of the same run,
// Qt's own dialogs), and the play controls keep the look of a playback.
TEST_F(LanguageSwitch, TheRunningWindowLeavesNothingInTheOldLanguage)
{
    const struct {
        int from;
        int to;
        bool skinToo;
        const char* layout;
        const char* skinTitle;
        const char* lookIn;
        const char* fitWidth;
    } cases[] = {
        {1, 0, false, "Layout 1", nullptr, "Look in:", "Fit width"},
        {1, 0, true, "Layout 1", "Skin changed.", "Look in:", "Fit width"},
        {0, 1, true, "레이아웃 1", "스킨이 변경되었습니다.", "다음에서 찾기:", "폭 맞춤"},
    };
    ASSERT_FALSE(playertest::recording().isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to * 10 + c.skinToo);
        playertest::resetSettings();
        configuration.LANGUAGE = c.from;
        configuration.SKIN = 0;
        configuration.saveSettings();
        startUp();
        Vantor window;
        window.setProgramFolder(QStringLiteral(VANTOR_PLAYER_DIR));
        window.resize(1300, 877);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QList<IDPWidget*> views = playertest::openRecording(window.currentDisplay());
        ASSERT_EQ(views.size(), 2);
        // The pointer rests on a tile: its bar shows its buttons, with their tips.
        QEvent enter(QEvent::Enter);
        auto* tile = dynamic_cast<QWidget*>(views[0]);
        QApplication::sendEvent(tile, &enter);
        const QPoint low(tile->width() / 2, tile->height() - 5);
        QMouseEvent move(QEvent::MouseMove, low, tile->mapToGlobal(low), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        QLabel* speed = window.form()->labelSpeed;
        ASSERT_TRUE(waitFor([&] {
            window.checkPBControlUI();
            return speed->text() == "x1" && speed->isEnabled();
        }));
        const QString playingLook = speed->styleSheet();

        window.setDialogRunner([&](QDialog* dialog) {
            auto* settings = qobject_cast<UCDlgConfig*>(dialog);
            EXPECT_NE(settings, nullptr);
            if (!settings)
                return 0;
            settings->findChild<QComboBox*>(QStringLiteral("cbLanguage"))->setCurrentIndex(c.to);
            if (c.skinToo)
                settings->findChild<QComboBox*>(QStringLiteral("cbSkin"))->setCurrentIndex(1);
            settings->accept();
            return settings->result();
        });
        window.slotConfig();
        ASSERT_EQ(configuration.LANGUAGE, c.to);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

        EXPECT_EQ(window.form()->tabbar->tabText(0).toStdString(), c.layout);
        if (c.skinTitle) {
            EXPECT_TRUE(window.messageBox()->isVisible());
            EXPECT_EQ(window.messageBox()->labelTopLogo->text().toStdString(), c.skinTitle);
        }
        window.checkPBControlUI();
        EXPECT_EQ(speed->text(), "x1");
        EXPECT_TRUE(speed->isEnabled());
        EXPECT_EQ(speed->styleSheet().toStdString(), playingLook.toStdString()) << "the window keeps the skin it started with";

        if (c.to == 1) {
            // The window with its bars, menus, message box and wait dialog; the tiles' own bars
            // are left out here.
            QStringList left = TextWalker::englishLeft(&window, {appName, appName2});
            left = left.filter(QRegularExpression(QStringLiteral("^(?!.*/twDisplay/)")));
            EXPECT_TRUE(left.isEmpty()) << TextWalker::lines(left);
        }
        // The tiles' button tips, made before the switch, follow it.
        const QList<QPushButton*> closers = window.currentDisplay()->findChildren<QPushButton*>(QStringLiteral("pbMenuClose"));
        ASSERT_FALSE(closers.isEmpty());
        for (QPushButton* close : closers)
            EXPECT_EQ(close->toolTip().toStdString(), c.to == 1 ? "닫기" : "Close");
        const QList<QPushButton*> plays = window.currentDisplay()->findChildren<QPushButton*>(QStringLiteral("pbSubPlay"));
        ASSERT_FALSE(plays.isEmpty());
        for (QPushButton* play : plays)
            EXPECT_TRUE(play->toolTip() == (c.to == 1 ? QStringLiteral("일시정지") : QStringLiteral("Pause"))
                        || play->toolTip() == (c.to == 1 ? QStringLiteral("재생") : QStringLiteral("Play")))
                << play->toolTip().toStdString();
        const auto qt = qtOwnTexts(window, QString::fromUtf8(c.fitWidth));
        EXPECT_EQ(qt.first.toStdString(), c.lookIn);
        EXPECT_TRUE(qt.second) << c.fitWidth;
        window.currentDisplay()->closeAll();
    }
}

} // namespace
