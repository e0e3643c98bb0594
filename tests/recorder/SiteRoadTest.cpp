// The whole road of a backup through a recorder site against the recorder simulator: login,
// recorded range, calendar, file indexes, several copies at once in chunks, and the bytes that
// arrive compared with the recorder's files.
#include "CKeswinBackupSite.h"
#include "KeswinCodes.h"
#include "SiteFixture.h"

#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <utility>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using FAULT = CRecorderSimulator::FAULT;

namespace {

// Brings a listed file and a written recording to the same tuple, so that the two sets can be
// compared directly. Any nonzero flag corresponds to d.
std::tuple<int, int, int, bool, uint32_t> key(const FILE_INDEX& f)
{
    return {f.channel, f.date, f.time, f.flag != 0, f.size};
}

// The first recording of SetUp gives (0, 20240115, 83000, true, 300001). The size is narrowed to
// the 32 bits a file index holds.
std::tuple<int, int, int, bool, uint32_t> key(const Recording& r)
{
    return {r.channel, r.date, r.time, r.d, uint32_t(r.size)};
}

} // namespace

class SiteRoad : public SiteFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: it creates the folder the recordings are written to.
        SiteFixture::SetUp();
        // Four channels over two days of one month and a day of the next; sizes that are not
        // multiples of the chunk size, a file of one chunk and an empty one.
        addRecording(0, 20240115, 83000, true, 300001);
        // Tests pick recordings by position: these seven take 0 to 6, and those a test adds start
        // at 7. A new entry belongs at the end.
        addRecording(0, 20240115, 93000, false, 65536);
        addRecording(1, 20240115, 83000, true, 211111);
        addRecording(2, 20240115, 120000, true, 1);
        addRecording(5, 20240116, 0, false, 150000);
        addRecording(5, 20240115, 235959, true, 0);
        addRecording(1, 20240203, 101010, true, 4096);
    }
};

