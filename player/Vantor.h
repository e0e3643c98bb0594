// The player's main window: a frameless window with a row of display tabs under its top bar, and
// the left, right and bottom bars (file browser, layout tools, play controls with the time table)
// floating over the tabs. Its work is spread over files by job: construction and wiring
// (Vantor.cpp), tabs (VantorTabs.cpp), window moving and menus (VantorEvents.cpp, VantorMenus.cpp),
// messages and the wait dialog (VantorMessages.cpp), and the jobs of the bars and commands.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QEasingCurve>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class BackupFileStatusPack;
class CTimeoutMsg;
class QDialog;
class IDPWidget;
class IUtility;
class QAbstractButton;
class QAction;
class QFileSystemModel;
class QMenu;
class QPropertyAnimation;
class QTranslator;
class QPrinter;
class QScreen;
class QSizeGrip;
class QThread;
class ReadFileThread;
class UCDisplayFrame;
class UCMsgBox;
class UCSizeGrip;

namespace Ui {
class Vantor;
}

class Vantor : public QMainWindow
{
    Q_OBJECT
public:
    // Speed indexes of the speed slider and what each plays at (negative: backward).
    static const int mPBSpeedValue[15];
    static constexpr int mMinSpeedValue = 0;
    static constexpr int mMaxSpeedValue = 14;
    static constexpr int mPauseSpeedValue = 7;

    explicit Vantor(QWidget* parent = nullptr);
    ~Vantor() override;

    bool eventFilter(QObject* object, QEvent* event) override;

    // Keeps the window within the available area of its screen: the form's minimum size bounded
    // by that area, and a window that is not maximized no larger than it and inside it.
    void fitIntoScreen();

    // Removes a tab from the list of tabs (the last entry that is it).
    void closeDisplay(UCDisplayFrame* tab);
    // Paints every day of the calendar's shown month black again.
    void modifyCalendar();
    // Whether a global point lies on the draggable right edge of the left bar.
    bool hitTestLeftBar(QPoint global);
    // Moves the left bar's right edge for a drag at pos (local x); false when refused.
    bool resizeLeftBar(QPoint pos);

    Ui::Vantor* form() const { return ui.get(); }
    const QList<UCDisplayFrame*>& displayFrames() const { return mDisplayFrames; }
    UCDisplayFrame* currentDisplay() const { return mCurrentDisplay; }
    UCMsgBox* messageBox() const { return mMsgBox; }
    CTimeoutMsg* waitDialog() const { return mLoadingDlg; }
    bool isMaximizedByButton() const { return mMaximized; }
    QRect restoreRect() const { return mRestoreRect; }
    QString maskingPath() const { return mMaskingPath; }
    int messageCount() const { return mMsgCount; }

    // Outputs of a view (VantorCapture.cpp, VantorExport.cpp, VantorPrint.cpp).
    // Saves a grab of the view's widget in CAPTUREPATH; false when the picture was not saved.
    bool captureScreen(IDPWidget* view);
    // Starts the named program with no arguments; answers false. Nothing calls it.
    bool openProcess(QString program, QString, bool);
    // Views whose exports this window started and watches until they end.
    int watchedExportCount() const { return int(mExports.size()); }
    // How often running exports are checked for a failure of their files (milliseconds).
    static constexpr int EXPORT_WATCH_MS = 500;
    // How long the labels follow a seek before the play clock alone shows its time: far beyond
    // the first picture of a busy machine's seek, since a follow given up earlier would leave the
    // labels at the old time until the clock's next tick.
    static constexpr int SEEK_FOLLOW_MS = 60000;

    // The actions of the context menus, by their untranslated text (the time-table and drive
    // "Refresh" are "Refresh" and "Refresh Drives").
    QAction* action(const QString& text) const;

    // How a context menu or a modal dialog of the window is run; tests replace it so that no
    // event loop waits on a user. The default runs the menu at the point, or the dialog modally.
    using MenuRunner = std::function<void(QMenu*, QPoint)>;
    void setMenuRunner(MenuRunner runner) { mMenuRunner = std::move(runner); }
    using DialogRunner = std::function<int(QDialog*)>;
    void setDialogRunner(DialogRunner runner) { mDialogRunner = std::move(runner); }
    // Where a language switch finds the translations (the executable's folder; tests name the
    // program's).
    void setProgramFolder(const QString& folder) { mProgramFolder = folder; }

