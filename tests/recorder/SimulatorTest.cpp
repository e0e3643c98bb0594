// The recorder simulator against a bare peer: every answer checked against the reply layouts,
// the served folder, the chunked copies, the faults it can be told to show and its web service.
#include "CRecorderRequests.h"
#include "CRecorderSimulator.h"
#include "CRecordingFolder.h"
#include "RawRecorderClient.h"
#include "ReqSnap.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <thread>

using namespace std::chrono_literals;
using R = CRecorderRequests;
using FAULT = CRecorderSimulator::FAULT;

namespace {

// The offset is not checked here, so the caller must make sure that the value lies inside b.
uint32_t be32(const std::vector<uint8_t>& b, std::size_t at)
{
    return RawRecorderClient::be(b.data() + at);
}

// The high byte comes first: the bytes 1, 2 give 258. The result is widened to 32 bits, and both
// b[at] and b[at + 1] must exist.
uint32_t be16(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint32_t(b[at]) << 8 | b[at + 1];
}

std::vector<uint8_t> randomBytes(std::size_t n, unsigned seed)
{
    // The generator is seeded with a fixed number, so a file has the same content in every run.
    // The fixture uses a different seed for each file with content, so that a copy of the wrong
    // file does not compare equal.
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(gen());
    return v;
}

struct SimulatorFixture : ::testing::Test
{
    // GoogleTest runs this before each test of the fixture. It lays out five valid recordings on
    // three days, and many expected dates, times and sizes below come from these names and
    // lengths, so a change here has to be carried into those tables.
    void SetUp() override
    {
        root = TestEnvironment::makeTempDir("site").toStdString();
        // the recordings
        write("20240115/08300003D.ssf", randomBytes(200000, 1));
        write("20240115/09000003S.ssf", randomBytes(1000, 2));
        write("20240115/10000005D.ssf", randomBytes(5000, 3));
        write("20240103/23000000D.ssf", randomBytes(300, 4));
        // A recording of zero bytes is still a recording: it must be listed with size 0, it is the
        // newest entry, and it can be copied.
        write("20240201/00000001S.ssf", {});
        // what a recorder would not list
        write("20240115/readme.txt", randomBytes(10, 5));
        // This name has seven digits where a recording has eight. The next ones fail through hour
        // 24, through month 13 with day 40, and through a folder name that is not a date. If one
        // of them were accepted, scan() would return more than five entries.
        write("20240115/1200000X.ssf", randomBytes(10, 6));
        write("20240115/24000003D.ssf", randomBytes(10, 7));
        write("20241340/08300003D.ssf", randomBytes(10, 8));
        write("notaday/08300003D.ssf", randomBytes(10, 9));
    }

