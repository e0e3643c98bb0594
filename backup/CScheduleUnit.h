// The scheduled backup of one site, on the scheduler thread: one recorder connection, a listing
// of the scheduled channels and days every minute, copies started one at a time when the
// manager asks, chunks written to disk on the network thread, stall and disk-full handling, and
// the last backed-up file recorded in the site's schedule row.
#pragma once

#include "CDBManager.h"
#include "CRecorderSiteHandle.h"
#include "RecorderRecords.h"
#include "SCHEDULE_DB_ITEM.h"
#include "SCHEDULE_ENGINE_PARAM.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <climits>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class INetworkService;

class CScheduleUnit : public QObject
{
    Q_OBJECT
public:
    static constexpr int MAX_CHANNELS = 64;
    static constexpr uint32_t MIN_FILE_SIZE = 0x100000; // smaller files are never copied
    static const char* const DISK_FULL_MESSAGE;

    // What keeps the unit from copying, as the schedule list shows it.
    enum FAILURE {
        NO_FAILURE,
        CANNOT_CONNECT,
        LOGIN_REFUSED,
        CONNECTION_LOST,
        COPY_REFUSED,
        COPY_STALLED,
        FOLDER_NOT_WRITABLE, // the site's backup folder: tried again at each check
        FILE_TOO_LARGE       // a file larger than the free space and all of the site's backups
    };

    CScheduleUnit(unsigned long long siteId, QObject* parent, bool overWrite,
                  const SCHEDULE_ENGINE_PARAM& param = SCHEDULE_ENGINE_PARAM());
    ~CScheduleUnit() override;

    // Keeps the service (not owned), opens the unit's own site-database connection and reads
    // the site row and the schedule row.
    void initialize(INetworkService* service);
    // Reads both rows again; from another thread the read is queued to the unit's thread. A
    // changed schedule (dates, channels, hours, last backup) starts the run afresh.
    void updateDB();
    void setOverWrite(bool overWrite) { m_overWrite = overWrite; }
    bool overWrite() const { return m_overWrite; }

    bool isLoggedIn() const { return loggedIn; }
    // The wait after the last refused login, 0 when none is in force.
    int loginBackOffMs() const { return m_backOffMs; }
    // Scheduler thread.
    FAILURE failure() const { return m_failure; }
    bool isConnecting() const { return connecting; }
    unsigned long long getSiteId() const { return siteId; }
    SCHEDULE_DB_ITEM getScheduleItem() const;

    // Starts at most one copy; true when one was started.
    bool nextFileCopy();
    // Copies in progress.
    int countFileCopy();

    // The rules of what is copied.
    bool isBackupFile(const FILE_INDEX& entry) const;
    bool isBackupDate(int date) const;
    static bool sortFILE_INDEX(const FILE_INDEX& a, const FILE_INDEX& b);
    static bool sameFile(const FILE_INDEX& a, const FILE_INDEX& b);
    static bool sameEntry(const FILE_INDEX& a, const FILE_INDEX& b);

    long long checkDiskSpace() const;
    bool checkFileSizeToCopy(const FILE_INDEX& entry) const;

    // Callbacks of the recorder site, on the network thread (the error also on a keep-alive
    // thread). generation names the connection they belong to.
    void receiveErrorCode(int siteId, int channels, int code, char* text, int type, long long owner,
                          int generation);
    void receiveFileindex(std::vector<FILE_INDEX>* files);
    void receiveBackupStream(int channel, char* data, int length, unsigned int total, int);
    void receiveLoginResult(LOGIN_RESULT* result, int generation);
    // A file index or file copy request the recorder refused (reply code and status).
    void receiveRefusal(uint32_t replyCode, uint32_t status, int generation);

public slots:
    void runStart();
    void runStop();
    void slotLogin(int _userPerm, int _maxCam, int _generation);
    void slotFileIndexTimer();
    void slotFileCopyCheckTimer();
    void slotFileCopyCompleted(QString _fileName, int _generation);

signals:
    // Crossings from the network thread to the unit's own thread.
    void signalFileCopyCompleted(QString _fileName, int _generation);
    void signalLogin(int _userPerm, int _maxCam, int _generation);
    void signalReconnect(int _generation, int _code);
    // After the schedule row recorded a completed copy; the manager relays it.
    void signalFileCopyCompleted(CScheduleUnit* _unit, int _channel);
    void signalStatusMessage(QString _message);
    // The failure changed (NO_FAILURE: cleared), with the time it began.
    void signalFailure(int _failure, QDateTime _since);
    // From the network thread: the recorder refused the copy of a file (its target path; empty
    // when it is not known which).
    void signalCopyRefused(QString _fileName, int _generation);

private slots:
    void slotConnectionLost(int _generation, int _code);
    void slotReloadDB();
    void slotCopyRefused(QString _fileName, int _generation);

private:
    // The code of the reconnect that follows a file the unit could not write.
    static constexpr int WRITE_FAILED = -1;

