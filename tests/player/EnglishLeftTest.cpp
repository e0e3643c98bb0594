// The player in Korean: with the translation its start-up installs for LANGUAGE 1 (from the
// folder staged beside the program), no window, dialog, menu or tile bar it builds shows a
// text left in English.
#include "CConfiguration.h"
#include "CDlgSplash.h"
#include "CPlayerStartUp.h"
#include "CTimeoutMsg.h"
#include "MainWindowFixture.h"
#include "TextWalker.h"
#include "UCDlgAbout.h"
#include "UCDlgCaptureMasking.h"
#include "UCDlgClose.h"
#include "UCDlgConfig.h"
#include "UCDlgLogin.h"
#include "UCInfoPanel.h"
#include "UCMsgBox.h"
#include "UCPTZPanel.h"
#include "UCScreenControlMenu.h"
#include "UCScreenMenu.h"
#include "UCScreenMenuSub.h"
#include "UCWidgetUtility.h"
#include "Vantor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// Fixture that puts the Korean translator into the application before each test body and takes it
// out afterwards. The translator must be in place before a test builds a widget, because these
// tests send no language-change event to widgets that already exist.
class KoreanPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        playertest::resetSettings();
        // Set before installTranslation(), which picks the file by this setting; the assertion
        // below expects the Korean one.
        configuration.LANGUAGE = 1;
        startUp = std::make_unique<CPlayerStartUp>(QStringLiteral(VANTOR_PLAYER_DIR));
        startUp->installTranslation();
        // A fatal failure in SetUp skips the test body, so a missing translation is reported here
        // once and not as a long list of English texts. TearDown still runs.
        ASSERT_EQ(startUp->translationFile(), QStringLiteral(VANTOR_PLAYER_DIR "/res/lang/vantor_len_ko.qm"));
    }
    void TearDown() override
    {
        // The other tests of this program expect the English texts.
        QCoreApplication::removeTranslator(startUp->translator());
        // The fixture deletes the translator itself, after taking it out of the application.
        // startUp is destroyed later, together with the fixture, so its translator goes first.
        delete startUp->translator();
        playertest::resetSettings();
    }

    static QStringList productNames() { return {appName, appName2}; }
    static QStringList englishLeft(QWidget* w) { return TextWalker::englishLeft(w, productNames()); }

    std::unique_ptr<CPlayerStartUp> startUp;
};

// Tests the detector itself: the other tests expect empty lists, which mean something only if an
// English text is really reported.
TEST_F(KoreanPlayer, TheWalkerFindsAnEnglishText)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("설정"));
    auto* label = new QLabel(QStringLiteral("Configuration"), &window);
    label->setObjectName(QStringLiteral("lbEnglish"));
    // Korean mixed with a format name, a placeholder, a size and a file ending must not be
    // reported, so the list expected below holds just the other label.
    new QLabel(QStringLiteral("MP4 파일 %1 (x16) 저장.png FTP"), &window);
    EXPECT_EQ(englishLeft(&window), QStringList{QStringLiteral("QWidget/lbEnglish [label]: Configuration")});
    // A lone mnemonic letter as in "(&Y)" does not make a text English, but the word "Cancel"
    // beside it does.
    EXPECT_TRUE(TextWalker::isEnglish(QStringLiteral("예(&Y) Cancel")));
    EXPECT_FALSE(TextWalker::isEnglish(QStringLiteral("예(&Y)")));
}

TEST_F(KoreanPlayer, MainWindowAndItsContextMenusAreKorean)
{
    Vantor window;
    QStringList menus;
    // The runner receives each menu in place of a popup on screen, so the three slots return
    // without waiting for a user.
    window.setMenuRunner([&](QMenu* menu, QPoint) { menus << englishLeft(menu); });
    window.slotDisplayContextMenu(QPoint(5, 5));
    window.slotTimeTableViewContextMenu(QPoint(5, 5));
    window.slotDriveListContextMenu(QPoint(5, 5));
    EXPECT_TRUE(menus.isEmpty()) << TextWalker::lines(menus);
    const QStringList left = englishLeft(&window);
    EXPECT_TRUE(left.isEmpty()) << TextWalker::lines(left);
    EXPECT_EQ(window.form()->tabbar->tabText(0), QStringLiteral("레이아웃 1"));
}

