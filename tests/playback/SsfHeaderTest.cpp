// Header records of .ssf files and of the recorder's stream header units.
#include "HeaderObjects.h"
#include "KESWIN.h"
#include "KESWIN_STRUCTURE.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cstring>
#include <string>

using namespace HeaderObjects;
using KESWIN_STRUCTURE::HEADERUNIT;

namespace {

// Returns the unit's own result, the number of bytes it took as header, so a test can compare it
// with the size of what it built.
int parse(HEADERUNIT& unit, const QByteArray& bytes)
{
    return unit.parse(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Takes an explicit length because the 32-byte password field has no room for a terminator when
// all its bytes are used.
std::string text(const char* p, int n) { return std::string(p, static_cast<size_t>(n)); }

} // namespace

// Each field gets a value of its own, many of them named after their byte offset (0x26 at byte 26,
// 0x2728 at 27), so a field read from a neighbouring position shows up as a wrong number.
TEST(SsfHeader, ParsesEveryFieldOfEveryObject)
{
    const QByteArray bytes = header(allObjects());
    HEADERUNIT u;
    ASSERT_EQ(parse(u, bytes), bytes.size());

    // The cast matters: 0xE0 ^ 31 is 0xFF, or 255, while a signed char holding the same bits would
    // compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(u.prefix[31]), 0xE0 ^ 31);
    EXPECT_EQ(u.tag, 0xFFFF0000u);
    // The stored length leaves out the first 40 bytes: a 32-byte prefix, the 4-byte tag and the
    // length itself. Records start right behind the header, so frameStart() equals the whole size.
    EXPECT_EQ(u.length, static_cast<quint32>(bytes.size() - 40));
    EXPECT_EQ(u.frameStart(), static_cast<quint32>(bytes.size()));

    const auto& f = u.fileProperties;
    EXPECT_EQ(f.tag, 0xFFF10000u);
    // An object's length counts its tag and length too: 49 fixed bytes, 8 for "Entrance" and 3 for
    // "cam" make 60.
    EXPECT_EQ(f.length, 49u + 8 + 3);
    EXPECT_EQ(f.version, 31);
    EXPECT_EQ(f.reserved9[0], 1);
    EXPECT_EQ(f.reserved9[7], 8);
    EXPECT_EQ(f.minuteOffset, -10);
    EXPECT_EQ(f.year, 2024);
    EXPECT_EQ(f.month, 1);
    EXPECT_EQ(f.day, 15);
    EXPECT_EQ(f.hour, 9);
    EXPECT_EQ(f.minute, 30);
    EXPECT_EQ(f.second, 15);
    EXPECT_EQ(f.reserved26, 0x26);
    EXPECT_EQ(f.reserved27, 0x2728);
    EXPECT_EQ(f.encryptType, 19);
    EXPECT_EQ(f.encryptInfo, 0x30313233u);
    EXPECT_EQ(f.reserved34, 0x34353637u);
    EXPECT_EQ(f.reserved38, 0x38393a3bu);
    EXPECT_EQ(f.reserved42, 0x42);
    EXPECT_EQ(f.reserved43, 0x43);
    EXPECT_EQ(f.reserved44, 0x4445);
    EXPECT_EQ(f.channel, 5);
    EXPECT_EQ(f.nameLength, 8);
    EXPECT_STREQ(f.name, "Entrance");
    EXPECT_EQ(f.name2Length, 3);
    EXPECT_STREQ(f.name2, "cam");

    const auto& v = u.videoProperties;
    // 37 fixed bytes plus the three blocks, "AB", "CDE" and "F", which hold 2 + 3 + 1 = 6 bytes.
    EXPECT_EQ(v.length, 37u + 6);
    EXPECT_EQ(v.formatId[0], 0xA0);
    EXPECT_EQ(v.formatId[15], 0xAF);
    EXPECT_EQ(v.streamNumber, 2);
    EXPECT_EQ(v.reserved25, 0x25);
    EXPECT_EQ(v.width, 704);
    EXPECT_EQ(v.height, 576);
    EXPECT_EQ(v.reserved30, 0x30);
    EXPECT_EQ(v.reserved31, 0x31);
    EXPECT_EQ(v.reserved32, 0x32);
    EXPECT_EQ(v.block1Length, 2);
    EXPECT_EQ(std::string(v.block1.begin(), v.block1.end()), "AB");
    EXPECT_EQ(std::string(v.block2.begin(), v.block2.end()), "CDE");
    EXPECT_EQ(std::string(v.block3.begin(), v.block3.end()), "F");

    const auto& a = u.audioProperties;
    EXPECT_EQ(a.streamNumber, 3);
    // The rate is stored in tens of hertz, so 800 stands for 8000 Hz; the round trip test writes
    // 16000 and reads back 1600.
    EXPECT_EQ(a.sampleRate, 800);
    EXPECT_EQ(a.bitsPerSample, 8);
    EXPECT_EQ(a.channels, 1);
    EXPECT_EQ(a.reserved29, 0x2930);
    EXPECT_EQ(a.codecType(), 4);
    EXPECT_EQ(std::string(a.block.begin(), a.block.end()), "aud");

    EXPECT_EQ(u.iframeProperties.value, 0x40414243u);
    EXPECT_EQ(std::string(u.iframeProperties.block.begin(), u.iframeProperties.block.end()), "if");
    EXPECT_EQ(u.eventProperties.value, 0x50515253u);
    EXPECT_EQ(std::string(u.eventProperties.block.begin(), u.eventProperties.block.end()), "ev");

    const auto& p = u.authProperties;
    // The password object has this one size; MalformedObjectsEndTheHeaderBeforeThem shows that a
    // length of 52 is refused.
    EXPECT_EQ(p.length, 53u);
    EXPECT_EQ(p.reserved8, 0x08090a0bu);
    EXPECT_EQ(p.kind, 40);
    EXPECT_EQ(p.word13, 1u);
    EXPECT_TRUE(p.passwordSet());
    EXPECT_EQ(text(reinterpret_cast<const char*>(p.password), 32), std::string(32, 'P'));

    const auto& x = u.videoExProperties;
    EXPECT_EQ(x.reserved8[0], 8);
    EXPECT_EQ(x.reserved8[4], 12);
    EXPECT_EQ(std::string(x.block.begin(), x.block.end()), "XYZ");

    EXPECT_EQ(u.dataUnit.tag, 0xFFF60000u);
    EXPECT_EQ(u.dataUnit.value, 0x12345678u);
}

TEST(SsfHeader, ObjectOrderDoesNotMatter)
{
    const QByteArray f = fileObject(), v = videoObject(), a = audioObject(), x = videoExObject(),
                     k = blockObject(0xFFF40000, 7, "k"), e = blockObject(0xFFF50000, 9, "e"),
                     p = authObject(), d = dataUnit();
    // The unit parsed from the fixed order is the yardstick. Comparing serialized bytes covers all
    // objects at once, without listing their fields again.
    HEADERUNIT reference;
    parse(reference, header(f + v + a + k + e + p + x + d));

    // The data unit stays last in each permutation; only the objects before it change places.
    const QByteArray orders[] = {x + p + e + k + a + v + f + d, a + f + x + v + p + k + e + d,
                                 p + x + f + e + v + a + k + d};
    for (const QByteArray& objects : orders) {
        HEADERUNIT u;
        const QByteArray bytes = header(objects);
        ASSERT_EQ(parse(u, bytes), bytes.size());
        // Same objects give the same bytes when written in the fixed order.
        EXPECT_EQ(u.serialize(), reference.serialize());
    }
}

TEST(SsfHeader, UnknownTagEndsTheHeaderWhereItStands)
{
    // The unknown object is well formed, with a length of 16 for tag, length and 8 bytes of
    // content, so it is the tag alone that stops the parser, not a bad size.
    const QByteArray unknown = ByteBuilder().u32(0xFFF70000).u32(16).fill(8);
    const QByteArray before = fileObject() + videoObject();
    const QByteArray bytes = header(before + unknown + audioObject() + authObject() + dataUnit());
    HEADERUNIT u;
    // The count stops in front of the unknown object. The parser does not use its length to step
    // over it, so the valid audio, password and data units behind it are not read either.
    EXPECT_EQ(parse(u, bytes), 40 + before.size());
    EXPECT_EQ(u.videoProperties.width, 704);
    // Objects after it keep their preset tags and zero fields.
    EXPECT_EQ(u.audioProperties.tag, 0xFFF30000u);
    EXPECT_EQ(u.audioProperties.length, 0u);
    // An object that was not read has an all-zero identifier, which matches no codec, hence -1.
    EXPECT_EQ(u.audioProperties.codecType(), -1);
    EXPECT_EQ(u.authProperties.tag, 0xFFF80000u);
    EXPECT_FALSE(u.authProperties.passwordSet());
    EXPECT_EQ(u.dataUnit.value, 0u);
}

TEST(SsfHeader, LongestChannelNameStaysTerminated)
{
    // 255 is the most a one-byte name length can state, so the buffer needs a 256th byte for the
    // zero that strlen relies on.
    const QByteArray name(255, 'n');
    const QByteArray bytes = header(fileObject(name, QByteArray(255, 's')) + dataUnit());
    HEADERUNIT u;
    ASSERT_EQ(parse(u, bytes), bytes.size());
    EXPECT_EQ(u.fileProperties.nameLength, 255);
    EXPECT_EQ(std::strlen(u.fileProperties.name), 255u);
    EXPECT_EQ(std::strlen(u.fileProperties.name2), 255u);
}

TEST(SsfHeader, RepeatedTagOverwritesTheEarlierObject)
{
    // The second object has empty second and third blocks, so anything found in block2 afterwards
    // would be left over from the first one.
    const QByteArray bytes = header(videoObject("11") + videoObject("2222", "", "") + dataUnit());
    HEADERUNIT u;
    ASSERT_EQ(parse(u, bytes), bytes.size());
    EXPECT_EQ(u.videoProperties.block1Length, 4);
    EXPECT_TRUE(u.videoProperties.block2.empty());
}

TEST(SsfHeader, ParsingAgainStartsFromAFreshUnit)
{
    HEADERUNIT u;
    parse(u, header(allObjects()));
    // The second header has neither a video nor a password object. Their fields can only read as
    // empty if parse() clears the unit first; otherwise a reused unit would report the previous
    // file's password.
    const QByteArray second = header(fileObject() + dataUnit());
    ASSERT_EQ(parse(u, second), second.size());
    EXPECT_EQ(u.videoProperties.length, 0u);
    EXPECT_TRUE(u.videoProperties.block1.empty());
    EXPECT_FALSE(u.authProperties.passwordSet());
}

// A malformed object ends the header before it: nothing is read beyond the header, nothing
// loops, and the objects before it stay parsed.
TEST(SsfHeader, MalformedObjectsEndTheHeaderBeforeThem)
{
    // A valid object goes first in each case, to show that the failure behind it does not undo
    // what was already parsed.
    const QByteArray good = videoObject();
    struct Case {
        const char* name;
        QByteArray bad;
        int nDelta; // added to the true N
    };
    QByteArray lengthZero = fileObject();
    ByteBuilder lz;
    // Bytes 4 to 7 of an object hold its length. A parser that advanced by a length of 0 would
    // stay on this object forever.
    lz.bytes(lengthZero).patch32(4, 0);
    ByteBuilder shortFixed;
    // With both names empty the object is exactly its 49 fixed bytes, so 48 is the largest length
    // that is still too small.
    shortFixed.bytes(fileObject("", "")).patch32(4, 48);
    QByteArray nameOverrun = fileObject("abcdefgh", "");
    // Byte 47 is the length of the first name. It now claims 200 bytes in an object of 49 + 8 =
    // 57.
    nameOverrun[47] = static_cast<char>(200);
    QByteArray blockOverrun = videoObject();
    // Bytes 33 and 34 are the 16-bit length of the first block, raised here to 65535.
    blockOverrun[33] = static_cast<char>(0xFF);
    blockOverrun[34] = static_cast<char>(0xFF);
    ByteBuilder authShort;
    authShort.bytes(authObject()).patch32(4, 52);
    ByteBuilder hugeLength;
    // Added to a 32-bit position of 16 or more, this length wraps round to a small number, so a
    // check written as position + length <= end would let it pass.
    hugeLength.bytes(audioObject()).patch32(4, 0xFFFFFFF0u);
    // Tag and length alone take 8 bytes, so a length of 4 would end the object inside its own
    // head.
    const QByteArray lenFour = ByteBuilder().u32(0xFFF40000).u32(4).fill(8);

    const Case cases[] = {
        {"object length 0", lz, 0},
        {"length below the fixed part", shortFixed, 0},
        {"name length past the object", nameOverrun, 0},
        {"block length past the object", blockOverrun, 0},
        {"password object one byte short", authShort, 0},
        {"length far past the header", hugeLength, 0},
        {"length shorter than tag and length", lenFour, 0},
        {"object past N", fileObject(), -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuilder b;
        b.bytes(header(good + c.bad + dataUnit()));
        // N covers the good object, the bad one and the 8 bytes of the data unit. A delta of -9
        // takes away the data unit and one byte more, so the last byte of an otherwise valid file
        // object lies beyond N.
        b.patch32(36, static_cast<quint32>(good.size() + c.bad.size() + 8 + c.nDelta));
        HEADERUNIT u;
        EXPECT_EQ(parse(u, b), 40 + good.size());
        EXPECT_EQ(u.videoProperties.width, 704);
        EXPECT_EQ(u.fileProperties.length, 0u);
        EXPECT_EQ(u.authProperties.length, 0u);
        // The data unit behind the bad object is intact, so a value of zero proves the parser did
        // not resume after the error.
        EXPECT_EQ(u.dataUnit.value, 0u);
    }
}

TEST(SsfHeader, BufferShorterThanTheHeaderIsNotOverread)
{
    const QByteArray bytes = header(allObjects());
    // The sizes sit at the edges: 31 and 32 around the prefix, 39 to 41 around the 40-byte head,
    // 100 just behind the 60-byte file object, and one byte short of the whole.
    for (int size : {0, 10, 31, 32, 39, 40, 41, 100, bytes.size() - 1}) {
        SCOPED_TRACE(size);
        // A heap copy of exactly size bytes lets the sanitizers catch any read past it.
        std::unique_ptr<char[]> copy(new char[static_cast<size_t>(std::max(size, 1))]);
        std::memcpy(copy.get(), bytes.constData(), static_cast<size_t>(size));
        HEADERUNIT u;
        // Only an upper bound is checked, because the result depends on which object the cut falls
        // in.
        EXPECT_LE(u.parse(copy.get(), static_cast<size_t>(size)), size);
        // The data unit comes last, so each cut takes at least its final byte, and a partly
        // present value must not be stored.
        EXPECT_EQ(u.dataUnit.value, 0u);
    }
}

TEST(SsfHeader, ReadTakesTheHeaderAndStopsAtTheFirstRecord)
{
    struct Case {
        const char* name;
        int n;          // N written in the header
        int fileSize;   // bytes of the file
        int expected;   // result of read
    };
    // The limit applies to the whole header: 40 + 984 = 1024 bytes are accepted and 40 + 985 =
    // 1025 are not. In the first case read() reports 40 + N, although the file object ends well
    // before that.
    const Case cases[] = {
        {"N of 984 fits", 984, 1100, 1024},
        {"N of 985 does not", 985, 1100, -1},
        {"N far above the limit", 0x7FFFFFFF, 1100, -1},
        {"file ends inside the header", 500, 300, -1},
        {"file ends inside the first 40 bytes", 0, 39, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray objects = fileObject();
        ByteBuilder b;
        // The fill makes the data longer than any case needs; N is then overwritten and the file
        // cut to size, so the two vary independently.
        b.bytes(header(objects)).fill(2000);
        b.patch32(36, static_cast<quint32>(c.n));
        QByteArray bytes = b.data().left(c.fileSize);
        // QBuffer works on the array it is given and does not copy it, so bytes has to outlive the
        // device.
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        HEADERUNIT u;
        QByteArray raw;
        EXPECT_EQ(u.read(&device, &raw), c.expected);
        if (c.expected > 0) {
            // The device is left on the first record, so a caller can read on without seeking.
            EXPECT_EQ(device.pos(), c.expected);
            EXPECT_EQ(raw.size(), c.expected);
            EXPECT_EQ(u.fileProperties.year, 2024);
        }
    }
}

TEST(SsfHeader, SerializeWritesBackWhatWasParsed)
{
    const QByteArray bytes = header(allObjects());
    HEADERUNIT u;
    parse(u, bytes);
    EXPECT_EQ(u.serializedSize(), bytes.size());
    // Equality of all bytes includes the reserved fields, so rewriting a header loses nothing,
    // even where a field's use is not interpreted.
    EXPECT_EQ(u.serialize(), bytes);
}

TEST(SsfHeader, AudioCodecTypeFollowsTheIdentifier)
{
    struct Case {
        std::initializer_list<int> id;
        int type;
    };
    // Three identifiers map to a type. The last one differs from the first only in its final byte,
    // 0x26 for 0x25, so all 16 bytes have to be compared.
    const Case cases[] = {
        {{0x1c, 0x3c, 0x48, 0xfa, 0xe3, 0xe3, 0x92, 0x42, 0x91, 0x76, 0x36, 0x11, 0x65, 0x2b, 0x1f, 0x25}, 4},
        {{0x3d, 0xb2, 0xa5, 0xd1, 0x79, 0x17, 0xf2, 0x4e, 0xa2, 0xfc, 0x52, 0x61, 0xce, 0xba, 0x8f, 0x69}, 5},
        {{0xb5, 0xe7, 0xa7, 0x0a, 0x5c, 0xb6, 0x2b, 0x48, 0x9b, 0x58, 0x9d, 0xcf, 0xce, 0x32, 0x22, 0x46}, 3},
        // The GUID's text order is not the file order.
        {{0xfa, 0x48, 0x3c, 0x1c, 0xe3, 0xe3, 0x42, 0x92, 0x91, 0x76, 0x36, 0x11, 0x65, 0x2b, 0x1f, 0x25}, -1},
        {{0x1c, 0x3c, 0x48, 0xfa, 0xe3, 0xe3, 0x92, 0x42, 0x91, 0x76, 0x36, 0x11, 0x65, 0x2b, 0x1f, 0x26}, -1},
    };
    for (const Case& c : cases) {
        ByteBuilder b;
        // The fields add up to the stated 32 bytes: 4 + 4 + 16 + 1 + 2 + 1 + 1 + 2 + 1, the last
        // being the length of an empty block.
        b.u32(0xFFF30000).u32(32).list(c.id).u8(1).u16(800).u8(8).u8(1).u16(0).u8(0);
        KESWIN_STRUCTURE::AUDIO_PROPERTIES_OBJECT a;
        ASSERT_EQ(a.parse(b.data().constData(), 32), 32);
        EXPECT_EQ(a.codecType(), c.type);
    }
}

TEST(StreamHeaderUnit, PasswordObjectEndsTheUnit)
{
    const QByteArray before = fileObject();
    const QByteArray bytes = header(before + authObject() + audioObject() + dataUnit());
    KESWIN::HEADERUNIT u;
    // The stream unit differs here from the file header: KESWIN_STRUCTURE::HEADERUNIT reads on
    // past a password object, while this one stops in front of it and leaves the audio object
    // unread.
    EXPECT_EQ(u.parse(bytes.constData(), static_cast<size_t>(bytes.size())), 40 + before.size());
    EXPECT_EQ(u.fileProperties.day, 15);
    EXPECT_EQ(u.audioProperties.length, 0u);
}

TEST(StreamHeaderUnit, VideoObjectLayouts)
{
    // 64 x 32 pixels: (4 x 2) / 8 = 1 bitmap byte, present when the presence word is nonzero.
    auto stream = [](int c, int presence, const QByteArray& tail) {
        ByteBuilder b;
        // These fields take 32 bytes, with c as the last of them. A value of 255 there means that
        // a whole 255-byte block follows directly; otherwise one byte and the 16-bit presence word
        // come first, 35 bytes in all.
        b.u32(0xFFF20000).u32(0).fill(16, 'i').u8(1).u8(0).u16(64).u16(32).u8(0).u8(c);
        if (c != 255)
            b.u8(0).u16(presence);
        b.bytes(tail);
        // The length can only be filled in once the tail is known.
        b.patch32(4, static_cast<quint32>(b.size()));
        return b.data();
    };
    struct Case {
        const char* name;
        QByteArray object;
        int result;
        QByteArray block1, block2;
    };
    // The results follow from the layout: 35 + 1 bitmap byte + 1 length byte + 3 = 40, 35 + 1 + 2
    // = 38, and 32 + 255 = 287. The failing cases promise 9 bytes where 2 are left, and 255 where
    // 254 are.
    const Case cases[] = {
        {"bitmap and block", stream(0, 1, QByteArray("\x5a\x03xyz", 5)), 40, "\x5a", "xyz"},
        {"no bitmap without presence", stream(0, 0, QByteArray("\x02qq", 3)), 38, "", "qq"},
        {"whole block of 255", stream(255, 0, QByteArray(255, 'w')), 287, QByteArray(255, 'w'), ""},
        {"block past the object", stream(0, 1, QByteArray("\x5a\x09xy", 4)), -1, "", ""},
        {"whole block cut short", stream(255, 0, QByteArray(254, 'w')), -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KESWIN::VIDEO_PROPERTIES_OBJECT v;
        ASSERT_EQ(v.parse(c.object.constData(), static_cast<size_t>(c.object.size())), c.result);
        if (c.result < 0) {
            // A refused object reports length 0, the same as one that was absent, so the other
            // fields are not looked at.
            EXPECT_EQ(v.length, 0u);
            continue;
        }
        EXPECT_EQ(v.width, 64);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(v.block1.data()), int(v.block1.size())), c.block1);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(v.block2.data()), int(v.block2.size())), c.block2);
    }
}
