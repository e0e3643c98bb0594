// The "File Backup" page: a recorder chosen in the site tree is connected at once, its recorded
// days are shown in the calendar, the files of the selected day are listed and filtered by
// channel and hour span, and Start copies them one after another into the export folder.
// Chunks are written on the network thread under a partial name; a file gets its final name only
// once it is complete, so a lost connection or a full disk never leaves a short file that looks
// like a finished copy.
#pragma once

#include "BACKUPSITEPARAM.h"
#include "CRecorderSiteHandle.h"
#include "IHTTPSOCKET.h"
#include "GROUP_DB_ITEM.h"
#include "IBackupSource.h"
#include "RecorderRecords.h"
#include "SCHEDULE_ENGINE_PARAM.h"
#include "ui_UFastBackup.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QTime>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

class CFtpClient;
struct FTP_ENTRY;
class INetworkService;
class QAbstractButton;
class QFile;
class QShowEvent;
class QTreeWidgetItem;

class UFastBackup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RECONNECT_DELAY_MS = 1000;
    static constexpr int LIST_COUNT = 10;
    static constexpr int CHANNEL_BOXES = 64;
    static constexpr int FTP_PORT = 9050;
    static constexpr int NOOP_INTERVAL_MS = 5000;
    // An FTP command (listing, download, keep-alive) that hears nothing for this long ends the
    // FTP session as lost.
    static constexpr int FTP_TIMEOUT_MS = 60000;

    // reconnectDelayMs: how long after Stop the page connects again; keepAliveMs: the keep-alive
    // cycle of the recorder connection.
    explicit UFastBackup(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                         int reconnectDelayMs = RECONNECT_DELAY_MS,
                         int keepAliveMs = IBackupSource::DEFAULT_KEEPALIVE_MS);
    ~UFastBackup() override;

    // Called by the main window when it comes back to the screen: a finished copy is cleared.
    void setBackupCompletClear();

    // The stall limit of a copy by the recorder protocol, as the schedule engine has it: a copy
    // that gets no data for stallChecks times checkMs ends the run. Meanwhile the status tells,
    // once a second, how long nothing has arrived.
    void setStallLimit(int checkMs, int stallChecks);

    // Free bytes where a file is to be written; the storage's own figure unless replaced.
    void setFreeSpaceProbe(std::function<long long(const QString& path)> probe) { m_freeSpace = std::move(probe); }
    // The folder dialog of the export path; returns the chosen folder or an empty text.
    // The recorder's FTP port (the recorder's own unless replaced).
    void setFtpPort(int port) { m_ftpPort = port; }
    // Applies from the next FTP connection on.
    void setFtpTimeout(int ms) { m_ftpTimeoutMs = ms; }
    void setFolderChooser(std::function<QString(const QString& start)> chooser) { m_chooseFolder = std::move(chooser); }

    Ui_UFastBackup& form() { return ui; }
    bool isLoggedIn() const { return loggedIn; }
    int channelCount() const { return maxChannel; }
    quint64 currentChannelMask() const { return channelMask; }
    QString exportFolder() const { return exportPath; }
    QString currentSiteFolder() const { return siteFolderName; }
    bool isCopying() const { return m_copying; }

    // Size text of a total as the "Total File Size" label shows it.
    static QString sizeText(quint64 total);
    // Local name of a listed file: hhmmss, the two-digit channel, D or S, ".ssf".
    static QString localFileName(const FILE_INDEX& file);
    static QTime getQTimeByName(const QString& name);
    static int getChannelByName(const QString& name);
    static int getTimeByName(const QString& name);
    static int getHddByPath(const QString& path);
    static int getDateByPath(const QString& path);
    static QDate getQDateByPath(const QString& path);
    bool isFtpMode() const { return ftpMode; }
    int currentFtpState() const { return ftpState; }

