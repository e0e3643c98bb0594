// One display tab of the player: an animated grid of video tiles, the sites opened into them and
// the tab's own database connections. Sites call the tab back on their own threads; frames cross
// to the GUI thread as heap copies in queued signals.
#pragma once

#include "CBottomTextFit.h"
#include "CDBAiLogManager.h"
#include "CFrameRouting.h"
#include "CKeptPictures.h"
#include "CLayoutHistory.h"
#include "CTabSound.h"
#include "CDBLogManager.h"
#include "CDBManager.h"
#include "CDBMetaLogManager.h"
#include "CDropText.h"
#include "IAudioOutputDevice.h"
#include "IDP_AI_DATA.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "OPENSITEPARAM.h"
#include "UCDisplayLayout.h"
#include "UCSiteReportQueue.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <functional>
#include <mutex>

class INetworkService;
class QMainWindow;
class QParallelAnimationGroup;
class QDrag;
class QMimeData;
class QShortcut;
struct EVENTDATA;
struct CHANNEL_DB_ITEM;
struct FAVORITE_DB_ITEM;
struct SITE_DB_ITEM;
struct TOVDATA;
class UCRecorderFavorites;
class UCRecorderReconnect;
class UCRecorderSites;
class UCRecorderSwitch;

class UCDisplayFrame : public QWidget
{
    Q_OBJECT
    // The recorder-site parts work on the tab's views, layout and databases.
    friend class UCRecorderFavorites;
    friend class UCRecorderReconnect;
    friend class UCRecorderSites;
    friend class UCRecorderSwitch;

public:
    enum PLAYMODE : int {
        PLAYMODE_LIVE = 0,
        PLAYMODE_PLAYBACK = 1,
        PLAYMODE_FILE = 2,
        PLAYMODE_ALL = 3,   // any mode; only checkSite treats it so
        PLAYMODE_NONE = 4,  // what any other play mode of a site maps to
    };
    enum FRAME_TYPE : int {
        FRAME_TYPE_TAB = 0,
        FRAME_TYPE_FIXED = 1,
    };
    enum STREAMTYPE : int {
        STREAM_AUTO = 0,
        STREAM_FIRST = 1,
        STREAM_SECOND = 2,
        STREAM_NONE = 3,
    };

    explicit UCDisplayFrame(QWidget* parent);
    ~UCDisplayFrame() override;
    UCDisplayFrame(const UCDisplayFrame&) = delete;
    UCDisplayFrame& operator=(const UCDisplayFrame&) = delete;

    void setMainWindow(QMainWindow* window);
    void setOtherFrameChannel(int count) { mOtherFrameChannel = count; }

    // Selection and look-up (GUI thread).
    void setWidgetSelected(IDPWidget* view);
    void clearSelectedWidgets();
    IDPWidget* findDPWidget(ISite* site, int channel, PLAYMODE mode);
    QList<IDPWidget*> findDPWidgetList(ISite* site, int channel, PLAYMODE mode);
    IDPWidget* findDPWidgetChannel(QString text, int channel, PLAYMODE mode);
    void removeSiteIdList(ISite* site);
    int getTotalNumberOfCamera(unsigned long long siteId);
    static int getColumnCountByCameraNum(int n);
    static int getRowCountByCameraNum(int n);

    // Opening backup folders and files.
    void openFolderItem(unsigned long long siteId, QPoint point, QString path, QDateTime time, int channels,
                        QString password);
    void openFileItem(unsigned long long siteId, QPoint point, QString path, QDateTime time, int channel,
                      QString password);
    ISite* checkSite(unsigned long long siteId, PLAYMODE mode);
    void requestTimegoto(QDateTime time, ISite* site);
    bool makeSiteOpenParam(unsigned long long siteId, PLAYMODE mode, unsigned long long mask, QDateTime time,
                           OPENSITEPARAM* out);
    virtual void setLayoutGeometry(bool keepZoom, QSize size);

