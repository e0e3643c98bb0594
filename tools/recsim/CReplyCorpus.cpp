// Recording of simulator sessions and hand-laid replies as fuzzer seeds.
#include "CReplyCorpus.h"

#include "CRecorderSimulator.h"
#include "CReplyBuilder.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

// Selector bytes: the fuzzer takes the role from the low bits and opens every channel with bit 7.
enum : uint8_t { MAIN = 0x80, STREAM_BACKUP = 0x81, DEVICE_STATUS = 0x82, IDENTITY = 0x83, TIMETABLE = 0x84 };

using Bytes = std::vector<uint8_t>;

// Writes seed files for a fuzzer: one selector byte, then a run of reply packets as a client would
// receive them. Two seeds are recorded from live exchanges with a simulator that serves a
// temporary folder, once with 16 and once with 40 cameras; the others are laid out by hand.
// write() records both sessions first and saves nothing if either came back empty. Packet fields
// are big-endian and go through CReplyBuilder, while the contents of stream units are
// little-endian and go through le16() and le32().
Bytes request(uint32_t code, const Bytes& body = {})
{
    return CReplyBuilder::packet(code, 0, body);
}

// Sends requests to a simulator and keeps every byte that comes back until it falls silent.
Bytes session(CRecorderSimulator& sim, const std::vector<Bytes>& requests)
{
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(sim.port())});
    for (const auto& r : requests)
        asio::write(socket, asio::buffer(r));
    Bytes received;
    uint8_t buffer[65536];
    for (;;) {
        bool done = false;
        std::size_t got = 0;
        // The handler writes to done and got of this loop pass by reference, so the pass must not
        // end while the read is still pending.
        socket.async_read_some(asio::buffer(buffer), [&](const boost::system::error_code& e, std::size_t n) {
            got = e ? 0 : n;
            done = true;
        });
        // A context that has run out of work stays stopped, and without the restart the next run
        // would return at once.
        context.restart();
        context.run_for(std::chrono::milliseconds(300));
        // 300 ms without a byte counts as the end of the answers. Cancelling completes the read
        // with an error, and the run that follows lets its handler finish while the locals still
        // exist.
        if (!done) {
            socket.cancel();
            context.restart();
            context.run();
            break;
        }
        // Nothing received means an error or a connection closed by the other side; what came
        // before is still kept.
        if (!got)
            break;
        received.insert(received.end(), buffer, buffer + got);
    }
    return received;
}

Bytes sessionOf(const std::string& folder, int cameras)
{
    CRecorderSimulator::Options o;
    o.folder = folder;
    o.httpPort = -1;
    o.cameras = cameras;
    // Small enough that the 2500-byte recording needs three chunks: 1000, 1000 and 500 bytes.
    o.chunkSize = 1000;
    CRecorderSimulator sim(o);
    // The empty result is what write() takes as failure.
    if (!sim.start())
        return {};
    // Above 32 cameras the login and the timetable request use other codes, and the timetable body
    // loses its second field. The remaining requests are the same for both sizes.
    const bool wide = cameras > 32;
    CReplyBuilder login;
    // The length 6 covers the five letters and the zero byte after them, unlike text16(), which
    // counts no terminator.
    login.u16(6).text("admin").u8(0).u16(1).u8(0).u8(1);
    CReplyBuilder index, copy, month, table, close;
    index.u16(1).u8(0).u8(2).u32(20240115);
    // These values must match a file made in write(): 08300002D.ssf parses to channel 2 and time
    // 83000 in the folder 20240115.
    copy.u8(2).u32(20240115).u32(83000);
    month.u32(20240101).u32(0xFFFF);
    if (wide)
        table.u32(20240115);
    else
        table.u32(20240115).u32(0xFFFFFFFFu);
    close.u8(4).u32(1).u8(2);
    std::string info = "[DEVICE_INFO]\n";
    Bytes infoBody(info.begin(), info.end());
    infoBody.push_back(0);
    const Bytes replies = session(sim, {
        request(0x0AF00000, infoBody),
        request(wide ? 0x0C000001 : 0x0A000001, login.body()),
        request(0x0A070003), request(0x0A040003), request(0x0BF00001),
        request(0x0A060001, index.body()), request(0x0A040006, month.body()),
        request(wide ? 0x0C040004 : 0x0A040004, table.body()),
        request(0x0A060002, copy.body()), request(0x0A7F0001),
    });
    sim.stop();
    return replies;
}

