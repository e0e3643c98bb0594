// The reply side of the protocol client, fed whole replies by hand: login layouts and masks, the
// recorded range, file indexes, file chunks, calendars, the recorder's identity and state, and the
// stream replies with their per-channel state.
#include "CBackupSource_Keswin.h"
#include "CReplyCorpus.h"
#include "CReplyFramer.h"
#include "INetworkService.h"
#include "KeswinCodes.h"
#include "LoopbackPeer.h"
#include "RecorderEvents.h"
#include "ReplyBytes.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDate>

#include <array>
#include <fstream>
#include <memory>
#include <thread>

using Type = IBackupSource::TYPE;

namespace {

// Feeds hand-built replies to the protocol client and checks what its callbacks and getters
// report. make() builds a client of a chosen type whose callbacks copy their data into the
// fixture's vectors or into RecorderEvents; feed() wraps a body in a packet header and hands it to
// parse(), and the tests look at the results straight afterwards. The recorded data outlives the
// client, so a test that calls make() again either clears it or counts on from it. The keep-alive
// test opens a real connection instead, and the last two tests bring in the framer that cuts a
// byte sequence into packets.
struct Frame
{
    int channel, width, height, date, time, millisecond, frameType, offset;
    std::vector<uint8_t> data;
};

struct Sound
{
    int channel, byte27, word25, byte28, kind;
    std::vector<uint8_t> data;
};

struct Raw
{
    int channel;
    std::vector<uint8_t> data;
    unsigned total;
    int last;
};

} // namespace

class ReplySide : public ::testing::Test
{
protected:
    // More than 32 bits wide on purpose: the callbacks carry an int, and the tests expect the low
    // 32 bits, 0x42.
    static constexpr uint64_t SITE_ID = 0xABCD00000042ull;
    // Also needs more than 32 bits, so the check on the error callback shows that the owner value
    // comes back whole.
    static constexpr uint64_t OWNER = 0x7777000011112222ull;

    void SetUp() override { ASSERT_TRUE(CreateNetworkService(&service)); }

    void TearDown() override
    {
        // The client was built with the service pointer, so it goes first.
        source.reset();
        DestroyNetworkService(&service);
    }

    // A connection that was never opened: replies are handed to parse() directly.
    CBackupSource_Keswin& make(Type type = IBackupSource::TYPE_MAIN, uint64_t mask = 0)
    {
        source = std::make_unique<CBackupSource_Keswin>(type, service);
        BACKUPSOURCEPARAM p;
        p.siteId = SITE_ID;
        p.owner = OWNER;
        p.host = "127.0.0.1";
        p.port = 9000;
        p.channelMask = mask;
        // Must stay ahead of the assignments below: bind() also sets backupStreamCallback, which
        // is then replaced, so chunks land in raws and events.streams stays empty.
        events.bind(p);
        p.videoCallback = [this](BACKUPVSTREAM* v) {
            frames.push_back({v->channel, v->width, v->height, v->date, v->time, v->millisecond, v->frameType,
                              v->offset, std::vector<uint8_t>(v->data, v->data + v->length)});
        };
        p.audioCallback = [this](BACKUPASTREAM* a) {
            sounds.push_back({a->channel, a->audioByte27, a->audioWord25, a->audioByte28, a->kind,
                              std::vector<uint8_t>(a->data, a->data + a->length)});
        };
        p.backupStreamCallback = [this](int channel, char* data, int length, unsigned total, int last) {
            // A null chunk becomes an empty vector without any pointer arithmetic; its length is
            // kept apart in nullChunkLength.
            raws.push_back({channel, data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>(),
                            total, last});
            if (!data)
                nullChunkLength = length;
        };
        p.timetableCallback = [this](BACKUPTIMETABLEDATA* t) {
            tableCount = t->count;
            // Flattens the table's four rows into one vector, so row r starts at index r *
            // MINUTES.
            tableRows.assign(&t->table[0][0], &t->table[0][0] + 4 * BACKUPTIMETABLEDATA::MINUTES);
        };
        p.replayCallback = [this](int code, int channel) { replays.emplace_back(code, channel); };
        p.publicInfoCallback = [this](RECORDER_IDENTITY* id) { identities.push_back(*id); };
        p.deviceStatusCallback = [this](RECORDER_STATUS* s) { statuses.push_back(*s); };
        p.dvrInfoCallback = [this](RECORDER_NOTICE* n) { notices.push_back(*n); };
        p.channelStateCallback = [this](int a, int b) { channelStates.emplace_back(a, b); };
        p.channelMaskCallback = [this](int n, int a, int b) { channelMasks.push_back({n, a, b}); };
        source->setParameters(p);
        return *source;
    }

    void feed(uint32_t code, uint32_t status, const std::vector<uint8_t>& body)
    {
        // This buffer is gone when feed() returns, so later checks rely on the copies the
        // callbacks made.
        auto bytes = packet(code, status, body);
        source->parse(reinterpret_cast<char*>(bytes.data()));
    }

    // A 32-channel login body with the given bitmaps.
    static std::vector<uint8_t> login32(int count, const uint8_t (&bitmaps)[4][4], uint8_t flag = 3, uint8_t trailer = 9)
    {
        Body b;
        // A two-byte count and the flag come first, then four bitmaps of four bytes. The tables
        // after them have 32 entries whatever the count says, so the whole body is 384 bytes.
        b.u16(uint32_t(count)).u8(flag);
        for (const auto& m : bitmaps)
            for (uint8_t byte : m)
                b.u8(byte);
        for (int c = 0; c < 32; ++c)
            b.u32(uint32_t(c)).u32(0).u8(0).u8(0);
        // Channels 0 and 1 carry one text each, the others none.
        b.u8(1).u16(4).text("CH01").u8(1).u16(4).text("CH02").fill(30);
        b.u8(trailer);
        return b.bytes;
    }

