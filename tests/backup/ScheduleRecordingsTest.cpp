// Scheduled backups of real recordings served by the recorder simulator: the recorder tells
// where its newest recording ends, so that a file of its latest day is copied once the recording
// has gone on for an hour past the file's start; and the demo's recordings, scheduled as a user
// would schedule them, are copied.
#include "BackupFolderWriter.h"
#include "EngineFixture.h"
#include "RecDemo.h"

namespace {

constexpr uint32_t LAST_DATETIME = 0x0BF00001;

class ScheduleRecordings : public EngineFixture
{
protected:
    // Serves what the writer made, and schedules every channel from the day on, all hours.
    void serve(const BackupFolderWriter& writer, const QString& name)
    {
        simRoot = writer.siteFolder();
        CRecorderSimulator::Options o;
        o.cameras = 4;
        startSimulator(o);
        siteId = addSite(name, "127.0.0.1", 4);
        SCHEDULE_DB_ITEM s = schedule(siteId, DAY, DAY, 0xF);
        s.timecontinue = 1;
        saveSchedule(s);
    }

    std::vector<const Recording*> written(const BackupFolderWriter& writer, int beforeTime)
    {
        for (const WrittenFile& f : writer.files()) {
            const QDateTime start = f.header.start();
            const int time = start.time().hour() * 10000 + start.time().minute() * 100 + start.time().second();
            Recording r{f.header.channel, DAY, time, true, readFile(f.path)};
            recordings.push_back(r);
            (time < beforeTime ? early : late).push_back(&recordings.back());
        }
        return early;
    }

    static constexpr int DAY = 20240520;
    long long siteId = 0;
    std::vector<const Recording*> early, late;
};

} // namespace

TEST_F(ScheduleRecordings, RecordingLongerThanAnHourIsCopiedWithoutWaitingForAnother)
{
    // One file from 10:00:00 to 11:05:00, the only recording: the recorder's last recorded time
    // is 11:04:59, an hour and more past the file's start.
    FolderPlan plan;
    plan.root = TestEnvironment::makeTempDir("long");
    plan.siteName = "Long";
    plan.channels = 1;
    plan.start = QDateTime(QDate(2024, 5, 20), QTime(10, 0, 0), Qt::UTC);
    plan.durationSeconds = plan.fileSeconds = 65 * 60;
    plan.audio = {RecAudioCodec::None};
    plan.width = 160;
    plan.height = 120;
    plan.fps = 1;
    plan.gop = 1;
    plan.bitrateKbps = 200;
    BackupFolderWriter writer;
    ASSERT_TRUE(writer.write(plan)) << writer.error().toStdString();
    ASSERT_EQ(writer.files().size(), 1u);
    ASSERT_GE(writer.files().front().size, MIB) << "too small to be scheduled";
    serve(writer, "Long");
    const std::vector<const Recording*> wanted = written(writer, 240000);

    startEngine(fastParam());
    manager->addScheduleList(int(siteId));
    ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Long"), wanted); }, 60000)) << requestSummary();
}

TEST_F(ScheduleRecordings, DemoRecordingsAreCopiedUpToAnHourBeforeTheirEnd)
{
    BackupFolderWriter writer;
    ASSERT_TRUE(writer.write(RecDemo::plan(TestEnvironment::makeTempDir("demo")))) << writer.error().toStdString();
    serve(writer, "Demo");
    // The recording ends at 11:12: files that start by 10:12 are copied, those of 11:10 wait.
    const std::vector<const Recording*> wanted = written(writer, 101200);
    ASSERT_EQ(wanted.size(), 12u);

    startEngine(fastParam());
    manager->addScheduleList(int(siteId));
    ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Demo"), wanted); }, 120000)) << requestSummary();
    const std::size_t asked = sim->requests(LAST_DATETIME).size();
    ASSERT_TRUE(sim->waitForRequests(LAST_DATETIME, asked + 2, waitLimit(kEngineWaitMs)));
    EXPECT_EQ(filesUnder(siteFolder("Demo")), pathsOf(wanted)) << "a file of the recording going on was copied";
    EXPECT_EQ(late.size(), 8u) << "the demo records on after 10:03";
}
