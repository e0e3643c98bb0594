// Replies no sound recorder sends, through a recorder site: oversized and short bodies, counts
// that are negative or larger than the body, texts that run past the end, channels of 64 and
// above, more list items than the tables hold. None may crash, hang, allocate without bound or
// reach the owner as if it were sound; the connection goes on serving the next request.
#include "CKeswinBackupSite.h"
#include "KeswinCodes.h"
#include "ReplyBytes.h"
#include "SiteFixture.h"

#include <QtEndian>

#include <algorithm>

using FAULT = CRecorderSimulator::FAULT;

namespace {

// A dynamic information body with the given oldest date.
Body dynamicInfo(uint32_t oldest)
{
    Body b;
    b.u8(0).u8(0).u32(0).fill(5).u16(2).fill(2, 'A').u16(0);
    b.u32(0).u32(0).u32(0).u32(0).u32(oldest).u8(0);
    return b;
}

} // namespace

class HostileReply : public SiteFixture
{
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        addRecording(3, 20240115, 83000, true, 100000);
        addRecording(3, 20240116, 83000, true, 1000);
    }

    // The keep-alive cycle is long enough that slow sanitizer builds never miss one.
    static constexpr int HOSTILE_KEEPALIVE_MS = 500;

    void start(CRecorderSimulator::Options o = {}, int keepAliveMs = HOSTILE_KEEPALIVE_MS)
    {
        startSimulator(o);
        openSite(siteParam(), keepAliveMs);
        ASSERT_TRUE(waitForLogin());
        int date = 0, time = 0;
        ASSERT_TRUE(waitFor([&] { return site->getLatestRecordedTime(date, time); }));
    }

    // A calendar request answered after everything sent before it: once its answer is in, the
    // hostile reply before it has been handled and the connection still works.
    void probe()
    {
        const std::size_t before = events.read([](RecorderEvents& e) { return e.calendars.size(); });
        site->reqCalendar(20240101);
        ASSERT_TRUE(events.waitFor([&](RecorderEvents& e) {
            return e.calendars.size() > before && e.calendars.back().monthKey == 20240101;
        })) << "the connection no longer answers";
        EXPECT_EQ(events.read([](RecorderEvents& e) { return e.calendars.back().days[14]; }), 1);
    }

    std::size_t indexCount()
    {
        return events.read([](RecorderEvents& e) { return e.fileIndexes.size(); });
    }

    std::size_t errorCount()
    {
        return events.read([](RecorderEvents& e) { return e.errors.size(); });
    }
};

TEST_F(HostileReply, BodyLengthsAboveTheLimitEndReadingWithOneError)
{
    const struct
    {
        const char* name;
        int64_t announced;
    } cases[] = {
        {"one byte above 5 MiB", 5 * 1024 * 1024 + 1},
        {"largest length field", 0xFFFFFFFFll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        sim->setFault({FAULT::OVERSIZED_BODY, c.announced, KESWIN::REQ_FILE_INDEX});
        site->requestFileIndex(3, 20240115);
        ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.errors.empty(); }));
        sim->setFault({});
        // Nothing more is read from this connection.
        site->reqCalendar(20240101);
        ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_RECORDED_MONTH, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(HOSTILE_KEEPALIVE_MS));
        events.read([](RecorderEvents& e) {
            ASSERT_EQ(e.errors.size(), 1u);
            EXPECT_EQ(e.errors[0].code, 10);
            EXPECT_EQ(e.errors[0].text, "Network Error.");
            EXPECT_TRUE(e.fileIndexes.empty());
            EXPECT_TRUE(e.calendars.empty());
        });
        closeSite();
        sim->stop();
        events.unseal();
        events.read([](RecorderEvents& e) {
            e.errors.clear();
            e.logins.clear();
        });
    }
}

