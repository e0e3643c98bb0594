// Every request the client sends, byte for byte, and the fixed-size text fields that never
// overflow whatever the caller gives them.
#include "CRecorderRequests.h"
#include "ReqBypass.h"
#include "ReqCloseSite_sync.h"
#include "ReqFileIndex.h"
#include "ReqLogin.h"
#include "ReqRecDate.h"
#include "ReqRecordedInfoMonth.h"
#include "ReqSnap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Gives two uppercase digits per byte with no separators, so 0x0A becomes "0A" and a whole packet
// compares as one string.
std::string hex(const std::vector<char>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // A plain char may be signed. Without this cast a byte such as 0xFF would be negative and
        // b >> 4 would index before the start of digits.
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Drops whitespace and uppercases the rest, so the expected packets can be written in groups,
// field by field, and still match what hex produces.
std::string compact(const std::string& spaced)
{
    std::string out;
    for (char c : spaced)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Three different values make a swapped field visible: third goes out first, as one byte, then
// first and second as four bytes each. The flag is left as constructed, because the packet test
// checks that writing the entry sets it.
KESWIN::ReqSnap snapEntry()
{
    KESWIN::ReqSnap s;
    s.third = 2;
    s.first = 0x11;
    s.second = 0x22;
    return s;
}

} // namespace

TEST(RequestPackets, EveryRequestIsByteExact)
{
    using R = CRecorderRequests;
    // Must be a named object: R::snapshot changes its flag while the table below is being built,
    // and the last check of this test reads it.
    KESWIN::ReqSnap snap = snapEntry();
    // Each packet is a 12-byte header (code, a zero word, body length) and then the body, with
    // numbers big-endian. Login "admin" with an empty password has the body 2 + 6 + 2 + 1 + 1 = 12
    // bytes, hence 0000000C: both text lengths count the NUL, so an empty text is 0001 00. In
    // 64-channel mode the first code byte of the login, time table and recorder information is 0C
    // instead of 0A. Stream numbers go out one lower than passed, so 2 is written as 01.
    const struct
    {
        const char* name;
        std::vector<char> packet;
        const char* expected;
    } cases[] = {
        // the four packets written out in full by the protocol's description
        {"keep-alive", R::alive(), "0A7F0001 00000000 00000000"},
        {"device information", R::deviceInfo(),
         "0AF00000 00000000 0000000F 5B4445564943455F494E464F5D0A 00"},
        {"file index, channel 3, 2024-01-15", R::fileIndex(3, 20240115),
         "0A060001 00000000 00000008 0001 00 03 0134D6F3"},
        {"login with an empty password", R::login("admin", "", false),
         "0A000001 00000000 0000000C 0006 61646D696E00 0001 00 01"},
        // the rest, from their layouts
        {"login, 64-channel mode", R::login("admin", "1234", true),
         "0C000001 00000000 00000010 0006 61646D696E00 0005 3132333400 01"},
        {"login with an empty user", R::login("", "pw", false),
         "0A000001 00000000 00000009 0001 00 0003 707700 01"},
        {"channel titles", R::channelTitle(), "0A000003 00000000 00000000"},
        {"continue channel 5", R::pauseContinue(5, true), "0A020008 00000000 00000002 05 01"},
        {"pause channel 63", R::pauseContinue(63, false), "0A020008 00000000 00000002 3F 00"},
        {"relay", R::relay(2, false), "0A031001 00000000 00000002 02 00"},
        {"event log", R::eventLog(0x01020304), "0A040002 00000000 00000004 01020304"},
        {"event log, negative value", R::eventLog(-1), "0A040002 00000000 00000004 FFFFFFFF"},
        {"first recorded date-time", R::firstDateTime(), "0A040003 00000000 00000000"},
        {"time table", R::timetable(20240115, false),
         "0A040004 00000000 00000008 0134D6F3 FFFFFFFF"},
        {"time table, 64-channel mode", R::timetable(20240115, true),
         "0C040004 00000000 00000004 0134D6F3"},
        {"recorded days of January 2024", R::recordedMonth(20240101),
         "0A040006 00000000 00000008 0134D6E5 0000FFFF"},
        {"recorded days, queue form of the key", R::recordedMonth(20240100),
         "0A040006 00000000 00000008 0134D6E4 0000FFFF"},
        {"file copy", R::fileCopy(3, 20240115, 83000),
         "0A060002 00000000 00000009 03 0134D6F3 00014438"},
        {"change speed forward", R::changeSpeed(1, 4, true),
         "0A060005 00000000 00000006 01 00000004 01"},
        {"change speed backward", R::changeSpeed(1, -4, false),
         "0A060005 00000000 00000006 01 FFFFFFFC 00"},
        {"play forward", R::playForward(2, 1), "0A060007 00000000 00000006 02 00000001 01"},
        {"next file", R::nextFile(7), "0A060008 00000000 00000001 07"},
        {"time seek", R::timeSeek(3, 20240115, 235959),
         "0A060009 00000000 0000000B 03 0134D6F3 000399B7 0000"},
        {"dynamic information", R::dynamicInfo(), "0A070003 00000000 00000000"},
        {"recorder information", R::dvrInfo(false), "0A07000F 00000000 00000000"},
        {"recorder information, 64-channel mode", R::dvrInfo(true), "0C07000F 00000000 00000000"},
        {"health information", R::healthInfo(), "0A070200 00000000 00000000"},
        {"close one channel", R::closeChannel(9), "0A090000 00000000 00000001 09"},
        {"close channels", R::closeChannels({1, 5, 40}),
         "0C090000 00000000 00000008 04 00000003 010528"},
        {"close no channel", R::closeChannels({}), "0C090000 00000000 00000005 04 00000000"},
        {"public information", R::publicInfo(), "0AA00002 00000000 00000000"},
        {"stream number", R::streamNumber(4, 2), "0AA00008 00000000 00000002 04 01"},
        {"stream number at a position", R::streamNumberAt(4, 20240115, 83000, 7, 1),
         "0AA0000B 00000000 0000000B 04 0134D6F3 00014438 07 00"},
        {"last recorded date-time", R::lastDateTime(), "0BF00001 00000000 00000000"},
        {"record date", R::recordDate(2024, 1), "0BF00002 00000000 00000004 07E8 0001"},
        {"snapshot", R::snapshot(snap),
         "0BF00003 00000000 00000012 02 00000011 00000022 00 00000001 00000003"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(c.packet), compact(c.expected)) << c.name;
        // Stops the test on a packet shorter than its header, since the length field in bytes 8 to
        // 11 is read next.
        ASSERT_GE(c.packet.size(), 12u) << c.name;
        // Rebuilds the length from its big-endian bytes. It counts the body alone, so for the file
        // index it is 8 and the packet has 20 bytes.
        const auto length = (static_cast<unsigned char>(c.packet[8]) << 24)
                          | (static_cast<unsigned char>(c.packet[9]) << 16)
                          | (static_cast<unsigned char>(c.packet[10]) << 8)
                          | static_cast<unsigned char>(c.packet[11]);
        EXPECT_EQ(length + 12u, c.packet.size()) << c.name << ": length field and body disagree";
    }
    EXPECT_EQ(snap.flag, 1) << "a written snapshot entry is marked";
}

TEST(RequestPackets, DateAndTimeIntegers)
{
    // Decimal digits are packed as year * 10000 + month * 100 + day, here 20240000 + 100 + 15.
    // Times work the same way with hour, minute and second, so leading zeros vanish and 0:00:07 is
    // just 7.
    EXPECT_EQ(CRecorderRequests::toDate(2024, 1, 15), 20240115);
    EXPECT_EQ(CRecorderRequests::toTime(23, 59, 59), 235959);
    EXPECT_EQ(CRecorderRequests::toTime(0, 0, 7), 7);
}

// Each login text takes at most 256 bytes including its NUL, so 255 characters fit whole and a
// 256th is dropped. The cases sit on both sides of that limit and at the empty text.
TEST(RequestPackets, LoginTextsAreCutToTheirFields)
{
    const struct
    {
        std::size_t userChars, passwordChars;
        std::size_t userLength, passwordLength; // with the NUL
    } cases[] = {
        {5, 0, 6, 1}, {255, 255, 256, 256}, {256, 10, 256, 11}, {300, 4000, 256, 256}, {0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string user(c.userChars, 'u'), password(c.passwordChars, 'p');
        const auto packet = CRecorderRequests::login(user, password, false);
        // The 17 fixed bytes are the header (12), two length fields (2 each) and the closing flag
        // byte. For 5 and 0 characters that gives 6 + 1 + 17 = 24. It is an ASSERT because the
        // reads below index the packet by these lengths.
        ASSERT_EQ(packet.size(), c.userLength + c.passwordLength + 17) << c.userChars;
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(packet[i]); };
        EXPECT_EQ((at(12) << 8) | at(13), c.userLength);
        EXPECT_EQ(at(14 + c.userLength - 1), 0) << "user name ends with its NUL";
        // The password's length field follows the user name's NUL. With a user length of 6 the
        // name fills bytes 14 to 19 and p is 20.
        const std::size_t p = 14 + c.userLength;
        EXPECT_EQ((at(p) << 8) | at(p + 1), c.passwordLength);
        EXPECT_EQ(at(p + 2 + c.passwordLength - 1), 0) << "password ends with its NUL";
        EXPECT_EQ(at(packet.size() - 1), 1) << "flag byte";
        // The text is cut at its end, not rejected: of 300 characters the first 255 arrive.
        EXPECT_EQ(std::string(&packet[14], c.userLength - 1), user.substr(0, c.userLength - 1));
    }

    KESWIN::ReqLogin record;
    // The explicit length 9 keeps the NUL inside the std::string; built from the bare literal it
    // would already end at "pass". The record then counts those 4 characters plus a NUL, giving 5.
    record.setAccount(std::string(1000, 'x'), std::string("pass\0word", 9));
    EXPECT_EQ(record.userLength, 256);
    EXPECT_EQ(record.user[255], '\0');
    EXPECT_EQ(record.passwordLength, 5) << "a text ends at its first NUL";
}

TEST(RequestPackets, RecordSerializersStayInsideTheirFields)
{
    KESWIN::ReqBypass bypass;
    // The text field holds 2048 bytes with the NUL, so 3000 characters are cut to 2047. serialize
    // returns the header too, while length covers the body only.
    bypass.setText(std::string(3000, 'a').c_str());
    std::vector<char> out(bypass.serializedSize());
    EXPECT_EQ(bypass.serialize(out.data()), 12 + 2048);
    EXPECT_EQ(bypass.length, 2048u);
    EXPECT_EQ(out.back(), '\0');

    KESWIN::ReqFileIndex index;
    index.setText(std::string(300, 't').c_str());
    index.channel = 3;
    index.date = 20240115;
    out.assign(index.serializedSize(), 0);
    // Besides the 256 text bytes there are 12 of header, 2 of text length, 1 of channel and 4 of
    // date, which makes 19. The length field leaves out the header, hence 7 below.
    EXPECT_EQ(index.serialize(out.data()), 256 + 19);
    EXPECT_EQ(index.length, 256u + 7);

    // a count set from outside is held to the 64 channel bytes the record has
    for (const int count : {100, -5, 64}) {
        KESWIN::ReqCloseSite_sync close;
        close.count = count;
        // 17 is the header, one leading byte and the four-byte count. A count of 100 gives 17 + 64
        // = 81 bytes and -5 gives 17, as for an empty list. Size and serialize must agree, because
        // the buffer is allocated from the first and filled by the second.
        const int expected = count < 0 ? 17 : 17 + std::min(count, 64);
        out.assign(close.serializedSize(), 0);
        EXPECT_EQ(close.serializedSize(), expected) << count;
        EXPECT_EQ(close.serialize(out.data()), expected) << count;
    }
    KESWIN::ReqCloseSite_sync close;
    for (int c = 0; c < 64; ++c)
        EXPECT_TRUE(close.add(c));
    EXPECT_FALSE(close.add(64)) << "the 65th channel has no place";
    std::vector<int> many(70);
    for (int i = 0; i < 70; ++i)
        many[i] = i;
    // Channels beyond the 64th are left out and the packet is still written with the first 64.
    EXPECT_EQ(CRecorderRequests::closeChannels(many).size(), 17u + 64u);

    KESWIN::ReqRecordedInfoMonth month(20240301);
    out.assign(KESWIN::ReqRecordedInfoMonth::SIZE, 0);
    EXPECT_EQ(month.serialize(out.data()), 20);
    KESWIN::ReqRecDate recDate;
    recDate.year = 2024;
    recDate.month = 3;
    // Year and month take two bytes each, so the record is 12 + 4 = 16 bytes whatever kind holds.
    recDate.kind = 2; // stays in the client
    out.assign(KESWIN::ReqRecDate::SIZE, 0);
    EXPECT_EQ(recDate.serialize(out.data()), 16);
}
