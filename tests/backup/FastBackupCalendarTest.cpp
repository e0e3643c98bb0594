// The File Backup page's calendar at start: the day it marks is the day the page lists, in both
// languages (each gives the calendar another first day of the week).
#include "CConfiguration.h"
#include "HomeSiteDB.h"
#include "UFastBackup.h"

#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include <memory>

TEST(FastBackupCalendar, MarksTheListedDayAtStartInEveryLanguage)
{
    HomeSiteDB home;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        configuration.LANGUAGE = language;
        configuration.saveSettings();
        auto page = std::make_unique<UFastBackup>();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QCalendarWidget* calendar = page->form().cwCalendar;
        auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(view, nullptr);
        const QModelIndexList marked = view->selectionModel()->selectedIndexes();
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.front().data().toString(), QString::number(calendar->selectedDate().day()));
        EXPECT_EQ(view->currentIndex(), marked.front());
        EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    }
    configuration.LANGUAGE = 1;
    configuration.saveSettings();
}
