// The strip under the player's tiles: holds the timeline view, lays the play indicator with its
// time, the live and backup indicators and the thumbnail row over it, turns a click on the
// timeline into a seek and reads the record bars of the focused recording.
#pragma once

#include "CDBManager.h"
#include "RecordDataItem.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class UCThumbWidget;
class UCTimeTableGraphicsView;

class UCTimeTableWidget : public QWidget
{
    Q_OBJECT
public:
    static const int mThumbWidth;
    static const int mThumbHeight;
    static const int mIndicatorWidth;
    static const int mLeftMargin;
    static const int mRightMargin;
    static const int mTopMargin;
    static const int mBottomMargin;
    static const int mTimetableViewHeight;
    static const int mBackupIndicatorWidth;
    static const int mBackupIndicatorHeight;

    explicit UCTimeTableWidget(QWidget* parent = nullptr);
    ~UCTimeTableWidget() override;

    // The owner hands over the timeline view right after construction; its clear signal makes
    // the widget forget what it shows, and its zoom and scroll signals become the widget's own.
    void setTimeTableView(UCTimeTableGraphicsView* view);
    UCTimeTableGraphicsView* timeTableView() const { return mTimeTableView; }

    void resetIndicatorPos();
    void showHideButton(bool show);
    void showLiveIndicator(bool show);

    void setStartEndRecordTime(long long siteId, int channel, QDateTime start, QDateTime end);
    void changeStartEndRecordTime(long long siteId, int channel, QDateTime start, QDateTime end);
    void getStartEndRecordTime(long long siteId, int channel, QDateTime& start, QDateTime& end);
    void getStartEndRealTime(long long siteId, int channel, QDateTime& start, QDateTime& end);
    void reset(QDateTime start, QDateTime end);

    // Backup range marks.
    void setStartIndicator(bool show, QDateTime time);
    void setEndIndicator(bool show, QDateTime time);
    void setStartIndicator(bool show, QPoint pos);
    void setEndIndicator(bool show, QPoint pos);
    bool isStartIndicator() const;
    bool isEndIndicator() const;
    bool getStartIndicator(QDateTime& time);
    bool getEndIndicator(QDateTime& time);

    // Thumbnail row.
    void createThumb();
    void removeThumb();
    void clearThumb();
    void setSnapShotShowHide(bool show);
    bool requestThumb(long long siteId, int channel, QList<QDateTime>& times);
    void putImage(long long siteId, int channel, char* data, int length, QDateTime requestTime,
                  QDateTime imageTime);
    // Empty by design: kept for the callers of the table.
    void showThumb(bool) {}
    void getCurrentMarkerDateTime(QDateTime&, QDateTime&) {}

    // Record bars from the day indexes of a backup folder (or of the folder of one file).
    void setCurSiteChannelInfo(QString path, int channel);
    void changeFocus(QString path, int channel);

    // Record bars from the site cache.
    bool setCurSiteChannelInfo(long long siteId, int channel);
    bool changeFocus(long long siteId, int channel, bool append, bool force);
    void getAllRecordData(long long siteId, bool append, bool force);
    void viewAll();

    // The two-line play time text of the label, by date format and language.
    static QString playTimeText(const QDateTime& time);
    // An image of the time table in the look of the branding and skin.
    static QString skinImagePath(const QString& name);

    // The flat button under the play time; the main window connects its click.
    QPushButton* mShowHideButton = nullptr;

signals:
    void signalIndicatorMoved(int _indicator, QDateTime _dateTime);
    void signalConvertLive();
    void signalRequestThumb();
    void signalRequestRecStartEndDateTime();
    void signalRequestRecordedData();
    void signalSHBtnClicked();
    void signalBackupShow();
    void signalRequestBackupIndicatorMoved();
    void signalStartEndTimeExtension();
    void signalSetPlayTime();

public slots:
    void timeTableRecAutoUpdate();
    void timeTableRecUpdate();
    void setPlayTime(QDateTime _playTime);
    void setPlayTime();
    void slotResteFocus();
    void slotOneSecTimer();
    void slotRetriveRecStartEndDateTime();
    void slotResizeEndTimer();
    void slotThumbClicked(QDateTime);
    void slotUpdate();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void forwardWheel(QWheelEvent* e, QWidget* from);
    void resizeEvent(QResizeEvent* e) override;

    // Height of the play indicator: from the top margin to 54 pixels above the live
    // indicator's bottom edge.
    int indicatorHeight() const;
    QRect liveIndicatorRect() const;
    void placePlayIndicator(int x);
    void clampPlayIndicator();
    void placePlayTimeLabel();
    void placeShowHideButton();
    void followPlayTime(const QDateTime& previous, const QDateTime& next);
    void noteUserMovedTimeline();
    void raiseThumbs();
    // Widget positions and the view's viewport positions, both ways.
    QPoint toViewPos(QPoint widgetPos) const;
    int fromViewX(QPoint viewPos) const;
    bool timeAt(QPoint widgetPos, QDateTime& time) const;
    bool xOfTime(const QDateTime& time, int& x) const;
    void setBackupIndicator(QLabel* indicator, bool show, const QDateTime& time);
    void setBackupIndicator(QLabel* indicator, bool show, QPoint pos);
    // False when the view has no time at the mark.
    bool dragBackupIndicator(QLabel* indicator, QPoint& globalPos, bool isStart, QPoint eventGlobal);

    QWidget* mBackground = nullptr;
    QLabel* mPlayIndicator = nullptr;
    QLabel* mStartIndicator = nullptr;
    QLabel* mEndIndicator = nullptr;
    QLabel* mPlayTimeLabel = nullptr;
    QLabel* mLiveIndicator = nullptr;
    QWidget* mBackupRange = nullptr;
    QList<UCThumbWidget*> mThumbList;

    UCTimeTableGraphicsView* mTimeTableView = nullptr;
    long long mSiteId = -1;
    int mChannel = -1;
    QString mFolderPath;
    bool mPendingAppend = false;
    bool mPendingForce = false;
    QDateTime mRecordStart;
    QDateTime mRecordEnd;
    QDateTime mCacheStart;
    QDateTime mCacheEnd;
    QDateTime mLastPlayTime;
    int mSkipCount = 0;
    bool mDragPlay = false;
    bool mDragStart = false;
    bool mDragEnd = false;
    bool mPressed = false;
    bool mMovedWhilePressed = false;
    QPoint mLastMousePos;
    QPoint mStartGlobalPos;
    QPoint mEndGlobalPos;
    QPoint mIndicatorLimit;
    QRect mLiveRect;
    bool mThumbMode = false;
    CDBManager mDBManager;

    // How long a timeline the user moved away from the play time stays where the user put it.
    static constexpr qint64 kUserLookMs = 5000;
    QElapsedTimer mUserMovedTimeline;
    QTimer mOneSecTimer;
    QTimer mRecTimeTimer;
    QTimer mResizeTimer;
    QTimer mUpdateTimer;
};