    int errorCount() { return events.read([](RecorderEvents& e) { return int(e.errors.size()); }); }

    INetworkService* service = nullptr;
    std::unique_ptr<CBackupSource_Keswin> source;
    RecorderEvents events;
    std::vector<Frame> frames;
    std::vector<Sound> sounds;
    std::vector<Raw> raws;
    // Starts at a value no test expects, so a 0 found later was really delivered; tableCount
    // starts at -1 for the same reason.
    int nullChunkLength = -99;
    int tableCount = -1;
    std::vector<uint8_t> tableRows;
    std::vector<std::pair<int, int>> replays;
    std::vector<RECORDER_IDENTITY> identities;
    std::vector<RECORDER_STATUS> statuses;
    std::vector<RECORDER_NOTICE> notices;
    std::vector<std::pair<int, int>> channelStates;
    std::vector<std::array<int, 3>> channelMasks;
};

// Bitmaps are read from the highest bit down: bit 7 of byte 0 is channel 0 and bit 0 of byte 3 is
// channel 31. In general, bit k of byte n stands for channel 8n + 7 - k.
TEST_F(ReplySide, LoginBitmapsGiveChannelMasks)
{
    const struct
    {
        uint8_t bitmap[4];
        uint64_t mask;
    } cases[] = {
        {{0x80, 0x00, 0x00, 0x01}, (1ull << 0) | (1ull << 31)},
        {{0x01, 0x00, 0x00, 0x00}, 1ull << 7},
        {{0x00, 0x80, 0x00, 0x00}, 1ull << 8},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFull},
        {{0x00, 0x00, 0x00, 0x00}, 0},
    };
    for (const auto& c : cases) {
        make();
        // The second and third bitmaps hold one bit each in different places, so swapped masks
        // would show: 0x40 in byte 0 is channel 1, and 0x02 in byte 3 is channel 24 + 6 = 30.
        const uint8_t bitmaps[4][4] = {
            {c.bitmap[0], c.bitmap[1], c.bitmap[2], c.bitmap[3]},
            {0x40, 0, 0, 0},
            {0, 0, 0, 0x02},
            {c.bitmap[3], c.bitmap[2], c.bitmap[1], c.bitmap[0]},
        };
        feed(KESWIN::ANS_LOGIN, 1, login32(16, bitmaps));
        events.read([&](RecorderEvents& e) {
            // An ASSERT inside a lambda leaves the lambda, not the test; here it keeps the index
            // below within the vector.
            ASSERT_EQ(e.logins.size(), 1u);
            const auto& r = e.logins[0];
            EXPECT_EQ(r.success, 1);
            EXPECT_EQ(r.channelCount, 16);
            EXPECT_EQ(r.flag, 3);
            EXPECT_EQ(r.trailer, 9);
            EXPECT_EQ(r.permMask1, c.mask);
            EXPECT_EQ(r.permMask2, 1ull << 1);
            EXPECT_EQ(r.permMask3, 1ull << 30);
            // The events live on through the next make(), so without this the next case would find
            // two logins.
            e.logins.clear();
        });
        EXPECT_FALSE(source->loggedIn()) << "the main connection never sets the logged-in flag";
    }
}

