// What a schedule that reaches far back asks of the recorder: each day before the recorder's
// latest is listed once a run on each channel, a listing asks for a bounded number of days, and
// later listings ask only for the days that can still change; the latest days come first, and
// the last backup moves only past days with nothing left to copy.
#include "EngineFixture.h"

#include "CRequestReader.h"

#include <QDate>

namespace {

constexpr int OLDEST = 20230101, LATEST = 20230331;
constexpr int CHANNELS = 16;

int dateValue(const QDate& d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// (date, channel) of every file-index request from the given one on.
std::vector<std::pair<int, int>> asked(const CRecorderSimulator& sim, std::size_t from = 0)
{
    std::vector<std::pair<int, int>> out;
    const auto requests = sim.requests(REQ_FILE_INDEX);
    for (std::size_t i = from; i < requests.size(); ++i) {
        CRequestReader in(requests[i].body);
        in.u16();
        in.u8();
        const int channel = int(in.u8());
        out.emplace_back(int(in.u32()), channel);
    }
    return out;
}

} // namespace

class ScheduleListingLoad : public EngineFixture
{
};

TEST_F(ScheduleListingLoad, EarlierDaysAreListedOnceAndEachListingIsBounded)
{
    // Three months recorded; the schedule starts in 2000 and continues.
    const std::vector<const Recording*> copied = {&addRecording(0, OLDEST, 80000, true, MIB + 100),
                                                  &addRecording(3, 20230215, 80000, true, MIB + 200)};
    addRecording(0, LATEST, 120000, true, MIB + 300); // the one being recorded
    CRecorderSimulator::Options o;
    o.fault = {FAULT::PACED_ANSWERS, 1}; // answers come one at a time: a burst shows as a queue
    startSimulator(o);
    const long long site = addSite("Far", "127.0.0.1", CHANNELS);
    SCHEDULE_DB_ITEM s = schedule(site, 20000106, 20000106, 0xFFFF);
    s.timecontinue = 1;
    saveSchedule(s);
    SCHEDULE_ENGINE_PARAM p = fastParam();
    // Keep-alive answers queue behind the paced ones: with the short cycle a busy machine would
    // take them for a dead connection and start over.
    p.keepAliveMs = 5000;
    startEngine(p);
    manager->addScheduleList(int(site));

    // Every (day, channel) from the recorder's oldest day to the day after its latest.
    std::set<std::pair<int, int>> all;
    const QDate first(2023, 1, 1), last(2023, 4, 1);
    for (QDate d = first; d <= last; d = d.addDays(1))
        for (int c = 0; c < CHANNELS; ++c)
            all.insert({dateValue(d), c});
    ASSERT_TRUE(waitFor([&] {
        const auto a = asked(*sim);
        return std::set<std::pair<int, int>>(a.begin(), a.end()) == all;
    })) << requestSummary();
    const std::size_t listed = sim->requests(REQ_FILE_INDEX).size();
    // Three more listings of the days that can still change: the latest and the next.
    ASSERT_TRUE(waitForListings(2 * CHANNELS, 3)) << requestSummary();

    std::map<std::pair<int, int>, int> times;
    for (const auto& pair : asked(*sim))
        ++times[pair];
    for (const auto& [pair, n] : times) {
        if (pair.first < LATEST) {
            EXPECT_EQ(n, 1) << pair.first << " channel " << pair.second << " listed again";
        }
    }
    for (const auto& [date, channel] : asked(*sim, listed))
        EXPECT_GE(date, LATEST) << "a day that cannot change was listed again";
    // A listing: the latest day and the next on every channel, and 128 earlier pairs; room for a
    // keep-alive's requests besides.
    EXPECT_LE(sim->mostWaitingRequests(), std::size_t(128 + 2 * CHANNELS + 8)) << requestSummary();
    EXPECT_TRUE(waitFor([&] { return allCopied(siteFolder("Far"), copied); })) << requestSummary();
}

TEST_F(ScheduleListingLoad, LatestDaysAreListedAndCopiedFirstThenBackInTime)
{
    const Recording& old = addRecording(0, OLDEST, 80000, true, MIB + 100);
    const Recording& recent = addRecording(5, 20230329, 80000, true, MIB + 200);
    addRecording(0, LATEST, 120000, true, MIB + 300); // the one being recorded
    CRecorderSimulator::Options o;
    o.fault = {FAULT::PACED_ANSWERS, 1};
    startSimulator(o);
    const long long site = addSite("Far", "127.0.0.1", CHANNELS);
    SCHEDULE_DB_ITEM s = schedule(site, 20000106, 20000106, 0xFFFF);
    s.timecontinue = 1;
    saveSchedule(s);
    startEngine(fastParam());
    manager->addScheduleList(int(site));

    const QString folder = siteFolder("Far");
    ASSERT_TRUE(waitFor([&] { return allCopied(folder, {&old, &recent}); }, 60000)) << requestSummary();

    // The first listing: the latest day and the next, and the 8 days before them on every channel.
    const auto pairs = asked(*sim);
    const std::size_t first = std::size_t(2 + 8) * CHANNELS;
    ASSERT_GE(pairs.size(), first);
    for (std::size_t i = 0; i < first; ++i)
        EXPECT_GE(pairs[i].first, 20230323) << "request " << i << " asked for an old day first";
    // The days before the latest then go back in time, listing after listing (a pair asked again
    // because its answer was late does not count).
    int previous = INT_MAX;
    std::set<std::pair<int, int>> seen;
    for (const auto& [date, channel] : pairs) {
        if (date >= LATEST || !seen.insert({date, channel}).second)
            continue;
        EXPECT_LE(date, previous) << date << " channel " << channel << " came after a later day";
        previous = std::min(previous, date);
    }
    // The recent file was copied before the old one was asked for.
    const auto copies = sim->copies();
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies.front().date, recent.date) << requestSummary();

    // The row moved only once nothing before the recent file was left to copy: the old file
    // was not passed over, and the row names the recent one.
    ASSERT_TRUE(waitFor([&] { return row(site).lastbackupdate == recent.date; })) << row(site).lastbackupdate;
    EXPECT_EQ(row(site).lastbackuptime, recent.time);
}
