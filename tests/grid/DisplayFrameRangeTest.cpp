// The recorded span, calendar, record-date and thumbnail requests of the selected view's site:
// from real folders, from folders whose indexes are damaged, and from a recorder's range cache.
#include "DisplayFrameFixture.h"

#include "CConfiguration.h"
#include "RecorderCacheFolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QtEndian>

using namespace DisplayFrameFixtures;

namespace {

const QDateTime kStart(QDate(2024, 1, 15), QTime(9, 30, 0));

// A site that records the calendar, record-date and thumbnail requests.
class RangeSite : public ShownSite
{
public:
    using ShownSite::ShownSite;
    std::vector<std::string> calls;
    void reqCalendar(int key) override { calls.push_back("calendar " + std::to_string(key)); }
    bool getCalendar(void* out) override
    {
        if (out)
            static_cast<CALENDARDATA*>(out)->monthKey = int(param.siteId);
        return true;
    }
    void prepareSnapshot() override { calls.push_back("prepare snapshot"); }
    void addSnapshot(int date, int time, int channel, bool flag, int value) override
    {
        calls.push_back("snapshot " + std::to_string(date) + " " + std::to_string(time) + " " + std::to_string(channel)
                        + (flag ? " on " : " off ") + std::to_string(value));
    }
    void requestSnapshot() override { calls.push_back("request snapshot"); }
    void prepareRecordDateInfo() override { calls.push_back("prepare record dates"); }
    void addRecordDateInfo(int a, int b, int c, int d) override
    {
        calls.push_back("record dates " + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d));
    }
    void requestRecordDateInfo() override { calls.push_back("request record dates"); }
};

// Writes a recorder's range file under the cache folder of the MAC text.
void writeRange(const QString& mac, QByteArray bytes)
{
    const QString folder = recorderCacheFolder(mac);
    QDir().mkpath(folder);
    QFile file(folder + "/global");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray range(int oldestDate, int oldestTime, int latestDate, int latestTime)
{
    QByteArray b(16, '\0');
    auto* p = reinterpret_cast<uchar*>(b.data());
    qToLittleEndian<qint32>(oldestDate, p);
    qToLittleEndian<qint32>(oldestTime, p + 4);
    qToLittleEndian<qint32>(latestDate, p + 8);
    qToLittleEndian<qint32>(latestTime, p + 12);
    return b;
}

// Channels 0 and 1 from 09:30:00; channel 1 starts 5 s later and ends 3 s later.
QString staggeredFolder(const QString& name)
{
    const QString root = TestEnvironment::makeTempDir(name);
    FolderPlan first = plan(root, {0}, 160, 96);
    first.durationSeconds = first.fileSeconds = 10;
    write(first);
    FolderPlan second = plan(root, {1}, 160, 96);
    second.start = second.start.addSecs(5);
    second.durationSeconds = second.fileSeconds = 8;
    return write(second);
}

QStringList indexesOf(const QString& folder)
{
    QStringList found;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.ttx")}, QDir::Files, QDir::Name))
        found << f.absoluteFilePath();
    return found;
}

} // namespace

TEST_F(DisplayFrameTest, TheRecordedSpanOfAFolderRunsFromItsFirstToItsLastRecordedMoment)
{
    tab->openFolderItem(1, QPoint(-1, -1), staggeredFolder(QStringLiteral("span")), kStart, 2, QString());
    QDateTime oldest = kStart.addDays(-1);
    QDateTime latest = kStart.addDays(1);
    // The span grows as the scan thread reads each channel's files: wait until it has read the
    // later channel too (a slow machine asks in between).
    ASSERT_TRUE(waitFor([&] {
        return tab->getOldestRecordedTime(oldest) && tab->getLatestRecordedTime(latest)
            && latest.time() >= QTime(9, 30, 12);
    })) << latest.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(oldest, QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)));
    EXPECT_EQ(oldest.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(latest.date(), QDate(2024, 1, 15));
    EXPECT_GE(latest.time(), QTime(9, 30, 12));
    EXPECT_LE(latest.time(), QTime(9, 30, 13));
    // The file site has no calendar: the request is taken, the copy holds no day.
    EXPECT_TRUE(tab->requestCalendar(20240101));
    CALENDARDATA calendar;
    EXPECT_TRUE(tab->getCalendar(12345, &calendar));
    EXPECT_EQ(calendar.count, 0);
}