TEST_F(HostileReply, BodyOfExactlyTheLimitIsReadWhole)
{
    start();
    Body b;
    b.u8(3).u16(0).fill(5 * 1024 * 1024 - 3, 0xEE);
    sim->setFault({FAULT::REPLACE_BODY, 0, KESWIN::REQ_FILE_INDEX, b.bytes});
    site->requestFileIndex(3, 20240115);
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.fileIndexes.empty(); }));
    sim->setFault({});
    EXPECT_TRUE(events.read([](RecorderEvents& e) { return e.fileIndexes[0].empty(); }));
    probe();
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(HostileReply, FileIndexesThatDoNotFitTheirBodyAreDropped)
{
    const struct
    {
        const char* name;
        CRecorderSimulator::Fault fault;
        int expectedLists;   // callbacks the reply makes
        int expectedEntries; // entries in that callback
    } cases[] = {
        {"count larger than the body", {FAULT::BAD_COUNTS, 1000}, 0, 0},
        {"count just one too large", {FAULT::BAD_COUNTS, 2}, 0, 0},
        {"negative count", {FAULT::REPLACE_BODY, 0, 0, Body().u8(3).u16(0xFFFB).bytes}, 1, 0},
        {"negative count with entries", {FAULT::REPLACE_BODY, 0, 0, Body().u8(3).u16(0x8000).fill(13).bytes}, 1, 0},
        {"body cut inside the count", {FAULT::SHORT_BODY, 2}, 0, 0},
        {"body cut inside an entry", {FAULT::SHORT_BODY, 3 + 6}, 0, 0},
        {"half a body", {FAULT::SHORT_BODY, 0}, 0, 0},
        {"empty body", {FAULT::REPLACE_BODY, 0, 0, {}}, 0, 0},
        {"channel 64", {FAULT::REPLACE_BODY, 0, 0, Body().u8(64).u16(1).u32(20240115).u32(83000).u8(1).u32(9).bytes}, 0, 0},
        {"channel 255", {FAULT::REPLACE_BODY, 0, 0, Body().u8(255).u16(0).bytes}, 0, 0},
        {"more bytes than the entries", {FAULT::REPLACE_BODY, 0, 0, Body().u8(3).u16(1).u32(20240115).u32(83000).u8(1).u32(9).fill(7).bytes}, 1, 1},
        {"garbage", {FAULT::GARBAGE_BODY}, -1, -1},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = indexCount();
        auto fault = c.fault;
        fault.code = KESWIN::REQ_FILE_INDEX;
        sim->setFault(fault);
        site->requestFileIndex(3, 20240115);
        probe(); // answered after the file index, which got the fault
        sim->setFault({});
        if (c.expectedLists < 0)
            continue; // whatever it reads as, it came and went without harm
        ASSERT_EQ(indexCount(), before + std::size_t(c.expectedLists));
        if (c.expectedLists) {
            EXPECT_EQ(events.read([](RecorderEvents& e) { return e.fileIndexes.back().size(); }),
                      std::size_t(c.expectedEntries));
        }
    }
    // The real answer is still understood.
    site->requestFileIndex(3, 20240116);
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) {
        return !e.fileIndexes.empty() && e.fileIndexes.back().size() == 1 && e.fileIndexes.back()[0].date == 20240116;
    }));
    EXPECT_EQ(errorCount(), 0u);
    EXPECT_TRUE(sim->violations().empty());
}