    void write(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        const std::string path = root + "/" + relative;
        // An ofstream does not create directories, so the part before the last slash is made
        // first. The relative name must therefore use forward slashes. The stream closes when the
        // function returns, which puts the whole file in place before a simulator is started on
        // it.
        QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<uint8_t> read(const std::string& relative)
    {
        // A file that cannot be opened gives an empty vector and no error, so a mistyped name
        // looks like an empty recording.
        std::ifstream in(root + "/" + relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::unique_ptr<CRecorderSimulator> start(CRecorderSimulator::Options o = {})
    {
        // The folder is set here for every simulator started this way, and a folder already in the
        // options is replaced.
        o.folder = root;
        auto sim = std::make_unique<CRecorderSimulator>(o);
        std::string error;
        // ASSERT_TRUE needs a function returning void, so a failed start is only recorded here and
        // the simulator is returned all the same.
        EXPECT_TRUE(sim->start(&error)) << error;
        return sim;
    }

    // Connects, asks for the device information and logs in with the simulator's account.
    std::unique_ptr<RawRecorderClient> login(CRecorderSimulator& sim)
    {
        auto client = std::make_unique<RawRecorderClient>(sim.port());
        // The answer to this request has to be read before the login is sent, because replies are
        // taken in order and the next one would otherwise be mistaken for the login's.
        client->send(R::deviceInfo());
        auto info = client->reply();
        EXPECT_TRUE(info && info->status == 1);
        // The wide request form starts above 32 cameras: 16 uses the narrow one and 40 the wide
        // one.
        const bool wide = sim.options().cameras > 32;
        client->send(R::login(sim.options().user, sim.options().password, wide));
        auto answer = client->reply();
        EXPECT_TRUE(answer && answer->status == 1);
        return client;
    }

    std::string root;
};

} // namespace

TEST(RecordingFolder, NamesOfDaysAndFiles)
{
    // The digits are the time and a two-digit channel: 08300003D is 08:30:00 on channel 3, with
    // the time returned as the number 83000. Channel 63 is accepted and 64 refused, hour 24 and
    // minute 60 are refused, and the letter and the extension are case-sensitive.
    const struct { const char* name; bool ok; int time, channel; bool d; } files[] = {
        {"08300003D.ssf", true, 83000, 3, true}, {"23595963S.ssf", true, 235959, 63, false},
        {"00000000D.ssf", true, 0, 0, true}, {"08300064D.ssf", false, 0, 0, false},
        {"24000003D.ssf", false, 0, 0, false}, {"08600003D.ssf", false, 0, 0, false},
        {"08300003d.ssf", false, 0, 0, false}, {"08300003D.SSF", false, 0, 0, false},
        {"0830003D.ssf", false, 0, 0, false}, {"08300003D.ssf.part", false, 0, 0, false},
    };
    for (const auto& f : files) {
        // Time 0 and channel 0 are valid results, so the variables start at -1. A parser that
        // reported success without setting them would fail the comparison.
        int time = -1, channel = -1;
        bool d = false;
        EXPECT_EQ(CRecordingFolder::parseFileName(f.name, &time, &channel, &d), f.ok) << f.name;
        if (f.ok) {
            EXPECT_EQ(time, f.time) << f.name;
            EXPECT_EQ(channel, f.channel) << f.name;
            EXPECT_EQ(d, f.d) << f.name;
        }
    }
    // The days are checked against the calendar: 29 February exists in 2024 but not in 2023, and
    // month 13 and day 32 are refused. Seven digits, or a letter among the digits, fail as well.
    const struct { const char* name; bool ok; } days[] = {
        {"20240115", true}, {"20240229", true}, {"20230229", false}, {"20241301", false},
        {"2024011", false}, {"2024011a", false}, {"20240132", false},
    };
    for (const auto& d : days) {
        int date = 0;
        EXPECT_EQ(CRecordingFolder::parseDayFolder(d.name, &date), d.ok) << d.name;
    }
}

TEST_F(SimulatorFixture, ServesTheFolderAsARecorderListsIt)
{
    const auto entries = CRecordingFolder(root).scan();
    // This has to stop the test on a mismatch, because front() and back() are undefined on an
    // empty list. The checks after it expect the oldest day first, although 20240103 was not the
    // first one written.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.front().date, 20240103);
    EXPECT_EQ(entries.back().date, 20240201);
    EXPECT_EQ(entries.back().size, 0u);
}

TEST_F(SimulatorFixture, BindsAnEphemeralLoopbackPortAndRefusesATakenOne)
{
    auto sim = start();
    EXPECT_GT(sim->port(), 0);
    EXPECT_GT(sim->httpPort(), 0);
    EXPECT_NE(sim->port(), sim->httpPort());

    CRecorderSimulator::Options o;
    // The first simulator still holds this port, so the second start must return false and fill in
    // the error text.
    o.port = sim->port();
    CRecorderSimulator second(o);
    std::string error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_FALSE(error.empty());

    auto client = std::make_unique<RawRecorderClient>(sim->port());
    // A connect can succeed on the client's side before the simulator has taken the connection in.
    // Without this wait, stop() might find no connection to end.
    ASSERT_TRUE(sim->waitForOpenConnections(1));
    sim->stop();
    char b;
    EXPECT_FALSE(client->read(&b, 1, 2000));
    EXPECT_FALSE(client->timedOut()) << "stop ends open connections";
}

TEST_F(SimulatorFixture, DeviceInformationTextAnnouncesCamerasAndSyncVersion)
{
    const struct { int cameras, sync; } cases[] = {{16, 3}, {40, 2}, {1, 0}};
    for (const auto& c : cases) {
        CRecorderSimulator::Options o;
        o.cameras = c.cameras;
        o.multiSyncVersion = c.sync;
        auto sim = start(o);
        RawRecorderClient client(sim->port());
        client.send(R::deviceInfo());
        auto r = client.reply();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, 0xAAF00000u);
        EXPECT_EQ(r->status, 1u);
        ASSERT_FALSE(r->body.empty());
        EXPECT_EQ(r->body.back(), 0) << "the text ends with its NUL";
        // The last byte is the NUL checked above, and it is left out so that the searches work on
        // the text alone. The ASSERT on an empty body protects both back() and this range.
        const std::string text(r->body.begin(), r->body.end() - 1);
        // With a start position of 0, rfind can only match at the beginning, so this tests the
        // prefix.
        EXPECT_EQ(text.rfind("[DEVICE_INFO]\n", 0), 0u);
        // The line breaks on both sides make the whole line match. Without the closing one, the
        // case with 1 camera would also accept CAM_MAX=16.
        EXPECT_NE(text.find("\nCAM_MAX=" + std::to_string(c.cameras) + "\n"), std::string::npos);
        EXPECT_NE(text.find("\nVOD_MULTI_SYNC_VER=" + std::to_string(c.sync) + "\n"), std::string::npos);
        EXPECT_TRUE(sim->violations().empty());
    }
}

TEST_F(SimulatorFixture, LoginAnswersInBothLayoutsAndRefusals)
{
    // The layout follows the camera count, so a refusal to a 40-camera recorder still carries the
    // code 0xAC000001. The faultStatus column matters only in the rows with REFUSE_LOGIN, where it
    // must come back as the status of the answer.
    const struct
    {
        const char* name;
        int cameras;
        uint64_t permissions;
        const char* user;
        const char* password;
        FAULT fault;
        uint32_t faultStatus;
        uint32_t code, status;
    } cases[] = {
        {"32-channel recorder", 16, ~0ull, "admin", "", FAULT::NONE, 0, 0xAA000001, 1},
        {"some channels allowed", 4, 0b0101, "admin", "", FAULT::NONE, 0, 0xAA000001, 1},
        {"64-channel recorder", 40, ~0ull, "admin", "", FAULT::NONE, 0, 0xAC000001, 1},
        {"wrong password", 16, ~0ull, "admin", "guess", FAULT::NONE, 0, 0xAA000001, 0xF0010003},
        {"wrong user", 16, ~0ull, "root", "", FAULT::NONE, 0, 0xAA000001, 0xF0010003},
        {"refused: permission", 16, ~0ull, "admin", "", FAULT::REFUSE_LOGIN, 0xF0010001, 0xAA000001, 0xF0010001},
        {"refused: other", 40, ~0ull, "admin", "", FAULT::REFUSE_LOGIN, 0xF0019999, 0xAC000001, 0xF0019999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderSimulator::Options o;
        o.cameras = c.cameras;
        o.permissionMask = c.permissions;
        o.fault = {c.fault, c.faultStatus, 0};
        auto sim = start(o);
        RawRecorderClient client(sim->port());
        client.send(R::deviceInfo());
        ASSERT_TRUE(client.reply());
        const bool wide = c.cameras > 32;
        client.send(R::login(c.user, c.password, wide));
        auto r = client.reply();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, c.code);
        EXPECT_EQ(r->status, c.status);
        EXPECT_TRUE(sim->violations().empty());
        // A refused login has no body, so the walk through the layout below must be skipped.
        if (c.status != 1) {
            EXPECT_TRUE(r->body.empty());
            continue;
        }
        // The camera count is tested before the shift. With 4 cameras and the mask 0b0101,
        // channels 0 and 2 are allowed; with all bits set, channels from the camera count upwards
        // are still not allowed.
        auto allowed = [&](int ch) { return ch < c.cameras && ((c.permissions >> ch) & 1); };
        const auto& b = r->body;
        std::size_t at = 0;
        int n = 0;
        // The narrow body starts with a 16-bit channel count and one byte that is not checked, the
        // wide body with a 32-bit count and one such byte. The wide one then has three arrays of
        // one byte per channel, of which only the lowest bit is compared.
        if (!wide) {
            n = int(be16(b, 0));
            EXPECT_EQ(n, c.cameras);
            at = 3;
        } else {
            n = int(be32(b, 0));
            EXPECT_EQ(n, c.cameras);
            at = 5;
            for (int k = 0; k < 3; ++k)
                for (int ch = 0; ch < n; ++ch)
                    EXPECT_EQ(b[at++] & 1, allowed(ch) ? 1 : 0) << "array " << k << " channel " << ch;
        }
        // 4 bitmaps (one in the 64-channel layout): byte j, bit 7 - i is channel 8j + i
        for (int k = 0; k < (wide ? 1 : 4); ++k)
            for (int ch = 0; ch < 32; ++ch)
                EXPECT_EQ((b[at + k * 4 + ch / 8] >> (7 - ch % 8)) & 1, allowed(ch) ? 1 : 0)
                    << "bitmap " << k << " channel " << ch;
        // For 16 cameras the position goes from 3 to 19. For 40 cameras it goes from 5 + 3 * 40 =
        // 125 to 129, and the single bitmap covers channels 0 to 31 only.
        at += wide ? 4 : 16;
        // The narrow layout has 32 lists however few cameras there are, while the wide one has one
        // for each camera.
        const int lists = wide ? n : 32;
        at += 10u * std::size_t(lists);
        for (int ch = 0; ch < lists; ++ch) {
            // Each list is a count byte followed by that many texts, each with a 16-bit length in
            // front. Here at() throws if the walk has left the body, which turns a wrong length
            // into a failed test.
            const int texts = b.at(at++);
            for (int t = 0; t < texts; ++t)
                at += 2 + be16(b, at);
        }
        // The steps above add up to the full size only if every length and count was right, so
        // this checks the parts that were merely skipped.
        EXPECT_EQ(at + 1, b.size()) << "one trailer byte ends the answer";
    }
}

TEST_F(SimulatorFixture, DataRequestsBeforeLoginAreRefused)
{
    auto sim = start();
    RawRecorderClient client(sim->port());
    // Neither device information nor a login went before this request. The answer keeps the usual
    // code for a file index and shows the refusal in its status alone, and the connection stays
    // usable for the keep-alive that follows.
    client.send(R::fileIndex(3, 20240115));
    auto r = client.reply();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0xAA060001u);
    EXPECT_EQ(r->status, 0xF0010001u);
    client.send(R::alive());
    r = client.reply();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 1u) << "keep-alive needs no login";
}

