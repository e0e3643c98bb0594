// Opening the channel's files and reading their frame records.
#include "SSFFileUnit.h"

#include "KeswinRecords.h"
#include "IMediaSource.h"
#include "SSFPassword.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QtEndian>

#include <cstring>

using namespace boost::posix_time;
using KESWIN_STRUCTURE::HEADERUNIT;

namespace {

// Packs a valid stamp into decimal fields: 5 March 2024, 14:07:09.250 gives 20240305, 140709 and
// 250. Callers must rule out not-a-time first.
void splitStamp(const SSFFileUnit::Time& t, int* date, int* time, int* millisecond)
{
    const auto d = t.date();
    const auto day = t.time_of_day();
    *date = static_cast<int>(d.year()) * 10000 + static_cast<int>(d.month()) * 100 + static_cast<int>(d.day());
    *time = static_cast<int>(day.hours() * 10000 + day.minutes() * 100 + day.seconds());
    *millisecond = static_cast<int>(day.total_milliseconds() % 1000);
}

// Stands in for the record's own time when the file has no valid start. One reading of the clock
// supplies both values, so they cannot fall on different sides of midnight.
void splitNow(int* date, int* time)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    *date = d.year() * 10000 + d.month() * 100 + d.day();
    *time = t.hour() * 10000 + t.minute() * 100 + t.second();
}

} // namespace

// A null param gives default settings. The buffer is allocated once and serves both headers and
// records, so its content lasts only until the next read.
SSFFileUnit::SSFFileUnit(int channel, OPENPARAM* param)
    : m_channel(channel), m_param(param ? *param : OPENPARAM()),
      m_frameBuffer(new unsigned char[FRAME_BUFFER_SIZE])
{
}

SSFFileUnit::~SSFFileUnit()
{
    endRead();
}

void SSFFileUnit::addFileList(std::wstring path)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_fileList.push_back(std::move(path));
}

void SSFFileUnit::addTtxList(std::wstring path)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Pairs the index with the data file added last, so each index must be added right after its
    // data file. With no data file yet, it only joins the list.
    if (!m_fileList.empty())
        m_indexOf[m_fileList.back()] = path;
    m_ttxList.push_back(std::move(path));
}

void SSFFileUnit::setFirstFileIdx()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_fileIndex = 0;
}

void SSFFileUnit::startRead()
{
    openCurrent(false);
}

void SSFFileUnit::startReadKeepingEntry()
{
    openCurrent(true);
}

// Failure shows only in m_file being closed, which callers test through getFilePointer. The old
// index is dropped first, so that offsets of the previous file are never used on this one.
void SSFFileUnit::openCurrent(bool keepEntryIndex)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_curIndex = KESWIN_STRUCTURE::OSTREL_TTXFILE();
    m_recordsInFile = 0;
    const int count = static_cast<int>(m_fileList.size());
    if (count == 0 || m_fileIndex < 0 || m_fileIndex >= count)
        return;
    const std::wstring& path = m_fileList[static_cast<size_t>(m_fileIndex)];
    if (!m_file.open(path))
        return;

    // Header: 32 bytes, the header tag and N, then N bytes of objects.
    unsigned char* buffer = m_frameBuffer.get();
    std::memset(buffer, 0, KeswinRecords::MAX_HEADER_SIZE);
    if (m_file.readBytes(buffer, 40, false) != 40) {
        m_file.close();
        return;
    }
    // N sits behind the 32 bytes and a 4-byte tag, and is checked before it is used as a read
    // length. With N = 200, parse gets 240 bytes.
    const quint32 n = qFromLittleEndian<quint32>(buffer + 36);
    if (n > static_cast<quint32>(KeswinRecords::MAX_HEADER_LENGTH) || m_file.readBytes(buffer + 40, n, false) != n) {
        m_file.close();
        return;
    }
    HEADERUNIT header;
    header.parse(reinterpret_cast<const char*>(buffer), 40 + n);
    m_fileProperties = header.fileProperties;
    m_videoProperties = header.videoProperties;
    m_audioProperties = header.audioProperties;
    m_authProperties = header.authProperties;
    m_fileStart = convTime(m_fileProperties, 0);

    // A file without a password opens whatever the user entered. On a mismatch the file is closed
    // again, so to callers it looks like any file that failed to open.
    if (m_authProperties.passwordSet()
        && !SSFPassword::matches(m_authProperties.password, QString::fromStdString(m_param.password))) {
        reportPasswordMismatch();
        m_file.close();
        return;
    }

    KESWIN_STRUCTURE::OSTREL_TTXFILE index;
    // The index is optional: without it the file stays open with no entries and is read record by
    // record.
    if (readIndex(path, &index)) {
        m_entryCount = static_cast<int>(index.count);
        m_curIndex = std::move(index);
    }
    // A seek has already chosen its entry through findIFramePos, and resetting it here would lose
    // that choice. Otherwise backward play starts at the last entry and forward play at the first;
    // a paused reader keeps its entry.
    if (!keepEntryIndex) {
        if (m_direction == BACKWARD)
            m_entryIndex = m_entryCount - 1;
        else if (m_direction == FORWARD)
            m_entryIndex = 0;
    }
}