// Little-endian numbers, as in stream units.
void le16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// le16() keeps just the low 16 bits, so v can be passed whole the first time: 0xFFF20000 becomes
// 00 00 F2 FF.
void le32(Bytes& b, uint32_t v)
{
    le16(b, v);
    le16(b, v >> 16);
}

Bytes streamHeaderUnit(int channel)
{
    Bytes objects;
    // File properties: the recording's start at 2024-01-05 23:59:30.
    Bytes file(49, 0);
    // The tag 0xFFF10000 in little-endian order, the one CRecordingSpan looks for as the file
    // object. The length 49 that follows counts the tag and itself.
    file[0] = 0x00, file[1] = 0x00, file[2] = 0xF1, file[3] = 0xFF;
    file[4] = 49;
    file[19] = 2024 & 0xFF, file[20] = 2024 >> 8, file[21] = 1, file[22] = 5;
    file[23] = 23, file[24] = 59, file[25] = 30, file[46] = uint8_t(channel);
    objects.insert(objects.end(), file.begin(), file.end());
    // Video properties in the stream layout: stream 1, 640 x 480, no block bitmap.
    Bytes video;
    le32(video, 0xFFF20000u);
    // 8 bytes of tag and length, 16 zeros, 2 single bytes, 4 bytes of width and height and 6 zeros
    // make 36. A field added here must change this number too.
    le32(video, 36);
    video.insert(video.end(), 16, 0);
    video.push_back(1);
    video.push_back(0);
    le16(video, 640);
    le16(video, 480);
    video.insert(video.end(), 6, 0);
    objects.insert(objects.end(), video.begin(), video.end());
    // Audio properties: stream 2.
    Bytes audio(32, 0);
    audio[2] = 0xF3, audio[3] = 0xFF, audio[4] = 32, audio[24] = 2, audio[25] = 0x20, audio[26] = 3;
    audio[27] = 16, audio[28] = 1;
    objects.insert(objects.end(), audio.begin(), audio.end());
    le32(objects, 0xFFF60000u);
    le32(objects, 0);

    // The unit opens like an .ssf file: 32 bytes of prefix, the header tag and the length of the
    // objects. That length leaves out the 40 bytes before them, so it is 49 + 36 + 32 + 8 = 125.
    Bytes unit(32, 0);
    le32(unit, 0xFFFF0000u);
    le32(unit, uint32_t(objects.size()));
    unit.insert(unit.end(), objects.begin(), objects.end());
    return unit;
}

Bytes frameRecord(int stream, bool key, uint32_t offset, std::size_t payload)
{
    Bytes b;
    // The length covers the whole record: 4 bytes for itself, 1 for the stream, 4 for the offset,
    // 2 zeros and the payload. A payload of 40 gives 51.
    le32(b, uint32_t(11 + payload));
    // The top bit marks a key frame, so stream 1 becomes 0x81.
    b.push_back(uint8_t(stream | (key ? 0x80 : 0)));
    le32(b, offset);
    b.push_back(0);
    b.push_back(0);
    for (std::size_t i = 0; i < payload; ++i)
        b.push_back(uint8_t(i * 7));
    return b;
}

Bytes reply(uint32_t code, uint32_t status, const Bytes& body)
{
    return CReplyBuilder::packet(code, status, body);
}

Bytes streamUnit(int channel, int kind, const Bytes& unit)
{
    CReplyBuilder b;
    b.u8(uint32_t(channel)).u8(uint32_t(kind)).bytes(unit.data(), unit.size());
    return reply(0xAA020101, 1, b.body());
}