TEST_F(SimulatorFixture, AnswersTheRecordedRangeAndCalendar)
{
    auto sim = start();
    auto client = login(*sim);

    client->send(R::dynamicInfo());
    auto r = client->reply();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0xAA070003u);
    // The walk skips 11 fixed bytes and two texts with 16-bit lengths. The oldest date lies 16
    // bytes after those texts and the storage count 20 bytes after them, which makes a block of 21
    // bytes.
    std::size_t at = 11;
    at += 2 + be16(r->body, at);
    at += 2 + be16(r->body, at);
    EXPECT_EQ(be32(r->body, at + 16), 20240103u) << "oldest recorded date";
    // The count is read as a signed byte, so 0xFF would be -1 and the loop over the storage
    // entries would not run.
    const int storage = int8_t(r->body.at(at + 20));
    at += 21;
    for (int s = 0; s < storage; ++s) {
        at += 12;
        at += 2 + be16(r->body, at);
        at += 2 + be16(r->body, at);
    }
    EXPECT_EQ(at, r->body.size());

    // Times are plain numbers without leading zeros. The oldest recording, 23000000D, gives
    // 230000, and the newest, 00000001S, gives 0.
    const struct { std::vector<char> request; uint32_t code, date, time; } ranges[] = {
        {R::firstDateTime(), 0xAA040003, 20240103, 230000},
        {R::lastDateTime(), 0xABF00001, 20240201, 0},
    };
    for (const auto& c : ranges) {
        client->send(c.request);
        r = client->reply();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, c.code);
        ASSERT_EQ(r->body.size(), 8u);
        EXPECT_EQ(be32(r->body, 0), c.date);
        EXPECT_EQ(be32(r->body, 4), c.time);
    }

    // Bit 0 stands for day 1, so the recordings of 3 and 15 January set bits 2 and 14. The day
    // part of the key does not matter: 20240200 asks for February just as 20240101 asks for
    // January. The year does, as January 2023 is empty.
    const struct { int key; uint32_t bitmap; } months[] = {
        {20240101, (1u << 2) | (1u << 14)}, {20240200, 1u}, {20240301, 0}, {20230101, 0},
    };
    for (const auto& m : months) {
        client->send(R::recordedMonth(m.key));
        r = client->reply();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, 0xAA040006u);
        ASSERT_EQ(r->body.size(), 4u);
        EXPECT_EQ(be32(r->body, 0), m.bitmap) << m.key;
    }
    EXPECT_TRUE(sim->violations().empty());
}