    // Closing views and sites (GUI thread). A site no view shows any more is ended and destroyed.
    void closeWidget(IDPWidget* view);
    void closeSelectedChannels();
    void closeSelectedSites();
    void closeSite(ISite* site);
    void closeAll();
    bool isExistOtherWidget(IDPWidget* view, ISite* site, int channel, PLAYMODE mode);
    // Frees one queued snapshot copy, or every one with null.
    void removeSnapShot(SNAPSHOT* snapshot);
    // Refits the grid; a null group means the tab's second group.
    void fitDisplay(QParallelAnimationGroup* group, QEasingCurve::Type easing);
    // Stops (or resumes) the drawing of every view but the given one.
    void setGlwidgetStopDisplay(bool stop, IDPWidget* view);

    // Sizing: repacking all views near-square, stream choice, height ratio and overlay font.
    void relocate();
    void relocateCells(QParallelAnimationGroup* group);
    STREAMTYPE getStreamNumber();
    void setStreamNumber(STREAMTYPE type);
    bool getRatio(double& ratio);
    void setRatio(double ratio, bool all);
    void changeFontSize(int size);
    int getChannelCount();

    // Sound of the focused view and two-way audio.
    void setEnableAudio(bool on);
    // Hands the open sites a fresh copy of the engine's settings (after the user saved them).
    void renewEngineSettings();
    void setAudioVolume(int value);
    void setEnableTwoway(bool on, int type);
    void getEnableTwoway(bool& on, int& type);
    void initAudioInput();
    void stopAudioInput();
    // The output the tab writes sound to; the Qt one unless a caller gives another.
    void setAudioOutputDevice(std::unique_ptr<IAudioOutputDevice> device);

    // Playback control and the play-time queries (GUI thread).
    IDPWidget* getFocusedDPWidget();
    bool getFocusedPlayTime(QDateTime& time);
    bool getFocusedLastPlayTime(QDateTime& time);
    bool getFocusedLastTimegoto(QDateTime& time);
    bool getFocusedSitePlayTime(QDateTime& time);
    PLAYMODE getFocusedPlayMode();
    bool getIsPBPaused();
    bool getFocusedSiteId(unsigned long long& siteId);
    bool getFocusedChannel(int& channel);
    bool getFocusedSiteUrl(QString& url);
    void requestPBPause();
    void requestPBContinue();
    void requestPBFFrame();
    void requestPBBFrame();
    void requestPBFW();
    void requestPBRW();
    void requestPBChangeSpeed(int speed, bool flag);
    bool requestPBGotoFirst(QDateTime& time);
    bool requestPBGotoLast(QDateTime& time);

    // Recorded range, calendar, record dates and thumbnails of the selected view's site.
    bool getOldestRecordedTime(QDateTime& time);
    bool getLatestRecordedTime(QDateTime& time);
    bool requestCalendar(int monthKey);
    bool getCalendar(unsigned long long siteId, void* out);
    void requestThumb(QList<QDateTime> times);
    void prepareRecDateInfo();
    void addRecDateInfo(int a, int b, int c, int d);
    void requestRecDateInfo();
    void removeRecDateInfo(RECDATEINFO* info);

    // Switching views between live and playback sites of one recorder.
    void requestSync();
    void chageFromPBtoLive(bool site);
    void chageFromLivetoPB(QDateTime time, bool site);
    void chageFromPBtoLive_Site(IDPWidget* view);
    void chageFromPBtoLive(IDPWidget* view);
    void chageFromLivetoPB_Site(IDPWidget* view, QDateTime time);
    void chageFromLivetoPB(IDPWidget* view, QDateTime time, bool noSeek);

    // Channel titles and channel rows.
    void setChannelTitle(unsigned long long siteId, QList<QString>* titles, int index);
    void changeChannelInfo(int channel, QString address, QString mac);

    // Site callbacks; they run on the sites' threads.
    void receiveVideo(PUSHVIDEO* frame, bool capture);
    void receiveErrorCode(unsigned long long siteId, int channelMask, int code, char* text, int sourceType,
                          unsigned long long site);
    void receiveSnapShot(SNAPSHOT* snapshot);
    void receiveRecDateInfo(RECDATEINFO* info);
    void receiveRecordInfo(RECORDTABLEINFO* info);
    void receiveCalendar(unsigned long long key);
    void receiveEvent(EVENTDATA* event);
    void receiveChannelError(CHANNEL_ERROR* error);
    void receiveAudio(_AUDIODATA* block);
    void metaDataDBSave(EVENTDATA* event);

