/*
 * Writes a header and frame records through a memory buffer and notes offset, length, flags and
 * time of each record. Callers either use open(), write() or writeRaw(), and close() in that
 * order, or let writeRecording() do it all from clips. In the second case each clip frame is
 * serialised once as a template, and the templates are repeated in time order with just their time
 * offset patched. The result's file size is set by close(), so it is complete only after that.
 */
#include "SsfFileWriter.h"

#include "RecAudioClip.h"
#include "RecVideoClip.h"
#include "UCUtility.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

constexpr int kFlushSize = 4 << 20;

// The record shapes a recorder may write, taken in turn when shapes vary.
void shape(SsfRecordFields& r, int variant)
{
    // Shape 0 is the plain record. Video frames start at variant 0 and sound blocks at 1, so the
    // first sound block already carries the extra fields.
    switch (variant % 4) {
    case 1:
        r.extras = true;
        r.extraByte = 0x5A;
        r.extraValue = -1234;
        break;
    case 2:
        r.withN = true;
        r.nByte1 = 1;
        r.nByte2 = 2;
        r.nWord = 0x0304;
        r.blockA = "block-a";
        break;
    case 3:
        r.extras = true;
        r.withN = true;
        r.blockA = "a";
        r.blockB = "block-b";
        r.otherFlagBits = 5;
        break;
    default:
        break;
    }
}

// A serialised record and its flags, kept so that repeats need no new encoding or enciphering.
struct Template {
    QByteArray bytes;
    quint8 flags = 0;
};

} // namespace

SsfFileWriter::SsfFileWriter() = default;
// Closing here brings buffered bytes to disk when the caller did not; a write error at this point
// goes unreported.
SsfFileWriter::~SsfFileWriter()
{
    if (m_file)
        close();
}

bool SsfFileWriter::open(const QString& path, const SsfHeaderFields& header)
{
    m_error.clear();
    m_result = WrittenFile();
    m_result.path = path;
    m_result.header = header;
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, m_file->errorString());
        m_file.reset();
        return false;
    }
    m_position = 0;
    m_pending.clear();
    // Room beyond the flush size lets the record that crosses the limit fit, up to 1 MiB, without
    // the buffer growing.
    m_pending.reserve(kFlushSize + (1 << 20));
    const QByteArray bytes = header.bytes();
    m_result.headerSize = bytes.size();
    return append(bytes.constData(), bytes.size());
}

bool SsfFileWriter::append(const char* data, int size)
{
    if (!m_file)
        return false;
    m_pending.append(data, size);
    // The position counts buffered bytes too, so record offsets hold before anything has reached
    // the disk.
    m_position += size;
    return m_pending.size() < kFlushSize || flush();
}

bool SsfFileWriter::flush()
{
    if (!m_pending.isEmpty() && m_file->write(m_pending) != m_pending.size()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_result.path, m_file->errorString());
        return false;
    }
    m_pending.clear();
    return true;
}

bool SsfFileWriter::write(const SsfRecordFields& record)
{
    const QByteArray bytes = record.bytes(m_result.header.version);
    // An empty result is how the record says that its payload is too large for this version's
    // length field.
    if (bytes.isEmpty()) {
        m_error = QStringLiteral("a record of %1 payload bytes does not fit version %2")
                      .arg(record.payload.size()).arg(m_result.header.version);
        return false;
    }
    WrittenRecord w;
    // Must be taken before append(), which moves the position past the record.
    w.offset = static_cast<quint32>(m_position);
    w.length = static_cast<quint32>(bytes.size());
    w.flags = record.flags();
    w.timeOffset = record.timeOffset;
    m_result.records.push_back(w);
    return append(bytes.constData(), bytes.size());
}

bool SsfFileWriter::writeRaw(const QByteArray& bytes)
{
    return append(bytes.constData(), bytes.size());
}

bool SsfFileWriter::close()
{
    if (!m_file)
        return false;
    const bool ok = flush();
    m_file->close();
    m_file.reset();
    m_result.size = m_position;
    // An error from an earlier call also makes close() fail, even if the last flush worked.
    return ok && m_error.isEmpty();
}

QByteArray SsfFileWriter::protectPayload(const QByteArray& payload)
{
    // Payloads under 32 bytes stay in the clear. From 32 bytes on the length is unchanged: 1000
    // bytes become 32 enciphered ones and the same 968 as before. An empty result signals that the
    // cipher failed.
    if (payload.size() < 32)
        return payload;
    const QByteArray head = UCUtility::blowfish_encode(payload.left(32));
    if (head.size() != 32)
        return {};
    return head + payload.mid(32);
}