TEST_F(ReplySide, WideLoginTakesBitZeroOfEachChannelByte)
{
    make();
    // The mode must be set before the login arrives, because it decides how the body is read. It
    // belongs to the client object: the fresh one made further down is back in the 32-channel
    // layout.
    source->bypassParse("[DEVICE_INFO]\nCAM_MAX=40");
    ASSERT_TRUE(source->mode64());
    const int n = 40;
    Body b;
    // The count takes four bytes here, against two in the 32-channel layout, and the first three
    // masks come as a byte per channel.
    b.u32(n).u8(1);
    // Bit 1 is set in both values, so a test for a nonzero byte would wrongly report all 40
    // channels.
    for (int c = 0; c < n; ++c)
        b.u8(c % 3 == 0 ? 0x03 : 0x02); // only bit 0 counts
    // Only the last channel is set, which gives bit 39 and needs a mask wider than 32 bits.
    for (int c = 0; c < n; ++c)
        b.u8(c == 39 ? 1 : 0);
    for (int c = 0; c < n; ++c)
        b.u8(c >= 32 ? 1 : 0);
    // The fourth mask is still a packed bitmap even in this layout: the top bit of byte 3 is
    // channel 3 * 8 + 0 = 24.
    b.u8(0x00).u8(0x00).u8(0x00).u8(0x80); // bitmap: channel 24
    for (int c = 0; c < n; ++c)
        b.u32(0).u32(0).u8(0).u8(0);
    // A zero byte per channel means that no text follows for it.
    for (int c = 0; c < n; ++c)
        b.u8(0);
    b.u8(5);
    // The reply code does not choose the layout: the connection's mode does.
    feed(KESWIN::ANS_LOGIN, 1, b.bytes);
    // Channels 0, 3, 6 and so on up to 39, the ones given 0x03 above.
    uint64_t every3 = 0;
    for (int c = 0; c < n; c += 3)
        every3 |= 1ull << c;
    events.read([&](RecorderEvents& e) {
        ASSERT_EQ(e.logins.size(), 1u);
        EXPECT_EQ(e.logins[0].channelCount, 40);
        EXPECT_EQ(e.logins[0].permMask1, every3);
        EXPECT_EQ(e.logins[0].permMask2, 1ull << 39);
        EXPECT_EQ(e.logins[0].permMask3, 0xFFull << 32);
        EXPECT_EQ(e.logins[0].permMask4, 1ull << 24);
        EXPECT_EQ(e.logins[0].trailer, 5);
    });

    // And the wide code on a 32-channel connection is read in the 32-channel layout.
    make();
    const uint8_t bitmaps[4][4] = {{0x80, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    feed(KESWIN::ANS_LOGIN64, 1, login32(8, bitmaps));
    events.read([](RecorderEvents& e) {
        // The first login was not cleared, so this one is at index 1.
        ASSERT_EQ(e.logins.size(), 2u);
        EXPECT_EQ(e.logins[1].channelCount, 8);
        EXPECT_EQ(e.logins[1].permMask1, 1u);
    });
}

TEST_F(ReplySide, FailedLoginIsReportedEvenAfterANetworkError)
{
    make();
    source->sendNetworkError(10, "socket text");
    ASSERT_TRUE(source->errorReported());
    // An earlier network error silences further network errors but not a refused login, whose
    // status comes out as error code 6 even though the body is empty.
    feed(KESWIN::ANS_LOGIN, 0xF0010003, {});
    source->sendNetworkError(10, "again"); // reported once only
    events.read([](RecorderEvents& e) {
        ASSERT_EQ(e.errors.size(), 2u);
        EXPECT_EQ(e.errors[0].code, 10);
        EXPECT_EQ(e.errors[0].text, "Network Error.") << "the socket's own text is not passed on";
        EXPECT_EQ(e.errors[1].code, 6);
        EXPECT_EQ(e.errors[1].siteId, 0x42);
        EXPECT_EQ(e.errors[1].owner, (long long)OWNER);
    });
}

// For these two types sendNetworkError() neither calls back nor sets the reported flag.
TEST_F(ReplySide, ConnectionsForTimeTablesAndMonthsReportNoNetworkError)
{
    for (Type type : {IBackupSource::TYPE_TIMETABLE, IBackupSource::TYPE_MONTH}) {
        make(type);
        source->sendNetworkError(10, "");
        EXPECT_FALSE(source->errorReported());
    }
    EXPECT_EQ(errorCount(), 0);
}

TEST_F(ReplySide, FileIndexEntriesAndStatuses)
{
    make();
    Body b;
    // The body starts with the channel and a two-byte count; the entries are 13 bytes each: date,
    // time, flag and size. The entries carry no channel, so the 7 is copied into them.
    b.u8(7).u16(2);
    // Times are decimal hhmmss without leading zeros, so 83000 is 08:30:00.
    b.u32(20240115).u32(83000).u8(1).u32(0x00100000);
    b.u32(20240115).u32(235959).u8(0).u32(0xFFFFFFFF);
    feed(KESWIN::ANS_FILE_INDEX, 1, b.bytes);
    feed(KESWIN::ANS_FILE_INDEX, 1, Body().u8(7).u16(0).bytes);
    // Same body as the line before but with a refusing status: it must not call back, which leaves
    // two indexes from three replies.
    feed(KESWIN::ANS_FILE_INDEX, 0xF0030002, Body().u8(7).u16(0).bytes);
    events.read([](RecorderEvents& e) {
        ASSERT_EQ(e.fileIndexes.size(), 2u);
        ASSERT_EQ(e.fileIndexes[0].size(), 2u);
        const FILE_INDEX& a = e.fileIndexes[0][0];
        const FILE_INDEX& z = e.fileIndexes[0][1];
        EXPECT_EQ(a.channel, 7);
        EXPECT_EQ(a.date, 20240115);
        EXPECT_EQ(a.time, 83000);
        EXPECT_EQ(a.flag, 1);
        EXPECT_EQ(a.size, 0x00100000u);
        EXPECT_EQ(z.time, 235959);
        EXPECT_EQ(z.flag, 0);
        EXPECT_EQ(z.size, 0xFFFFFFFFu);
        EXPECT_TRUE(e.fileIndexes[1].empty()) << "count 0 still calls back";
    });
}

TEST_F(ReplySide, FileChunksAreCopiedForTheCall)
{
    make();
    // One byte of channel and four of total size come before the data. The data length is not
    // written anywhere; it is what remains of the body, here 8 - 5 = 3 bytes.
    feed(KESWIN::ANS_FILE_COPY, 1, Body().u8(2).u32(123456).text("abc").bytes);
    feed(KESWIN::ANS_FILE_COPY, 1, Body().u8(2).u32(10).bytes);
    feed(KESWIN::ANS_FILE_COPY, 0xF0060002, Body().u8(2).u32(10).text("x").bytes);
    // Three bytes are too few for the five-byte prefix, so this reply is dropped, as is the
    // refused one before it. Two of the four replies call back.
    feed(KESWIN::ANS_FILE_COPY, 1, Body().u8(2).u16(0).bytes);
    ASSERT_EQ(raws.size(), 2u);
    EXPECT_EQ(raws[0].channel, 2);
    EXPECT_EQ(raws[0].total, 123456u);
    EXPECT_EQ(raws[0].data, (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(raws[0].last, -1);
    EXPECT_TRUE(raws[1].data.empty());
    EXPECT_EQ(nullChunkLength, 0) << "an empty chunk comes as a null pointer and length 0";
}

TEST_F(ReplySide, CalendarsTakeTheMonthOfTheOldestRequest)
{
    make();
    // The answers carry no month, so the client matches them to its requests in order, and a
    // refused answer uses up a request as well.
    source->requestCalendar(20240101);
    source->requestCalendar(20240201);
    source->requestCalendar(20240301);
    // Bit 0 is day 1. Bit 31 is set too but has no day, so the count stays 1.
    feed(KESWIN::ANS_RECORDED_MONTH, 1, Body().u32(0x80000001).bytes);
    feed(KESWIN::ANS_RECORDED_MONTH, 0xF00F0001, Body().u32(0xFFFFFFFF).bytes);
    // Bits 1 and 30 stand for days 2 and 31.
    feed(KESWIN::ANS_RECORDED_MONTH, 1, Body().u32(0x40000002).bytes);
    feed(KESWIN::ANS_RECORDED_MONTH, 1, Body().u32(0x7FFFFFFF).bytes); // nobody asked
    events.read([](RecorderEvents& e) {
        ASSERT_EQ(e.calendars.size(), 2u);
        EXPECT_EQ(e.calendars[0].monthKey, 20240101);
        EXPECT_EQ(e.calendars[0].count, 1);
        for (int d = 1; d <= 31; ++d)
            EXPECT_EQ(e.calendars[0].days[d - 1], d == 1 ? 1 : 0) << "bit 31 never shows, day " << d;
        EXPECT_EQ(e.calendars[1].monthKey, 20240301) << "the refused answer consumed February";
        EXPECT_EQ(e.calendars[1].days[1], 1);
        EXPECT_EQ(e.calendars[1].days[30], 1);
    });
}

TEST_F(ReplySide, OldestRecordedTimeCombinesTheDynamicInformationAndTheFirstDateTime)
{
    auto dynamicInfo = [](uint32_t oldest) {
        Body b;
        // The 0xFFFF is read as a signed length of -1, so no text bytes follow it and the next
        // field starts right away.
        b.u8(0).u8(0).u32(0).fill(5).u16(3).text("DVR").u16(0xFFFF); // a negative length: no text
        // The fifth of these numbers is the oldest recorded date; the 2 after them announces the
        // two entries written below.
        b.u32(1).u32(2).u32(3).u32(4).u32(oldest).u8(2);
        for (int i = 0; i < 2; ++i)
            b.u8(1).u8(2).u8(3).u8(4).u32(5).u32(6).u16(2).text("HD").u16(0);
        return b.bytes;
    };
    make();
    int date = -1, time = -1;
    // The first date and time alone are not enough: the callback gets 0, 0 and the getter returns
    // false with the date cleared.
    feed(KESWIN::ANS_FIRST_DATETIME, 1, Body().u32(20240105).u32(93000).bytes);
    EXPECT_FALSE(source->getOldestRecordedTime(date, time)) << "no dynamic information yet";
    EXPECT_EQ(date, 0);
    // This date differs from the one in the first date and time, so the time of day cannot be used
    // and is reported as 0.
    feed(KESWIN::ANS_DYNAMIC_INFO, 1, dynamicInfo(20240101));
    EXPECT_TRUE(source->getOldestRecordedTime(date, time));
    EXPECT_EQ(date, 20240101);
    EXPECT_EQ(time, 0);
    // Now both dates are 20240105, so the stored time 93000 applies.
    feed(KESWIN::ANS_DYNAMIC_INFO, 1, dynamicInfo(20240105));
    EXPECT_TRUE(source->getOldestRecordedTime(date, time));
    EXPECT_EQ(time, 93000);
    feed(KESWIN::ANS_DYNAMIC_INFO, 0xF00F0001, dynamicInfo(20230101)); // refused: nothing
    // Unlike refused dynamic information, a refused first date and time does call back, with 0, 0.
    // That is the fourth entry expected below.
    feed(KESWIN::ANS_FIRST_DATETIME, 0xF00F0001, {});
    feed(KESWIN::ANS_LAST_DATETIME, 1, Body().u32(20240107).u32(120000).bytes);
    feed(KESWIN::ANS_LAST_DATETIME, 0xF00F0001, {});
    events.read([](RecorderEvents& e) {
        const std::vector<std::pair<int, int>> oldest = {{0, 0}, {20240101, 0}, {20240105, 93000}, {0, 0}};
        EXPECT_EQ(e.oldest, oldest);
        const std::vector<std::pair<int, int>> latest = {{20240107, 120000}, {0, 0}};
        EXPECT_EQ(e.latest, latest);
    });
    // The refusal reported 0, 0 through the callback, but the getter still gives the value stored
    // before it.
    EXPECT_TRUE(source->getLatestRecordedTime(date, time));
    EXPECT_EQ(date, 20240107);
}

TEST_F(ReplySide, KeepAliveAnswersOfAnyStatusResetTheCount)
{
    // A connection that cannot connect: its keep-alive cycles count up unanswered.
    UnusedPort closed;
    service->start();
    // Built without make(), so no callbacks are bound and the refused connection reports to
    // nobody.
    source = std::make_unique<CBackupSource_Keswin>(IBackupSource::TYPE_MAIN, service, 20);
    BACKUPSOURCEPARAM p;
    p.host = "127.0.0.1";
    p.port = uint32_t(closed.port());
    source->Open(&p);
    source->StartRead();
    for (uint32_t status : {0xF00F0001u, 1u, 0u}) {
        // At least three unanswered cycles must have passed, or the drop to below 2 would prove
        // nothing.
        ASSERT_TRUE(waitFor([&] { return source->unansweredKeepAlives() >= 3; })) << source->unansweredKeepAlives();
        feed(KESWIN::ANS_ALIVE, status, {});
        // Below 2 and not equal to 0, because the keep-alive cycle goes on and may count once more
        // between the reply and this check.
        EXPECT_LT(source->unansweredKeepAlives(), 2);
    }
    // Reading ends and the client is destroyed while the service's loop still runs; the loop is
    // stopped after that.
    source->EndRead();
    source->Destroy();
    service->stop();
    service->join();
}

TEST_F(ReplySide, RecorderInformationForStatusAndIdentityConnections)
{
    Body b;
    // The date and time turn into "01/05/2024 09:30:07"; the time needs its leading zero put back.
    b.u8(0).u32(20240105).u32(93007).u8(40); // 40 channel entries: only 32 are looked at
    // Single bytes are signed here: 0xFE becomes the -2 of the channel state and the identity, and
    // 2, 10, 0xFF become version "2.10.-1".
    b.u8(0).u8(0).u8(0xFE).u32(77).fill(2).u16(0).fill(12).u8(2).u8(10).u8(0xFF).fill(3).u8(0).fill(20);
    // The first 12 of the 14 characters form the hardware address; the trailing "xx" must not
    // reach the output.
    b.u16(8000).u16(0).u16(14).text("0011223344AAxx").u8(0).u16(0).u16(0).fill(16);
    // All 40 entries must be present in the bytes although 32 are evaluated, because the body goes
    // on after them. Odd entries hold a 1 and even ones a 2, and entry 3 alone has a nonzero byte
    // for the third mask argument.
    for (int k = 0; k < 40; ++k) {
        b.u16(1).text("C");
        b.u8(0).u8(0).u8(0).u8(k == 35 ? 1 : 0).u8(k % 2 ? 1 : 2).u8(k == 3 ? 5 : 0).u8(0).fill(16);
    }
    b.fill(16);

    make(IBackupSource::TYPE_DEVICE_STATUS);
    feed(KESWIN::ANS_DVR_INFO, 1, b.bytes);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_STREQ(statuses[0].dateTime, "01/05/2024 09:30:07");
    EXPECT_STREQ(statuses[0].host, "127.0.0.1");
    EXPECT_EQ(statuses[0].siteId, 0x42);
    ASSERT_EQ(channelStates.size(), 1u);
    EXPECT_EQ(channelStates[0], std::make_pair(-2, 77));
    ASSERT_EQ(channelMasks.size(), 1u);
    int odd = 0;
    // A 1 sets the channel's bit and a 2 does not, so the odd channels 1 to 31 are expected, the
    // pattern 0xAAAAAAAA kept in an int like the callback's argument.
    for (int k = 1; k < 32; k += 2)
        odd |= 1 << k;
    EXPECT_EQ(channelMasks[0], (std::array<int, 3>{40, odd, 1 << 3}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].flag, 0) << "the notice of entry 35 lies beyond the 32 looked at";
    EXPECT_EQ(notices[0].value, -1);

    // The same bytes go to another connection type: the type decides which callback hears of them.
    make(IBackupSource::TYPE_IDENTITY);
    feed(KESWIN::ANS_DVR_INFO, 1, b.bytes);
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_STREQ(identities[0].mac, "00:11:22:33:44:AA");
    EXPECT_STREQ(identities[0].version, "2.10.-1");
    EXPECT_STREQ(identities[0].text1, "Find.");
    EXPECT_STREQ(identities[0].text2, "Model");
    EXPECT_EQ(identities[0].value1, 40);
    EXPECT_EQ(identities[0].value2, -2);
    EXPECT_EQ(identities[0].port, 8000);

    // The main connection reads it and tells nobody; a body cut short is dropped.
    make();
    feed(KESWIN::ANS_DVR_INFO, 1, b.bytes);
    make(IBackupSource::TYPE_DEVICE_STATUS);
    auto cut = b.bytes;
    // One byte less cuts into the final 16 filler bytes. No field checked here lies there, yet the
    // whole reply is dropped.
    cut.resize(cut.size() - 1);
    feed(KESWIN::ANS_DVR_INFO, 1, cut);
    // Still the one entry from each of the first two parts, since the vectors are kept across
    // make().
    EXPECT_EQ(statuses.size(), 1u);
    EXPECT_EQ(identities.size(), 1u);
}

TEST_F(ReplySide, PublicInformationAndHealth)
{
    make();
    Body b;
    // The version sits in an eight-byte field padded with zeros. Of the three texts, the third
    // becomes text1 and the first text2.
    b.fill(8).text("V1.2").fill(4).u16(3).text("One").u16(3).text("Two").u32(0).u16(5).text("Three");
    // After three empty texts come six raw bytes, printed as two hex digits each; 0xFF and 0x01
    // check the width and the sign.
    b.u16(0).u16(0).u16(0).u8(0x0A).u8(0xB1).u8(0).u8(1).u8(0xFF).u8(0x10);
    // Seven numbers, 10 to 70: value1 is the second (20) and value2 the sixth (60).
    for (uint32_t v = 1; v <= 7; ++v)
        b.u32(v * 10);
    feed(KESWIN::ANS_PUBLIC_INFO, 1, b.bytes);
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_STREQ(identities[0].mac, "0A:B1:00:01:FF:10");
    EXPECT_STREQ(identities[0].text1, "Three");
    EXPECT_STREQ(identities[0].text2, "One");
    EXPECT_STREQ(identities[0].version, "0x00V1.2");
    EXPECT_EQ(identities[0].value1, 20);
    EXPECT_EQ(identities[0].value2, 60);
    // The reply holds no 9000; this is the port that make() put into the parameters.
    EXPECT_EQ(identities[0].port, 9000);

    feed(KESWIN::ANS_HEALTH_INFO, 1, Body().fill(16).u32(20231231).u32(235958).bytes);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_STREQ(statuses[0].dateTime, "12/31/2023 23:59:58");

    // Even with an empty body the refusal is reported, as code 0 with an empty text, and it sets
    // the reported flag.
    feed(KESWIN::ANS_PUBLIC_INFO, 0xF00F0001, {});
    events.read([](RecorderEvents& e) {
        ASSERT_EQ(e.errors.size(), 1u);
        EXPECT_EQ(e.errors[0].code, 0);
        EXPECT_EQ(e.errors[0].text, "");
    });
    EXPECT_TRUE(source->errorReported());
}

TEST_F(ReplySide, StreamFramesAreDatedFromTheirHeader)
{
    // A frame's time is the header's start plus the minute offset plus the frame's millisecond
    // offset. The default start is 2024-01-05 23:59:30, and 45250 ms later it is 00:00:15.250 on
    // the 6th, so time reads 15. With -60 minutes the start becomes 22:59:30 and the result
    // 23:00:15.250 on the 5th. Starts that are not accepted as a date fall back to the current
    // one.
    const struct
    {
        const char* name;
        StreamStart start;
        int32_t offset;
        int date, time, millisecond; // date 0: the current local date
    } cases[] = {
        {"across midnight", {}, 45250, 20240106, 15, 250},
        {"minute offset of an hour back", {2024, 1, 5, 23, 59, 30, -60}, 45250, 20240105, 230015, 250},
        {"leap day", {2024, 2, 28, 23, 0, 0}, 3601 * 1000 + 999, 20240229, 1, 999},
        {"negative offset", {2024, 3, 1, 0, 0, 0}, -1, 20240229, 235959, 295},
        {"month 13", {2024, 13, 5, 10, 0, 0}, 5000, 0, 0, 0},
        {"year 1399", {1399, 1, 1, 0, 0, 0}, 0, 0, 0, 0},
        {"day 31 of April", {2024, 4, 31, 0, 0, 0}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Video is delivered for channels in the mask only, so channel 4 has to be in it.
        make(IBackupSource::TYPE_MAIN, 1ull << 4);
        frames.clear();
        feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(4, 0, streamHeaderUnit(c.start)));
        ASSERT_TRUE(source->hasStreamHeader(4));
        // Taken before the frame is fed, and compared with "not earlier than" below, so midnight
        // passing in between does not fail the test.
        const int today = QDate::currentDate().year() * 10000 + QDate::currentDate().month() * 100
                        + QDate::currentDate().day();
        // Stream 1 is the number the header unit gave to video. A key frame arrives as frame type
        // 3, any other as 2.
        feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(4, 1, frameRecord(1, true, c.offset, {9, 8, 7})));
        ASSERT_EQ(frames.size(), 1u);
        const Frame& f = frames[0];
        EXPECT_EQ(f.channel, 4);
        EXPECT_EQ(f.width, 640);
        EXPECT_EQ(f.height, 480);
        EXPECT_EQ(f.frameType, 3);
        // The offset is handed on as it came, also where the header's date was not usable.
        EXPECT_EQ(f.offset, c.offset);
        EXPECT_EQ(f.data, (std::vector<uint8_t>{9, 8, 7}));
        if (c.date) {
            EXPECT_EQ(f.date, c.date);
            EXPECT_EQ(f.time, c.time);
            EXPECT_EQ(f.millisecond, c.millisecond);
        } else {
            EXPECT_GE(f.date, today);
            EXPECT_EQ(f.millisecond, 0);
        }
    }
}

TEST_F(ReplySide, StreamFramesNeedTheirHeaderTheirChannelAndNoGap)
{
    // Channel 40 lies beyond 32 bits, so the mask and the per-channel state are tested in the
    // upper half.
    make(IBackupSource::TYPE_MAIN, 1ull << 40);
    // Before the header: error 13 naming the channel, nothing delivered.
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(40, 1, frameRecord(1, false, 0, {1})));
    events.read([](RecorderEvents& e) {
        ASSERT_EQ(e.errors.size(), 1u);
        EXPECT_EQ(e.errors[0].code, 13);
        EXPECT_EQ(e.errors[0].channels, 40);
        EXPECT_TRUE(e.errors[0].nullText);
        EXPECT_EQ(e.errors[0].type, IBackupSource::TYPE_MAIN);
    });
    StreamStart start;
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(40, 0, streamHeaderUnit(start)));
    // Channel 41 gets a header although it is not in the mask, so a missing header cannot be the
    // reason its video is dropped.
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(41, 0, streamHeaderUnit(start)));
    auto frameOn = [&](int channel, int stream) {
        feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(channel, 1, frameRecord(stream, false, 0, {5})));
    };
    frameOn(40, 1);
    frameOn(41, 1); // channel 41 is not in the mask: its video is dropped
    frameOn(41, 2); // its audio is not
    frameOn(40, 5); // an unknown stream number
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frameType, 2);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].channel, 41);
    // These three values come from the header unit's audio properties; the frame record itself
    // does not carry them.
    EXPECT_EQ(sounds[0].word25, 800);
    EXPECT_EQ(sounds[0].byte27, 16);
    EXPECT_EQ(sounds[0].byte28, 1);
    EXPECT_EQ(sounds[0].kind, 2);

    // Sequence numbers 7, 8, 10: a gap from 10 on, until a notice with bit 7 set.
    auto notice = [&](int flags, uint32_t n) {
        feed(KESWIN::ANS_STREAM_SEQUENCE, 1, Body().u8(40).u8(uint32_t(flags)).u32(n).bytes);
    };
    // The first notice has no predecessor and just sets the base; 8 follows it without a gap,
    // while 10 skips 9.
    notice(0, 7);
    notice(0, 8);
    EXPECT_FALSE(source->hasGap(40));
    notice(0, 10);
    EXPECT_TRUE(source->hasGap(40));
    frameOn(40, 1);
    // The count is unchanged: frames that arrive during a gap are dropped.
    EXPECT_EQ(frames.size(), 1u);
    notice(0, 11);
    EXPECT_TRUE(source->hasGap(40)) << "only a resumption mark ends a gap";
    // The resumption mark is taken with whatever number it carries; 20 does not have to follow 11.
    notice(0x80, 20);
    EXPECT_FALSE(source->hasGap(40));
    frameOn(40, 1);
    EXPECT_EQ(frames.size(), 2u);
    // 99 does not follow 20, yet with a low bit set it opens no gap. It becomes the new base, so
    // 100 is in sequence.
    notice(0x01, 99); // low bits set: just stored
    notice(0, 100);
    EXPECT_FALSE(source->hasGap(40));

    // Closing the channel forgets its header.
    source->closeVideoMask(1ull << 40);
    EXPECT_FALSE(source->hasStreamHeader(40));
    // Channel 40 was the only one in the mask, so closing it leaves no video open.
    EXPECT_TRUE(source->getIsAllVideoClosed());
}