    UCDisplayLayout* layout() const { return mLayout; }

    // Recorder sites, channels and favourites; each answers the site it opened into, or null.
    ISite* openSiteItem(unsigned long long siteId, QPoint point, UCDisplayLayout::DIRECTION dir, PLAYMODE mode,
                        QDateTime time);
    ISite* openSiteItem(unsigned long long siteId, QPoint point, PLAYMODE mode, QDateTime time);
    ISite* openSiteItemMask(unsigned long long siteId, unsigned long long mask, QPoint point, PLAYMODE mode,
                            QDateTime time);
    virtual ISite* openChannelItem(unsigned long long siteId, int channel, IDPWidget* view, int, int, QPoint point,
                                   PLAYMODE mode, QDateTime time);
    ISite* openFavoriteItem(unsigned long long siteId, int channel, IDPWidget* view, int row, int col, int rowSpan,
                            int colSpan, QPoint point, PLAYMODE mode, QDateTime time);
    void openVideoIn(unsigned long long siteId, int channel);
    void closeVideoLoss(unsigned long long siteId, int channel);
    // How the tab makes sites; tests stand their own recorder sites in. CreateSite by default.
    using SiteFactory = std::function<bool(ISite**, ISite::MODEL, ISite::SITE_TYPE)>;
    void setSiteFactory(SiteFactory factory);
    // The tab's modal questions and refusals; tests answer them. UCWidgetUtility::showDialog by default.
    using DialogFunction = std::function<int(QString, QString, int)>;
    void setDialogFunction(DialogFunction function);

    // Panorama groups.
    IDPWidget* openPanoramaItem(IDPWidget::PANORAMA_TYPE type, int count, int row, int col, int rowSpan,
                                int colSpan, bool animate);
    void bindPanoramaChannel(ISite* site, int channel, int index, IDPWidget* view, PLAYMODE mode = PLAYMODE_LIVE,
                             QDateTime time = QDateTime());
    void setPanoramaGroup(IDPWidget::PANORAMA_TYPE type);