void SSFFileUnit::reportPasswordMismatch()
{
    if (!m_param.statusCallback)
        return;
    // The text lives in this local string, so the pointer is good only during the callback. The
    // callback runs with the reader lock held.
    std::string text = SSFPassword::channelText(m_channel).toStdString();
    m_param.statusCallback(m_param.siteId, static_cast<int>(m_param.channelMask & 0xFFFFFFFFu),
                           SiteStatus::BAD_PASSWORD, text.data(), IMediaSource::TYPE_FILE,
                           static_cast<unsigned long long>(reinterpret_cast<quintptr>(m_param.owner)));
}

void SSFFileUnit::reportUnreadable()
{
    // The insert succeeds only once per file index, which limits the report to one. The callback
    // is tested first, so nothing is marked as reported when nobody was told.
    if (!m_param.statusCallback || !m_unreadableReported.insert(m_fileIndex).second)
        return;
    const QString name = m_fileIndex >= 0 && m_fileIndex < static_cast<int>(m_fileList.size())
        ? QFileInfo(QString::fromStdWString(m_fileList[static_cast<size_t>(m_fileIndex)])).fileName()
        : QString();
    std::string text = QStringLiteral("%1: %2").arg(SSFPassword::channelText(m_channel), name).toStdString();
    m_param.statusCallback(m_param.siteId, static_cast<int>(m_param.channelMask & 0xFFFFFFFFu),
                           SiteStatus::UNREADABLE, text.data(), IMediaSource::TYPE_FILE,
                           static_cast<unsigned long long>(reinterpret_cast<quintptr>(m_param.owner)));
}

// The index may rest one place outside the list, at -1 or at count, and goes no further. With
// three files, forward from 2 gives 3 and false, and false again after that; turning backward then
// gives 2.
bool SSFFileUnit::stepFileIndex()
{
    const int count = static_cast<int>(m_fileList.size());
    if (m_direction == FORWARD) {
        if (m_fileIndex >= count)
            return false;
        ++m_fileIndex;
        return m_fileIndex < count;
    }
    if (m_direction == BACKWARD) {
        if (m_fileIndex < 0)
            return false;
        --m_fileIndex;
        return m_fileIndex >= 0;
    }
    return false;
}

void SSFFileUnit::startReadUsable()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    openCurrent(false);
    // Ends because each step moves towards one end of the list. When paused there is no step, so
    // only the current file is tried.
    while (!m_file.getFilePointer() && stepFileIndex())
        openCurrent(false);
}

void SSFFileUnit::readNextFrame()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_file.getFilePointer())
        return;
    // Dropped before reading, so that after a sound record or at the end of the recording no old
    // frame is left to be delivered twice.
    m_heldFrame.reset();
    bool reopened = false;
    for (;;) {
        if (readRecord() != Step::Exhausted)
            return;
        // With no file left, the current time becomes not-a-time and the file stays closed, so
        // later calls return at once.
        if (!moveToNextFile(&reopened)) {
            m_file.close();
            m_curFrameTime = Time();
            return;
        }
    }
}