TEST_F(DisplayFrameTest, DamagedIndexesGiveWhatIsReadableAndNothingBreaks)
{
    struct Case {
        const char* name;
        // What is done to the index files of the folder, in name order (channel 0, channel 1).
        std::function<void(const QStringList&)> damage;
        bool spanKnown;
    };
    auto truncateTo = [](const QString& path, qint64 size) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(size);
    };
    auto scribble = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray junk(int(qMin<qint64>(f.size(), 4000)), '\xa5');
        f.seek(f.size() / 3);
        f.write(junk);
    };
    const Case cases[] = {
        {"second index cut short", [&](const QStringList& ttx) { truncateTo(ttx.value(1), 100); }, true},
        {"second index scribbled over", [&](const QStringList& ttx) { scribble(ttx.value(1)); }, true},
        {"every index empty", [&](const QStringList& ttx) { for (const QString& p : ttx) truncateTo(p, 0); }, false},
        {"every index gone", [&](const QStringList& ttx) { for (const QString& p : ttx) QFile::remove(p); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = staggeredFolder(QStringLiteral("damaged%1").arg(n++));
        const QStringList ttx = indexesOf(folder);
        ASSERT_EQ(ttx.size(), 2);
        c.damage(ttx);

        TestFrame frame;
        frame.mSiteCloseWaitMs = 0;
        frame.resize(600, 400);
        frame.openFolderItem(1, QPoint(-1, -1), folder, kStart, 2, QString());
        ASSERT_EQ(frame.mWidgetList.size(), 2);
        const QDateTime unset(QDate(2000, 1, 1), QTime(0, 0));
        QDateTime oldest = unset;
        QDateTime latest = unset;
        if (c.spanKnown) {
            // Channel 0's intact index still tells its span.
            ASSERT_TRUE(waitFor([&] { return frame.getOldestRecordedTime(oldest); }));
            EXPECT_EQ(oldest, QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)));
            EXPECT_TRUE(frame.getLatestRecordedTime(latest));
            EXPECT_GE(latest.time(), QTime(9, 30, 9));
            IDPWidget* view = frame.mWidgetList[0];
            EXPECT_TRUE(waitFor([&] { return !view->getBottomText(UCScreenBottomMenu::DATETIME).isEmpty(); }));
        } else {
            // Once the folder is scanned the site knows no span: the defaults stay, no jump seeks.
            ASSERT_TRUE(waitFor([] { return CThreadLedger::running(CThreadLedger::SourceScan) == 0; }));
            EXPECT_FALSE(frame.getOldestRecordedTime(oldest));
            EXPECT_FALSE(frame.getLatestRecordedTime(latest));
            EXPECT_EQ(oldest, unset);
            EXPECT_EQ(latest, unset);
            QDateTime t = unset;
            EXPECT_FALSE(frame.requestPBGotoFirst(t));
            EXPECT_EQ(t, unset);
        }
        // Whatever is left plays or stands; the tab's queries and its closing keep working.
        QDateTime t;
        frame.getFocusedPlayTime(t);
        frame.requestPBPause();
        frame.requestPBContinue();
        frame.closeAll();
        EXPECT_TRUE(frame.mWidgetList.isEmpty());
    }
}