    // Events, status and analysis records on the views (GUI thread).
    void setMetaDataWidgetInfo(EVENTDATA* event);
    void setEventToChannel(EVENTDATA* event);
    // A file site told that the channels of the mask have played to their end.
    void markFileDataEnd(unsigned long long siteId, unsigned long long channels);
    void setTovData(TOVDATA* data);
    void setVideoStatus(int status);

signals:
    void signalReceiveVideo(PUSHVIDEO* frame);
    void signalReceiveCapture(PUSHVIDEO* frame);
    void signalChannelError(CHANNEL_ERROR* error);
    void signalCreateFileItem(unsigned long long siteId, QPoint point, QString path, QDateTime time, int channels);
    // Open requests of recorder sites, channels and favourites (queued to the slots below).
    void signalCreateSiteItem(unsigned long long siteId, QPoint point);
    void signalCreateSiteItemPB(unsigned long long siteId, QPoint point, int date, int time);
    void signalCreateChannelItem(unsigned long long siteId, int channel, QPoint point);
    void signalCreateChannelItemPB(unsigned long long siteId, int channel, QPoint point, int date, int time);
    void signalCreateFavoriteChannelItem(unsigned long long id, int channel, QPoint point);
    // Analysis events of views and gate texts; records belong to the receiver.
    void signalSendEvent(EVENTDATA* event);
    void signalWidgetNBGateStatus(QString text);
    void signalReconnectStart();
    void signalNetworkError(unsigned long long siteId, int code, QString text);
    void signalReopenP2PChannel(unsigned long long site, int channelMask);
    void signalDestroyThumbSession(unsigned long long id2, unsigned long long id1);
    void signalDestroyRecDateInfoSession(unsigned long long id2, unsigned long long id1);
    void signalPrintTopText(IDPWidget* view, int position, QString text);
    void signalPrintBottomText(IDPWidget* view, int position, QString text);
    void signalSetDisplayFocused(UCDisplayFrame* tab);
    void signalChangeFocus(UCDisplayFrame* tab, QWidget* view);
    void signalDisplayFrameToMain(UCDisplayFrame* tab, int type, unsigned long long siteId);
    void signalReceiveCalendar(unsigned long long key);
    void singalArriveRecDateInfo(void* info);
    void singalArriveRecordInfo(void* info);
    void singalArriveSnapShot(void* snapshot);
    void signalArriveEvent(EVENTDATA* event);
    void signalImageUploadOpen(QImage image, QString title, unsigned long long siteId, int channel, QString text);
    void signalLoadingDialogOpen();
    void signalLoadingDialogClose();
    void signalLoadingSetRange(int minimum, int maximum);
    void signalLoadingSetValue(int value);
    void signalAutoCloseMessage(QString title, QString text, int seconds, QString function);
    void signalMaskingSendPath(QString path);
    // A file error seen on a site's thread, handed to the GUI thread.
    void signalFileError(int code, QString text, unsigned long long siteId, int channelMask);
    void signalCloseDisplay(UCDisplayFrame* tab);
    void signalReceiveAudio(_AUDIODATA* block);
    // Asked of the main window over direct connections; without a receiver: false, a null rectangle.
    bool signalLeftBarVisible();
    bool signalRightBarVisible();
    bool signalBottomBarVisible();
    bool signalCalendarVisible();
    QRect signalLeftBarGeometry();
    QRect signalRightBarGeometry();
    QRect signalBottomBarGeometry();

public slots:
    void slotReceiveVideo(PUSHVIDEO* frame);
    void slotReceiveCapture(PUSHVIDEO* frame);
    void rotateOneStep();
    void slotCreateFileItem(unsigned long long siteId, QPoint point, QString path, QDateTime time, int channels);
    void slotCreateWidgetItem(ISite* site, int channel, IDPWidget::DISPLAY_TYPE type);
    void slotPrintTopText(IDPWidget* view, int position, QString text);
    void slotPrintBottomText(IDPWidget* view, int position, QString text);
    void slotEndOfResize();
    void slotDPWidgetResized(QPoint point, IDPWidget* view);
    void slotDPWidgetShowHide(bool shown, IDPWidget* view);
    void slotReceiveAudio(_AUDIODATA* block);
    void slotCloseClicked(IDPWidget* view);
    void slotCloseWidgetFromLayout(IDPWidget* view);
    bool getPlaySpeed(int& speed);
    void setPlaySpeedColor(IDPWidget* view, int speed);
    void slotShortkeyDelete();
    void slotToggleSelectedViewMenuVisible();
    void slotReadMicData(const char* data, long long length);

    // Recorder sites, channels and favourites.
    virtual void slotCreateSiteItem(unsigned long long siteId, QPoint point);
    void slotCreateSiteItemPB(unsigned long long siteId, QPoint point, int date, int time);
    void slotCreateChannelItem(unsigned long long siteId, int channel, QPoint point);
    void slotCreateChannelItemPB(unsigned long long siteId, int channel, QPoint point, int date, int time);
    void slotCreateFavoriteChannelItem(unsigned long long id, int channel, QPoint point);

    // Reconnection and network errors.
    void slotReconnectStart();
    void slotReconnect();
    void slotNetworkError(unsigned long long siteId, int code, QString text);
    void slotDestroyThumbSession(unsigned long long siteId, unsigned long long user);
    void slotDestroyRecDateInfoSession(unsigned long long siteId, unsigned long long user);
    void slotReopenP2PChannel(unsigned long long site, int channelMask);

    // Events, status and analysis.
    void slotChannelError(CHANNEL_ERROR* error);
    void slotWidgetEndOfData(IDPWidget* view, bool end);
    virtual void slotDPWidgetEvent(IDP_AI_DATA data);
    virtual void writeDB_AiData(IDP_AI_DATA data);
    void slotChangeChannelDB(IDPWidget* view, int index);
    void slotWidgetNBGateStatus(QString text);

private slots:
    void slotFileError(int code, QString text, unsigned long long siteId, int channelMask);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void drawGrid();