// One connection carries everything from login to closing, in the order a backup takes. Later
// steps build on earlier ones, such as the chunk callback that stays installed for the second set
// of copies.
TEST_F(SiteRoad, OpensLogsInListsAndCopiesSeveralChannelsAtOnce)
{
    CRecorderSimulator::Options o;
    o.chunkSize = 64 * 1024;
    o.cameras = 8;
    // 0x2D is binary 101101. Channel 1 is not in it, yet its files are expected in the index and
    // as a copy below, so the mask is something the login reports and not a filter on what the
    // simulator serves.
    o.permissionMask = 0x2D; // channels 0, 2, 3, 5
    startSimulator(o);
    openSite();

    ASSERT_TRUE(waitForLogin());
    events.read([](RecorderEvents& e) {
        ASSERT_EQ(e.logins.size(), 1u);
        EXPECT_EQ(e.logins[0].success, 1);
        EXPECT_EQ(e.logins[0].channelCount, 8);
        EXPECT_EQ(e.logins[0].permMask4 & 0xFFFFFFFFu, 0x2Du);
        EXPECT_EQ(e.logins[0].permMask1, 0x2Du);
    });

    // The recorded range follows the login on its own.
    int date = 0, time = 0;
    // The query only tells what has already arrived and returns false until then, so it is
    // repeated.
    ASSERT_TRUE(waitFor([&] { return site->getLatestRecordedTime(date, time); }));
    EXPECT_EQ(date, 20240203);
    EXPECT_EQ(time, 101010);
    ASSERT_TRUE(waitFor([&] { return site->getOldestRecordedTime(date, time); }));
    EXPECT_EQ(date, 20240115);
    EXPECT_EQ(time, 83000);

    // Two months asked back to back come back in order with their month keys.
    site->reqCalendar(20240101);
    site->reqCalendar(20240201);
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return e.calendars.size() == 2; }));
    events.read([](RecorderEvents& e) {
        EXPECT_EQ(e.calendars[0].monthKey, 20240101);
        EXPECT_EQ(e.calendars[1].monthKey, 20240201);
        // Day d sits at index d - 1. The loop runs to 31 for February as well, where the places
        // beyond the month's end must be 0.
        for (int d = 1; d <= 31; ++d) {
            EXPECT_EQ(e.calendars[0].days[d - 1], (d == 15 || d == 16) ? 1 : 0) << d;
            EXPECT_EQ(e.calendars[1].days[d - 1], d == 3 ? 1 : 0) << d;
        }
    });

    // File index of each channel and day.
    const int channels[] = {0, 1, 2, 5};
    const int days[] = {20240115, 20240116, 20240203};
    for (int c : channels)
        for (int d : days)
            site->requestFileIndex(c, d);
    // Four channels times three days make twelve replies, and days without a recording count too:
    // channel 0 has nothing on 20240203 but still gets its empty list.
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return e.fileIndexes.size() == 12; }));
    // Multisets make the order of the replies irrelevant but still catch a file that is listed
    // twice.
    std::multiset<std::tuple<int, int, int, bool, uint32_t>> listed, expected;
    events.read([&](RecorderEvents& e) {
        for (const auto& list : e.fileIndexes)
            for (const auto& f : list) {
                listed.insert(key(f));
                EXPECT_EQ(f.name[0], 0);
                EXPECT_EQ(f.path[0], 0);
            }
    });
    for (const auto& r : recordings)
        expected.insert(key(r));
    EXPECT_EQ(listed, expected);

    // One copy per channel at a time, all at once; each channel closed when its file is whole,
    // from the callback, as the schedule unit does.
    std::atomic<int> closes{0};
    // Installed before the first request, so that no chunk can arrive unseen.
    events.onChunk = [&](int channel, const RecorderEvents::Stream& s) {
        if (s.complete()) {
            site->closeChannel(channel);
            ++closes;
        }
    };
    // Channels 0, 1, 2 and 5, one file each, because streams are kept by channel and two files at
    // once on one channel would mix.
    const Recording* first[] = {&recordings[0], &recordings[2], &recordings[3], &recordings[4]};
    for (const Recording* r : first)
        site->requestFileCopy(r->channel, r->date, r->time);
    ASSERT_TRUE(events.waitFor([&](RecorderEvents& e) {
        // Looks the channel up with count first, so that asking does not create an empty stream.
        for (const Recording* r : first)
            if (!e.streams.count(r->channel) || !e.streams[r->channel].complete())
                return false;
        return true;
    }));
    events.read([&](RecorderEvents& e) {
        for (const Recording* r : first) {
            const auto& s = e.streams[r->channel];
            EXPECT_EQ(s.total, r->size) << r->channel;
            EXPECT_EQ(RecorderEvents::sha256(s.bytes), RecorderEvents::sha256(r->bytes)) << r->channel;
            EXPECT_LE(s.largestChunk, 64 * 1024);
            // The size divided by 65536 and rounded up, but at least one: 300001 bytes give 5
            // chunks, 211111 give 4, 150000 give 3 and the single byte gives 1.
            EXPECT_EQ(s.chunks, int(std::max<std::size_t>(1, (r->size + 65535) / 65536)));
        }
    });
    ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_CLOSE_CHANNELS, 4));

    // The next files of channels 0 and 5: the empty one arrives as one chunk without data.
    events.read([](RecorderEvents& e) {
        // The next copies reuse channels 0 and 5, so their old bytes have to go before the new
        // requests.
        e.streams.clear();
    });
    site->requestFileCopy(0, 20240115, 93000);
    site->requestFileCopy(5, 20240115, 235959);
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) {
        // For the empty file the arrival of its one chunk is the sign that it is over, as there
        // are no bytes to wait for.
        return e.streams.count(0) && e.streams[0].complete() && e.streams.count(5) && e.streams[5].chunks == 1;
    }));
    events.read([&](RecorderEvents& e) {
        EXPECT_EQ(RecorderEvents::sha256(e.streams[0].bytes), RecorderEvents::sha256(recordings[1].bytes));
        EXPECT_EQ(e.streams[5].total, 0u);
        // The chunk comes with a null data pointer, so a receiver must accept null and must not
        // take it for an error.
        EXPECT_EQ(e.streams[5].nullChunks, 1);
        EXPECT_EQ(e.streamLastArgument, -1);
    });

    // Closing comes before the last checks, so that errors, connections and requests are final
    // when they are read.
    closeSite();
    EXPECT_EQ(events.lateCalls(), 0);
    EXPECT_TRUE(events.read([](RecorderEvents& e) { return e.errors.empty(); }));
    ASSERT_TRUE(sim->waitForOpenConnections(0));
    EXPECT_EQ(sim->connectionCount(), 1);
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sim->violations().empty()) << sim->violations().front();
    // Every close named exactly the channel whose copy was complete.
    for (const auto& r : sim->requests(KESWIN::REQ_CLOSE_CHANNELS)) {
        // Asserted because the next line reads the byte at index 4.
        ASSERT_EQ(r.body.size(), 6u);
        EXPECT_EQ(r.body[4], 1);
    }
}