TEST_F(ReplySide, SeeksEndOfDataAndTheTimeTable)
{
    make(IBackupSource::TYPE_MAIN, (1ull << 2) | (1ull << 9));
    // A seek marks the channels in the mask, 2 and 9, and leaves channel 3 alone.
    source->RequestTimeGoto(2024, 1, 5, 10, 0, 0);
    EXPECT_TRUE(source->isSeekPending(2));
    EXPECT_TRUE(source->isSeekPending(9));
    EXPECT_FALSE(source->isSeekPending(3));
    // The header unit is accepted while the seek is pending: the frame after the answer is
    // delivered without a second header.
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(2, 0, streamHeaderUnit({})));
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(2, 1, frameRecord(1, true, 0, {1})));
    EXPECT_TRUE(frames.empty()) << "frames wait for the seek's answer";
    // An answer releases the channel it names and no other, so channel 9 goes on waiting.
    feed(KESWIN::ANS_TIME_SEEK, 1, Body().u8(2).u32(0).bytes);
    EXPECT_FALSE(source->isSeekPending(2));
    EXPECT_TRUE(source->isSeekPending(9));
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(replays[0], std::make_pair(int(0xAA060009), 2));
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(2, 1, frameRecord(1, true, 0, {1})));
    EXPECT_EQ(frames.size(), 1u);

    // End of data from each of the three replies that carry it; a header unit clears it.
    const struct
    {
        uint32_t code, status;
        std::vector<uint8_t> body;
        bool ends;
    } ends[] = {
        {KESWIN::ANS_STREAM_DATA, 0xF0030002, Body().u8(9).bytes, true},
        {KESWIN::ANS_STREAM_DATA, 0xF0030003, Body().u8(9).bytes, true},
        {KESWIN::ANS_TIME_SEEK, 0xF0030004, Body().u8(9).u32(0).bytes, true},
        {KESWIN::ANS_CHANNEL_END, 0xF00A0001, Body().u8(9).bytes, true},
        {KESWIN::ANS_CHANNEL_END, 0xF00A0006, Body().u8(9).bytes, true},
        {KESWIN::ANS_CHANNEL_END, 1, Body().u8(9).bytes, false},
        {KESWIN::ANS_TIME_SEEK, 0xF00F0001, Body().u8(9).u32(0).bytes, false},
    };
    for (const auto& e : ends) {
        // Also undoes the end state left by the row before, so every row starts from false.
        feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(9, 0, streamHeaderUnit({})));
        EXPECT_FALSE(source->getIsEndOfFile(9));
        feed(e.code, e.status, e.body);
        EXPECT_EQ(source->getIsEndOfFile(9), e.ends) << std::hex << e.code << " " << e.status;
    }

    // A time table of three tables fills rows 0 to 2 in answer order.
    Body t;
    // Three tables follow, each a leading byte and then MINUTES cells. The leading bytes run 60,
    // 59, 58 while the cells hold 1, 2, 3, so rows sorted by the leading byte would come out
    // reversed.
    t.u8(3);
    for (int i = 0; i < 3; ++i)
        t.u8(uint32_t(60 - i)).fill(BACKUPTIMETABLEDATA::MINUTES, uint8_t(i + 1));
    feed(KESWIN::ANS_TIMETABLE, 1, t.bytes);
    EXPECT_EQ(tableCount, 3);
    EXPECT_EQ(tableRows[0], 1);
    EXPECT_EQ(tableRows[BACKUPTIMETABLEDATA::MINUTES], 2);
    EXPECT_EQ(tableRows[3 * BACKUPTIMETABLEDATA::MINUTES - 1], 3);
    // The fourth row got no table and is zero.
    EXPECT_EQ(tableRows[3 * BACKUPTIMETABLEDATA::MINUTES], 0);
}