    // File browser and index building.
    // Builds the drive tree and opens it at the current folder (construction).
    void showFileTree();
    // Opens the drive tree at a folder and makes it the tree's current one (a folder named on the
    // command line); false when it is no folder.
    bool showFolder(const QString& folder);
    // Views a whole folder opens: the square grid that holds its highest index channel.
    static int getChannelFromTTX(QString folder);
    // Pause of the folder reader after each index file (1 ms; tests slow it down).
    void setListingPauseMs(int ms) { mListingPauseMs = ms; }
    BackupFileStatusPack* backupFileStatusPack() const { return mBackupFileStatusPack.get(); }
    bool isBuildCancelRequested() const { return mBuildCancel.load(); }
    bool isBuilding() const { return mBuildThread != nullptr; }
    QString currentFolder() const { return mCurrentFolder; }
    QString selectedFolder() const { return mSelectedFolder; }
    QString openedFolder() const { return mOpenedFolder; }

    // Play controls.
    // Enables, disables and redraws the controls from the focused tab.
    void checkPBControlUI();
    int lastControlMode() const { return mLastControlMode; }
    bool isAudioOn() const { return mAudioOn; }
    int savedVolume() const { return mSavedVolume; }
    bool isPlayClockRunning() const { return mOneSecTimer.isActive(); }
    QTimer* playClock() { return &mOneSecTimer; }

    // Calendar and time table.
    void calendarAnimation();
    void getRecordIntervalTime();

signals:
    void signalLoadingDialogOpen();
    void signalLoadingDialogClose();
    void signalLoadingSetRange(int _min, int _max);
    void signalLoadingSetValue(int _value);
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration, QString _funcName);
    void signalFillFileList(QString _path, QStringList _filters);
    // Emitted on the index build thread when a build is over.
    void signalFinishedInxFile();