TEST_F(SimulatorFixture, FileIndexListsOneChannelOfOneDay)
{
    auto sim = start();
    auto client = login(*sim);
    struct File { uint32_t time; uint8_t flag; uint32_t size; };
    // The flag is 1 for a D file and 0 for an S file. A day without a folder is not an error: it
    // is answered with status 1 and a count of 0.
    const struct { int channel, date; std::vector<File> files; } cases[] = {
        {3, 20240115, {{83000, 1, 200000}, {90000, 0, 1000}}},
        {5, 20240115, {{100000, 1, 5000}}},
        {3, 20240116, {}},
        {1, 20240201, {{0, 0, 0}}},
    };
    for (const auto& c : cases) {
        client->send(R::fileIndex(c.channel, c.date));
        auto r = client->reply();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, 0xAA060001u);
        EXPECT_EQ(r->status, 1u);
        // The body is a channel byte, a 16-bit count and 13 bytes per file, so two files make 3 +
        // 26 = 29 bytes. Stopping on a mismatch keeps the loop below inside the body.
        ASSERT_EQ(r->body.size(), 3 + 13 * c.files.size());
        EXPECT_EQ(r->body[0], c.channel);
        EXPECT_EQ(be16(r->body, 1), c.files.size());
        for (std::size_t k = 0; k < c.files.size(); ++k) {
            // The second entry starts at 16, with its date at 16, its time at 20, its flag at 24
            // and its size at 25.
            const std::size_t e = 3 + 13 * k;
            EXPECT_EQ(be32(r->body, e), uint32_t(c.date));
            EXPECT_EQ(be32(r->body, e + 4), c.files[k].time);
            EXPECT_EQ(r->body[e + 8], c.files[k].flag);
            EXPECT_EQ(be32(r->body, e + 9), c.files[k].size);
        }
    }
}

