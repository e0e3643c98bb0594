// The schedule engine as the schedule list page runs it: a site database of the test's own, a
// recorder simulator on 127.0.0.1 serving recordings made by the test, a backup folder, and a
// schedule manager on a scheduler thread, with timers shortened so that tests run in seconds.
#pragma once

#include "CBackupPaths.h"
#include "CConfiguration.h"
#include "CDBManager.h"
#include "CRecorderSimulator.h"
#include "FileBytes.h"
#include "CScheduleDB.h"
#include "CScheduleManager.h"
#include "CScheduleUnit.h"
#include "SettingsGuard.h"
#include "TestEnvironment.h"
#include "UCUtility.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <atomic>
#include <chrono>
#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using FAULT = CRecorderSimulator::FAULT;

// Request codes as the simulator logs them.
constexpr uint32_t REQ_FILE_INDEX = 0x0A060001;
constexpr uint32_t REQ_FILE_COPY = 0x0A060002;
constexpr uint32_t KESWIN_REQ_LOGIN = 0x0A000001;

struct Recording
{
    int channel;
    int date;
    int time;
    bool d;
    QByteArray bytes;

    QString relativePath() const
    {
        return CBackupPaths::dateFolderName(date) + "/" + CBackupPaths::fileName(time, channel, d);
    }
};


class EngineFixture : public ::testing::Test
{
protected:
    // Declared first, so the settings are put back once everything else of the test is gone.
    SettingsGuard settings;

    static constexpr uint32_t ALL_HOURS = 0x00FFFFFF;
    static constexpr int MIB = 1024 * 1024;

    void SetUp() override
    {
        const QString base = TestEnvironment::makeTempDir("engine");
        simRoot = base + "/recorder";
        outside = base + "/disk";
        backupRoot = outside + "/backup";
        QDir().mkpath(simRoot);
        QDir().mkpath(backupRoot);
        dbPath = base + "/site.db";
        db.oemCode = 0;
        db.openDB(dbPath.toUtf8().constData(), false);
        ASSERT_TRUE(db.lastError().isEmpty()) << db.lastError().toStdString();
        db.db.execDML("insert into groups(name, parent_group_id, seq) values('Head office', 0, 0);");

        settings.keep(configuration.SCHEDULEPATH, configuration.OVERWRITE);
        configuration.SCHEDULEPATH = backupRoot;
        configuration.OVERWRITE = false;
        configuration.saveSettings();
    }

    void TearDown() override
    {
        stopEngine();
        if (sim)
            sim->stop();
        EXPECT_TRUE(sim ? sim->violations().empty() : true) << violationText();
    }

    std::string violationText() const
    {
        std::string out;
        if (sim)
            for (const auto& v : sim->violations())
                out += v + "\n";
        return out;
    }

    static QByteArray randomBytes(int n, unsigned seed)
    {
        std::mt19937 gen(seed);
        QByteArray b(n, '\0');
        for (auto& c : b)
            c = char(gen());
        return b;
    }

    const Recording& addRecording(int channel, int date, int time, bool d, int size)
    {
        Recording r{channel, date, time, d,
                    randomBytes(size, unsigned(channel * 7919 + time * 31 + date))};
        writeFile(simRoot + "/" + r.relativePath(), r.bytes);
        recordings.push_back(r);
        return recordings.back();
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(FileBytes::writeAllMakingFolder(path, bytes)) << path.toStdString();
    }

    static QByteArray readFile(const QString& path) { return FileBytes::readAll(path); }

    void startSimulator(CRecorderSimulator::Options o = {})
    {
        o.folder = simRoot.toStdString();
        o.httpPort = -1;
        o.password = "s3cret";
        sim = std::make_unique<CRecorderSimulator>(o);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
    }

    long long addSite(const QString& name, const QString& ip = "127.0.0.1", int cameras = 16)
    {
        CppSQLite3Statement s = db.db.compileStatement(
            "insert into sites(group_id, name, ip, port, webport, userid, password, totalcamera, seq) "
            "values(1, ?, ?, ?, 80, ?, ?, ?, 0);");
        s.bind(1, name.toUtf8().constData());
        s.bind(2, ip.toUtf8().constData());
        s.bind(3, sim ? sim->port() : 1);
        s.bind(4, "admin");
        s.bind(5, UCUtility::crypt_encode("s3cret").toUtf8().constData());
        s.bind(6, cameras);
        s.execDML();
        return db.db.lastRowId();
    }

    static SCHEDULE_DB_ITEM schedule(long long siteId, int start, int end, uint32_t channels,
                                     uint32_t hours = ALL_HOURS)
    {
        SCHEDULE_DB_ITEM s;
        s.siteid = int32_t(siteId);
        s.enable = 1;
        s.startdate = start;
        s.enddate = end;
        s.cammask32 = channels;
        for (int m = 0; m < SCHEDULE_DB_ITEM::RUNTIME_MASK; ++m)
            s.setMask(m, hours);
        s.runtimemask = ALL_HOURS;
        return s;
    }

    void saveSchedule(const SCHEDULE_DB_ITEM& s)
    {
        if (!CScheduleDB::updateScheduleItem(&db.db, &s)) {
            ASSERT_GT(CScheduleDB::insertScheduleItem(&db.db, &s), 0);
        }
    }

    SCHEDULE_DB_ITEM row(long long siteId)
    {
        SCHEDULE_DB_ITEM s;
        EXPECT_TRUE(CScheduleDB::getScheduleItem(&db.db, siteId, &s));
        return s;
    }