TEST_F(HostileReply, RecordedRangeKeepsItsLastSoundValues)
{
    const struct
    {
        const char* name;
        CRecorderSimulator::Fault fault;
    } cases[] = {
        {"text running past the end", {FAULT::REPLACE_BODY, 0, 0,
                                        Body().u8(0).u8(0).u32(0).fill(5).u16(30000).fill(10).bytes}},
        {"second text running past the end", {FAULT::REPLACE_BODY, 0, 0,
                                               Body().u8(0).u8(0).u32(0).fill(5).u16(0).u16(0x7FFF).bytes}},
        {"storage entries beyond the body", {FAULT::BAD_COUNTS, 100}},
        {"storage count negative", {FAULT::REPLACE_BODY, 0, 0, dynamicInfo(20200101).bytes}},
        {"cut before the dates", {FAULT::SHORT_BODY, 20}},
        {"garbage", {FAULT::GARBAGE_BODY}},
    };
    start({}, 2 * KEEPALIVE_MS); // the cycles ask for the range
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fault = c.fault;
        fault.code = KESWIN::REQ_DYNAMIC_INFO;
        if (std::string(c.name) == "storage count negative")
            fault.body.back() = 0x80; // i8 -128: no entries, the oldest date stands
        // The keep-alive cycle asks for the dynamic information on its own; the first of two
        // requests after the fault was set has surely been answered with it.
        const std::size_t asked = sim->requests(KESWIN::REQ_DYNAMIC_INFO).size();
        sim->setFault(fault);
        ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_DYNAMIC_INFO, asked + 2));
        probe();
        int date = 0, time = 0;
        site->getOldestRecordedTime(date, time);
        if (std::string(c.name) == "storage count negative") {
            EXPECT_EQ(date, 20200101);
            EXPECT_EQ(time, 0);
        } else if (std::string(c.name) != "garbage") {
            EXPECT_EQ(date, 20240115);
            EXPECT_EQ(time, 83000);
        }
        sim->setFault({});
        // Sound answers put it back.
        ASSERT_TRUE(waitFor([&] { return site->getOldestRecordedTime(date, time) && date == 20240115; }));
    }
    for (uint32_t code : {uint32_t(KESWIN::REQ_FIRST_DATETIME), uint32_t(KESWIN::REQ_LAST_DATETIME)}) {
        const std::size_t asked = sim->requests(code).size();
        sim->setFault({FAULT::SHORT_BODY, 7, code});
        ASSERT_TRUE(sim->waitForRequests(code, asked + 2));
        probe();
        int date = 0, time = 0;
        EXPECT_TRUE(site->getOldestRecordedTime(date, time));
        EXPECT_EQ(date, 20240115);
        EXPECT_TRUE(site->getLatestRecordedTime(date, time));
        EXPECT_EQ(date, 20240116);
        sim->setFault({});
    }
    EXPECT_EQ(errorCount(), 0u);
}

// A failed answer consumes its request; an unreadable one does not, so the readable answer that
// follows it still carries the month it answers.
TEST_F(HostileReply, CalendarAnswersAreMatchedToTheirRequests)
{
    start();
    const struct
    {
        const char* name;
        CRecorderSimulator::Fault fault;
        bool answered; // the month asked reaches the owner
    } cases[] = {
        {"cut to 3 bytes, then whole", {FAULT::SHORT_BODY_FIRST, 3}, true},
        {"cut in half, then whole", {FAULT::SHORT_BODY_FIRST, 0}, true},
        {"failed status", {FAULT::REPLACE_BODY, 0xF0990000, 0, Body().u32(0xFFFFFFFF).bytes}, false},
    };
    int answeredCount = 0;
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        c.fault.code = KESWIN::REQ_RECORDED_MONTH;
        sim->setFault(c.fault);
        site->reqCalendar(20231201);
        // A file index answered after it marks that the calendar's answers are handled.
        const std::size_t lists = indexCount();
        site->requestFileIndex(3, 20240116);
        ASSERT_TRUE(events.waitFor([&](RecorderEvents& e) { return e.fileIndexes.size() > lists; }));
        answeredCount += c.answered ? 1 : 0;
        EXPECT_EQ(events.read([](RecorderEvents& e) {
            return std::count_if(e.calendars.begin(), e.calendars.end(),
                                 [](const CALENDARDATA& d) { return d.monthKey == 20231201; });
        }), answeredCount);
        sim->setFault({});
        probe(); // would carry the wrong month if a request had been consumed by the wrong answer
    }
    // An answer nobody asked for reaches nobody.
    const std::size_t before = events.read([](RecorderEvents& e) { return e.calendars.size(); });
    ASSERT_EQ(sim->sendRaw(packet(KESWIN::ANS_RECORDED_MONTH, 1, Body().u32(1).bytes)), 1);
    const std::size_t lists = indexCount();
    site->requestFileIndex(3, 20240116); // answered after the raw bytes
    ASSERT_TRUE(events.waitFor([&](RecorderEvents& e) { return e.fileIndexes.size() > lists; }));
    EXPECT_EQ(events.read([](RecorderEvents& e) { return e.calendars.size(); }), before);
    probe();
    EXPECT_EQ(events.read([](RecorderEvents& e) { return e.calendars.size(); }), before + 1);
}