    struct COPY_FILE
    {
        FILE_INDEX entry;
        QString finalPath;
        QFile file; // written under the partial name
        qint64 written = 0;
        bool answered = false; // a chunk came: a refusal is not for this copy
    };

    void openSite();
    // cannotWrite: set when the target file could not be made.
    QString requestFileCopy(const FILE_INDEX& entry, bool* cannotWrite = nullptr);
    QString targetPath(const FILE_INDEX& entry) const;
    // This site's day folders, oldest first, with their files by name (earliest first).
    std::vector<std::pair<QString, QStringList>> backupDays() const;
    // Bytes autoDelete could free: the files of this site's day folders not being written.
    long long removableBytes(const QSet<QString>& writing) const;
    QSet<QString> writingFiles();
    bool autoDelete(long long needed, const QSet<QString>& writing);
    // Says once that a queued file cannot fit even with every old backup removed.
    void reportTooLarge(const FILE_INDEX& entry, long long room);
    // The failure while a file that cannot fit is still queued; scheduler thread, listMutex held.
    void updateTooLarge();
    // Moves the row's last backup to the latest file copied before everything still to come.
    void advanceLastBackup();
    // That file, if newer than the row's; both list mutexes held.
    bool lastBackupDue(FILE_INDEX* recorded);
    // Closes and deletes every partial file; nothing is signalled.
    void clearAllFileCopy();
    // Ends a copy whose file could not be written or kept: the run starts afresh.
    void abandonCopy(std::map<int, std::unique_ptr<COPY_FILE>>::iterator it, int generation);
    // The channel, date, time and flag a target path names.
    static bool fileKey(const QString& path, FILE_INDEX* key);
    void recordLastBackup(const FILE_INDEX& done, const QString& path, int channel);
    bool readRows(bool* scheduleChanged, bool* siteChanged = nullptr);
    void endBackOff();
    // Milliseconds before the next listing may go out; 0 when it may go now.
    int listingWaitMs() const;
    static long long steadyMs();
    void stopTimer(QTimer& timer);
    void setFailure(FAILURE failure);
    // Clears the failure when it is one of the given kinds.
    void clearFailure(std::initializer_list<FAILURE> kinds);

    std::atomic<bool> loggedIn{false};
    const unsigned long long siteId;
    std::atomic<bool> connecting{false};
    mutable std::mutex itemMutex; // guards scheduleItem, read on the network thread
    SCHEDULE_DB_ITEM scheduleItem;
    std::unique_ptr<SITE_DB_ITEM> siteItem;
    QString backupPath;
    CDBManager dbManager;
    CRecorderSiteHandle backupSite;
    INetworkService* networkService = nullptr;
    std::map<int, std::unique_ptr<COPY_FILE>> copyFiles;
    std::mutex indexMutex; // indexList
    std::mutex listMutex;  // doneList, copyList
    std::mutex fileMutex;  // copyFiles and the writes into their files
    QList<FILE_INDEX> doneList;
    QList<FILE_INDEX> indexList;
    QList<FILE_INDEX> copyList;
    QTimer fileIndexTimer;
    QTimer fileCopyCheckTimer;
    std::atomic<int> noDataCount[MAX_CHANNELS];
    std::atomic<bool> m_overWrite;
    int maxCam = 0;

    const SCHEDULE_ENGINE_PARAM m_param;
    std::atomic<int> m_generation{0}; // of the connection now open
    // Login back-off, scheduler thread; m_backOffMs is read by the tests' thread too.
    std::atomic<int> m_backOffMs{0};
    QElapsedTimer m_backOffSince;
    // The last listing: answers still due from it (set on the scheduler thread, counted down on
    // the network thread), and the steady-clock time of its last answer or of its requests.
    std::atomic<int> m_indexAnswersDue{0};
    std::atomic<long long> m_indexActivityMs{0};
    bool m_diskFullShown = false;

    // Listing. Days before the recorder's latest cannot change: each (date, channel) of them is
    // listed once a run, settled when every answer of its listing came without a refusal.
    std::set<std::pair<int, int>> m_settledDays;
    std::vector<std::pair<int, int>> m_unsettledDays; // of the last listing, before its answers
    std::pair<int, int> m_listCursor{INT_MAX, -1};     // the last earlier pair asked for
    std::atomic<int> m_indexRefusals{0};
    bool m_listingBacklog = false; // earlier days were left for the next listing
    QList<FILE_INDEX> m_refusedFiles;      // under listMutex; tried again at the next listing
    // The oldest day of the listing's backlog (days not yet listed or answered), 0 when none:
    // no file of it or later may become the last backup yet.
    int m_oldestUnlistedDate = 0;
    int m_listingOldestDate = 0;           // of the last listing, while its answers are due
    QList<FILE_INDEX> m_copiedFiles;       // under listMutex: completed copies of this run
    QList<FILE_INDEX> m_tooLarge;          // under listMutex: queued files that cannot fit

    FAILURE m_failure = NO_FAILURE;
};
