/*
 * Builds four small recordings that differ in codec, format version, record shapes and password,
 * and cuts each into seed files. Every variant is encoded, written to one scratch file and read
 * back whole; the offsets the writer noted then say where the header and the single records lie.
 * The first failure ends the run, and seeds saved before it stay on disk.
 */
#include "RecFuzzCorpus.h"

#include "RecAudioClip.h"
#include "RecVideoClip.h"
#include "SsfFileWriter.h"
#include "TtxExpectation.h"

#include <QDir>
#include <QFile>

namespace {

// A short write counts as a failure just like a file that does not open; error may be null.
bool save(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool RecFuzzCorpus::write(const QString& dir, QString* error)
{
    for (const char* sub : {"header", "record", "ttx", "ssf"})
        QDir().mkpath(dir + "/" + sub);

    struct Variant {
        const char* name;
        RecVideoCodec codec;
        RecAudioCodec audio;
        int version;
        bool shapes;
        bool password;
    };
    const Variant variants[] = {
        {"h264-alaw-v31", RecVideoCodec::H264, RecAudioCodec::ALaw, 31, false, false},
        {"h264-adpcm-v29", RecVideoCodec::H264, RecAudioCodec::Adpcm, 29, true, false},
        {"hevc-ulaw-v30", RecVideoCodec::Hevc, RecAudioCodec::MuLaw, 30, true, true},
        {"h264-none-v31", RecVideoCodec::H264, RecAudioCodec::None, 31, true, false},
    };
    const QString scratch = dir + "/.scratch.ssf";
    for (const Variant& v : variants) {
        RecVideoClip clip;
        RecVideoClip::Params p;
        p.codec = v.codec;
        p.width = 160;
        p.height = 96;
        p.gop = 5;
        p.frames = 10;
        p.bitrateKbps = 100;
        if (!clip.encode(p)) {
            if (error)
                *error = clip.error();
            return false;
        }
        RecAudioClip sound;
        // Four blocks are enough because the writer repeats them. The variant without sound still
        // gets a clip, but the writer uses sound only if the header says it has audio.
        sound.encode(v.audio == RecAudioCodec::None ? RecAudioCodec::ALaw : v.audio, 4);

        RecordingPlan r;
        r.header.version = v.version;
        r.header.audioCodec = v.audio;
        r.header.width = p.width;
        r.header.height = p.height;
        r.header.channelName = v.name;
        if (v.password)
            r.header.setPassword(QStringLiteral("fuzz"));
        r.video = &clip;
        r.audio = &sound;
        // At the default 25 frames a second 800 ms make 20 video records, so the clip of 10 frames
        // runs twice, with a key frame at every fifth.
        r.durationMs = 800;
        r.varyShapes = v.shapes;
        // The writer emits the end tag only from version 30 on, so the version 29 variant ends
        // with a zero length instead.
        r.endMark = v.version >= 30 ? RecordingPlan::EndTag : RecordingPlan::ZeroLength;
        SsfFileWriter writer;
        if (!writer.writeRecording(scratch, r)) {
            if (error)
                *error = writer.error();
            return false;
        }
        QFile f(scratch);
        f.open(QIODevice::ReadOnly);
        const QByteArray whole = f.readAll();
        f.close();
        const WrittenFile& w = writer.result();
        const QString base = QString::fromLatin1(v.name);
        if (!save(dir + "/header/" + base + ".bin", whole.left(w.headerSize), error)
            || !save(dir + "/ssf/" + base + ".ssf", whole, error)
            || !save(dir + "/ttx/" + base + ".ttx", TtxExpectation(w).bytes(), error))
            return false;
        // The frame-record reader takes the 32-bit form only.
        for (size_t i = 0; v.version >= 30 && i < w.records.size() && i < 4; ++i) {
            // Offsets count from the start of the file, header included, so they index the whole
            // file directly.
            const WrittenRecord& rec = w.records[i];
            if (!save(dir + QStringLiteral("/record/%1-%2.bin").arg(base).arg(i),
                      whole.mid(static_cast<int>(rec.offset), static_cast<int>(rec.length)), error))
                return false;
        }
    }
    QFile::remove(scratch);
    return true;
}