TEST_F(HostileReply, FileChunksOfUnknownChannelsOrWithoutHeaderAreDropped)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> body;
    } cases[] = {
        {"channel 64", Body().u8(64).u32(10).fill(10, 1).bytes},
        {"channel 200", Body().u8(200).u32(10).fill(10, 1).bytes},
        {"four bytes", Body().u8(3).u16(0).u8(0).bytes},
        {"no body", {}},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sim->sendRaw(packet(KESWIN::ANS_FILE_COPY, 1, c.body)), 1);
        probe();
        EXPECT_TRUE(events.read([](RecorderEvents& e) { return e.streams.empty(); }));
    }
    // A copy whose chunks name channel 70 instead of 3 delivers nothing.
    sim->setFault({FAULT::REPLACE_BODY, 0, KESWIN::REQ_FILE_COPY, Body().u8(70).u32(100000).fill(64).bytes});
    site->requestFileCopy(3, 20240115, 83000);
    ASSERT_TRUE(sim->waitForCopies(1));
    probe();
    sim->setFault({});
    EXPECT_TRUE(events.read([](RecorderEvents& e) { return e.streams.empty(); }));
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(HostileReply, StreamRepliesNamingUnknownChannelsAreDropped)
{
    start();
    const std::vector<std::vector<uint8_t>> packets = {
        packet(KESWIN::ANS_STREAM_DATA, 1, Body().u8(64).u8(0).fill(100).bytes),
        packet(KESWIN::ANS_STREAM_DATA, 1, Body().u8(255).u8(1).u32(0x0B000000).fill(7).bytes),
        packet(KESWIN::ANS_STREAM_DATA, 0xF0030002, Body().u8(99).bytes),
        packet(KESWIN::ANS_STREAM_DATA, 1, {}),
        packet(KESWIN::ANS_STREAM_SEQUENCE, 1, Body().u8(0xFF).u8(0).u32(7).bytes),
        packet(KESWIN::ANS_STREAM_SEQUENCE, 1, Body().u8(64).u8(0).u32(7).bytes),
        packet(KESWIN::ANS_STREAM_SEQUENCE, 1, Body().u8(1).bytes),
        packet(KESWIN::ANS_TIME_SEEK, 1, Body().u8(200).u32(0).bytes),
        packet(KESWIN::ANS_CHANNEL_END, 0xF00A0001, Body().u8(64).bytes),
        packet(KESWIN::ANS_CHANNEL_END, 0xF00A0001, {}),
        // A stream frame before any header: error 13 names the channel.
        packet(KESWIN::ANS_STREAM_DATA, 1, Body().u8(5).u8(1).u8(12).fill(3).u8(0).fill(4).fill(3).bytes),
        packet(0xAB123456, 1, Body().fill(1000, 7).bytes),
        packet(0xAA060005, 1, {}),
    };
    for (const auto& p : packets)
        ASSERT_EQ(sim->sendRaw(p), 1);
    probe();
    events.read([](RecorderEvents& e) {
        ASSERT_EQ(e.errors.size(), 1u);
        EXPECT_EQ(e.errors[0].code, 13);
        EXPECT_EQ(e.errors[0].channels, 5);
        EXPECT_TRUE(e.errors[0].nullText);
    });
}