SSFFileUnit::Step SSFFileUnit::readRecord()
{
    bool buffered = false;
    const int entries = static_cast<int>(m_curIndex.count);
    // Neither of these speeds seeks: the record at the file position is read and the entry index
    // stays as it is.
    if (m_speedIndex == SPEED_PAUSE || m_speedIndex == SPEED_NORMAL) {
        buffered = m_direction == FORWARD && m_speedIndex == SPEED_NORMAL;
    } else if (m_direction == FORWARD) {
        // With five entries, the calls read 0 to 4 and the sixth finds the index at 5 and reports
        // the file as exhausted. Without entries there is no seek, and records come in file order.
        if (entries > 0) {
            if (m_entryIndex < 0)
                m_entryIndex = 0;
            if (m_entryIndex >= entries)
                return Step::Exhausted;
            m_file.seek(m_curIndex.offsets[static_cast<size_t>(m_entryIndex)], SEEK_SET);
            ++m_entryIndex;
        }
    } else if (m_direction == BACKWARD) {
        if (entries > 0) {
            if (m_entryIndex < 0)
                return Step::Exhausted;
            // An entry index beyond this file's entries is pulled back to the last one before it
            // is used as a subscript.
            if (m_entryIndex >= entries)
                m_entryIndex = entries - 1;
            m_file.seek(m_curIndex.offsets[static_cast<size_t>(m_entryIndex)], SEEK_SET);
            --m_entryIndex;
        }
    } else {
        return Step::NotRead;
    }

    // Files of format version 29 and below carry 16-bit record lengths; such a record is read as
    // the 32-bit form, whose fields follow two bytes later.
    unsigned char* buffer = m_frameBuffer.get();
    const bool wide = m_fileProperties.version >= 30;
    quint32 length = 0;
    if (wide) {
        if (m_file.readBytes(buffer, 4, buffered) < 4)
            return Step::Exhausted;
        length = qFromLittleEndian<quint32>(buffer);
    } else {
        // The length goes to offset 2 so that the rest of the record lands at offset 4, as in the
        // wide form. A narrow 50 becomes 52, of which 48 bytes are still to be read. Zero must
        // stay zero, or the end test below would miss it.
        if (m_file.readBytes(buffer + 2, 2, buffered) < 2)
            return Step::Exhausted;
        const quint32 narrow = qFromLittleEndian<quint16>(buffer + 2);
        length = narrow == 0 ? 0 : narrow + 2;
        qToLittleEndian<quint32>(length, buffer);
    }
    // Zero and the end tag end the file's records; so does anything the buffer cannot hold or
    // that cannot be a record, and a file that ends there without one readable record is reported.
    if (length == 0 || length == KESWIN::REPLY_DATA::END_MARK)
        return Step::Exhausted;
    // The order matters: the limits are checked before the read, so length - 4 cannot wrap below
    // zero and the read cannot overrun the buffer. The parser must then use up exactly the stated
    // length.
    if (length > FRAME_BUFFER_SIZE || length < MIN_RECORD_LENGTH
        || m_file.readBytes(buffer + 4, length - 4, buffered) < length - 4
        || m_record.parse(buffer, length) != static_cast<int>(length)) {
        // Damage after at least one good record ends the file without a report.
        if (m_recordsInFile == 0)
            reportUnreadable();
        return Step::Exhausted;
    }
    ++m_recordsInFile;

    // The offset counts milliseconds from the start of the file: a start of 10:00:00 and an offset
    // of 61500 give 10:01:01.500.
    const bool stamped = !m_fileStart.is_not_a_date_time();
    const Time stamp = stamped ? m_fileStart + milliseconds(m_record.timeOffset) : Time();
    const int stream = m_record.streamNumber();
    // A record of any other stream is dropped but still counts as this call's record, so a read
    // can succeed and leave no held frame.
    if (stream == m_videoProperties.streamNumber)
        deliverVideo(m_record, stamp, stamped);
    else if (stream == m_audioProperties.streamNumber)
        deliverAudio(m_record, stamp, stamped);
    return Step::Delivered;
}