TEST_F(DisplayFrameTest, ARecordersSpanComesFromItsRangeCacheFile)
{
    auto* site = new RangeSite(5, OPENSITEPARAM::OPEN_PLAYBACK);
    site->param.mac = "00:1A:2B:3C:4D:5E";
    tab->setWidgetSelected(addView(site, 0));
    EXPECT_TRUE(recorderCacheFolder(QStringLiteral("00:1A:2B:3C:4D:5E")).endsWith(
        QStringLiteral("/cache/00_1A_2B_3C_4D_5E")));
    const QDateTime given(QDate(2023, 3, 3), QTime(3, 3, 3));

    struct Case {
        const char* name;
        QByteArray bytes; // empty: no file
        bool oldestResult, latestResult;
        QDateTime oldest, latest; // invalid: unchanged
    };
    const Case cases[] = {
        {"no cache file", {}, false, true, {}, {}},
        {"a whole range", range(20240110, 80000, 20240115, 235959), true, true,
         QDateTime(QDate(2024, 1, 10), QTime(8, 0, 0)), QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59))},
        {"latest date zero", range(20240110, 80000, 0, 0), true, true, {}, {}},
        {"shorter than 16 bytes", range(20240110, 80000, 20240115, 235959).left(12), true, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(recorderCacheFolder(QString::fromStdString(site->param.mac)) + "/global");
        if (!c.bytes.isEmpty())
            writeRange(QString::fromStdString(site->param.mac), c.bytes);
        QDateTime oldest = given;
        QDateTime latest = given;
        EXPECT_EQ(tab->getOldestRecordedTime(oldest), c.oldestResult);
        EXPECT_EQ(tab->getLatestRecordedTime(latest), c.latestResult);
        EXPECT_EQ(oldest, c.oldest.isValid() ? c.oldest : given);
        EXPECT_EQ(latest, c.latest.isValid() ? c.latest : given);
    }
    // Without a range file the jump to the last time seeks to now, the jump to the first seeks nothing.
    QFile::remove(recorderCacheFolder(QString::fromStdString(site->param.mac)) + "/global");
    QDateTime t;
    EXPECT_TRUE(tab->requestPBGotoLast(t));
    ASSERT_EQ(site->gotos.size(), 1u);
    EXPECT_LE(qAbs(t.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_FALSE(tab->requestPBGotoFirst(t));
    EXPECT_EQ(site->gotos.size(), 1u);
}

// The MAC text comes from the recorder: one that is no folder name reads and locks nothing,
// also not a range file where the path would have led.
TEST_F(DisplayFrameTest, AMacTextThatLeadsOutOfTheCacheHasNoRange)
{
    // The cache of other recorders is there, so a path through it resolves.
    QDir().mkpath(QDir::homePath() + "/" + appName + "/cache");
    const QString outside = QDir::homePath() + "/" + appName + "/escaped";
    QDir().mkpath(outside);
    QFile planted(outside + "/global");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
    planted.write(range(20240110, 80000, 20240115, 235959));
    planted.close();
    for (const char* mac : {"../escaped", "..", ".", "", "a\\b"}) {
        SCOPED_TRACE(mac);
        EXPECT_TRUE(recorderCacheFolder(QString::fromLatin1(mac)).isEmpty());
        auto* site = new RangeSite(5, OPENSITEPARAM::OPEN_PLAYBACK);
        site->param.mac = mac;
        tab->setWidgetSelected(addView(site, 0));
        const QDateTime given(QDate(2023, 3, 3), QTime(3, 3, 3));
        QDateTime oldest = given;
        QDateTime latest = given;
        EXPECT_FALSE(tab->getOldestRecordedTime(oldest));
        EXPECT_TRUE(tab->getLatestRecordedTime(latest));
        EXPECT_EQ(oldest, given);
        EXPECT_EQ(latest, given);
    }
    EXPECT_FALSE(QFile::exists(outside + "/global_locker"));
    EXPECT_FALSE(QFile::exists(QDir::homePath() + "/" + appName + "/global_locker"));
    QDir(outside).removeRecursively();
}

TEST_F(DisplayFrameTest, CalendarRecordDateAndThumbnailRequestsGoToTheSelectedSite)
{
    auto* seven = new RangeSite(7, OPENSITEPARAM::OPEN_PLAYBACK);
    EXPECT_FALSE(tab->requestCalendar(20240101));
    CALENDARDATA calendar;
    EXPECT_FALSE(tab->getCalendar(7, &calendar));
    tab->setWidgetSelected(addView(seven, 2));

    EXPECT_TRUE(tab->requestCalendar(20240101));
    EXPECT_TRUE(tab->getCalendar(12345, &calendar));
    EXPECT_EQ(calendar.monthKey, 7) << "always the selected view's site";

    // Snapshots queued by the tab are emptied by the thumbnail and record-date requests.
    auto queueSnapshot = [&] {
        QMutexLocker lock(&tab->mSnapShotMutex);
        tab->mSnapShotList.append(new SNAPSHOT);
    };
    queueSnapshot();
    tab->requestThumb({QDateTime(QDate(2024, 1, 15), QTime(9, 30, 5)), QDateTime(QDate(2024, 1, 16), QTime(23, 0, 0))});
    EXPECT_TRUE(tab->mSnapShotList.isEmpty());
    queueSnapshot();
    tab->prepareRecDateInfo();
    tab->addRecDateInfo(1, 2, 3, 4);
    EXPECT_TRUE(tab->mSnapShotList.isEmpty());
    queueSnapshot();
    tab->requestRecDateInfo();
    EXPECT_TRUE(tab->mSnapShotList.isEmpty());
    EXPECT_EQ(seven->calls, (std::vector<std::string>{
                                "calendar 20240101", "prepare snapshot", "snapshot 20240115 93005 2 off 3",
                                "snapshot 20240116 230000 2 off 3", "request snapshot", "prepare record dates",
                                "record dates 1234", "request record dates"}));

    // Record-date copies are freed one by one (a stranger is left alone) or all at once.
    RECDATEINFO info;
    info.count = 2;
    uint16_t entries[2] = {1, 2};
    info.entries = entries;
    tab->receiveRecDateInfo(&info);
    tab->receiveRecDateInfo(&info);
    RECDATEINFO* first = tab->mRecDateInfoList.first();
    RECDATEINFO stranger;
    tab->removeRecDateInfo(first);
    tab->removeRecDateInfo(first);
    tab->removeRecDateInfo(&stranger);
    EXPECT_EQ(tab->mRecDateInfoList.size(), 1);
    tab->removeRecDateInfo(nullptr);
    tab->removeRecDateInfo(nullptr);
    EXPECT_TRUE(tab->mRecDateInfoList.isEmpty());
}
