/*
 * Works out the day index of a written file. The constructor walks the records once, collecting
 * entries and minute marks, and bytes() lays these out with fields from the file's header. The
 * file is held by reference, so it must outlive this object.
 */
#include "TtxExpectation.h"

#include "RecBuffer.h"

#include <QDateTime>

TtxExpectation::TtxExpectation(const WrittenFile& file)
    : m_file(file), m_minutes(1440, '\0')
{
    const SsfHeaderFields& h = file.header;
    const QDate date(h.year, h.month, h.day);
    if (!date.isValid() || h.year < 1400 || h.year > 9999)
        return;
    m_date = h.year * 10000 + h.month * 100 + h.day;
    // Hours, minutes and seconds are added to the day as they stand, like a time span.
    const QDateTime start = QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(h.hour * 3600 + h.minute * 60 + h.second);
    // A first key frame at offset 0 equals the initial previous, so this flag keeps it from being
    // dropped as a repeat.
    bool first = true;
    qint32 previous = 0;
    for (const WrittenRecord& r : file.records) {
        // Only key frames of the header's video stream are indexed.
        if (!r.key() || r.stream() != h.videoStream || (!first && r.timeOffset == previous))
            continue;
        first = false;
        previous = r.timeOffset;
        const QTime t = start.addMSecs(r.timeOffset).time();
        // 09:30 marks 9 * 60 + 30 = 570. A frame past midnight wraps to the start of the same
        // table.
        m_minutes[t.hour() * 60 + t.minute()] = 1;
        if (m_entries.size() < 86400)
            m_entries.push_back({r.offset, static_cast<quint32>(t.hour() * 10000 + t.minute() * 100 + t.second())});
    }
}

QByteArray TtxExpectation::bytes() const
{
    if (m_entries.empty())
        return {};
    const SsfHeaderFields& h = m_file.header;
    const QByteArray name = h.channelName.left(255);
    RecBuffer b;
    b.u32(static_cast<quint32>(m_date)).u8(h.channel).u8(name.size()).bytes(name);
    const bool auth = h.objects.contains(SsfHeaderFields::Auth);
    b.u8(auth ? (h.passwordFlag & 0xFF) : 0).fixed(auth ? h.passwordField : QByteArray(), 32);
    b.bytes(m_minutes).u32(static_cast<quint32>(m_entries.size()));
    for (const Entry& e : m_entries)
        b.u32(e.offset).u32(e.hhmmss);
    return b.data();
}