bool SSFFileUnit::moveToNextFile(bool* reopenedPaused)
{
    m_file.close();
    if (m_direction == PAUSED) {
        // A paused reader starts its file again, but only once per read, so that a file without
        // records cannot keep it turning.
        if (*reopenedPaused)
            return false;
        *reopenedPaused = true;
        openCurrent(false);
        return true;
    }
    if (m_direction != FORWARD && m_direction != BACKWARD)
        return false;
    // Leaving the list ends the reading; the file index then rests just outside it.
    if (!stepFileIndex())
        return false;
    // A file that cannot be opened is skipped: its reads fail and bring the reader here again.
    openCurrent(false);
    return true;
}

void SSFFileUnit::deliverVideo(const KESWIN::REPLY_DATA& record, const Time& stamp, bool stamped)
{
    auto frame = std::make_unique<READVSTREAM>();
    frame->setData(record.payload.data(), record.payloadLength);
    frame->channel = m_channel;
    frame->width = m_videoProperties.width;
    frame->height = m_videoProperties.height;
    if (stamped) {
        m_curFrameTime = stamp;
        splitStamp(stamp, &frame->date, &frame->time, &frame->millisecond);
    } else {
        splitNow(&frame->date, &frame->time);
        frame->millisecond = 0;
    }
    frame->timeOffset = record.timeOffset;
    const bool key = record.keyFrame();
    frame->flags = READVSTREAM::FLAG_H264 | (key ? READVSTREAM::FLAG_KEY_FRAME : 0u);
    frame->keyFrame = key ? 1 : 0;
    // Encryption data is filled in for key frames only.
    if (key) {
        frame->encryptType = m_fileProperties.encryptType;
        frame->encryptInfo = m_fileProperties.encryptInfo;
    }
    frame->title.assign(m_fileProperties.name, m_fileProperties.nameLength);

    if (stamped) {
        // The rate shown is the count of the previous second. After 25 frames stamped :10, the
        // first one at :11 stores 25 and restarts the count at 1, and all frames of :11 carry 25.
        // Frames of the very first second carry 0.
        const int second = static_cast<int>(stamp.time_of_day().seconds());
        if (second == m_lastSecond) {
            ++m_framesThisSecond;
        } else {
            m_framesLastSecond = m_framesThisSecond;
            m_framesThisSecond = 1;
        }
        frame->fps = frame->fps2 = m_framesLastSecond;
        m_lastSecond = second;
    }
    m_heldFrame = std::move(frame);
}

// Sound is not held for the pump: the callback gets it inside the read, under the reader lock, and
// the structure is gone when the callback returns.
void SSFFileUnit::deliverAudio(const KESWIN::REPLY_DATA& record, const Time& stamp, bool stamped)
{
    READASTREAM audio;
    audio.channels = m_audioProperties.channels;
    audio.channel = m_channel;
    audio.setData(record.payload.data(), record.payloadLength);
    if (stamped) {
        m_curFrameTime = stamp;
        splitStamp(stamp, &audio.date, &audio.time, &audio.millisecond);
    } else {
        splitNow(&audio.date, &audio.time);
        audio.millisecond = 0;
    }
    audio.codecType = m_audioProperties.codecType();
    // The header stores scaled values. A stored 8 and 800 become 16 bits and 8000 for types 4 and
    // 5, but 8 bits and 8000 for type 3. Other types are still passed on, marked with -1 and
    // zeros.
    switch (audio.codecType) {
    case 4:
    case 5:
        audio.bitsPerSample = 2 * m_audioProperties.bitsPerSample;
        audio.sampleRate = 10 * m_audioProperties.sampleRate;
        break;
    case 3:
        audio.bitsPerSample = m_audioProperties.bitsPerSample;
        audio.sampleRate = 10 * m_audioProperties.sampleRate;
        break;
    default:
        audio.codecType = -1;
        audio.bitsPerSample = 0;
        audio.sampleRate = 0;
        break;
    }
    if (m_param.audioCallback)
        m_param.audioCallback(&audio);
}

