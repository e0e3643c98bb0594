#include "BackupFolderWriter.h"

#include "TtxExpectation.h"

#include <QDir>
#include <QFile>

namespace {

template <class T> T byChannel(const QList<T>& list, int index, T fallback)
{
    if (list.isEmpty())
        return fallback;
    return list.at(std::min(index, static_cast<int>(list.size()) - 1));
}

} // namespace

QString BackupFolderWriter::siteFolderName(const QString& name, const QString& address)
{
    return QStringLiteral("%1_%2").arg(name, address);
}

QString BackupFolderWriter::fileName(const QTime& start, int channel, bool flagD)
{
    return QStringLiteral("%1%2%3.ssf")
        .arg(start.toString(QStringLiteral("hhmmss")))
        .arg(channel, 2, 10, QLatin1Char('0'))
        .arg(flagD ? QStringLiteral("D") : QStringLiteral("S"));
}

const RecVideoClip* BackupFolderWriter::clip(const FolderSpec& spec, RecVideoCodec codec, int seed)
{
    const auto key = std::make_tuple(static_cast<int>(codec), spec.sameClipForAll ? 0 : seed);
    auto& slot = m_clips[key];
    if (!slot) {
        auto c = std::make_unique<RecVideoClip>();
        RecVideoClip::Params p;
        p.codec = codec;
        p.width = spec.width;
        p.height = spec.height;
        p.fps = spec.fps;
        p.gop = spec.gop;
        p.frames = spec.clipSeconds * spec.fps;
        p.bitrateKbps = spec.bitrateKbps;
        p.seed = std::get<1>(key);
        p.label = spec.sameClipForAll ? -1 : seed + 1;
        if (!c->encode(p)) {
            m_error = c->error();
            return nullptr;
        }
        slot = std::move(c);
    }
    return slot.get();
}

const RecAudioClip* BackupFolderWriter::sound(const FolderSpec& spec, RecAudioCodec codec)
{
    auto& slot = m_sounds[static_cast<int>(codec)];
    if (!slot) {
        auto s = std::make_unique<RecAudioClip>();
        if (!s->encode(codec, std::max(1, spec.clipSeconds * 25))) {
            m_error = s->error();
            return nullptr;
        }
        slot = std::move(s);
    }
    return slot.get();
}

bool BackupFolderWriter::write(const FolderSpec& spec)
{
    m_files.clear();
    m_error.clear();
    m_siteFolder = spec.root + "/" + siteFolderName(spec.siteName, spec.siteAddress);
    QList<int> channels = spec.channelList;
    if (channels.isEmpty())
        for (int c = 0; c < spec.channels; ++c)
            channels.append(c);

    for (int index = 0; index < channels.size(); ++index) {
        const int channel = channels.at(index);
        const RecVideoCodec codec = byChannel(spec.codecs, index, RecVideoCodec::H264);
        const RecAudioCodec audio = byChannel(spec.audio, index, RecAudioCodec::None);
        const RecVideoClip* video = clip(spec, codec, channel);
        const RecAudioClip* sound = audio == RecAudioCodec::None ? nullptr : this->sound(spec, audio);
        if (!video || (audio != RecAudioCodec::None && !sound))
            return false;

        const QDateTime end = spec.start.addSecs(spec.durationSeconds);
        for (QDateTime from = spec.start; from < end;) {
            QDateTime to = std::min(from.addSecs(spec.fileSeconds), end);
            if (spec.splitAtMidnight) {
                const QDateTime midnight(from.date().addDays(1), QTime(0, 0), from.timeSpec());
                to = std::min(to, midnight);
            }
            RecordingSpec r;
            SsfHeaderSpec& h = r.header;
            h.version = spec.version;
            h.setStart(from);
            h.channel = channel;
            h.channelName = spec.namePattern.arg(channel + 1).toUtf8();
            h.width = spec.width;
            h.height = spec.height;
            h.videoFormat = codec == RecVideoCodec::Hevc ? "H265" : "H264";
            h.audioCodec = audio;
            h.audioBits = audio == RecAudioCodec::Adpcm ? 4 : 8;
            if (!spec.password.isEmpty())
                h.setPassword(spec.password);
            if (spec.protectKeyFrames) {
                h.encryptType = 19;
                h.encryptInfo = 0x00000001;
            }
            r.video = video;
            r.audio = sound;
            r.durationMs = from.msecsTo(to);
            r.varyShapes = spec.varyShapes;

            const QString dayFolder = m_siteFolder + "/" + from.date().toString(QStringLiteral("yyyyMMdd"));
            const QString path = dayFolder + "/" + fileName(from.time(), channel, spec.flagD);
            SsfFileWriter writer;
            if (!writer.writeRecording(path, r)) {
                m_error = writer.error();
                return false;
            }
            m_files.push_back(writer.result());
            if (spec.writeIndexes) {
                const QByteArray index = TtxExpectation(m_files.back()).bytes();
                QFile ttx(path.left(path.size() - 3) + "ttx");
                if (!index.isEmpty() && (!ttx.open(QIODevice::WriteOnly | QIODevice::Truncate) || ttx.write(index) != index.size())) {
                    m_error = QStringLiteral("cannot write %1").arg(ttx.fileName());
                    return false;
                }
            }
            from = to;
        }
    }
    return true;
}