TEST_F(ReplySide, StreamBackupConnectionsPassUnitsOnRaw)
{
    // On this connection type video units go to the backup stream callback, whole and undecoded,
    // and not to the video callback.
    make(IBackupSource::TYPE_STREAM_BACKUP, 1ull << 6);
    const auto header = streamHeaderUnit({});
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(6, 0, header));
    const auto record = frameRecord(1, true, 45250, {4, 4});
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(6, 1, record));
    // Stream 2 is audio, so it adds no third entry to raws.
    feed(KESWIN::ANS_STREAM_DATA, 1, streamUnit(6, 1, frameRecord(2, false, 0, {3})));
    ASSERT_EQ(raws.size(), 2u);
    EXPECT_EQ(raws[0].data, header);
    // For a header unit the total is all ones and the last argument -1, which tells it from a
    // frame.
    EXPECT_EQ(raws[0].total, 0xFFFFFFFFu);
    EXPECT_EQ(raws[0].last, -1);
    EXPECT_EQ(raws[1].data, record);
    // For a frame the same two arguments carry its date and time: 23:59:30 plus 45.250 s is
    // 00:00:15 on the 6th, so 20240106 and 15.
    EXPECT_EQ(raws[1].total, 20240106u);
    EXPECT_EQ(raws[1].last, 15);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(sounds.size(), 1u) << "audio still goes to the audio callback";
}