    // Fast timers; the stall check stays at its default unless a test shortens it.
    SCHEDULE_ENGINE_PARAM fastParam()
    {
        SCHEDULE_ENGINE_PARAM p;
        p.downloadCheckMs = 50;
        p.fileIndexMs = 300;
        p.indexCatchUpMs = 50;
        p.keepAliveMs = 400;
        p.loginBackOffCeilingMs = 400;
        p.dbPath = dbPath;
        p.freeSpace = [this](const QString&) { return freeBytes(); };
        return p;
    }

    void startEngine(const SCHEDULE_ENGINE_PARAM& p)
    {
        manager = std::make_unique<CScheduleManager>(nullptr, p);
        schedulerThread = std::make_unique<QThread>();
        receiver = std::make_unique<QObject>();
        manager->moveToThread(schedulerThread.get());
        QObject::connect(schedulerThread.get(), &QThread::started, manager.get(), &CScheduleManager::slotStart);
        QObject::connect(manager.get(), &CScheduleManager::signalFinished, schedulerThread.get(), &QThread::quit);
        QObject::connect(manager.get(), &CScheduleManager::signalStatusMessage, receiver.get(),
                         [this](QString text) { statusMessages.push_back(text); });
        QObject::connect(manager.get(), &CScheduleManager::signalFileCopyCompleted, receiver.get(),
                         [this](CScheduleUnit*, int) { ++completions; });
        QObject::connect(manager.get(), &CScheduleManager::signalFinished, receiver.get(),
                         [this] { ++finishedSignals; });
        schedulerThread->start();
    }

    // Stops the engine the way the page does when the tool closes; true when the scheduler
    // thread ended in time.
    bool stopEngine(int timeoutMs = 30000)
    {
        if (!manager)
            return true;
        manager->stop();
        // The thread's quit comes as a queued call on this thread, as on the page's GUI thread.
        const bool ended = waitFor([&] { return schedulerThread->isFinished(); }, timeoutMs);
        if (!ended) {
            ADD_FAILURE() << "the scheduler thread did not end";
            std::abort(); // destroying a running thread would only hide where it hangs
        }
        QCoreApplication::processEvents();
        manager.reset();
        schedulerThread.reset();
        receiver.reset();
        return ended;
    }

    long long bytesUnder(const QString& folder) const
    {
        long long total = 0;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        return total;
    }

    long long freeBytes() const { return capacity.load() - bytesUnder(outside); }

    // Every file under a folder, relative to it.
    static std::set<QString> filesUnder(const QString& folder)
    {
        std::set<QString> out;
        const QDir base(folder);
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.insert(base.relativeFilePath(it.next()));
        return out;
    }

    QString siteFolder(const QString& name, const QString& ip = "127.0.0.1") const
    {
        return backupRoot + "/" + CBackupPaths::siteFolderName(name, ip);
    }

    // The recordings that a site folder must hold, relative to it.
    static std::set<QString> pathsOf(const std::vector<const Recording*>& list)
    {
        std::set<QString> out;
        for (const Recording* r : list)
            out.insert(r->relativePath());
        return out;
    }

    // True when every recording is in the folder with the recorder's bytes. Polled: the bytes
    // are read only once every size is right, so that waiting costs the engine no time.
    static bool allCopied(const QString& folder, const std::vector<const Recording*>& list)
    {
        for (const Recording* r : list)
            if (QFileInfo(folder + "/" + r->relativePath()).size() != r->bytes.size())
                return false;
        for (const Recording* r : list)
            if (readFile(folder + "/" + r->relativePath()) != r->bytes)
                return false;
        return true;
    }

    // Waits until the recorder has answered count more listings of n requests each.
    bool waitForListings(std::size_t perListing, int count)
    {
        const std::size_t now = sim->requests(REQ_FILE_INDEX).size();
        return sim->waitForRequests(REQ_FILE_INDEX, now + perListing * std::size_t(count), waitLimit(kEngineWaitMs));
    }

    // What the recorder saw, for failure messages.
    std::string requestSummary() const
    {
        std::map<uint32_t, int> counts;
        for (const auto& r : sim->requests())
            ++counts[r.code];
        char line[64];
        std::string out = "connections " + std::to_string(sim->connectionCount()) + "; requests:";
        for (const auto& [code, n] : counts) {
            std::snprintf(line, sizeof line, " %08X x%d", code, n);
            out += line;
        }
        out += "; copies:";
        for (const auto& c : sim->copies()) {
            std::snprintf(line, sizeof line, " ch%d %d %06d %llu/%llu", c.channel, c.date, c.time,
                          static_cast<unsigned long long>(c.sent), static_cast<unsigned long long>(c.total));
            out += line;
        }
        return out;
    }

    std::size_t copyRequests() const { return sim->requests(REQ_FILE_COPY).size(); }

    QString simRoot, outside, backupRoot, dbPath;
    CDBManager db;
    std::unique_ptr<CRecorderSimulator> sim;
    std::deque<Recording> recordings; // stable addresses: tests keep pointers
    std::unique_ptr<CScheduleManager> manager;
    std::unique_ptr<QThread> schedulerThread;
    std::unique_ptr<QObject> receiver;
    std::vector<QString> statusMessages;
    int completions = 0;
    int finishedSignals = 0;
    std::atomic<long long> capacity{LLONG_MAX / 4};
};
