/*
 * Serialises the header as a 32-byte prefix, a tag with the total length, and a run of tagged
 * objects closed by the data unit tag. bytes() joins the objects in the order of the objects list,
 * and objectBytes() lays out each one. Strings carry their length in front, so a reader can step
 * over them.
 */
#include "SsfHeaderFields.h"

#include "RecBuffer.h"
#include "UCUtility.h"

namespace {

// Fills the length field (offset 4) once the object is complete.
QByteArray finish(RecBuffer& b)
{
    // The length covers the whole object, including its tag and the length field itself.
    b.put32(4, static_cast<quint32>(b.size()));
    return b.data();
}

} // namespace

void SsfHeaderFields::setStart(const QDateTime& start)
{
    // Takes date and time as they stand, without converting the zone, while start() returns them
    // as UTC; pass a UTC time to get the same moment back.
    year = start.date().year();
    month = start.date().month();
    day = start.date().day();
    hour = start.time().hour();
    minute = start.time().minute();
    second = start.time().second();
}

QDateTime SsfHeaderFields::start() const
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

void SsfHeaderFields::setPassword(const QString& password)
{
    if (password.isEmpty()) {
        passwordFlag = 0;
        passwordField = QByteArray(32, '\0');
        return;
    }
    // Cut and padded by bytes of UTF-8, not characters, to 32 bytes, which is four whole Blowfish
    // blocks.
    QByteArray plain = password.toUtf8().left(32);
    plain.append(QByteArray(32 - plain.size(), '\0'));
    passwordFlag = 1;
    passwordField = UCUtility::blowfish_encode(plain);
    // Setting a password again must not add a second Auth object.
    if (!objects.contains(Auth))
        objects.append(Auth);
}

QByteArray SsfHeaderFields::audioCodecId(RecAudioCodec codec)
{
    switch (codec) {
    case RecAudioCodec::ALaw:
        return QByteArray::fromHex("1c3c48fae3e3924291763611652b1f25");
    case RecAudioCodec::MuLaw:
        return QByteArray::fromHex("3db2a5d17917f24ea2fc5261ceba8f69");
    case RecAudioCodec::Adpcm:
        return QByteArray::fromHex("b5e7a70a5cb62b489b589dcfce322246");
    case RecAudioCodec::None:
    case RecAudioCodec::Unknown:
        break;
    }
    return QByteArray::fromHex("00112233445566778899aabbccddeeff");
}

QByteArray SsfHeaderFields::objectBytes(Object object) const
{
    RecBuffer b;
    switch (object) {
    case File:
        // The cast keeps the two's complement form of a negative offset: -60 is stored as C4 FF.
        b.u32(0xFFF10000).u32(0).u8(version).fixed("RECWRTR", 8).u16(static_cast<quint16>(minuteOffset));
        b.u16(year).u8(month).u8(day).u8(hour).u8(minute).u8(second);
        b.u8(0).u16(0).u8(encryptType).u32(encryptInfo).u32(0).u32(0).u8(0).u8(0).u16(0);
        // One byte holds the length, so the name is cut to 255 bytes in both places; count and
        // content must agree.
        b.u8(channel).u8(channelName.left(255).size()).bytes(channelName.left(255));
        b.u8(secondName.left(255).size()).bytes(secondName.left(255));
        return finish(b);
    case Video:
        b.u32(0xFFF20000).u32(0).fixed(videoFormat, 16).u8(videoStream).u8(0).u16(width).u16(height);
        b.u8(0).u8(0).u8(0);
        // The first block has a 16-bit length and, unlike the others, is not cut.
        b.u16(videoBlock1.size()).bytes(videoBlock1);
        b.u8(videoBlock2.left(255).size()).bytes(videoBlock2.left(255));
        b.u8(videoBlock3.left(255).size()).bytes(videoBlock3.left(255));
        return finish(b);
    case VideoEx:
        b.u32(0xFFF90000).u32(0).u8(1).u8(2).u8(3).u8(4).u8(5);
        b.u8(videoExBlock.left(255).size()).bytes(videoExBlock.left(255));
        return finish(b);
    case Audio:
        b.u32(0xFFF30000).u32(0).bytes(audioCodecId(audioCodec)).u8(audioStream);
        // The rate is stored in tens of hertz: 8000 becomes 800.
        b.u16(static_cast<quint32>(sampleRate / 10)).u8(audioBits).u8(audioChannels).u16(0);
        b.u8(audioBlock.left(255).size()).bytes(audioBlock.left(255));
        return finish(b);
    case IFrame:
    case Event: {
        const QByteArray& block = object == IFrame ? iframeBlock : eventBlock;
        b.u32(object == IFrame ? 0xFFF40000 : 0xFFF50000).u32(0);
        b.u32(object == IFrame ? iframeValue : eventValue).u8(block.left(255).size()).bytes(block.left(255));
        return finish(b);
    }
    case Auth:
        // The size is fixed, so the length is written at once: 4 + 4 + 4 + 1 + 4 + 4 + 32 = 53.
        b.u32(0xFFF80000).u32(53).u32(0).u8(40).u32(passwordFlag ? 1 : 0).u32(passwordFlag);
        b.fixed(passwordField, 32);
        return b.data();
    }
    return {};
}

QByteArray SsfHeaderFields::bytes() const
{
    QByteArray objectsBytes;
    for (Object o : objects) {
        // A recording without sound gets no audio object, even if the list names one.
        if (o == Audio && audioCodec == RecAudioCodec::None)
            continue;
        objectsBytes += objectBytes(o);
    }
    RecBuffer unit;
    // The value after this tag is a field of its own, not a length computed here.
    unit.u32(0xFFF60000).u32(dataUnitValue);
    objectsBytes += unit.data();

    RecBuffer b;
    // The total counts the objects and the 8 bytes of the data unit tag, but not the 40 bytes
    // before them.
    b.fixed(prefix, 32).u32(0xFFFF0000).u32(static_cast<quint32>(objectsBytes.size())).bytes(objectsBytes);
    return b.data();
}