    // Appends a view to the tab's list (GUI thread).
    void appendWidget(IDPWidget* view);
    // A new view of the tab's display type, or null.
    IDPWidget* createView(IDPWidget::DISPLAY_TYPE type);
    // Initializes, opens and starts the sound of a file site.
    void startFileSite(ISite* site, OPENSITEPARAM& param);
    // A new view of a file site: its channel, no channel yet, and the recording's own date until
    // a picture tells the time.
    void setUpFileView(IDPWidget* view, ISite* site, int channel, const QDateTime& time);
    // The parameters of a backup-file site; a whole folder also gets snapshots.
    OPENSITEPARAM fileSiteParam(unsigned long long siteId, const QString& path, const QDateTime& time,
                                unsigned long long mask, int channels, const QString& password, bool snapshots);
    // Closes, at the view's sites, each channel no other view shows; ends the sites left without any.
    void closeSiteChannels(IDPWidget* view, bool signalChannels);
    // Ends, destroys and logs a site none of whose channels is open any more.
    void endSite(ISite* site, bool signalSite);
    void forgetView(IDPWidget* view);
    // Takes a view out of the tab and destroys it (its sites are dealt with by the caller).
    void dropView(IDPWidget* view);
    // Asks the view's sites for the stream its size calls for and the decode size it has now, or
    // the one it is growing to.
    void fitStreamsToView(IDPWidget* view, bool pauseHidden, bool shown, bool fullDecode);
    // The size a running geometry animation of the tab or its layout is taking the view to, or an
    // invalid size.
    QSize sizeTaking(IDPWidget* view) const;
    // The site and channel whose sound the audio threads may play, from mFocusedWidget.
    void noteAudioFocus();
    // The selected view's site (item 0), or null.
    ISite* selectedSite();
    // mFocusedWidget, else the first selected view, else the first view; stored as the focus.
    IDPWidget* focusedWithFallback();
    void resetViewsOfSite(ISite* site);
    // Seeks every selected playback site to the first selected site's oldest or latest time.
    bool gotoRecordedEnd(QDateTime& time, bool latest);

    // Ends and frees a site the tab holds; the reconnection forgets every request queued for it.
    void releaseSite(ISite* site);

    // Events from the sites' threads, taken over on the GUI thread.
    void slotSiteReports();

    // The tab's modal questions and refusals.
    DialogFunction mShowDialog;
    // The recorder-site roads and their reconnection (grid/recorder/).
    std::unique_ptr<UCRecorderSites> mRecorderSites;
    std::unique_ptr<UCRecorderFavorites> mRecorderFavorites;
    std::unique_ptr<UCRecorderSwitch> mRecorderSwitch;
    std::unique_ptr<UCRecorderReconnect> mReconnect;

    // Events and channel errors from the sites' threads, bounded.
    static constexpr int SITE_REPORT_LIMIT = 512;
    UCSiteReportQueue mSiteReports{SITE_REPORT_LIMIT, [this] {
        QMetaObject::invokeMethod(this, &UCDisplayFrame::slotSiteReports, Qt::QueuedConnection);
    }};
    std::atomic<int> mMalformedEvents{0};