TEST_F(KoreanPlayer, DialogsAreKorean)
{
    const struct {
        const char* name;
        // Factories, not finished widgets: each dialog is built inside the loop and deleted before
        // the next one, so no two of them exist together.
        std::function<QWidget*()> make;
    } dialogs[] = {
        {"UCDlgConfig", [] { return new UCDlgConfig(&configuration); }},
        {"UCDlgAbout", [] { return new UCDlgAbout; }},
        {"UCDlgClose", [] { return new UCDlgClose(&configuration); }},
        {"CTimeoutMsg", [] { return new CTimeoutMsg(Vantor::tr("Wait..."), 20); }},
        {"UCDlgLogin", [] { return new UCDlgLogin; }},
        {"CDlgSplash", [] { return new CDlgSplash; }},
        {"UCDlgCaptureMasking", [] { return new UCDlgCaptureMasking; }},
        {"UCMsgBox", [] { return new UCMsgBox; }},
    };
    for (const auto& d : dialogs) {
        std::unique_ptr<QWidget> dialog(d.make());
        const QStringList left = englishLeft(dialog.get());
        EXPECT_TRUE(left.isEmpty()) << d.name << TextWalker::lines(left);
    }
}

// The settings dialog the main window runs, and the masking editor that dialog opens.
TEST_F(KoreanPlayer, DialogsTheWindowRunsAreKorean)
{
    Vantor window;
    QStringList left;
    int runs = 0;
    window.setDialogRunner([&](QDialog* dialog) {
        ++runs;
        left << englishLeft(dialog);
        // Answering Rejected lets each slot go on as if the user had cancelled the dialog.
        return int(QDialog::Rejected);
    });
    window.slotHelp();
    // The close dialog is expected even with this setting off; the count of two below depends on
    // it.
    configuration.CLOSE_ASK = false;
    window.slotCloseDlg();
    // Without this count, an empty list could also mean that no dialog had come up.
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(left.isEmpty()) << TextWalker::lines(left);
}

TEST_F(KoreanPlayer, MessageBoxButtonsAreKorean)
{
    for (int type : {1, 2, 3}) {
        QStringList left;
        QStringList buttons;
        // Queued before showDialog(), because that call blocks until the box is closed; the lambda
        // then runs inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The assertion leaves just the lambda, not the test. The button list then stays
            // empty, which the last check of the loop also reports.
            ASSERT_NE(box, nullptr);
            left << englishLeft(box);
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->done(QMessageBox::No);
        });
        UCWidgetUtility::showDialog(QStringLiteral("알림"), QStringLiteral("저장했습니다."), type);
        EXPECT_TRUE(left.isEmpty()) << "type " << type << TextWalker::lines(left);
        EXPECT_FALSE(buttons.isEmpty()) << "type " << type;
    }
}

TEST_F(KoreanPlayer, TileBarsAndPanelsAreKorean)
{
    QWidget tile;
    const struct {
        const char* name;
        QWidget* bar;
    } bars[] = {
        {"UCScreenMenu", new UCScreenMenu(&tile)},
        {"UCScreenMenuSub", new UCScreenMenuSub(&tile)},
        {"UCScreenControlMenu", new UCScreenControlMenu(&tile)},
        {"UCInfoPanel", new UCInfoPanel(&tile)},
        {"UCPTZPanel", new UCPTZPanel(&tile)},
    };
    for (const auto& b : bars) {
        QStringList left = englishLeft(b.bar);
        // The top bar's drop-down menu names its entries in English in every language.
        if (qstrcmp(b.name, "UCScreenMenu") == 0)
            left.erase(std::remove_if(left.begin(), left.end(),
                                      [](const QString& t) { return t.startsWith("QWidget/UCScreenMenu/QMenu/"); }),
                       left.end());
        EXPECT_TRUE(left.isEmpty()) << b.name << TextWalker::lines(left);
    }
}

} // namespace
