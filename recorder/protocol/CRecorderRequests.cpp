// The request packets of the recorder protocol.
#include "CRecorderRequests.h"

#include "KeswinCodes.h"
#include "ReqBypass.h"
#include "ReqCloseSite_sync.h"
#include "ReqFileIndex.h"
#include "ReqLogin.h"
#include "ReqRecDate.h"
#include "ReqRecordedInfoMonth.h"
#include "ReqSnap.h"

#include <QtEndian>

#include <cstring>

using namespace KESWIN;

namespace {

// Appends big-endian fields after a header whose length is filled in by finish().
class Writer
{
public:
    // Reserves the header and fills in only the code; status and length stay open until finish()
    // knows the size of the body.
    explicit Writer(quint32 code)
    {
        m_packet.resize(HEADER_SIZE);
        qToBigEndian<quint32>(code, m_packet.data());
    }
    // Keeps the low 8 bits only: a channel of 256 would go out as 0, and -1 as 255.
    Writer& u8(int v)
    {
        m_packet.push_back(static_cast<char>(v));
        return *this;
    }
    // Takes a wide argument but keeps the low 16 bits only.
    Writer& u16(quint32 v)
    {
        char b[2];
        qToBigEndian<quint16>(static_cast<quint16>(v), b);
        m_packet.insert(m_packet.end(), b, b + 2);
        return *this;
    }
    Writer& u32(quint32 v)
    {
        char b[4];
        qToBigEndian<quint32>(v, b);
        m_packet.insert(m_packet.end(), b, b + 4);
        return *this;
    }
    Writer& bytes(const char* p, std::size_t n)
    {
        m_packet.insert(m_packet.end(), p, p + n);
        return *this;
    }
    // Sets the status to 0 and the length to the bytes behind the header: after two u8() calls the
    // packet has 14 bytes and the length is 2. The packet is moved out, so a Writer can be
    // finished only once.
    CRecorderRequests::Packet finish()
    {
        qToBigEndian<quint32>(0, m_packet.data() + 4);
        qToBigEndian<quint32>(static_cast<quint32>(m_packet.size() - HEADER_SIZE), m_packet.data() + 8);
        return std::move(m_packet);
    }

private:
    CRecorderRequests::Packet m_packet;
};

// For requests that consist of their code alone: 12 header bytes announcing a body of length 0.
CRecorderRequests::Packet bare(quint32 code)
{
    return Writer(code).finish();
}

// The size must be no smaller than what serialize() writes, since that writes through a plain
// pointer without a limit. The packet is then set to the count serialize() returns.
template <class Request>
CRecorderRequests::Packet serialized(Request& request, int size)
{
    CRecorderRequests::Packet packet(static_cast<std::size_t>(size));
    packet.resize(static_cast<std::size_t>(request.serialize(packet.data())));
    return packet;
}

} // namespace

// The record does the cutting and counting, and both lengths include the NUL. User "admin" goes
// out as length 6, five letters and a zero byte; with password "1234" the body takes 2 + 6 + 2 + 5
// + 1 = 16 bytes.
CRecorderRequests::Packet CRecorderRequests::login(const std::string& user, const std::string& password,
                                                   bool mode64)
{
    ReqLogin record;
    record.setAccount(user, password);
    return Writer(mode64 ? REQ_LOGIN64 : REQ_LOGIN)
        .u16(record.userLength).bytes(record.user, record.userLength)
        .u16(record.passwordLength).bytes(record.password, record.passwordLength)
        .u8(record.flag)
        .finish();
}

CRecorderRequests::Packet CRecorderRequests::channelTitle() { return bare(REQ_CHANNEL_TITLE); }

// The flag is turned into exactly 1 or 0 and follows the channel, which makes a body of 2 bytes.
CRecorderRequests::Packet CRecorderRequests::pauseContinue(int channel, bool flag)
{
    return Writer(REQ_PAUSE_CONTINUE).u8(channel).u8(flag ? 1 : 0).finish();
}

CRecorderRequests::Packet CRecorderRequests::relay(int relay, bool flag)
{
    return Writer(REQ_RELAY).u8(relay).u8(flag ? 1 : 0).finish();
}

CRecorderRequests::Packet CRecorderRequests::eventLog(int value)
{
    return Writer(REQ_EVENT_LOG).u32(static_cast<quint32>(value)).finish();
}

CRecorderRequests::Packet CRecorderRequests::firstDateTime() { return bare(REQ_FIRST_DATETIME); }

// The two modes differ in layout as well as code: the 64 form sends the date alone (4 bytes), the
// other adds a second number with all bits set (8 bytes). 7 March 2024 is sent as the number
// 20240307, as toDate() builds it.
CRecorderRequests::Packet CRecorderRequests::timetable(int date, bool mode64)
{
    if (mode64)
        return Writer(REQ_TIMETABLE64).u32(static_cast<quint32>(date)).finish();
    return Writer(REQ_TIMETABLE).u32(static_cast<quint32>(date)).u32(0xFFFFFFFFu).finish();
}

CRecorderRequests::Packet CRecorderRequests::recordedMonth(int monthKey)
{
    ReqRecordedInfoMonth request(monthKey);
    return serialized(request, ReqRecordedInfoMonth::SIZE);
}

