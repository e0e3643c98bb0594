// Writes one .ssf file: a header, then frame records, and remembers where each record went.
#pragma once

#include "SsfHeaderFields.h"
#include "SsfRecordFields.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

class RecAudioClip;
class RecVideoClip;

struct WrittenRecord {
    quint32 offset = 0;
    quint32 length = 0;
    quint8 flags = 0;
    qint32 timeOffset = 0;

    bool key() const { return (flags & 0x80) != 0; }
    int stream() const { return flags & 7; }
};

struct WrittenFile {
    QString path;
    SsfHeaderFields header;
    int headerSize = 0;
    qint64 size = 0;
    std::vector<WrittenRecord> records;
};

// A recording made of repeated clips: video frames at fps, one sound block per block time.
struct RecordingPlan {
    SsfHeaderFields header;
    const RecVideoClip* video = nullptr;   // null: no video records
    const RecAudioClip* audio = nullptr;   // null: no audio records
    qint64 durationMs = 10000;
    qint32 startOffsetMs = 0;              // time offset of the first record
    bool varyShapes = false;               // records with extra fields, n blocks and b blocks
    enum EndMark { NoMark, ZeroLength, EndTag } endMark = NoMark;
};

class SsfFileWriter
{
public:
    SsfFileWriter();
    ~SsfFileWriter();

    bool open(const QString& path, const SsfHeaderFields& header);
    bool write(const SsfRecordFields& record);
    // Bytes as they are: end marks, garbage, a record cut short.
    bool writeRaw(const QByteArray& bytes);
    bool close();

    const WrittenFile& result() const { return m_result; }
    QString error() const { return m_error; }

    // Writes a whole recording from clips; key frames are protected when the header's
    // protection type is 19.
    bool writeRecording(const QString& path, const RecordingPlan& plan);

    // The first 32 payload bytes of a protected key frame, enciphered.
    static QByteArray protectPayload(const QByteArray& payload);

private:
    bool append(const char* data, int size);
    bool flush();

    std::unique_ptr<QFile> m_file;
    QByteArray m_pending;
    qint64 m_position = 0;
    WrittenFile m_result;
    QString m_error;
};