// Channels from 32 up do not fit into a 32-bit mask, so this recorder needs the 64-bit login. Two
// copies on high channels show that the number survives the request, the data and the close.
TEST_F(SiteRoad, SixtyFourChannelRecorderLogsInWithTheWideFormsAndCopiesAHighChannel)
{
    addRecording(47, 20240115, 110000, true, 70000);
    addRecording(63, 20240115, 110000, false, 1000);
    CRecorderSimulator::Options o;
    o.cameras = 64;
    // The shifted values have to be 64 bits wide: shifting a plain int by 47 or 63 is undefined.
    o.permissionMask = (1ull << 47) | (1ull << 63) | 1;
    o.multiSyncVersion = 2; // closes go one request per channel
    o.chunkSize = 0;        // the largest chunks a recorder may send
    startSimulator(o);
    openSite();
    ASSERT_TRUE(waitForLogin());
    events.read([](RecorderEvents& e) {
        EXPECT_EQ(e.logins[0].channelCount, 64);
        EXPECT_EQ(e.logins[0].permMask1, (1ull << 47) | (1ull << 63) | 1);
        EXPECT_EQ(e.logins[0].permMask4, 1u) << "the bitmap covers channels 0 to 31 only";
    });
    // Exactly one login in the wide form and none in the narrow one, so the site chose the form
    // without trying the other first.
    EXPECT_EQ(sim->requests(KESWIN::REQ_LOGIN64).size(), 1u);
    EXPECT_TRUE(sim->requests(KESWIN::REQ_LOGIN).empty());

    events.onChunk = [&](int channel, const RecorderEvents::Stream& s) {
        if (s.complete())
            site->closeChannel(channel);
    };
    site->requestFileCopy(47, 20240115, 110000);
    site->requestFileCopy(63, 20240115, 110000);
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) {
        return e.streams.count(47) && e.streams[47].complete() && e.streams.count(63)
            && e.streams[63].complete();
    }));
    events.read([&](RecorderEvents& e) {
        // The seven recordings of SetUp come first, so the two added here are at 7 and 8.
        EXPECT_EQ(RecorderEvents::sha256(e.streams[47].bytes), RecorderEvents::sha256(recordings[7].bytes));
        EXPECT_EQ(RecorderEvents::sha256(e.streams[63].bytes), RecorderEvents::sha256(recordings[8].bytes));
        // 70000 bytes would need two chunks of 64 KiB; arriving as one shows that larger chunks
        // pass whole.
        EXPECT_EQ(e.streams[47].chunks, 1);
    });
    ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_CLOSE_CHANNEL, 2));
    EXPECT_TRUE(sim->requests(KESWIN::REQ_CLOSE_CHANNELS).empty());
    closeSite();
    EXPECT_TRUE(sim->violations().empty()) << sim->violations().front();
}

// A recorder that does not support the device information request must still be usable: the site
// asks once, does not repeat the question and goes on with the narrow login.
TEST_F(SiteRoad, RecorderWithoutDeviceInformationIsLoggedIntoAtOnce)
{
    CRecorderSimulator::Options o;
    o.fault.kind = FAULT::DEVICE_INFO_UNSUPPORTED;
    startSimulator(o);
    openSite();
    ASSERT_TRUE(waitForLogin());
    EXPECT_EQ(sim->requests(KESWIN::REQ_DEVICE_INFO).size(), 1u);
    EXPECT_EQ(sim->requests(KESWIN::REQ_LOGIN).size(), 1u);
    closeSite();
    EXPECT_TRUE(sim->violations().empty());
}