// The request's text is left empty but still travels as a length of 1 and a NUL, so the packet has
// 12 + 2 + 1 + 1 + 4 = 20 bytes.
CRecorderRequests::Packet CRecorderRequests::fileIndex(int channel, int date)
{
    ReqFileIndex request;
    request.channel = static_cast<quint8>(channel);
    request.date = date;
    return serialized(request, request.serializedSize());
}

// Date and time are two separate decimal numbers, as toDate() and toTime() build them: 14:05:09 is
// sent as 140509.
CRecorderRequests::Packet CRecorderRequests::fileCopy(int channel, int date, int time)
{
    return Writer(REQ_FILE_COPY).u8(channel).u32(static_cast<quint32>(date))
        .u32(static_cast<quint32>(time)).finish();
}

// The direction has a byte of its own behind the speed. A negative speed would be sent as its
// two's complement bits.
CRecorderRequests::Packet CRecorderRequests::changeSpeed(int channel, int speed, bool forward)
{
    return Writer(REQ_CHANGE_SPEED).u8(channel).u32(static_cast<quint32>(speed))
        .u8(forward ? 1 : 0).finish();
}

// Same body layout as changeSpeed() with the direction byte fixed at 1, but under its own code.
CRecorderRequests::Packet CRecorderRequests::playForward(int channel, int speed)
{
    return Writer(REQ_PLAY_FORWARD).u8(channel).u32(static_cast<quint32>(speed)).u8(1).finish();
}

CRecorderRequests::Packet CRecorderRequests::nextFile(int channel)
{
    return Writer(REQ_NEXT_FILE).u8(channel).finish();
}

// Starts like fileCopy() but ends with two zero bytes, so the body is 11 bytes long instead of 9.
CRecorderRequests::Packet CRecorderRequests::timeSeek(int channel, int date, int time)
{
    return Writer(REQ_TIME_SEEK).u8(channel).u32(static_cast<quint32>(date))
        .u32(static_cast<quint32>(time)).u16(0).finish();
}

CRecorderRequests::Packet CRecorderRequests::dynamicInfo() { return bare(REQ_DYNAMIC_INFO); }

CRecorderRequests::Packet CRecorderRequests::dvrInfo(bool mode64)
{
    return bare(mode64 ? REQ_DVR_INFO64 : REQ_DVR_INFO);
}

CRecorderRequests::Packet CRecorderRequests::healthInfo() { return bare(REQ_HEALTH_INFO); }

CRecorderRequests::Packet CRecorderRequests::closeChannel(int channel)
{
    return Writer(REQ_CLOSE_CHANNEL).u8(channel).finish();
}

CRecorderRequests::Packet CRecorderRequests::closeChannels(const std::vector<int>& channels)
{
    ReqCloseSite_sync request;
    // Keeps the given order, sends duplicates twice and stops at the first channel add() refuses.
    // An empty list still gives a valid packet with a count of 0, 17 bytes long.
    for (int c : channels)
        if (!request.add(c))
            break;
    return serialized(request, request.serializedSize());
}

CRecorderRequests::Packet CRecorderRequests::alive() { return bare(REQ_ALIVE); }

CRecorderRequests::Packet CRecorderRequests::publicInfo() { return bare(REQ_PUBLIC_INFO); }

// Callers count streams from 1, the wire from 0: stream 1 is sent as 0. A stream of 0 would wrap
// to 255, so callers must pass 1 or more.
CRecorderRequests::Packet CRecorderRequests::streamNumber(int channel, int stream)
{
    return Writer(REQ_STREAM_NUMBER).u8(channel).u8(stream - 1).finish();
}

// The stream is shifted down by one as in streamNumber(); the value goes in front of it, cut to
// one byte.
CRecorderRequests::Packet CRecorderRequests::streamNumberAt(int channel, int date, int time, int value,
                                                            int stream)
{
    return Writer(REQ_STREAM_NUMBER_AT).u8(channel).u32(static_cast<quint32>(date))
        .u32(static_cast<quint32>(time)).u8(value).u8(stream - 1).finish();
}

// The text has 14 bytes with its line feed; with the NUL the body is 15 bytes and the packet 27.
CRecorderRequests::Packet CRecorderRequests::deviceInfo()
{
    ReqBypass request;
    request.setText("[DEVICE_INFO]\n");
    return serialized(request, request.serializedSize());
}

CRecorderRequests::Packet CRecorderRequests::lastDateTime() { return bare(REQ_LAST_DATETIME); }

// Both numbers are narrowed to 16 bits. The record's other fields keep their defaults, as
// serialize() does not send them.
CRecorderRequests::Packet CRecorderRequests::recordDate(int year, int month)
{
    ReqRecDate request;
    request.year = static_cast<qint16>(year);
    request.month = static_cast<qint16>(month);
    return serialized(request, ReqRecDate::SIZE);
}

// Changes the caller's entry: the flag is set before the body is built, so the packet carries 1
// and the entry keeps it afterwards. The body is 1 + 4 + 4 + 1 + 4 + 4 = 18 bytes.
CRecorderRequests::Packet CRecorderRequests::snapshot(ReqSnap& entry)
{
    entry.flag = 1;
    return Writer(REQ_SNAPSHOT).u8(entry.third).u32(static_cast<quint32>(entry.first))
        .u32(static_cast<quint32>(entry.second)).u8(entry.zero).u32(static_cast<quint32>(entry.flag))
        .u32(static_cast<quint32>(entry.three)).finish();
}