public slots:
    // Tabs.
    void slotCreateDisplay(QString _name);
    void slotActivateTabHeader(int index);
    void slotCloseTabHeader(int index);
    void slotChangeTabName(int index);
    void slotDropDownDisplay(int index);
    void slotRemoveDisplay(QString name);
    void slotAfterFocusChanged();

    // Window.
    void slotShowMaximize(QPoint _mousePos = QPoint(), bool _monitorMax = false);
    void slotDisplayContextMenu(const QPoint& pos);
    void slotTimeTableViewContextMenu(const QPoint& pos);
    void slotDriveListContextMenu(const QPoint& pos);
    void slotSiteListContextMenu(const QPoint& pos);

    // Questions of the display tabs about the bars.
    bool slotLeftBarVisible();
    bool slotRightBarVisible();
    bool slotBottomBarVisible();
    bool slotCalendarVisible();
    bool slotFileTreeVisible();
    bool slotPTZBarVisible();
    QRect slotLeftBarGeometry();
    QRect slotRightBarGeometry();
    QRect slotBottomBarGeometry();

    // Notices of the display tabs.
    void slotCloseDisplay(UCDisplayFrame* tab);
    void slotSetDisplayFocused(UCDisplayFrame* tab);
    void slotRecvCalendar(unsigned long long key);
    void slotFocusChange(UCDisplayFrame* tab, QWidget* view);
    void slotArriveRecDateInfo(void* info);
    void slotArriveRecordInfo(void* info);
    void slotDoubleClickOnView(UCDisplayFrame* tab, IDPWidget* view);
    void slotDisplayFrameToMain(UCDisplayFrame* tab, int code, unsigned long long siteId);
    void slotMaskingGetPath(QString _filename);

    // Messages and the wait dialog.
    void slotShowMessageBox(QString _title, QString _msg, int _durationSec = 10, QString _funcName = QStringLiteral("OK"));
    void slotMsgFunction(QString name);
    void slotLoadingDialogOpen();
    void slotLoadingDialogClose();
    void slotLoadingSetRange(int _min, int _max);
    void slotLoadingSetValue(int _value);
    void slotMsgTimer();

    // Play controls, of the window and of the tiles' own bars.
    void slotOneSecTimer();
    void slotTenSecTimer();
    void slotReqRecDateInfoTimer();
    void slotPBChangeSpeed(int index);
    void slotPBsliderMoved(int index);
    void sliderReleased();
    void slotPBRW();
    void slotPBFW();
    void slotPBFFrame();
    void slotPBBFrame();
    void slotPBBack10Sec();
    void slotPBFwd10Sec();
    void slotPBPauseContinue();
    void slotPBGotoPlay(QDateTime time);
    void slotGotoFirst();
    void slotGotoLast();
    void slotIndicatorMoved(int indicator, QDateTime time);
    void slotAudioClicked();
    void slotSliderMove(int value);
    void slotSyncClicked();

    // Commands on the focused view.
    void slotChannelDZoom();
    void slotChannelCapture();
    void slotChannelPrint();
    void slotChannelExport();
    void slotCaptureClicked(QWidget* from, IDPWidget* view);
    void slotPrintClicked(QWidget* from, IDPWidget* view);
    void slotMp4ExportClicked(QWidget* from, IDPWidget* view, int _fileType);
    void printPreview(QPrinter* printer);
    void slotMaskingDialogOpen();

    // Calendar and time table.
    void slotGotoClndClicked();
    void slotCalendarSelChanged();
    void slotChangeCalenderPage(int year, int month);
    void slotGotoSearch();
    void slotRecStartEndDateTime();
    void slotNeedRecordedData();
    void slotTTWideView();
    void slotTTRefresh();
    void slotViewOneDay();
    void slotEditIndicatorMoved(int indicator, QDateTime time);
    void slotTTRefreshFinished(unsigned long long siteId);

    // File browser and index building.
    void slotFolderListClicked(QModelIndex index);
    void slotFileListDbClicked(QModelIndex index);
    void slotFileListClicked(QModelIndex index);
    void slotFillFileList(QString path, QStringList filters);
    void slotDriveRefreshClicked();
    void slotCreateInxFile(bool _autoFind = false);
    void slotCancelInxFile();
    void slotSelectDrive();
    void slotAddFileItem(QString text, QString fileName, qint32 date, bool isProtected);
    void slotEndReadInxFile();
    void slotEndCheckBackupFile(int _fileCount);
    void slotProgressTTX(int _value);
    void slotFileFormatSelected(int index);
    void slotSSFPasswordClick(bool on);
    void slotFileChannelSelectClicked();
    void slotClickConvert();

    // Bars and window layout.
    void slotShowHideLeftbar(bool _auto = true);
    void slotShowHideRightbar(bool _auto = true);
    void slotShowHideBottombar(bool _auto = true);
    void slotResizeEndTimer();

    // Display options, help and close.
    void slotConfig();
    void slotHelp();
    void slotCloseDlg();
    void slotShowTextSiteName();
    void slotShowTextChannelTitle();
    void slotShowTextMode();
    void slotShowTextDateTime();
    void slotShowTextResolution();
    void slotShowTextFps();

    // Screen modes, full layout and sequences.
    void slotClickScreenMode();
    void slotClickScreenModeNP();
    void slotRelocate();
    void slotLayoutRollBack();
    void slotLayoutFullMode(bool _checked);
    void slotFullScreenTimer();
    void slotLayoutSequence(bool on);
    void slotTabSequence(bool on);
    void slotCloseAllCurrentPage();
    void slotCloseSelectedChannels();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createActions();
    void arrangeInterface();
    void createTabbar();
    void setupConnect();
    void connectDisplay(UCDisplayFrame* tab);
    void createGrips();
    // Sets the texts of the actions again, for menus opened after a language change.
    void retranslateActions();
    // The tabs' headers that carry their default name ("Layout n"), and their close buttons, in
    // the current language.
    void retranslateTabHeaders();
    // The expand (maximize) or shrink (restore) look of pbMaximize.
    void setMaximizeLook(bool shrink);
    // Sets the application's override cursor without stacking a new one on every call.
    // The full layout's pointer: shown while it moves, hidden after five idle seconds, and
    // given back to the widgets when the layout ends.
    void overrideCursor(Qt::CursorShape shape);
    void endCursorOverride();
    // Centres a widget of the window on the window, keeping its size.
    void centreOnWindow(QWidget* widget) const;
    void runMenu(QMenu* menu, QPoint global);
    int runDialog(QDialog* dialog);
    // Whether the current tab has a focused site.
    bool hasFocusedSite() const;
    // Seeks the focused tab's selected views by seconds from the focused view's play time.
    void seekFocusedView(int seconds);

    // File browser and index building.
    void threadBackupFile(bool _autoFind);
    // Stops the folder reader and its thread, waits for them and frees them.
    void endFileReader();
    // After a build was collected on the GUI thread: lists what it built.
    void listAfterBuild(bool autoFind, bool cancelled, const QString& folder);
    // One message naming the data files the last build could not index, and why.
    void reportIndexProblems();
    // The folder reader could not list its folder.
    void reportUnreadableFolder(const QString& folder, int error);
    // The data file an index file of the current folder belongs to, found without regard to
    // letter case; the lowered name when the folder holds none.
    QString dataFileOf(const QString& lowered) const;
    // A protected recording asked for without a password: says where to type it and goes there.
    void askForPassword();

    // Play controls.
    // The slider to index without a speed request going out.
    void setSpeedSliderQuietly(int index);
    void setSpeedText(int factor, const char* colour);
    void setNavigationLook(bool enabled);
    void setPauseContinueLook(bool paused);
    // The sound switch and volume of every tab, and the audio button's picture.
    void applyAudioToTabs();
    // First or last: the jump, then the controls and the calendar's day.
    void gotoRecordedEnd(bool latest);
    // The date and time labels and the time table from the focused view's play time.
    void showPlayTime();
    // After a seek: the labels follow at once, until the focused view plays near the target,
    // instead of at the next tick of the play clock.
    void followSeek(const QDateTime& target);
    void slotSeekFollow();

    // Calendar and time table.
    // The focused site and channel; a played-back folder's also handed to the time table.
    bool pointTimeTableAtFocus(unsigned long long& siteId, int& channel);

    std::unique_ptr<Ui::Vantor> ui;
    QList<UCDisplayFrame*> mDisplayFrames;
    UCDisplayFrame* mCurrentDisplay = nullptr;
    IUtility* mUtility = nullptr;
    CTimeoutMsg* mLoadingDlg = nullptr;
    UCMsgBox* mMsgBox = nullptr;
    int mMsgCount = 0;

    bool mLeftBarVisible = true;
    bool mRightBarVisible = false;
    bool mPTZBarVisible = false;
    bool mBottomBarVisible = false;
    bool mCalendarVisible = false;
    bool mFileTreeVisible = false;
    int mLastControlMode = 4;
    bool mMaximized = false;
    QRect mRestoreRect;
    bool mWindowMoving = false;
    int mPressX = 0;
    int mPressY = 0;
    bool mLeftBarResizing = false;
    int mLeftBarResizeOffset = 0;
    bool mAudioOn = false;
    int mSavedVolume = 0;
    QIcon mPlayIcon;
    QIcon mPauseIcon;
    QString mMaskingPath;
    QPointer<QWidget> mPrintTarget;
    // The view's picture when Print was pressed, drawn at the page's scale, and the view's size
    // then: the preview and the printout show the same moment of a playing view.
    QImage mPrintPicture;
    QSize mPrintSize;
    // The file browser: the folder listed, the folder last double-clicked in the tree, the folder
    // and password of the last open, and the mode of a double click on a listed item.
    QFileSystemModel* mFileSystemModel = nullptr;
    QString mCurrentFolder;
    QString mSelectedFolder;
    QString mOpenedFolder;
    QString mOpenedPassword;
    bool mWholeFolder = false;
    // The folder reader of the current listing on its thread; items of an earlier one are
    // dropped by their generation.
    std::unique_ptr<ReadFileThread> mFileReader;
    std::unique_ptr<QThread> mFileReaderThread;
    int mReaderGeneration = 0;
    int mListingPauseMs = 1;
    // Case-folded texts of the listed items, for the duplicate test.
    QSet<QString> mListedTexts;

    // Index building: the pack, the build thread while a build runs or is not yet collected,
    // the cancel request (read by the builder between files) and what the build was started for.
    std::unique_ptr<BackupFileStatusPack> mBackupFileStatusPack;
    std::unique_ptr<std::thread> mBuildThread;
    std::atomic<bool> mBuildCancel{true};
    bool mBuildAutoFind = false;
    QString mBuildFolder;

    // Exports started from a view: the channels still exporting. The engine keeps the state of
    // each export; this list only lets the window tell the user when one ends by itself.
    struct ExportRun {
        QPointer<QWidget> view;
        int fileType = 0;
        QList<int> channels;
        bool wrote = false; // a channel already ended stored a picture
    };
    QList<ExportRun> mExports;
    QTimer* mExportWatch = nullptr;
    void watchExport(IDPWidget* view, int fileType, const QList<int>& channels);
    void slotExportWatch();
    // Tells the user how the export of a view ended (wrote: a file holds a picture) and takes
    // its "Recording" mark away.
    void reportExportEnd(IDPWidget* view, int fileType, const QStringList& failures, bool wrote);

    // The file browser's folders.
    QString mRootPath;
    QString mCurrentPath;
    QString mSelectedPath;

    UCSizeGrip* mTopGrip = nullptr;
    QSizeGrip* mTopLeftGrip = nullptr;
    UCSizeGrip* mRightGrip = nullptr;
    UCSizeGrip* mLeftGrip = nullptr;
    UCSizeGrip* mBottomGrip = nullptr;
    QSizeGrip* mBottomLeftGrip = nullptr;
    QSizeGrip* mBottomRightGrip = nullptr;

    QAction* mActCloseAll = nullptr;
    QAction* mActCloseSelected = nullptr;
    QAction* mActDZoom = nullptr;
    QAction* mActCapture = nullptr;
    QAction* mActPrint = nullptr;
    QAction* mActMp4 = nullptr;
    QAction* mActAvi = nullptr;
    QAction* mActRelocate = nullptr;
    QAction* mActScreen1 = nullptr;
    QAction* mActScreen4 = nullptr;
    QAction* mActScreen9 = nullptr;
    QAction* mActScreen16 = nullptr;
    QAction* mActFileConvert = nullptr;
    QAction* mActShowMode = nullptr;
    QAction* mActShowDateTime = nullptr;
    QAction* mActShowResolution = nullptr;
    QAction* mActShowFps = nullptr;
    QAction* mActShowChannelTitle = nullptr;
    QAction* mActShowSiteName = nullptr;
    QAction* mActSiteRefresh = nullptr;
    QAction* mActBackupStart = nullptr;
    QAction* mActBackupEnd = nullptr;
    QAction* mActBackupClear = nullptr;
    QAction* mActBackupOpen = nullptr;
    QAction* mActViewOneDay = nullptr;
    QAction* mActTTRefresh = nullptr;
    QAction* mActTTWideView = nullptr;
    QAction* mActDriveRefresh = nullptr;

    QTimer mOneSecTimer;
    QTimer mSeekFollowTimer;
    QDateTime mSeekTarget;
    // The tab the last seek was asked of: its target stands for the play time while it has none.
    const UCDisplayFrame* mSeekTab = nullptr;
    QElapsedTimer mSeekFollowAge;
    QTimer mTenSecTimer;
    QTimer mReqRecDateInfoTimer;
    QTimer mFocusTimer;
    QTimer mResizeEndTimer;
    QTimer mMsgTimer;
    QTimer mSequenceTimer;
    QTimer mFullScreenTimer;
    bool mCursorOverridden = false;

    MenuRunner mMenuRunner;
    DialogRunner mDialogRunner;

    // ---- Bars and window layout, display options, screen modes, full layout and sequences ----
