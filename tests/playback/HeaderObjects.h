// Hand-made header objects for the record tests, laid out from the format's tables with distinct
// values in every field so that a field read from the wrong place shows.
#pragma once

#include "ByteBuilder.h"

namespace HeaderObjects {

// Builds the header objects one at a time, joins them in allObjects() and wraps them in header()
// to give a complete header. Except for the data unit, an object starts with a 32-bit tag and a
// 32-bit size that counts the whole object, tag and size included. The sizes are a fixed part plus
// the variable blocks, so a change to a field must change that constant too.
inline QByteArray fileObject(const QByteArray& name = "Entrance", const QByteArray& name2 = "cam",
                             int version = 31, int channel = 5)
{
    ByteBuilder b;
    // The fixed part is 49 bytes, both name lengths included; the default names make it 49 + 8 + 3
    // = 60. Each name has a one-byte length, so it can hold at most 255 bytes.
    b.u32(0xFFF10000).u32(49 + name.size() + name2.size());
    b.u8(version).list({1, 2, 3, 4, 5, 6, 7, 8});
    b.u16(0xFFF6);                // minute offset -10
    b.u16(2024).u8(1).u8(15).u8(9).u8(30).u8(15);
    b.u8(0x26).u16(0x2728).u8(19).u32(0x30313233).u32(0x34353637).u32(0x38393a3b);
    b.u8(0x42).u8(0x43).u16(0x4445).u8(channel);
    b.u8(name.size()).bytes(name).u8(name2.size()).bytes(name2);
    return b;
}

inline QByteArray videoObject(const QByteArray& b1 = "AB", const QByteArray& b2 = "CDE",
                              const QByteArray& b3 = "F")
{
    ByteBuilder b;
    b.u32(0xFFF20000).u32(37 + b1.size() + b2.size() + b3.size());
    for (int i = 0; i < 16; ++i)
        b.u8(0xA0 + i);
    b.u8(2).u8(0x25).u16(704).u16(576).u8(0x30).u8(0x31).u8(0x32);
    // The first block has a two-byte length, the other two one byte each; these four bytes are
    // part of the 37.
    b.u16(b1.size()).bytes(b1).u8(b2.size()).bytes(b2).u8(b3.size()).bytes(b3);
    return b;
}

inline QByteArray videoExObject(const QByteArray& block = "XYZ")
{
    ByteBuilder b;
    b.u32(0xFFF90000).u32(14 + block.size()).list({8, 9, 10, 11, 12}).u8(block.size()).bytes(block);
    return b;
}

inline QByteArray audioObject(const QByteArray& block = "aud")
{
    ByteBuilder b;
    b.u32(0xFFF30000).u32(32 + block.size());
    b.list({0x1c, 0x3c, 0x48, 0xfa, 0xe3, 0xe3, 0x92, 0x42, 0x91, 0x76, 0x36, 0x11, 0x65, 0x2b, 0x1f, 0x25});
    b.u8(3).u16(800).u8(8).u8(1).u16(0x2930).u8(block.size()).bytes(block);
    return b;
}

inline QByteArray blockObject(quint32 tag, quint32 value, const QByteArray& block)
{
    ByteBuilder b;
    b.u32(tag).u32(13 + block.size()).u32(value).u8(block.size()).bytes(block);
    return b;
}

inline QByteArray authObject(quint32 flag = 1, char fill = 'P')
{
    ByteBuilder b;
    // The 40 counts what follows it: two 32-bit values and 32 fill bytes. With the 13 bytes up to
    // and including it, that makes 53.
    b.u32(0xFFF80000).u32(53).u32(0x08090a0b).u8(40).u32(1).u32(flag).fill(32, fill);
    return b;
}

// Eight bytes in all: the second word is the value, not a size as in the other objects.
inline QByteArray dataUnit(quint32 value = 0x12345678)
{
    return ByteBuilder().u32(0xFFF60000).u32(value);
}

// The 32-byte prefix, the header tag and N, then the objects as given.
inline QByteArray header(const QByteArray& objects)
{
    ByteBuilder b;
    // 0xE0 has its low five bits clear, so the prefix runs through 32 different bytes, 0xE0 to
    // 0xFF.
    for (int i = 0; i < 32; ++i)
        b.u8(0xE0 ^ i);
    // N counts the objects alone. The default set is 246 bytes, so the whole header is 40 + 246 =
    // 286.
    b.u32(0xFFFF0000).u32(objects.size()).bytes(objects);
    return b;
}

// The data unit comes last, after the sized objects.
inline QByteArray allObjects()
{
    return fileObject() + videoObject() + audioObject() + blockObject(0xFFF40000, 0x40414243, "if")
        + blockObject(0xFFF50000, 0x50515253, "ev") + authObject() + videoExObject() + dataUnit();
}

} // namespace HeaderObjects