signals:
    void signalServerOpen(int);
    void signalFileCopyCompleted(int);
    void signalCalendarSelChanged();
    void signalcalcTotalCount();
    void signalDataTransferProgress(qint64, qint64);
    void signalStatusInfo(QString);
    void signalFtpServerOpen(bool);
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration, QString _funcName);
    // From the network thread: the recorder connection failed (generation of the site it was).
    void signalSiteError(int generation, int code, QString text);
    // A copy could not be written; the copy run ends with this text.
    void signalCopyFailed(QString text);
    // From the network thread: the recorder refused a file index or file copy request.
    void signalRefused(int generation, quint32 replyCode, quint32 status, int channel);

public slots:
    void calcTotalCount();
    void enableAllCheck(int _maxCam);
    void slotServerOpen(int _perm);
    void slotFileCopyCompleted(int _ch);
    void slotCalendarSelChanged();
    void slotDataTransferProgress(qint64 readBytes, qint64 totalBytes);
    void slotStatusInfo(QString text);
    void slotFtpServerOpen(bool _connect);
    void slotExportPath();
    void slotAllCheck(bool _entire);
    void slotTreeItemSelected(QTreeWidgetItem* _item, QTreeWidgetItem* _pre_item);
    void slotChangeCalenderPage(int year, int month);
    void slotDownloadStart();
    void slotDownloadStop();
    void slotChannelClick(int _id);
    void slotNoopTimer();
    void slotAllDayStateChanged(int _state);
    void slotStartEndTimeChanged(const QTime& _time);
    void slotConnect();
    void slotDisconnect();
    void slotRefresh();
    void slotInformation();
    void slotReconnectTimer();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void slotStateChanged(int state);
    void slotCommandFinished(int id, bool error);
    void slotListInfo(const FTP_ENTRY& urlInfo, const QString& _rawCommand);
    void slotSiteError(int generation, int code, QString text);
    void slotCopyFailed(QString text);
    void slotStallCheck();
    void slotRefused(int generation, quint32 replyCode, quint32 status, int channel);