// Frame and position are taken under one lock, so the number belongs to the state the frame came
// from. The result is null when nothing is held.
std::unique_ptr<READVSTREAM> SSFFileUnit::takeHeldFrame(unsigned long long* position)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (position)
        *position = m_position;
    return std::move(m_heldFrame);
}

void SSFFileUnit::readNextFrameAt(unsigned long long position)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A seek in between has changed the position and already read its own first record; reading
    // again would discard that frame.
    if (m_position == position)
        readNextFrame();
}

bool SSFFileUnit::holdsFrame()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_heldFrame != nullptr;
}

// True before the first open, after a failed one and once the recording has run out.
bool SSFFileUnit::isFileClosed()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_file.getFilePointer() == nullptr;
}

SSFFileUnit::Time SSFFileUnit::getCurFrameTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_curFrameTime;
}

void SSFFileUnit::endRead()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_file.close();
}

// Both indexes become -1, so startRead opens nothing until setFirstFileIdx or a seek picks a file.
// The file lists, direction and speed are kept.
void SSFFileUnit::init()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_fileIndex = -1;
    m_entryIndex = -1;
    m_curFrameTime = Time();
    m_firstTime = Time();
    m_lastTime = Time();
    m_file.close();
    m_fileProperties = KESWIN_STRUCTURE::FILE_PROPERTIES_OBJECT();
    m_videoProperties = KESWIN_STRUCTURE::VIDEO_PROPERTIES_OBJECT();
    m_audioProperties = KESWIN_STRUCTURE::AUDIO_PROPERTIES_OBJECT();
    m_authProperties = KESWIN_STRUCTURE::AUTH_PROPERTIES_OBJECT();
    m_fileStart = Time();
}

void SSFFileUnit::closeFile(FILE* file)
{
    if (file)
        std::fclose(file);
}

// Reads the same header layout as openCurrent, but from a plain FILE. The buffer must hold
// MAX_HEADER_SIZE bytes, as all of them are cleared first. Returns the header size, 40 + N, or -1,
// and leaves the file just behind the header.
int SSFFileUnit::readProperties(FILE* file, HEADERUNIT* header, unsigned char* buffer)
{
    if (!file || !header || !buffer)
        return -1;
    std::memset(buffer, 0, KeswinRecords::MAX_HEADER_SIZE);
    if (std::fread(buffer, 1, 32, file) != 32 || std::fread(buffer + 32, 1, 8, file) != 8)
        return -1;
    const quint32 n = qFromLittleEndian<quint32>(buffer + 36);
    if (n > static_cast<quint32>(KeswinRecords::MAX_HEADER_LENGTH) || std::fread(buffer + 40, 1, n, file) != n)
        return -1;
    header->parse(reinterpret_cast<const char*>(buffer), 40 + n);
    return static_cast<int>(40 + n);
}

bool SSFFileUnit::moveNextFileIdx()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int count = static_cast<int>(m_fileList.size());
    if (m_direction == BACKWARD) {
        if (m_fileIndex == -1)
            return false;
        // Compares the old value, then steps: from 1 the index becomes 0 and the result is true,
        // from 0 it becomes -1 and the result is false.
        return m_fileIndex-- > 0;
    }
    if (m_direction == PAUSED)
        return true;
    if (m_fileIndex == count)
        return false;
    ++m_fileIndex;
    return m_fileIndex != count;
}

SSFFileUnit::Time SSFFileUnit::firstTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_firstTime;
}

SSFFileUnit::Time SSFFileUnit::lastTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_lastTime;
}

int SSFFileUnit::speedIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_speedIndex;
}

int SSFFileUnit::direction()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_direction;
}

int SSFFileUnit::fileIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_fileIndex;
}

// Returns a copy, so the caller can walk it without the lock.
std::vector<std::wstring> SSFFileUnit::fileList()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_fileList;
}