TEST_F(SimulatorFixture, CopiesAFileInChunksOfTheChosenSize)
{
    // The file is 100 bytes larger than MAX_CHUNK, so even the largest chunks cannot carry it in
    // one answer.
    write("20240120/12000002D.ssf", randomBytes(CRecorderSimulator::MAX_CHUNK + 100, 10));
    const struct
    {
        const char* name;
        int chunk;
        int channel, date, time;
        const char* file;
    } cases[] = {
        {"1-byte chunks", 1, 0, 20240103, 230000, "20240103/23000000D.ssf"},
        {"64 KiB chunks", 65536, 3, 20240115, 83000, "20240115/08300003D.ssf"},
        {"largest chunks", 0, 2, 20240120, 120000, "20240120/12000002D.ssf"},
        {"empty file", 65536, 1, 20240201, 0, "20240201/00000001S.ssf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderSimulator::Options o;
        o.chunkSize = c.chunk;
        auto sim = start(o);
        auto client = login(*sim);
        client->send(R::fileCopy(c.channel, c.date, c.time));
        const auto expected = read(c.file);
        // A chunk size of 0 in the options selects MAX_CHUNK.
        const std::size_t limit = c.chunk > 0 ? std::size_t(c.chunk) : std::size_t(CRecorderSimulator::MAX_CHUNK);
        std::vector<uint8_t> got;
        int chunks = 0;
        // The body is tested after the first pass because an empty file is also answered with one
        // chunk, which has the 5 header bytes and no data. A loop that tested first would leave
        // that answer unread.
        do {
            auto r = client->reply(5000);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->code, 0xAA060002u);
            ASSERT_EQ(r->status, 1u);
            ASSERT_GE(r->body.size(), 5u);
            EXPECT_EQ(r->body[0], c.channel);
            EXPECT_EQ(be32(r->body, 1), expected.size()) << "every chunk carries the whole size";
            EXPECT_LE(r->body.size() - 5, limit);
            EXPECT_LE(r->body.size(), std::size_t(CRecorderSimulator::MAX_BODY));
            got.insert(got.end(), r->body.begin() + 5, r->body.end());
            ++chunks;
        } while (got.size() < expected.size());
        EXPECT_EQ(got, expected);
        // This rounds up: 200000 bytes in chunks of 65536 give 265535 / 65536 = 4. For an empty
        // file the division gives 0, and the maximum raises it to the one chunk that is still
        // sent.
        EXPECT_EQ(chunks, std::max<std::size_t>(1, (expected.size() + limit - 1) / limit));
        // The client can have the last bytes before the simulator has noted the end of the copy,
        // so the record is waited for before it is read.
        ASSERT_TRUE(sim->waitForCopies(1));
        EXPECT_TRUE(sim->copies().at(0).completed);
    }
}

TEST_F(SimulatorFixture, CopiesOfSeveralChannelsInterleave)
{
    CRecorderSimulator::Options o;
    o.chunkSize = 1000;
    auto sim = start(o);
    auto client = login(*sim);
    // both requests in one write, so the second arrives before the first copy can finish
    auto both = R::fileCopy(3, 20240115, 83000);
    const auto second = R::fileCopy(5, 20240115, 100000);
    both.insert(both.end(), second.begin(), second.end());
    client->send(both);
    std::map<int, std::vector<uint8_t>> got;
    std::vector<int> order;
    // Indexing the map creates an empty entry for a channel that has sent nothing yet, so the
    // sizes can be compared from the start.
    while (got[3].size() < 200000 || got[5].size() < 5000) {
        auto r = client->reply();
        ASSERT_TRUE(r);
        ASSERT_EQ(r->code, 0xAA060002u);
        got[r->body[0]].insert(got[r->body[0]].end(), r->body.begin() + 5, r->body.end());
        order.push_back(r->body[0]);
    }
    EXPECT_EQ(got[3], read("20240115/08300003D.ssf"));
    EXPECT_EQ(got[5], read("20240115/10000005D.ssf"));
    // At 1000 bytes per chunk the copies need 200 and 5 answers. If they ran one after the other
    // in the order requested, the last chunk would belong to channel 5.
    EXPECT_EQ(order.back(), 3) << "the small copy finished while the large one ran";
}

TEST_F(SimulatorFixture, MissingFilesAreRefusedAndClosedChannelsStopCopying)
{
    // 8 MiB in chunks of 4096 bytes make 2048 answers, which leaves time for the close request to
    // arrive while the copy is running.
    write("20240121/00000004D.ssf", randomBytes(8 << 20, 11));
    CRecorderSimulator::Options o;
    o.chunkSize = 4096;
    auto sim = start(o);
    auto client = login(*sim);

    // The recording starts at 83000. One second later matches no file, so a copy needs the exact
    // start time.
    client->send(R::fileCopy(3, 20240115, 83001));
    auto r = client->reply();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0xAA060002u);
    EXPECT_NE(r->status, 1u);

    for (const bool multi : {true, false}) {
        client->send(R::fileCopy(4, 20240121, 0));
        ASSERT_TRUE(client->reply()); // the copy runs
        client->send(multi ? R::closeChannels({4}) : R::closeChannel(4));
        std::optional<RawRecorderClient::Reply> closeAnswer;
        // Starts at 1 for the chunk already read above.
        std::size_t chunks = 1;
        // Chunks sent before the close took effect arrive ahead of its answer, so they are counted
        // until another code appears. If the replies stop, closeAnswer stays empty and the ASSERT
        // below reports it.
        while ((r = client->reply())) {
            if (r->code != 0xAA060002u) {
                closeAnswer = r;
                break;
            }
            ++chunks;
        }
        ASSERT_TRUE(closeAnswer);
        EXPECT_EQ(closeAnswer->code, multi ? 0xAC090000u : 0xAA090000u);
        EXPECT_EQ(closeAnswer->status, 1u);
        if (multi) {
            const std::vector<uint8_t> expected = {4, 0, 0, 0, 1, 4, 0, 0, 0, 1};
            EXPECT_EQ(closeAnswer->body, expected);
        }
        EXPECT_LT(chunks, (8u << 20) / 4096) << "the copy went on after its channel was closed";
        // nothing of the closed copy follows
        client->send(R::alive());
        r = client->reply();
        ASSERT_TRUE(r);
        // Replies come in order, so a leftover chunk would show up here in place of the
        // keep-alive's answer. It would also disturb the second pass, which copies the same
        // channel again.
        EXPECT_EQ(r->code, 0xAA7F0001u);
    }
    for (const auto& copy : sim->copies()) {
        if (copy.channel == 4) {
            EXPECT_FALSE(copy.completed);
        }
    }
}

