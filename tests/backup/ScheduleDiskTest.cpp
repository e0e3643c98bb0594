// Where a scheduled backup writes and what it deletes: a full disk without and with
// overwriting, a file no removal can make room for, the file being written, other sites'
// backups, and site names that try to lead out of the backup folder. The free space is the test's own figure: a capacity minus what is
// on the test's "disk" folder.
#include "EngineFixture.h"

#include <QDate>

namespace {

constexpr int DAY = 20240115;

} // namespace

class ScheduleDisk : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        site = siteFolder("Dock");
        // Old backups of this site, another site's older backups, and files beside them.
        writeFile(site + "/20231230/08000000D.ssf", randomBytes(MIB, 1));
        writeFile(site + "/20231230/08000000D.ttx", randomBytes(1000, 2));
        writeFile(site + "/20231231/07000001D.ssf", randomBytes(MIB, 3));
        writeFile(site + "/notes/readme.txt", "kept");
        writeFile(backupRoot + "/Yard_10.0.0.9/20230101/01000000D.ssf", randomBytes(MIB, 4));
        writeFile(backupRoot + "/loose.txt", "kept");
        writeFile(outside + "/other.bin", randomBytes(MIB, 5));
        others = {"Yard_10.0.0.9/20230101/01000000D.ssf", "loose.txt"};
    }

    void scheduleDock(int channels = 0x1)
    {
        siteId = addSite("Dock");
        saveSchedule(schedule(siteId, DAY, DAY, uint32_t(channels)));
    }

    bool othersIntact() const
    {
        const auto files = filesUnder(backupRoot);
        for (const QString& f : others)
            if (!files.count(f))
                return false;
        return readFile(site + "/notes/readme.txt") == "kept" && QFile::exists(outside + "/other.bin");
    }

    int messages(const QString& text) const
    {
        return int(std::count(statusMessages.begin(), statusMessages.end(), text));
    }

    QString site;
    std::vector<QString> others;
    long long siteId = 0;
};

TEST_F(ScheduleDisk, FullDiskWithoutOverwriteSaysSoAndWithOverwriteRemovesThisSitesOldestFirst)
{
    const Recording& wanted = addRecording(0, DAY, 80000, true, MIB + MIB / 2);
    addRecording(3, DAY, 100000, true, MIB); // the latest recording
    startSimulator();
    scheduleDock();
    capacity = bytesUnder(outside) + MIB / 2; // half a MiB free: too little for the file

    startEngine(fastParam());
    manager->addScheduleList(int(siteId));
    const QString full = QString::fromLatin1(CScheduleUnit::DISK_FULL_MESSAGE);
    ASSERT_TRUE(waitFor([&] { return messages(full) >= 5; }));
    EXPECT_EQ(copyRequests(), 0u);
    EXPECT_TRUE(QFile::exists(site + "/20231230/08000000D.ssf"));

    // Overwrite on: the oldest file of this site goes, one at a time, until the file fits; the
    // day's index file is next in line and stays, as do other sites' backups and other files.
    manager->setOverWrite(true);
    ASSERT_TRUE(waitFor([&] { return allCopied(site, {&wanted}); })) << requestSummary();
    EXPECT_FALSE(QFile::exists(site + "/20231230/08000000D.ssf"));
    EXPECT_TRUE(QFile::exists(site + "/20231230/08000000D.ttx"));
    EXPECT_TRUE(QFile::exists(site + "/20231231/07000001D.ssf"));
    EXPECT_TRUE(othersIntact());
    EXPECT_TRUE(waitFor([&] { return messages(QString()) >= 1; })) << "the full-disk message was not cleared";
    EXPECT_EQ(statusMessages.back(), QString());
}

TEST_F(ScheduleDisk, OverwriteRemovesOldDaysButNeverTheFileBeingWritten)
{
    const Recording& writing = addRecording(0, DAY, 80000, true, 2 * MIB);
    addRecording(3, DAY, 100000, true, MIB);
    CRecorderSimulator::Options o;
    o.fault = {FAULT::STALL_DURING_COPY, 500000};
    startSimulator(o);
    scheduleDock(0x3);
    configuration.OVERWRITE = true;
    startEngine(fastParam());
    manager->addScheduleList(int(siteId));

    // The copy holds half a MiB when the disk fills up and the recorder lists one more file;
    // only removing every old day of this site makes room for it, and the unit does so.
    const QString partial = CBackupPaths::partialName(site + "/" + writing.relativePath(), siteId);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(partial).size() >= 500000; })) << requestSummary();
    const long long oldDays = bytesUnder(site + "/20231230") + bytesUnder(site + "/20231231");
    capacity = bytesUnder(outside) - oldDays + MIB;
    const Recording& next = addRecording(1, DAY, 83000, true, MIB);
    ASSERT_TRUE(waitFor([&] { return copyRequests() >= 2; })) << requestSummary();
    EXPECT_TRUE(filesUnder(site + "/20231230").empty());
    EXPECT_TRUE(filesUnder(site + "/20231231").empty());
    EXPECT_TRUE(QFile::exists(partial));
    EXPECT_TRUE(othersIntact());

    capacity = LLONG_MAX / 4;
    sim->setFault({});
    ASSERT_TRUE(waitFor([&] { return allCopied(site, {&writing, &next}); })) << requestSummary();
    EXPECT_FALSE(QFile::exists(partial));
    configuration.OVERWRITE = false;
}

