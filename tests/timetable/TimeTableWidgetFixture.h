// The time-table widget laid out as the main window's form does it, with its inner state open to
// tests, and hand-made mouse events and day index files.
#pragma once

#include "CConfiguration.h"
#include "SettingsGuard.h"
#include "UCTimeTableGraphicsView.h"
#include "UCTimeTableWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <tuple>

class WidgetProbe : public UCTimeTableWidget
{
public:
    using UCTimeTableWidget::UCTimeTableWidget;
    using UCTimeTableWidget::indicatorHeight;
    using UCTimeTableWidget::mBackground;
    using UCTimeTableWidget::mBackupRange;
    using UCTimeTableWidget::mCacheEnd;
    using UCTimeTableWidget::mCacheStart;
    using UCTimeTableWidget::mDBManager;
    using UCTimeTableWidget::mChannel;
    using UCTimeTableWidget::mDragPlay;
    using UCTimeTableWidget::mEndIndicator;
    using UCTimeTableWidget::mFolderPath;
    using UCTimeTableWidget::mIndicatorLimit;
    using UCTimeTableWidget::mLastPlayTime;
    using UCTimeTableWidget::mLiveIndicator;
    using UCTimeTableWidget::mLiveRect;
    using UCTimeTableWidget::mOneSecTimer;
    using UCTimeTableWidget::mPlayIndicator;
    using UCTimeTableWidget::mPlayTimeLabel;
    using UCTimeTableWidget::mRecordEnd;
    using UCTimeTableWidget::mRecordStart;
    using UCTimeTableWidget::mRecTimeTimer;
    using UCTimeTableWidget::mResizeTimer;
    using UCTimeTableWidget::mSiteId;
    using UCTimeTableWidget::mSkipCount;
    using UCTimeTableWidget::mStartIndicator;
    using UCTimeTableWidget::mThumbList;
    using UCTimeTableWidget::mThumbMode;
    using UCTimeTableWidget::mUpdateTimer;
    using UCTimeTableWidget::mUserMovedTimeline;
};

class ViewAccess : public UCTimeTableGraphicsView
{
public:
    using UCTimeTableGraphicsView::UCTimeTableGraphicsView;
    using UCTimeTableGraphicsView::mAllRecordDataList;
    using UCTimeTableGraphicsView::mClock;
    using UCTimeTableGraphicsView::mLastWheelTime;
    using UCTimeTableGraphicsView::mRecordDataList;
};

inline QDateTime localAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Settings the widget reads, put back after a test.
struct WidgetSettingsGuard : SettingsGuard
{
    WidgetSettingsGuard()
        : SettingsGuard(configuration.oemCode, configuration.SKIN, configuration.skinInEffect, configuration.DATE_FORMAT,
                        configuration.LANGUAGE)
    {
    }
};

// Local time of a named zone for one scope (POSIX rules, so no zone database is needed).
class ZoneGuard
{
public:
    explicit ZoneGuard(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

// Central Europe: forward from 02:00 to 03:00 on the last Sunday of March, back from 03:00 to
// 02:00 on the last Sunday of October.
constexpr const char* kEuropeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// A day index: date, channel, name, password fields, 1440 minute types, count and the entries.
inline QByteArray ttxBytes(qint32 date, int channel, const QByteArray& types, quint32 count = 1,
                           const QByteArray& name = "CAM")
{
    QByteArray b;
    auto u32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u32(static_cast<quint32>(date));
    b.append(static_cast<char>(channel));
    b.append(static_cast<char>(name.size()));
    b.append(name);
    b.append('\0');
    b.append(QByteArray(32, '\0'));
    QByteArray minutes = types.left(1440);
    minutes.append(QByteArray(1440 - minutes.size(), '\0'));
    b.append(minutes);
    u32(count);
    for (quint32 i = 0; i < count; ++i) {
        u32(1000 + i);
        u32(90000 + i);
    }
    return b;
}

// 1440 minute types: value at the minutes from first to last, both included.
inline QByteArray minutes(std::initializer_list<std::tuple<int, int, int>> runs)
{
    QByteArray m(1440, '\0');
    for (const auto& [first, last, value] : runs)
        for (int k = first; k <= last; ++k)
            m[k] = static_cast<char>(value);
    return m;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class TimeTableWidgetTest : public ::testing::Test
{
protected:
    // The form: 175 pixels high, a vertical layout without spacing or margins holding the view,
    // 125 pixels high with its horizontal scroll bar on. The end of the first resize lays the
    // overlays out and gives the layout its margins (5, 50, 5, 0).
    void makeWidget(int width = 1010)
    {
        widget = std::make_unique<WidgetProbe>();
        widget->setFixedHeight(175);
        auto* layout = new QVBoxLayout(widget.get());
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ViewAccess(widget.get());
        view->setObjectName(QStringLiteral("timetableView"));
        view->setFixedHeight(125);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout->addWidget(view);
        widget->setTimeTableView(view);
        widget->resize(width, 175);
        widget->show();
        QApplication::processEvents();
        widget->slotResizeEndTimer();
        QApplication::processEvents();
    }

    qint64 clockNow = 1000000;

    void TearDown() override
    {
        if (view)
            view->destroy();
        widget.reset();
    }

    // Shows one day, as a folder of that day would.
    void showDay(QDate day = QDate(2024, 6, 14))
    {
        widget->mSiteId = 0;
        widget->setStartEndRecordTime(0, 0, QDateTime(day, QTime(0, 0), Qt::LocalTime),
                                      QDateTime(day, QTime(23, 59, 59), Qt::LocalTime));
    }

    // The day shown with its play time at 15:00, the view's clock the test's own (clockNow) and
    // no wheel step behind it.
    QDateTime playingOnTheDayAt15()
    {
        makeWidget();
        showDay();
        view->mClock = [this] { return clockNow; };
        view->mLastWheelTime = 0;
        const QDateTime t = localAt(2024, 6, 14, 15);
        widget->setPlayTime(t);
        return t;
    }

    // Widget x of a time as the view draws it.
    int xOf(const QDateTime& t) const
    {
        QPoint p;
        EXPECT_TRUE(view->getPosByTime(t, p));
        return widget->mapFromGlobal(view->viewport()->mapToGlobal(p)).x();
    }

    // The time the view draws under a widget point.
    QDateTime timeUnder(QPoint widgetPos) const
    {
        QDateTime t;
        EXPECT_TRUE(view->getTimeByPos(view->viewport()->mapFromGlobal(widget->mapToGlobal(widgetPos)), t));
        return t;
    }

    // A mouse event as Qt delivers it to the widget under the pointer; a child that ignores it
    // (the view, the labels) passes it on to the time table.
    void mouseAt(QWidget* target, QEvent::Type type, QPoint widgetPos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPoint global = widget->mapToGlobal(widgetPos);
        QMouseEvent e(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void press(QPoint p, QWidget* target = nullptr)
    {
        mouseAt(target ? target : view->viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    void move(QPoint p, QWidget* target = nullptr)
    {
        mouseAt(target ? target : view->viewport(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    void release(QPoint p, QWidget* target = nullptr)
    {
        mouseAt(target ? target : view->viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<WidgetProbe> widget;
    ViewAccess* view = nullptr;
};