TEST_F(SimulatorFixture, RequestsOfTheProtocolClientAreWellFormed)
{
    // Some requests have a narrow and a wide form, so the whole set is sent to a recorder of each
    // kind.
    for (const int cameras : {16, 40}) {
        CRecorderSimulator::Options o;
        o.cameras = cameras;
        auto sim = start(o);
        auto client = login(*sim);
        const bool wide = cameras > 32;
        KESWIN::ReqSnap snap;
        const std::vector<std::vector<char>> all = {
            R::channelTitle(), R::pauseContinue(1, false), R::relay(1, true), R::eventLog(5),
            R::firstDateTime(), R::timetable(20240115, wide), R::recordedMonth(20240101),
            R::fileIndex(3, 20240115), R::fileCopy(5, 20240115, 100000), R::changeSpeed(1, 2, true),
            R::playForward(1, 1), R::nextFile(1), R::timeSeek(1, 20240115, 0), R::dynamicInfo(),
            R::dvrInfo(wide), R::healthInfo(), R::closeChannel(5), R::closeChannels({1, 2}),
            R::alive(), R::publicInfo(), R::streamNumber(1, 1), R::streamNumberAt(1, 20240115, 0, 0, 2),
            R::lastDateTime(), R::recordDate(2024, 1), R::snapshot(snap),
        };
        for (const auto& p : all)
            client->send(p);
        ASSERT_TRUE(sim->waitForRequests(0x0BF00003, 1));
        client->send(R::alive());
        // The list holds one keep-alive and the line above sends another. Seeing two therefore
        // means that the simulator has got past everything sent before the second.
        ASSERT_TRUE(sim->waitForRequests(0x0A7F0001, 2));
        std::this_thread::sleep_for(50ms);
        // Comparing with an empty list, instead of calling empty(), makes GoogleTest print the
        // recorded violations when the test fails.
        EXPECT_EQ(sim->violations(), std::vector<std::string>()) << cameras << " cameras";
    }
}

TEST_F(SimulatorFixture, MalformedRequestsAreRecorded)
{
    // Builds the 12 header bytes: code, status and length, each with the high byte first. The code
    // 0x0A060001 becomes 0A 06 00 01.
    auto header = [](uint32_t code, uint32_t status, uint32_t length) {
        std::vector<char> p(12);
        for (int i = 0; i < 4; ++i) {
            p[i] = char(code >> (24 - 8 * i));
            p[4 + i] = char(status >> (24 - 8 * i));
            p[8 + i] = char(length >> (24 - 8 * i));
        }
        return p;
    };
    // The length is taken from the body, so these packets are framed correctly and are wrong only
    // in what their case is about.
    auto withBody = [&](uint32_t code, std::vector<char> body, uint32_t status = 0) {
        const auto h = header(code, status, uint32_t(body.size()));
        std::vector<char> p(h.size() + body.size());
        std::copy(h.begin(), h.end(), p.begin());
        std::copy(body.begin(), body.end(), p.begin() + std::ptrdiff_t(h.size()));
        return p;
    };
    auto narrowTimetable = R::timetable(20240115, false);
    const struct { const char* name; std::vector<char> packet; } cases[] = {
        {"short file index", withBody(0x0A060001, {0, 1, 0, 3, 1, 2, 3})},
        {"unknown code", withBody(0x0A123456, {})},
        {"wrong device text", withBody(0x0AF00000, std::vector<char>(15, 'x'))},
        {"login without NUL", withBody(0x0A000001, {0, 1, 'a', 0, 1, 0, 1})},
        {"request with a status", withBody(0x0A7F0001, {}, 1)},
        {"narrow form on a 64-channel recorder", narrowTimetable},
    };
    for (const auto& c : cases) {
        CRecorderSimulator::Options o;
        // With 40 cameras the simulator expects the wide forms, which is what makes the narrow
        // timetable a violation. The login is well-formed and adds none, so the count must be
        // exactly one.
        o.cameras = 40;
        auto sim = start(o);
        auto client = login(*sim);
        client->send(c.packet);
        ASSERT_TRUE(client->reply()) << c.name << ": still answered";
        EXPECT_EQ(sim->violations().size(), 1u) << c.name;
    }
    auto sim = start();
    RawRecorderClient client(sim->port());
    // Only the header is sent, announcing one byte more than MAX_REQUEST_BODY. The connection has
    // to end on the announced length alone, without waiting for the body.
    client.send(header(0x0A060001, 0, CRecorderSimulator::MAX_REQUEST_BODY + 1));
    char b;
    EXPECT_FALSE(client.read(&b, 1, 2000));
    EXPECT_FALSE(client.timedOut()) << "an oversized request ends the connection";
    EXPECT_EQ(sim->violations().size(), 1u);
}