// A file index or file copy the recorder refuses reaches the owner as a refusal, with the
// reply's status; the connection goes on.
TEST_F(SiteRoad, RefusedIndexesAndCopiesAreToldToTheOwner)
{
    const struct
    {
        const char* name;
        // The fault's fields are its kind, its value and the request it applies to.
        CRecorderSimulator::Fault fault;
        std::function<void(IBackupSite*)> ask;
        uint32_t reply, status;
        int channel;
    } cases[] = {
        {"index refused without a body", {FAULT::REPLACE_BODY, 0xF0060001, KESWIN::REQ_FILE_INDEX},
         [](IBackupSite* s) { s->requestFileIndex(0, 20240115); }, KESWIN::ANS_FILE_INDEX, 0xF0060001, -1},
        {"copy of a file not there", {}, [](IBackupSite* s) { s->requestFileCopy(1, 20240115, 10000); },
         KESWIN::ANS_FILE_COPY, CRecorderSimulator::STATUS_NO_SUCH_FILE, 1},
    };
    startSimulator();
    openSite();
    ASSERT_TRUE(waitForLogin());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->setFault(c.fault);
        // The second case needs no fault: channel 1 has no recording at 10000 on that day, so the
        // simulator refuses by itself.
        c.ask(site);
        ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.refusals.empty(); }));
        sim->setFault({});
        // Takes the list out and leaves it empty, so the next case waits for its own refusal and
        // not for this one.
        const auto refusals = events.read([](RecorderEvents& e) { return std::exchange(e.refusals, {}); });
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].reply, c.reply);
        EXPECT_EQ(refusals[0].status, c.status);
        EXPECT_EQ(refusals[0].channel, c.channel);
    }
    // Still logged in and answering.
    site->requestFileIndex(0, 20240115);
    // Channel 0 has two recordings on that day, at 83000 and 93000.
    EXPECT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.fileIndexes.empty() && e.fileIndexes.back().size() == 2; }));
    // Just one index in all: the refused one was not also delivered as an empty list, which an
    // owner would read as a day without recordings.
    EXPECT_TRUE(events.read([](RecorderEvents& e) { return e.errors.empty() && e.fileIndexes.size() == 1; }));
    closeSite();
    EXPECT_TRUE(sim->violations().empty());
}

// Three requests go out without waiting for replies. Each answer has to keep its own month
// although others are still outstanding; March has no recordings and must still be answered.
TEST_F(SiteRoad, AnswersThatComeLateStillArriveInOrder)
{
    CRecorderSimulator::Options o;
    o.fault.kind = FAULT::SLOW_ANSWERS;
    o.fault.value = 30;
    startSimulator(o);
    openSite();
    ASSERT_TRUE(waitForLogin());
    for (int month : {20240101, 20240201, 20240301})
        site->reqCalendar(month);
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return e.calendars.size() == 3; }));
    events.read([](RecorderEvents& e) {
        EXPECT_EQ(e.calendars[0].monthKey, 20240101);
        EXPECT_EQ(e.calendars[1].monthKey, 20240201);
        EXPECT_EQ(e.calendars[2].monthKey, 20240301);
        EXPECT_EQ(e.calendars[2].days[0], 0);
    });
}

// Collects all log output of a successful and a refused login and searches it for the password.
// The dropped reply in between makes sure that something is logged at all.
TEST_F(SiteRoad, PasswordNeverReachesTheLog)
{
    // Qt takes a plain function pointer as handler, so the lambda cannot capture anything and
    // reaches these through static storage.
    static std::mutex lock;
    static std::vector<std::string> messages;
    // Statics outlive the test, so a repeated run in the same process would start with old
    // messages.
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Messages can come from the service's or the site's threads as well as from this one.
            std::lock_guard<std::mutex> guard(lock);
            messages.push_back(text.toStdString());
        });
    // Switches on every level of these categories, so that detailed messages are searched too.
    QLoggingCategory::setFilterRules(QStringLiteral("vantor.*=true"));

    CRecorderSimulator::Options o;
    o.user = "operator";
    o.password = "Tr0ub4dor&3";
    startSimulator(o);
    // A good login with replies that are dropped and logged, then a refused one.
    openSite();
    ASSERT_TRUE(waitForLogin());
    sim->setFault({FAULT::SHORT_BODY, 2, KESWIN::REQ_FILE_INDEX});
    site->requestFileIndex(0, 20240115);
    site->reqCalendar(20240101); // answered after the file index
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.calendars.empty(); }));
    closeSite();
    sim->setFault({});
    // closeSite sealed the events; the second site's callbacks are expected again.
    events.unseal();
    auto p = siteParam();
    // Differs only in its last character, so the one search below finds either password in a
    // message.
    p.password = "Tr0ub4dor&4";
    openSite(p);
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.errors.empty(); }));
    closeSite();

    // Restored before the messages are read, so that later tests log as usual and nothing more is
    // added to the list.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_FALSE(messages.empty()) << "the dropped reply is logged";
    for (const auto& m : messages)
        EXPECT_EQ(m.find("Tr0ub4dor"), std::string::npos) << m;
}