    QList<ISite*> mSiteIdList;
    // The views: the GUI thread's alone, so it takes no lock. No site thread reads it; the decode
    // threads read the view count from mFrameRouting, the audio threads the focus from mSound.
    QList<IDPWidget*> mWidgetList;
    QList<IDPWidget*> mSelectedWidgetList;
    QList<SNAPSHOT*> mSnapShotList;
    QList<RECDATEINFO*> mRecDateInfoList;
    QMutex mSnapShotMutex;
    QMutex mRecDateInfoMutex;
    UCDisplayLayout* mLayout = nullptr;
    INetworkService* mNetworkService = nullptr;
    QMutex mSiteIdMutex;
    IDPWidget* mHoverWidget = nullptr;
    IDPWidget* mFocusedWidget = nullptr;
    IDPWidget* mDragWidget = nullptr;
    IDPWidget* mResizeWidget = nullptr;
    IDPWidget* mLongPressWidget = nullptr;
    IDPWidget* mPopupWidget = nullptr;
    IDPWidget* mFullScreenWidget = nullptr;
    QPoint mDragPos;
    bool mIsDragEnter = false;
    QTimer mPopupTimer;
    QTimer mLongKeyTimer;
    QTimer mResizeEndTimer;
    QTimer mRotateTimer;
    QWidget* mSelectRectWidget = nullptr;
    QParallelAnimationGroup* mAnimationGroup = nullptr;
    QParallelAnimationGroup* mAnimationGroup2 = nullptr;
    bool mIsLayoutZoomed = false;
    bool mIsHighZoom = false;
    qint64 mLastWheelTime = 0;
    CLayoutHistory mLayoutHistory{kLayoutHistory};
    bool mEnableAudio = false;
    QShortcut* mDeleteShortcut = nullptr;
    QMainWindow* mMainWindow = nullptr;
    bool mIsLargeScreen = false;
    double mRatio = 0.0;
    int mMaxChannel = 144;
    int mMaxMainStream = 72;
    bool mShowFps = false;
    CDBManager mDBManager;
    CDBLogManager mDBLogManager;
    CDBMetaLogManager mDBMetaLogManager;
    CDBAiLogManager mDBAiLogManager;
    int mOtherFrameChannel = 0;
    // The frame budget the decode threads are held to; its own atomics, no lock of the tab.
    CFrameRouting mFrameRouting;
    // The newest picture of each site channel a stopped view refused: a held site sends no
    // other, so a view shown again takes it then.
    CKeptPictures mKeptPictures;
    // Ends of data told by file sites (site id, channel mask), marked at the next tick.
    QList<QPair<unsigned long long, unsigned long long>> mDataEndsDue;
    FRAME_TYPE mFrameType = FRAME_TYPE_TAB;
    bool mIsOneChannel = false;
    std::atomic<int> mLastMetaTime{-1};

    // Set once the tab is being torn down: late frame copies are only freed.
    bool mIsClosing = false;
    // Pause after closing all channels of a site before asking whether it is disconnected.
    int mSiteCloseWaitMs = 1000;
    // The overlay font index the main window asked for (FONTSIZE until changeFontSize).
    int mFontSize = 1;
    // Which bottom texts each view hid for want of room.
    CBottomTextFit mBottomTexts;
    // Output and microphone, under the part's own lock; the audio threads reach only it.
    CTabSound mSound{[this](const char* data, long long length) { slotReadMicData(data, length); }};
    QShortcut* mMenuShortcut = nullptr;
    // The rubber band of a press on an empty part of the tab (global coordinates).
    bool mIsRubberBand = false;
    QPoint mRubberStart;
    QPoint mRubberEnd;

    // ---- Pointer, drops, zoom, screen modes, layout history, view texts and functions ----
public:
    // One request of a text dropped from outside the tab.
    using DropItem = CDropText::Item;

    // Pointer handling.
    virtual void performDrag(QMouseEvent* event);
    QRect getLayoutGeometry() const;
    void setLayoutMousePos(QPoint pos, bool keep);
    void selectCameraIndex(int index);
    void resizeParent(QMouseEvent* event);
    int getMouseResizeDirection(QPoint point);
    bool isShowFps() const { return mShowFps; }
    void setShowFps(bool on) { mShowFps = on; }

    // Drops and drag feedback.
    void clearPopWidgets();
    FRAME_TYPE getFrameType() const { return mFrameType; }

