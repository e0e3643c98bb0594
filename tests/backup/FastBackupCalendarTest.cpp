// The File Backup page's calendar at start: the day it marks is the day the page lists, in both
// languages (each gives the calendar another first day of the week), and the weekend's headers
// read on the header's colour in every look.
#include "Brellin.h"
#include "CBackupStartUp.h"
#include "CConfiguration.h"
#include "HomeSiteDB.h"
#include "SettingsGuard.h"
#include "UFastBackup.h"
#include "WcagContrast.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QItemSelectionModel>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

TEST(FastBackupCalendar, MarksTheListedDayAtStartInEveryLanguage)
{
    SettingsGuard settings(configuration.LANGUAGE);
    HomeSiteDB home;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        configuration.LANGUAGE = language;
        // The page is built afresh in each pass, after the language is set, because the test looks
        // at the state it starts in.
        configuration.saveSettings();
        auto page = std::make_unique<UFastBackup>();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QCalendarWidget* calendar = page->form().cwCalendar;
        // QCalendarWidget has no accessor for its day grid, so the inner table is found by the
        // object name Qt gives it.
        auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(view, nullptr);
        const QModelIndexList marked = view->selectionModel()->selectedIndexes();
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.front().data().toString(), QString::number(calendar->selectedDate().day()));
        // The current cell and the selected cell are separate states of a Qt view; both must lie
        // on the same day.
        EXPECT_EQ(view->currentIndex(), marked.front());
        EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    }
    configuration.LANGUAGE = 1;
    configuration.saveSettings();
}

TEST(FastBackupCalendar, WeekendHeadersReadOnTheHeaderInEveryLook)
{
    SettingsGuard settings(configuration.LANGUAGE, configuration.AUTO_START);
    HomeSiteDB home;
    configuration.LANGUAGE = 1;
    configuration.AUTO_START = false;
    configuration.saveSettings();
    for (const char* look : {"", "_gray", "_light", "_lumis", "_solvane", "_vorn"}) {
        SCOPED_TRACE(look);
        QString sheet;
        ASSERT_TRUE(CBackupStartUp::loadStyleSheet(
            QStringLiteral(VANTOR_BACKUP_DIR "/css/style_schedule_backup%1.css").arg(look), &sheet));
        auto window = std::make_unique<Brellin>();
        // Drops this signal's connections to the application object, so that closing the window at
        // the end of a pass does not reach it and the loop can go on to the next look.
        QObject::disconnect(window.get(), &Brellin::signalFinished, qApp, nullptr);
        window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window->setStyleSheet(sheet);
        window->resize(1366, 768);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCalendarWidget* calendar = window->fastBackupPage()->form().cwCalendar;
        auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(view, nullptr);
        // visualRect() below gives viewport coordinates, so the viewport is grabbed and not the
        // whole view.
        const QImage shot = view->viewport()->grab().toImage();
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex header = view->model()->index(0, column);
            const QString name = header.data().toString();
            // Qt counts Monday as 1 to Sunday as 7. With Sunday first, column 0 gives (7 - 1 + 0)
            // % 7 + 1 = 7, Sunday, and column 6 gives 12 % 7 + 1 = 6, Saturday. A column of week
            // numbers would shift this by one.
            const int number = (int(calendar->firstDayOfWeek()) - 1 + column) % 7 + 1; // no week numbers
            const auto day = Qt::DayOfWeek(number);
            if (day != Qt::Saturday && day != Qt::Sunday)
                continue;
            SCOPED_TRACE(name.toStdString());
            // Sampled just inside the cell's corner, away from the centred day name.
            const QColor background = shot.pixelColor(view->visualRect(header).topLeft() + QPoint(2, 2));
            // The text colour comes from the format, since smoothed glyph pixels in the image
            // blend with the background.
            const QColor text = calendar->weekdayTextFormat(day).foreground().color();
            // 4.5 to 1 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(WcagContrast::contrast(text, background), 4.5)
                << text.name().toStdString() << " on " << background.name().toStdString();
        }
        // The spy must exist before slotClose(), which may emit at once; wait() only sees later
        // signals, so the count is checked first.
        QSignalSpy finished(window.get(), &Brellin::signalFinished);
        window->slotClose();
        EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
    }
}