TEST_F(SimulatorFixture, FaultsOfAnswers)
{
    auto sim = start();
    auto client = login(*sim);
    const struct
    {
        const char* name;
        // The second value depends on the fault: 300 is a delay in milliseconds, 2 a body length,
        // 1000 a false count. In the replaced-body case the third value, 0x0A040006, ties the
        // fault to the request answered with 0xAA040006.
        CRecorderSimulator::Fault fault;
        std::function<void(RawRecorderClient&)> check;
    } cases[] = {
        {"keep-alives unanswered", {FAULT::IGNORE_KEEPALIVE, 0, 0}, [](RawRecorderClient& c) {
             c.send(R::alive());
             c.send(R::dynamicInfo());
             auto r = c.reply();
             ASSERT_TRUE(r);
             EXPECT_EQ(r->code, 0xAA070003u) << "other requests are still answered";
         }},
        {"slow answers keep their order", {FAULT::SLOW_ANSWERS, 300, 0}, [](RawRecorderClient& c) {
             const auto before = std::chrono::steady_clock::now();
             c.send(R::firstDateTime());
             c.send(R::alive());
             auto first = c.reply();
             auto second = c.reply();
             ASSERT_TRUE(first && second);
             // The limit is 10 ms below the configured delay, so small timing differences do not
             // fail the test.
             EXPECT_GE(std::chrono::steady_clock::now() - before, 290ms);
             EXPECT_EQ(first->code, 0xAA040003u);
             EXPECT_EQ(second->code, 0xAA7F0001u);
         }},
        {"oversized body", {FAULT::OVERSIZED_BODY, 0, 0}, [](RawRecorderClient& c) {
             c.send(R::fileIndex(3, 20240115));
             auto r = c.reply(3000, false);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->length, uint32_t(CRecorderSimulator::MAX_BODY) + 1);
             char b;
             EXPECT_FALSE(c.read(&b, 1, 200));
             EXPECT_TRUE(c.timedOut()) << "nothing follows the header";
         }},
        {"short body", {FAULT::SHORT_BODY, 2, 0}, [](RawRecorderClient& c) {
             c.send(R::fileIndex(3, 20240115));
             auto r = c.reply();
             ASSERT_TRUE(r);
             // The header announces the shortened length, so the client can still find the start
             // of the next answer.
             EXPECT_EQ(r->length, 2u);
             EXPECT_EQ(r->body.size(), 2u);
         }},
        {"short body first", {FAULT::SHORT_BODY_FIRST, 2, 0}, [](RawRecorderClient& c) {
             c.send(R::fileIndex(3, 20240115));
             auto cut = c.reply();
             ASSERT_TRUE(cut);
             EXPECT_EQ(cut->length, 2u);
             auto whole = c.reply();
             ASSERT_TRUE(whole);
             EXPECT_EQ(whole->code, cut->code);
             EXPECT_GT(whole->body.size(), 2u);
             EXPECT_EQ(std::vector<uint8_t>(whole->body.begin(), whole->body.begin() + 2), cut->body);
         }},
        {"garbage body", {FAULT::GARBAGE_BODY, 0, 0x0A040003}, [](RawRecorderClient& c) {
             c.send(R::firstDateTime());
             auto r = c.reply();
             ASSERT_TRUE(r);
             ASSERT_EQ(r->body.size(), 8u);
             // The body keeps its 8 bytes and only the content differs, so a check of the length
             // alone would not notice this fault.
             EXPECT_NE(be32(r->body, 0), 20240103u);
         }},
        {"bad counts", {FAULT::BAD_COUNTS, 1000, 0}, [](RawRecorderClient& c) {
             c.send(R::fileIndex(3, 20240115));
             auto r = c.reply();
             ASSERT_TRUE(r);
             EXPECT_EQ(be16(r->body, 1), 1000u);
             EXPECT_EQ(r->body.size(), 3u + 2 * 13) << "the entries stay the real ones";
         }},
        {"replaced body with its own status", {FAULT::REPLACE_BODY, 0xF0030002, 0x0A040006, {1, 2, 3}},
         [](RawRecorderClient& c) {
             c.send(R::recordedMonth(20240101));
             auto r = c.reply();
             ASSERT_TRUE(r);
             EXPECT_EQ(r->code, 0xAA040006u);
             EXPECT_EQ(r->status, 0xF0030002u);
             EXPECT_EQ(r->body, (std::vector<uint8_t>{1, 2, 3}));
             c.send(R::firstDateTime());
             r = c.reply();
             ASSERT_TRUE(r);
             EXPECT_EQ(r->status, 1u) << "other answers keep their own";
             EXPECT_EQ(r->body.size(), 8u);
         }},
        {"silent once logged in", {FAULT::GO_SILENT, 0, 0}, [](RawRecorderClient& c) {
             c.send(R::alive());
             EXPECT_FALSE(c.reply(300));
             EXPECT_TRUE(c.timedOut()) << "the connection stays open";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->setFault(c.fault);
        c.check(*client);
        // The fault has to be cleared before the new login, or GO_SILENT, for one, would leave the
        // handshake unanswered. An ASSERT in a check leaves only that lambda, so this line is
        // still reached after a failure.
        sim->setFault({});
        client = login(*sim); // a fresh connection for the next fault
    }
}

TEST_F(SimulatorFixture, FaultsOfTheConnection)
{
    write("20240122/00000002D.ssf", randomBytes(400000, 12));
    const struct
    {
        const char* name;
        CRecorderSimulator::Fault fault;
        bool reset;
    } cases[] = {
        {"cut in the middle of a copy", {FAULT::CUT_DURING_COPY, 100000, 0}, false},
        {"reset in the middle of a copy", {FAULT::RESET_DURING_COPY, 100000, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderSimulator::Options o;
        o.chunkSize = 10000;
        o.fault = c.fault;
        auto sim = start(o);
        auto client = login(*sim);
        client->send(R::fileCopy(2, 20240122, 0));
        std::size_t payload = 0;
        // The loop runs until no reply can be read. Each chunk has 5 bytes before its data, and
        // only the data counts towards the 100000 bytes at which the fault acts.
        while (auto r = client->reply())
            payload += r->body.size() - 5;
        EXPECT_FALSE(client->timedOut());
        EXPECT_GE(payload, 100000u);
        EXPECT_LT(payload, 400000u);
        // An orderly close is seen as end of file, an abortive one as a connection reset, so the
        // last error tells the two faults apart.
        const boost::system::error_code expected = c.reset
            ? boost::system::error_code(boost::asio::error::connection_reset)
            : boost::system::error_code(boost::asio::error::eof);
        EXPECT_EQ(client->lastError(), expected);
    }

    CRecorderSimulator::Options o;
    // The fault is passed in the options so that it already applies to the first request. That one
    // is answered, and the second ends the connection.
    o.fault = {FAULT::CUT_AFTER_REQUESTS, 2, 0};
    auto sim = start(o);
    RawRecorderClient client(sim->port());
    client.send(R::deviceInfo());
    ASSERT_TRUE(client.reply());
    client.send(R::alive());
    EXPECT_FALSE(client.reply());
    EXPECT_EQ(client.lastError(), boost::asio::error::eof) << "closed when the second request came";

    CRecorderSimulator::Options quiet;
    quiet.fault = {FAULT::GO_SILENT, 1, 0};
    auto mute = start(quiet);
    RawRecorderClient unanswered(mute->port());
    unanswered.send(R::deviceInfo());
    EXPECT_FALSE(unanswered.reply(300));
    EXPECT_TRUE(unanswered.timedOut()) << "silent from the first request, connection open";

    CRecorderSimulator::Options u;
    u.fault = {FAULT::DEVICE_INFO_UNSUPPORTED, 0, 0};
    auto plain = start(u);
    RawRecorderClient other(plain->port());
    other.send(R::deviceInfo());
    auto r = other.reply();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0xF00F0001u);
    EXPECT_TRUE(r->body.empty());
}

TEST_F(SimulatorFixture, TestsCanWriteRawBytesBetweenAnswers)
{
    auto sim = start();
    // The result is the number of connections written to: 0 before the login and 1 after it.
    EXPECT_EQ(sim->sendRaw({1}), 0) << "no connection yet";
    auto client = login(*sim);
    // A complete answer written by hand: code 0xAA020101, status 1, length 2 and the body 70, 1.
    // The header must be right for the client to find the next answer behind it.
    const std::vector<uint8_t> unasked = {0xAA, 0x02, 0x01, 0x01, 0, 0, 0, 1, 0, 0, 0, 2, 70, 1};
    EXPECT_EQ(sim->sendRaw(unasked), 1);
    auto r = client->reply();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0xAA020101u);
    EXPECT_EQ(r->body, (std::vector<uint8_t>{70, 1}));
    client->send(R::alive());
    r = client->reply();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0xAA7F0001u) << "answers go on after the raw bytes";
}

TEST_F(SimulatorFixture, TestsCanCutConnectionsAtAnyTime)
{
    auto sim = start();
    auto first = login(*sim);
    auto second = login(*sim);
    // Both connections must be known to the simulator before they are cut, or one could be missed
    // and its read would time out.
    ASSERT_TRUE(sim->waitForOpenConnections(2));
    sim->closeConnections(true);
    char b;
    EXPECT_FALSE(first->read(&b, 1, 2000));
    EXPECT_EQ(first->lastError(), boost::asio::error::connection_reset);
    EXPECT_FALSE(second->read(&b, 1, 2000));
    EXPECT_TRUE(sim->waitForOpenConnections(0));
    // This counts the connections made so far, so it stays at 2 when the number of open ones has
    // fallen to 0.
    EXPECT_EQ(sim->connectionCount(), 2);
}
