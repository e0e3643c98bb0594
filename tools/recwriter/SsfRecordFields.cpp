/*
 * Serialises one frame record: bytes() takes the total from fixedHeaderSize(), refuses a record
 * that is too large, then writes the same fields in the same order, so the two must change
 * together.
 */
#include "SsfRecordFields.h"

#include "RecBuffer.h"

quint8 SsfRecordFields::flags() const
{
    return static_cast<quint8>((stream & 7) | ((otherFlagBits & 7) << 3) | (extras ? 0x40 : 0)
                               | (key ? 0x80 : 0));
}

int SsfRecordFields::fixedHeaderSize(int version) const
{
    // Version 31 without extras or n and with an empty block B gives 4 + 1 + 4 + 1 + 1 = 11.
    const int lengthField = version < 30 ? 2 : 4;
    int h = lengthField + 1 + 4 + (extras ? 5 : 0);
    h += 1; // n
    if (withN)
        h += 5 + blockA.left(255).size();
    return h + 1 + blockB.left(255).size();
}

QByteArray SsfRecordFields::bytes(int version) const
{
    const qint64 total = fixedHeaderSize(version) + payload.size();
    if ((version < 30 && total > 0xFFFF) || total > 0x400000)
        return {};
    RecBuffer b;
    if (version < 30)
        b.u16(static_cast<quint32>(total));
    else
        b.u32(static_cast<quint32>(total));
    b.u8(flags()).u32(static_cast<quint32>(timeOffset));
    if (extras)
        b.u8(extraByte).u32(static_cast<quint32>(extraValue));
    if (withN) {
        const QByteArray a = blockA.left(255);
        // A written 0 means the block is absent, so an n of 0 becomes 1 here.
        b.u8(n ? n : 1).u8(nByte1).u8(nByte2).u16(nWord).u8(a.size()).bytes(a);
    } else {
        b.u8(0);
    }
    const QByteArray bb = blockB.left(255);
    b.u8(bb.size()).bytes(bb).bytes(payload);
    return b.data();
}