TEST_F(ReplySide, FuzzerSeedsAreSessionsTheClientUnderstands)
{
    // The seeds of the reply fuzzer, cut by the client's framing as the fuzzer cuts them.
    const std::string dir = TestEnvironment::makeTempDir("seeds").toStdString();
    std::string error;
    ASSERT_TRUE(CReplyCorpus::write(dir, &error)) << error;
    auto replay = [&](const std::string& name, Type type) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_FALSE(bytes.empty()) << name;
        // All mask bits are set, so no video is dropped for its channel number.
        make(type, ~0ull);
        // Without an outstanding request the client would drop the session's calendar answer.
        source->requestCalendar(20240101);
        CReplyFramer framer;
        // Packets start at the second byte; the first byte of a seed is not fed to the framer.
        std::size_t at = 1, packets = 0;
        while (at < bytes.size()) {
            const std::size_t want = framer.wanted();
            // Checked before the copy, so a seed that ends within a packet fails the test and is
            // not read past its end.
            if (want > bytes.size() - at) {
                ADD_FAILURE() << name << ": a packet is cut short";
                break;
            }
            std::memcpy(framer.target(), bytes.data() + at, want);
            at += want;
            const auto step = framer.delivered();
            if (step == CReplyFramer::STEP::TOO_LARGE) {
                ADD_FAILURE() << name << ": a body above the limit";
                break;
            }
            if (step == CReplyFramer::STEP::PACKET) {
                // The packet must be parsed before reset(), after which the framer no longer holds
                // one.
                source->parse(framer.packet());
                framer.reset();
                ++packets;
            }
        }
        return packets;
    };
    for (const char* name : {"session-16", "session-40"}) {
        SCOPED_TRACE(name);
        // The counts below are for one session, so what earlier replays recorded has to go first.
        events.read([](RecorderEvents& e) {
            e.logins.clear();
            e.fileIndexes.clear();
            e.calendars.clear();
            e.errors.clear();
        });
        raws.clear();
        EXPECT_GE(replay(name, IBackupSource::TYPE_MAIN), 10u);
        events.read([](RecorderEvents& e) {
            EXPECT_EQ(e.logins.size(), 1u);
            EXPECT_EQ(e.fileIndexes.size(), 1u);
            EXPECT_EQ(e.calendars.size(), 1u);
            EXPECT_TRUE(e.errors.empty());
        });
        std::size_t copied = 0;
        // Adds up the bytes and not the chunks, so the check does not depend on how the file was
        // split.
        for (const auto& r : raws)
            copied += r.data.size();
        EXPECT_EQ(copied, 2500u);
        tableCount = -1;
    }
    frames.clear();
    sounds.clear();
    replay("streams", IBackupSource::TYPE_MAIN);
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(source->getIsEndOfFile(3));
    raws.clear();
    replay("streams-raw", IBackupSource::TYPE_STREAM_BACKUP);
    EXPECT_EQ(raws.size(), 3u);
    statuses.clear();
    replay("recorder-status", IBackupSource::TYPE_DEVICE_STATUS);
    EXPECT_EQ(statuses.size(), 2u);
    identities.clear();
    replay("recorder-identity", IBackupSource::TYPE_IDENTITY);
    EXPECT_EQ(identities.size(), 2u);
    replay("timetable", IBackupSource::TYPE_TIMETABLE);
    EXPECT_EQ(tableCount, 2);
}