private:
    enum class COPY_START { STARTED, SKIPPED, FAILED };

    // The title and the showing time of the page's self-closing messages.
    static const char* const PAGE_TITLE;
    static constexpr int MESSAGE_SECONDS = 180;

    void loadSiteList();
    void lockGui(bool enable);
    void resetGui(bool connected);
    void connectDevice();
    void disConnectDevice();
    void openSite();
    void channelMaskCheck();
    void resetCalendar();
    COPY_START requestFileCopy(const FILE_INDEX& file, QString* error);
    bool nextFileCopy();
    void requestDownloadFile(const FILE_INDEX& file);
    bool isFtpBusy() const { return ftpMode && ftpState != 0; }
    bool passesFilter(int channel, const QTime& start) const;
    // Closes every open copy, removing its partial file; returns how many there were.
    int closeOpenFiles();
    void endCopyRun();
    void continueCopyRun();
    void finishCopyRun();
    // Bars empty and the stop button back to "Stop": each job starts from a clean display.
    void clearJobDisplay();
    void clearLists();
    void saveChoice();
    void restoreChoice();
    QString siteErrorText(int code, bool wasLoggedIn) const;
    long long freeSpace(const QString& path) const;
    void selectSite(SITE_DB_ITEM* siteItem);

    // The FTP road's entry points.
    void ftpConnect(BACKUPSITEPARAM param);
    void ftpDisconnect();
    void reFtpConnect();
    void requestDateList();
    void requestOneDayList(const QString& day);
    void responseLogin(std::vector<std::string>* lines, _ERRORCODE error);
    // The recorder protocol takes over; reason says why FTP could not be used.
    void fallBack(const QString& reason);
    bool ftpPasses(const QString& name) const;
    // The FTP session ended after its login (server gone or silent): the road is torn down.
    void ftpLost();
    // A cause that ends the FTP run: nothing more is queued; with dropQueued the downloads
    // still waiting are dropped too.
    void ftpRunFailed(const QString& cause, bool dropQueued);
    void endFtpRunWhenDone();
    // The status of a connection just made: a failed run's report stays in sight over it.
    QString connectedStatus(const QString& connected) const;
    void showRunOutcome();

    // Callbacks of the recorder site, on the network thread.
    void receiveLoginResult(LOGIN_RESULT* result);
    void receiveCalendar(CALENDARDATA* calendar);
    void receiveFileindex(std::vector<FILE_INDEX>* files, int date);
    void receiveBackupStream(int channel, char* data, int length, unsigned int total, int);
    void receiveRefusal(int generation, quint32 replyCode, quint32 status, int channel);

    struct OPEN_FILE
    {
        QFile* file = nullptr;
        QString finalPath;
    };

    Ui_UFastBackup ui;
    QList<QAbstractButton*> channelButtons;
    IHTTPSOCKET* httpSource = nullptr;
    CFtpClient* ftp = nullptr;
    quint64 channelMask = 0;
    QTimer noopTimer;
    QTimer reconnectTimer;
    QTimer stallTimer;
    qint64 m_stallLimitMs = qint64(SCHEDULE_ENGINE_PARAM().stallChecks) * SCHEDULE_ENGINE_PARAM().fileCopyCheckMs;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_lastDataMs{0}; // m_clock time of the last chunk; set on the network thread
    int ftpCommandId = -1;
    QDate selectedDate;
    std::atomic<int> maxChannel{0};
    std::atomic<int> ftpRetryCount{0};
    QMap<quint64, OPEN_FILE> openFiles;
    BACKUPSITEPARAM siteParam;
    QVector<GROUP_DB_ITEM*> siteGroups;
    QList<FILE_INDEX> dayLists[LIST_COUNT];
    QList<FILE_INDEX> fileLists[LIST_COUNT];
    QList<FILE_INDEX> copyQueue;
    int ftpState = 0;
    QString exportPath;
    QString siteFolderName;
    CRecorderSiteHandle site;
    INetworkService* networkService = nullptr;
    QMutex listMutex;
    QMutex fileMutex;
    std::atomic<bool> ftpMode{false};
    std::atomic<bool> loggedIn{false};
    bool singleFileProgress = false;

    int m_reconnectDelayMs;
    int m_keepAliveMs;
    std::atomic<int> m_siteGeneration{0};
    std::atomic<int> m_listedDate{0}; // the day whose file index is asked for
    QSet<quint64> m_listedKeys;       // files of that day already listed (under listMutex)
    bool m_copying = false;           // a copy run is under way (GUI thread)
    int m_copiedFiles = 0;
    int m_failedFiles = 0;
    int m_ftpPort = FTP_PORT;
    int m_runFiles = 0;
    int m_passingFiles = 0;           // the last count of the "Total" box
    bool m_locked = false;            // lockGui(false) until lockGui(true)
    bool m_listFailed = false;        // the day's listing was refused (under listMutex)
    FILE_INDEX m_currentCopy;         // the file being copied on the recorder road
    QString m_ftpNote;                // why FTP is not used, shown until the next connect
    QString m_ftpFailReason;          // the switch-on answer's refusal
    int m_ftpTimeoutMs = FTP_TIMEOUT_MS;
    QString m_runCause;               // why files of the run were not copied (the first cause)
    bool m_runCutShort = false;       // m_runCause ended the run before every file was tried
    qint64 m_queuedBytes = 0;         // bytes of the FTP downloads queued in this run
    QString m_runNote;                // a failed run's status, kept until a new run or the user's connect
    bool m_runEnded = false;          // a run's outcome is on display (bars and "Reset")
    // The user's channels and hours, kept over the reconnect after Stop or Reset.
    bool m_keepChoice = false;
    quint64 m_savedMask = 0;
    QTime m_savedStart, m_savedEnd;
    std::function<long long(const QString&)> m_freeSpace;
    std::function<QString(const QString&)> m_chooseFolder;
};
