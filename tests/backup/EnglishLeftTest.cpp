// The backup tool in Korean: with the translation its start-up installs for LANGUAGE 1 (from the
// folder staged beside the program), its window with every page, the tray menu, the file
// conversion page, the message box and the modal boxes show no text left in English.
#include "Brellin.h"
#include "CBackupStartUp.h"
#include "CConfiguration.h"
#include "CScheduleUnit.h"
#include "HomeSiteDB.h"
#include "SettingsGuard.h"
#include "TextWalker.h"
#include "UCMsgBox.h"
#include "UCWidgetUtility.h"
#include "UFileConvert.h"
#include "UScheduleIndex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <memory>

namespace {

class KoreanBackup : public ::testing::Test
{
protected:
    // Declared first, so the settings are put back once everything else of the test is gone.
    SettingsGuard settings;

    void SetUp() override
    {
        settings.keep(configuration.AUTO_START, configuration.LANGUAGE, configuration.SCHEDULEPATH);
        configuration.loadSettings();
        configuration.AUTO_START = false;
        configuration.LANGUAGE = 1;
        configuration.SCHEDULEPATH = TestEnvironment::makeTempDir("backup");
        configuration.saveSettings();
        const QString name = CBackupStartUp::translationName(configuration.LANGUAGE);
        const QString folder = CBackupStartUp::translationFolder(QStringLiteral(VANTOR_BACKUP_DIR), name);
        ASSERT_EQ(folder + "/" + name, QStringLiteral(VANTOR_BACKUP_DIR "/res/lang/dastrim_len_ko"));
        ASSERT_TRUE(translator.load(name, folder));
        QCoreApplication::installTranslator(&translator);
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator);
        configuration.LANGUAGE = 1;
        configuration.saveSettings();
    }

    static QStringList englishLeft(QWidget* w) { return TextWalker::englishLeft(w, {appName, appName2}); }

    HomeSiteDB home;
    QTranslator translator;
};

TEST_F(KoreanBackup, WindowPagesAndTrayMenuAreKorean)
{
    auto window = std::make_unique<Brellin>();
    QObject::disconnect(window.get(), &Brellin::signalFinished, qApp, nullptr);
    QStringList left = englishLeft(window.get());
    // The window's title is the product name and " Backup" in every language: it is also stored
    // as the backup program's title in the shared settings.
    left.removeAll(QStringLiteral("Brellin [window title]: ") + appName2 + " Backup");
    EXPECT_TRUE(left.isEmpty()) << TextWalker::lines(left);
    EXPECT_EQ(window->form().tabWidget->tabText(0), QStringLiteral("파일 백업"));
    ASSERT_NE(window->trayMenu(), nullptr);
    const QStringList tray = englishLeft(window->trayMenu());
    EXPECT_TRUE(tray.isEmpty()) << TextWalker::lines(tray);
    EXPECT_EQ(window->restoreAction()->text(), QStringLiteral("복원(&R)"));

    QSignalSpy finished(window.get(), &Brellin::signalFinished);
    window->slotClose();
    EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
}

// Texts the schedule list shows from its rows and from the engine, which the walk over the
// widgets does not reach.
TEST_F(KoreanBackup, ScheduleListRowsAndEngineNoticesAreKorean)
{
    SCHEDULE_DB_ITEM continuing;
    continuing.siteid = int32_t(home.addSite(home.addGroup("G"), "Front", 4));
    continuing.enable = 1;
    continuing.startdate = 20240105;
    continuing.timecontinue = 1;
    home.saveSchedule(continuing);
    auto window = std::make_unique<Brellin>();
    QObject::disconnect(window.get(), &Brellin::signalFinished, qApp, nullptr);
    UScheduleIndex* list = window->scheduleIndexPage();
    QTableWidget* table = list->form()->listSchedule;
    ASSERT_EQ(table->rowCount(), 1);
    list->slotStatusMessage(QString::fromLatin1(CScheduleUnit::DISK_FULL_MESSAGE));

    const struct
    {
        const char* what;
        QString shown;
        QString english;
    } cases[] = {
        {"end of a continuing schedule", table->item(0, 4)->text(), QStringLiteral("Continue ~")},
        {"the engine's disk-full notice", list->form()->statusLabel->text(),
         QString::fromLatin1(CScheduleUnit::DISK_FULL_MESSAGE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.shown.toStdString(), c.english.toStdString());
        EXPECT_TRUE(std::any_of(c.shown.begin(), c.shown.end(), [](QChar ch) { return ch.script() == QChar::Script_Hangul; }))
            << c.shown.toStdString();
    }

    QSignalSpy finished(window.get(), &Brellin::signalFinished);
    window->slotClose();
    EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
}

TEST_F(KoreanBackup, FileConversionPageAndMessageBoxAreKorean)
{
    for (QWidget* w : {static_cast<QWidget*>(new UFileConvert), static_cast<QWidget*>(new UCMsgBox)}) {
        std::unique_ptr<QWidget> page(w);
        const QStringList left = englishLeft(page.get());
        EXPECT_TRUE(left.isEmpty()) << w->metaObject()->className() << TextWalker::lines(left);
    }
}

TEST_F(KoreanBackup, ModalBoxButtonsAreKorean)
{
    for (int type : {1, 2}) {
        QStringList left;
        int buttons = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            left << englishLeft(box);
            buttons = box->buttons().size();
            box->done(QMessageBox::No);
        });
        UCWidgetUtility::showDialog(QStringLiteral("백업"), QStringLiteral("백업 완료"), type);
        EXPECT_TRUE(left.isEmpty()) << "type " << type << TextWalker::lines(left);
        EXPECT_EQ(buttons, type == 2 ? 2 : 1);
    }
}

} // namespace