TEST_F(HostileReply, TimeTablesWithMoreTablesThanRowsKeepTheFirstRows)
{
    start();
    auto* keswin = dynamic_cast<CKeswinBackupSite*>(site);
    ASSERT_NE(keswin, nullptr);
    std::atomic<int> ready{0};
    // The ready callback is the site's own; read the stored table once it fired.
    BACKUPSITEPARAM p = *site->getOpenSiteParam();
    p.timetableReadyCallback = [&] { ++ready; };
    site->Open(&p); // refreshes the site's callbacks, keeps its connection
    Body b;
    b.u8(130);
    for (int i = 0; i < 130; ++i)
        b.u8(uint32_t(i)).fill(1440, uint8_t(i + 1));
    ASSERT_EQ(sim->sendRaw(packet(KESWIN::ANS_TIMETABLE, 1, b.bytes)), 1);
    // Fewer tables than announced: dropped.
    Body shortTable;
    shortTable.u8(3).u8(0).fill(1440, 9);
    ASSERT_EQ(sim->sendRaw(packet(KESWIN::ANS_TIMETABLE, 1, shortTable.bytes)), 1);
    probe();
    EXPECT_EQ(ready, 1);
    auto table = std::make_unique<BACKUPTIMETABLEDATA>();
    site->getTimetable(table.get());
    EXPECT_EQ(table->count, BACKUPTIMETABLEDATA::ROWS);
    EXPECT_EQ(table->table[0][0], 1);
    EXPECT_EQ(table->table[127][1439], 128);
    EXPECT_EQ(sim->connectionCount(), 1);
}

// An unreadable login answer is no outcome: a readable one after it logs in, and without one the
// login limit ends the attempt with one failure and closes the connection. Either way the owner
// hears exactly one outcome.
TEST_F(HostileReply, LoginAnswersThatDoNotFitTheirLayoutAreDropped)
{
    constexpr int LOGIN_LIMIT_MS = 300;   // well below the keep-alive cycle
    constexpr int KEEPALIVE_MS = 1500;
    const struct
    {
        const char* name;
        int cameras;
        CRecorderSimulator::Fault fault;
        int loginCount;   // 1: accepted, 0: failed with code 9, -1: either
        int channelCount; // of an accepted login
    } cases[] = {
        {"cut short, then whole", 16, {FAULT::SHORT_BODY_FIRST, 10, KESWIN::REQ_LOGIN}, 1, 16},
        {"cut before the trailer, then whole", 16, {FAULT::SHORT_BODY_FIRST, 338, KESWIN::REQ_LOGIN}, 1, 16},
        {"wide cut short, then whole", 40, {FAULT::SHORT_BODY_FIRST, 20, KESWIN::REQ_LOGIN64}, 1, 40},
        {"cut short", 16, {FAULT::SHORT_BODY, 10, KESWIN::REQ_LOGIN}, 0, 0},
        {"cut before the trailer", 16, {FAULT::SHORT_BODY, 338, KESWIN::REQ_LOGIN}, 0, 0},
        {"channel text past the end", 16,
         {FAULT::REPLACE_BODY, 0, KESWIN::REQ_LOGIN, Body().u16(16).u8(0).fill(16 + 320).u8(1).u16(60000).fill(3).bytes},
         0, 0},
        {"garbage", 16, {FAULT::GARBAGE_BODY, 0, KESWIN::REQ_LOGIN}, -1, 0},
        {"wide count beyond the body", 40, {FAULT::BAD_COUNTS, 1000, KESWIN::REQ_LOGIN64}, 0, 0},
        {"wide count of 2^31 - 1", 40, {FAULT::BAD_COUNTS, 0x7FFFFFFF, KESWIN::REQ_LOGIN64}, 0, 0},
        {"wide count negative", 40, {FAULT::BAD_COUNTS, -1, KESWIN::REQ_LOGIN64}, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderSimulator::Options o;
        o.cameras = c.cameras;
        o.fault = c.fault;
        startSimulator(o);
        openSite(siteParam(), KEEPALIVE_MS, LOGIN_LIMIT_MS);
        ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.logins.empty() || !e.errors.empty(); }));
        const bool loggedIn = events.read([](RecorderEvents& e) { return !e.logins.empty(); });
        if (loggedIn) {
            // The session goes on: its follow-ups are answered, and past the login limit (the
            // first keep-alive cycle) no failure follows the login.
            int date = 0, time = 0;
            EXPECT_TRUE(waitFor([&] { return site->getLatestRecordedTime(date, time); }));
            EXPECT_TRUE(sim->waitForRequests(KESWIN::REQ_ALIVE, 1));
        } else {
            // Closed by the client once the limit passed; nothing was asked after the login.
            EXPECT_TRUE(waitFor([&] { return sim->openConnections() == 0; }));
            EXPECT_EQ(sim->requests(KESWIN::REQ_FIRST_DATETIME).size(), sim->requests(KESWIN::REQ_ALIVE).size());
        }
        events.read([&](RecorderEvents& e) {
            if (c.loginCount == 0 || (c.loginCount < 0 && e.logins.empty())) {
                ASSERT_EQ(e.errors.size(), 1u);
                EXPECT_EQ(e.errors[0].code, 9);
                EXPECT_EQ(e.errors[0].text, "Error  Login:Login Fail");
                EXPECT_TRUE(e.logins.empty());
            } else {
                ASSERT_EQ(e.logins.size(), 1u);
                EXPECT_TRUE(e.errors.empty());
                if (c.loginCount > 0) {
                    EXPECT_EQ(e.logins[0].channelCount, c.channelCount);
                }
            }
        });
        closeSite();
        sim->stop();
        events.unseal();
        events.read([](RecorderEvents& e) {
            e.errors.clear();
            e.logins.clear();
        });
    }
}