bool SsfFileWriter::writeRecording(const QString& path, const RecordingPlan& plan)
{
    const SsfHeaderFields& header = plan.header;
    const int version = header.version;
    // Position of the time offset within a record, which must match the layout SsfRecordFields
    // produces for this version.
    const int offsetAt = version < 30 ? 3 : 5;
    const bool protect = header.encryptType == 19;

    // Each clip frame becomes a record once; repetitions only change its time offset.
    auto makeTemplate = [&](const QByteArray& payload, int stream, bool key, int variant, Template& out) {
        SsfRecordFields r;
        r.stream = stream;
        r.key = key;
        r.payload = payload;
        if (key && protect) {
            r.payload = protectPayload(payload);
            if (r.payload.isEmpty()) {
                m_error = QStringLiteral("the cipher gave no output; protected key frames cannot be written");
                return false;
            }
        }
        if (plan.varyShapes)
            shape(r, variant);
        out.bytes = r.bytes(version);
        out.flags = r.flags();
        if (out.bytes.isEmpty()) {
            m_error = QStringLiteral("a frame of %1 bytes does not fit a version %2 record")
                          .arg(payload.size()).arg(version);
            return false;
        }
        return true;
    };

    std::vector<Template> video, audio;
    if (plan.video) {
        const auto& frames = plan.video->frames();
        video.resize(frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
            if (!makeTemplate(frames[i].data, header.videoStream, frames[i].key, static_cast<int>(i), video[i]))
                return false;
    }
    if (plan.audio && header.hasAudio()) {
        const auto& blocks = plan.audio->blocks();
        audio.resize(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i)
            if (!makeTemplate(blocks[i], header.audioStream, false, static_cast<int>(i) + 1, audio[i]))
                return false;
    }

    // Opened only once all templates exist, so a frame that does not fit leaves an existing file
    // at this path untouched.
    if (!open(path, header))
        return false;

    // Does the bookkeeping of write() for a template. The time offset is patched in the buffer,
    // low byte first, so 1000 is stored as E8 03 00 00 and the template itself stays unchanged.
    auto put = [&](const Template& t, qint32 offset) {
        WrittenRecord w;
        w.offset = static_cast<quint32>(m_position);
        w.length = static_cast<quint32>(t.bytes.size());
        w.flags = t.flags;
        w.timeOffset = offset;
        m_result.records.push_back(w);
        const int start = m_pending.size();
        m_pending.append(t.bytes);
        // The pointer is fetched after the append, which may have moved the buffer.
        char* field = m_pending.data() + start + offsetAt;
        for (int i = 0; i < 4; ++i)
            field[i] = static_cast<char>((static_cast<quint32>(offset) >> (8 * i)) & 0xFF);
        m_position += t.bytes.size();
        return m_pending.size() < kFlushSize || flush();
    };

    const int fps = plan.video ? plan.video->params().fps : 25;
    const qint64 videoFrames = plan.video ? plan.durationMs * fps / 1000 : 0;
    const int blockMs = plan.audio ? plan.audio->blockMilliseconds() : 40;
    const qint64 audioBlocks = audio.empty() ? 0 : plan.durationMs / blockMs;
    qint64 a = 0;
    // Merges both streams by time, sound first when times are equal. A finished stream gets a time
    // no earlier than the end, and the extra millisecond for sound keeps the comparison from
    // choosing it once its blocks are used up.
    for (qint64 v = 0; v < videoFrames || a < audioBlocks;) {
        // Computed from the frame number each time, so rounding does not add up: 30 frames a
        // second give 0, 33, 66, 100.
        const qint64 tv = v < videoFrames ? v * 1000 / fps : plan.durationMs;
        const qint64 ta = a < audioBlocks ? a * blockMs : plan.durationMs + 1;
        bool ok;
        if (ta <= tv) {
            // The remainder starts the clip over when the recording is longer than it.
            ok = put(audio[static_cast<size_t>(a % static_cast<qint64>(audio.size()))],
                      static_cast<qint32>(plan.startOffsetMs + ta));
            ++a;
        } else {
            ok = put(video[static_cast<size_t>(v % static_cast<qint64>(video.size()))],
                      static_cast<qint32>(plan.startOffsetMs + tv));
            ++v;
        }
        if (!ok) {
            close();
            return false;
        }
    }
    // End marks count towards the file size but are not listed as records. A zero length field is
    // 2 bytes before version 30 and 4 from then on; an end tag asked for in an older version is
    // left out.
    if (plan.endMark == RecordingPlan::ZeroLength)
        writeRaw(QByteArray(version < 30 ? 2 : 4, '\0') + QByteArray(8, '\0'));
    else if (plan.endMark == RecordingPlan::EndTag && version >= 30)
        writeRaw(QByteArray::fromHex("0000faff") + QByteArray(8, '\0'));
    return close();
}