    // Wheel zoom, screen modes and the layout history (at most kLayoutHistory snapshots).
    static constexpr int kLayoutHistory = 10;
    QRect getLayoutZoomRect(QRect rect, QWheelEvent* event);
    void getLayoutTabWeight(int& width, int& height);
    int getScreenCount(int& rows, int& cols);
    void setFullLayout(bool on);
    void setScreenMode(int count);
    void setScreenModeNP(int direction, bool preload);
    void setScreenModeNP_Preload(int direction, int start);
    void layoutSplitSave();
    void getFavoriteChannelInfo(FAVORITE_DB_ITEM* item, bool keepViews, bool selectedOnly);
    void layoutRollBack();
    int layoutHistoryCount() const { return mLayoutHistory.count(); }
    // The wheel zoom made the grid larger than the tab.
    bool isLayoutZoomed() const { return mIsLayoutZoomed; }

    // Texts and functions of the views.
    void changeShowTexts(bool);
    void setBottomTextVisible(UCScreenBottomMenu::POSITION pos, bool visible);
    bool isBottomTextVisible(UCScreenBottomMenu::POSITION pos);
    void setTopTextVisible(UCScreenMenu::POSITION pos, bool visible);
    bool isTopTextVisible(UCScreenMenu::POSITION pos);
    void setFunctionStatus(UCScreenMenu::FUNCTION function, bool on);
    bool isFunctionStatus(UCScreenMenu::FUNCTION function);
    int getFocusedModel();
    void setAllInfoOpen(bool open);
    void changeBackgroundColor();
    void setFrameType(FRAME_TYPE type) { mFrameType = type; }
    int getISiteCount();
    long long getISiteId(int index);
    void setPtzControl(int channel, PTZCMD::CMD command, int value1, int value2, bool flag);
    void autoCloseWidget(QDateTime now);
    void addWidgetItem(IDPWidget* view, QString text, QPoint point);
    void createWebScreen(unsigned long long siteId);
    void setOneChannel(bool on, unsigned long long siteId, int channel, PLAYMODE mode, QDateTime time);
    void setOneChannel(bool on, unsigned long long siteId, QPoint point, QString path, QDateTime time, int channel,
                       QString password);
    bool isOneChannel() const { return mIsOneChannel; }
    // Views open in all tabs, as the main window last reported them.
    int getOtherFrameChannel() const { return mOtherFrameChannel; }

signals:
    void signalCheckCleanGrid();
    void signalDoubleClickOnView(UCDisplayFrame* tab, IDPWidget* view);

public slots:
    // The slots every view connects to by signature (a view knows its tab only as a QWidget).
    virtual void slotWidgetMousePress(IDPWidget* view, bool multi, bool right);
    void slotWidgetMouseRelease(IDPWidget* view, bool multi);
    void slotWidgetEnterEvent(IDPWidget* view, QEvent* event);
    void slotWidgetLeaveEvent(IDPWidget* view, QEvent* event);
    void slotDoubleClickOnView(IDPWidget* view);
    void slotCheckCleanGrid();
    void slotLongKeyWidget();
    void slotPopupWidget();
    void slotAnimationFinsed() {}
    void slotAnimationFinsed2() {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Seams of the clock, the screen and the drag: what a test may give the tab instead.
    virtual qint64 nowMs() const;
    virtual int screenWidth() const;
    // Runs the tab's own drag of a view; the default is QDrag::exec with the move action.
    virtual Qt::DropAction execDrag(QDrag* drag);

    // Connections of the pointer, drop and layout work, made once by the constructor.
    void connectLayoutWork();
    // A dropped view text from this tab moves the view; anything else is read as requests.
    void dropMove(QDropEvent* event, const QString& text, IDPWidget* dragged);
    void dropRequests(QDropEvent* event, const QList<DropItem>& items);
    // Asks each site of the hovered view for the stream its size calls for.
    void rechooseHoverStreams();
    // Puts a new view into the grid at the point's side of a cell, or in the first free cell.
    void placeNewView(IDPWidget* view, QPoint point, bool animate);

    bool mIsPressed = false;
    QPoint mPressPos;
    int mPressRow = -1;
    int mPressCol = -1;
    int mFpsPressCount = 0;
    QPoint mResizeParentPress;
    // The tab's own drag runs: a drop now comes from this tab.
    bool mOwnDragRunning = false;
    // A view took the double click that reaches the tab next.
    bool mViewDoubleClicked = false;
};