TEST_F(HostileReply, WideLoginWithMoreChannelsThanTheMasksHold)
{
    // 100 channels, every permission byte set: the masks hold channels 0 to 63.
    const int n = 100;
    Body b;
    b.u32(n).u8(0).fill(3 * n, 1).u8(0x80).u8(0).u8(0).u8(1);
    for (int c = 0; c < n; ++c)
        b.u32(uint32_t(c)).u32(0).u8(1).u8(0);
    for (int c = 0; c < n; ++c)
        b.u8(1).u16(300).fill(300, 'x'); // longer than a channel text may be
    b.u8(7);
    CRecorderSimulator::Options o;
    o.cameras = 64;
    o.fault = {FAULT::REPLACE_BODY, 0, KESWIN::REQ_LOGIN64, b.bytes};
    startSimulator(o);
    openSite(siteParam(), HOSTILE_KEEPALIVE_MS);
    ASSERT_TRUE(waitForLogin());
    events.read([](RecorderEvents& e) {
        EXPECT_EQ(e.logins[0].channelCount, 100);
        EXPECT_EQ(e.logins[0].permMask1, ~0ull);
        EXPECT_EQ(e.logins[0].permMask3, ~0ull);
        EXPECT_EQ(e.logins[0].permMask4, (1ull << 0) | (1ull << 31));
        EXPECT_EQ(e.logins[0].trailer, 7);
    });
}

TEST_F(HostileReply, DeviceInformationWithLongListsStillLogsIn)
{
    std::string text = "[DEVICE_INFO]\nCAM_MAX=16\nVOD_MULTI_SYNC_VER=3\nRECMODE_CAM=";
    for (int i = 0; i < 200; ++i)
        text += "CM,";
    text += "\nVLOSS_CAM=" + std::string(300, ',') + "1\nREC_ONOFF=" + std::string(2000, 'R');
    text += "\nMOTION_ARCAM=";
    for (int i = 0; i < 100; ++i)
        text += "1,";
    CRecorderSimulator::Options o;
    o.deviceInfoText = text + "\n" + std::string(3000, 'Z'); // longer than a text may be
    startSimulator(o);
    openSite(siteParam(), HOSTILE_KEEPALIVE_MS);
    ASSERT_TRUE(waitForLogin());
    EXPECT_EQ(errorCount(), 0u);
}