TEST_F(ScheduleDisk, OverwriteRemovesNothingForAFileThatCannotFitSkipsItAndSaysSo)
{
    // Two files fill the disk; the next is larger than the free space and every backup of the
    // site together; the one after it fits once the oldest backup is gone.
    const Recording& a = addRecording(0, DAY, 80000, true, MIB + MIB / 2);
    const Recording& b = addRecording(0, DAY, 83000, true, MIB + MIB / 2);
    const Recording& huge = addRecording(0, DAY, 90000, true, 40 * MIB);
    const Recording& c = addRecording(0, DAY, 93000, true, MIB);
    addRecording(3, DAY, 110000, true, MIB); // the latest recording
    startSimulator();
    scheduleDock();
    configuration.OVERWRITE = true;
    capacity = bytesUnder(outside) + 3 * MIB + MIB / 2;
    std::vector<int> failures;
    startEngine(fastParam());
    QObject::connect(manager.get(), &CScheduleManager::signalSiteFailure, receiver.get(),
                     [&](int, int failure, QDateTime) { failures.push_back(failure); });
    manager->addScheduleList(int(siteId));

    ASSERT_TRUE(waitFor([&] { return allCopied(site, {&a, &b, &c}); })) << requestSummary();
    ASSERT_TRUE(waitFor([&] { return !failures.empty(); }));
    EXPECT_EQ(failures.back(), int(CScheduleUnit::FILE_TOO_LARGE));
    // Only what the small file needed went: the oldest backup of the site.
    EXPECT_FALSE(QFile::exists(site + "/20231230/08000000D.ssf"));
    EXPECT_TRUE(QFile::exists(site + "/20231230/08000000D.ttx"));
    EXPECT_TRUE(QFile::exists(site + "/20231231/07000001D.ssf"));
    EXPECT_TRUE(othersIntact());
    for (const auto& r : sim->copies())
        EXPECT_FALSE(r.date == huge.date && r.time == huge.time) << "the file that cannot fit was asked for";

    // Said once in the status line and in the log, with the file's name.
    const QString name = QDir::toNativeSeparators(site + "/" + huge.relativePath());
    const auto said = std::count_if(statusMessages.begin(), statusMessages.end(),
                                    [&](const QString& m) { return m.contains(name) && m.contains("does not fit"); });
    EXPECT_EQ(said, 1);
    const QString log = QDir::homePath() + "/" + appName + "/log/" + appName + "_log_"
        + QDate::currentDate().toString("yyyyMMdd") + ".txt";
    EXPECT_TRUE(QString::fromUtf8(readFile(log)).contains(name)) << log.toStdString();

    // The file it skipped holds the last backup back: the row never names a file before it.
    const SCHEDULE_DB_ITEM r = row(siteId);
    EXPECT_TRUE(r.lastbackupdate == 0 || r.lastbackupdate < DAY) << r.lastbackupdate << " " << r.lastbackuptime;

    // Room made elsewhere: the file is copied and the site is not failing any more.
    capacity = LLONG_MAX / 4;
    ASSERT_TRUE(waitFor([&] { return allCopied(site, {&a, &b, &huge, &c}); }, 60000)) << requestSummary();
    EXPECT_TRUE(waitFor([&] { return failures.back() == int(CScheduleUnit::NO_FAILURE); }));
    configuration.OVERWRITE = false;
}

TEST_F(ScheduleDisk, SiteNamesFromTheDatabaseNeverLeadOutOfTheBackupFolder)
{
    const Recording& wanted = addRecording(0, DAY, 80000, true, MIB);
    addRecording(3, DAY, 100000, true, MIB);
    startSimulator();
    const QString hostile = "../../../Dock%2%1\n\x01/../x";
    siteId = addSite(hostile);
    saveSchedule(schedule(siteId, DAY, DAY, 0x1));
    const QString base = QFileInfo(outside).absolutePath();
    const auto before = filesUnder(base);

    startEngine(fastParam());
    manager->addScheduleList(int(siteId));
    const QString folder = siteFolder(hostile);
    ASSERT_TRUE(waitFor([&] { return allCopied(folder, {&wanted}); })) << requestSummary();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), backupRoot);

    // The one new file is the copy, inside the backup folder; nothing appeared further up.
    auto after = filesUnder(base);
    for (const QString& f : before)
        after.erase(f);
    after.erase("site.db-journal");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(*after.begin(), QDir(base).relativeFilePath(folder + "/" + wanted.relativePath()));
    EXPECT_TRUE(QDir(TestEnvironment::homeDir()).entryList({"Dock*", "x_*"}).isEmpty());
    SCHEDULE_DB_ITEM r;
    ASSERT_TRUE(waitFor([&] { return row(siteId).lastbackupdate == DAY; }));
    r = row(siteId);
    EXPECT_EQ(QFileInfo(QString::fromUtf8(r.lastfilename)).absolutePath(), folder + "/20240115");
}