TEST(ReplyFramer, CutsPacketsWhateverTheirSizesFollowEachOther)
{
    // Bodies of every kind of length in a row, the buffer used again where it fits.
    const std::size_t lengths[] = {100000, 0, 10, 5 * 1024 * 1024, 3, 100000, 2 * 1024 * 1024 + 1, 1};
    CReplyFramer framer;
    uint32_t code = 0xAA000000;
    for (std::size_t length : lengths) {
        SCOPED_TRACE(length);
        Body b;
        // The pattern shifts with the length, so bytes left in a reused buffer from an earlier
        // body are likely to differ.
        for (std::size_t i = 0; i < length; ++i)
            b.u8(uint32_t(i * 31 + length));
        // A new code for each packet makes a header left over from the one before visible.
        const auto bytes = packet(++code, 7, b.bytes);
        std::size_t at = 0;
        CReplyFramer::STEP step = CReplyFramer::STEP::NEED_MORE;
        while (step == CReplyFramer::STEP::NEED_MORE) {
            const std::size_t want = framer.wanted();
            // Fails before the copy if the framer asks for more than the packet has left, which
            // would read past the source.
            ASSERT_LE(at + want, bytes.size());
            std::memcpy(framer.target(), bytes.data() + at, want);
            at += want;
            step = framer.delivered();
        }
        ASSERT_EQ(step, CReplyFramer::STEP::PACKET);
        EXPECT_EQ(at, bytes.size()) << "header, then exactly the body";
        EXPECT_EQ(framer.code(), code);
        EXPECT_EQ(framer.status(), 7u);
        EXPECT_EQ(framer.length(), length);
        // The packet is one block, the 12 header bytes directly followed by the body, which is the
        // form parse() is given.
        EXPECT_EQ(std::memcmp(framer.packet(), bytes.data(), bytes.size()), 0);
        framer.reset();
        EXPECT_EQ(framer.packet(), nullptr);
    }
    // Above 5 MiB nothing is allocated or read.
    const auto header = packet(0xAA060001, 1, {});
    auto big = header;
    // Bytes 8 to 11 hold the big-endian body length: 0x00500001 is 5242881, one more than the
    // length accepted above.
    big[8] = 0x00, big[9] = 0x50, big[10] = 0x00, big[11] = 0x01; // 5 MiB + 1
    // The header alone is handed over; the refusal has to come from its length field, before any
    // body byte.
    std::memcpy(framer.target(), big.data(), 12);
    EXPECT_EQ(framer.delivered(), CReplyFramer::STEP::TOO_LARGE);
    EXPECT_EQ(framer.packet(), nullptr);
}