Bytes streams()
{
    Bytes out;
    auto add = [&](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    add(reply(0xAA060009, 1, {3, 0, 0, 0, 0}));
    // The header unit goes ahead of the frames, as it carries the start time and the picture size
    // they depend on.
    add(streamUnit(3, 0, streamHeaderUnit(3)));
    CReplyBuilder sequence;
    sequence.u8(3).u8(0x80).u32(7);
    add(reply(0xAA020102, 1, sequence.body()));
    // 45250 ms after the header's start of 23:59:30 is 00:00:15.250, so the frames lie on the next
    // date.
    add(streamUnit(3, 1, frameRecord(1, true, 45250, 40)));
    add(streamUnit(3, 1, frameRecord(2, false, 45300, 20)));
    add(streamUnit(3, 1, frameRecord(1, false, 45333, 30)));
    // The last two replies carry a status other than 1 and only the channel as body, which takes a
    // reader down its error paths.
    add(reply(0xAA000002, 0xF00A0001, {3}));
    add(reply(0xAA020101, 0xF0030002, {3}));
    return out;
}

Bytes recorderInformation()
{
    CReplyBuilder b;
    b.u8(0).u32(20240105).u32(93007).u8(2).u8(0).u8(0).u8(1).u32(5).zeros(2).u16(0).zeros(12);
    b.u8(2).u8(1).u8(0).zeros(3).u8(0).zeros(20).u16(8000).u16(0);
    b.text16("0011223344AA").u8(0).text16("MODEL").u16(0).zeros(16);
    for (int k = 0; k < 2; ++k)
        b.text16("CH").u8(0).u8(0).u8(0).u8(0).u8(1).u8(1).u8(0).zeros(16);
    b.zeros(16);
    CReplyBuilder health;
    health.zeros(16).u32(20240105).u32(93007);
    CReplyBuilder pub;
    pub.zeros(8).text("V1").zeros(6).text16("A").text16("B").u32(0).text16("C").text16("").text16("");
    pub.u16(0).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);
    for (int i = 0; i < 7; ++i)
        pub.u32(uint32_t(i));
    // The three packets are joined without separators; a reader finds the next one through the
    // length in each header.
    Bytes out = reply(0xAA07000F, 1, b.body());
    const Bytes h = reply(0xAA070200, 1, health.body());
    const Bytes p = reply(0xAAA00002, 1, pub.body());
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes timetables()
{
    CReplyBuilder b;
    b.u8(2);
    for (int i = 0; i < 2; ++i) {
        b.u8(uint32_t(i));
        // One byte for each minute of the day, set in the first half of every hour: minute 29 is
        // 1, minute 30 is 0. The body comes to 1 + 2 * 1441 = 2883 bytes.
        for (int m = 0; m < 1440; ++m)
            b.u8(m % 60 < 30 ? 1 : 0);
    }
    return reply(0xAA040004, 1, b.body());
}

bool save(const fs::path& path, uint8_t selector, const Bytes& replies, std::string* error)
{
    std::ofstream out(path, std::ios::binary);
    out.put(char(selector));
    out.write(reinterpret_cast<const char*>(replies.data()), std::streamsize(replies.size()));
    // A failed open shows up here as well, since put and write do nothing on a stream that has
    // already failed.
    if (!out) {
        if (error)
            *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

bool CReplyCorpus::write(const std::string& dir, std::string* error)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::mt19937 random(std::random_device{}());
    // The random suffix keeps runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path(ec) / ("recsim-corpus-" + std::to_string(random()));
    fs::create_directories(folder / "20240115", ec);
    fs::create_directories(folder / "20240116", ec);
    {
        // The inner block closes both files, so their full contents are on disk before a simulator
        // lists them.
        std::ofstream a(folder / "20240115" / "08300002D.ssf", std::ios::binary);
        a << std::string(2500, 'a');
        std::ofstream b(folder / "20240116" / "12000005S.ssf", std::ios::binary);
        b << std::string(10, 'b');
    }
    const Bytes narrow = sessionOf(folder.string(), 16);
    const Bytes wide = sessionOf(folder.string(), 40);
    // Removed ahead of the check, so that the failure return leaves no folder behind.
    fs::remove_all(folder, ec);
    if (narrow.empty() || wide.empty()) {
        if (error)
            *error = "the simulator did not answer";
        return false;
    }
    const fs::path d(dir);
    // Saving stops at the first failure, whose message stays in error; seeds written before it
    // remain. The stream and recorder replies are saved twice because the selector byte hands the
    // same bytes to a different role.
    return save(d / "session-16", MAIN, narrow, error) && save(d / "session-40", MAIN, wide, error)
        && save(d / "streams", MAIN, streams(), error)
        && save(d / "streams-raw", STREAM_BACKUP, streams(), error)
        && save(d / "recorder-status", DEVICE_STATUS, recorderInformation(), error)
        && save(d / "recorder-identity", IDENTITY, recorderInformation(), error)
        && save(d / "timetable", TIMETABLE, timetables(), error);
}