public:
    // The layout pass: bars, go-to panel and grips placed by the bar flags.
    void reArrangeUi();
    void changeRatio(int ratio, bool all);
    void changeFontsize(int size);
    void changeShowText(bool flag);
    void changeLanguage(int language);
    void changeSkin(int type);
    QTimer* sequenceTimer() { return &mSequenceTimer; }
    QTimer* resizeEndTimer() { return &mResizeEndTimer; }
    QTimer* fullScreenTimer() { return &mFullScreenTimer; }

public slots:
    void slotShowTextPtz();
    void slotShowTextDZoom();
    void slotRatio();
    void slotLayoutSequenceTimer();
    void slotTabSequenceTimer();
    void slotCloseAll();
    void slotMovedTabHeader(int from, int to);

private:
    // The image folder of the branding or skin (the hover folder rule), or none.
    static QString skinFolder();
    // A toggle's image; a hidden bar's from the skin's folder.
    static QString barIcon(const char* name, bool hidden);
    QPropertyAnimation* barAnimation(QWidget* target, const char* property, const QVariant& from, const QVariant& to,
                                     int ms, QEasingCurve::Type easing);
    // Height the bottom bar takes from the left bar (with the go-to panel, or the file tree).
    int reservedBottom(bool withFileTree) const;
    void placeGotoPanel();
    void placeGrips();
    void refitCurrentTab();
    void toggleBottomText(int position);
    void toggleTopText(int position);
    void startSequence(void (Vantor::*step)(), QAbstractButton* other);

    bool mBottomToggleShown = false;
    bool mConfigBusy = false;
    bool mCloseAsking = false;
    // The form's minimum size, for screens that hold it.
    QSize mFormMinimum;
    // The screen whose available area the window follows.
    QPointer<QScreen> mFollowedScreen;
    void followScreen(QScreen* screen);
    // The bars and the maximized state of the window when the full layout began.
    struct BarsBeforeFullLayout {
        bool left = false;
        bool right = false;
        bool bottom = false;
        bool maximized = false;
        bool valid = false;
    };
    BarsBeforeFullLayout mBeforeFullLayout;
    QTranslator* mTranslator = nullptr;
    QString mProgramFolder;
};
