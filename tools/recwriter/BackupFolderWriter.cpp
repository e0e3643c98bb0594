/*
 * Turns a FolderPlan into recordings on disk. For each channel, write() picks the codecs, gets an
 * encoded picture clip and sound clip, cuts the channel's time spans into files and hands each
 * piece to an SsfFileWriter. Clips are encoded on first use and owned by the maps of the writer,
 * while the recordings and the channel lookup only borrow pointers to them. The results and the
 * error text describe the last write() call, which clears them at its start.
 */
#include "BackupFolderWriter.h"

#include "TtxExpectation.h"

#include <QDir>
#include <QFile>

namespace {

// The index is the position in the channel list, not the channel number. With the list {A, B},
// positions 0, 1, 2, 3 give A, B, B, B; the fallback is used only for an empty list.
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

// Channel 3 at 09:30:00 with flagD gives 09300003D.ssf. The channel counts from 0 here, unlike in
// the channel name.
QString BackupFolderWriter::fileName(const QTime& start, int channel, bool flagD)
{
    return QStringLiteral("%1%2%3.ssf")
        .arg(start.toString(QStringLiteral("hhmmss")))
        .arg(channel, 2, 10, QLatin1Char('0'))
        .arg(flagD ? QStringLiteral("D") : QStringLiteral("S"));
}

// The length is counted in frames: 2 seconds at 25 fps make 50. With separate clips the label is
// seed + 1, so channel 3 gets label 4, the number its channel name shows; a shared clip belongs to
// no single channel and gets -1.
RecVideoClip::Params BackupFolderWriter::clipParams(const FolderPlan& plan, RecVideoCodec codec, int seed)
{
    RecVideoClip::Params p;
    p.codec = codec;
    p.width = plan.width;
    p.height = plan.height;
    p.fps = plan.fps;
    p.gop = plan.gop;
    p.frames = plan.clipSeconds * plan.fps;
    p.bitrateKbps = plan.bitrateKbps;
    p.preset = plan.preset;
    p.parameterSetsPerGop = plan.parameterSetsPerGop;
    p.seed = plan.sameClipForAll ? 0 : seed;
    p.label = plan.sameClipForAll ? -1 : seed + 1;
    return p;
}

// Returns null with m_error set when encoding fails. The slot is filled only after success, so a
// failed clip is tried again on the next call.
const RecVideoClip* BackupFolderWriter::clip(const FolderPlan& plan, RecVideoCodec codec, int seed)
{
    const auto key = std::make_tuple(static_cast<int>(codec), plan.sameClipForAll ? 0 : seed);
    auto& slot = m_clips[key];
    if (!slot) {
        auto c = std::make_unique<RecVideoClip>();
        if (!c->encode(clipParams(plan, codec, seed))) {
            m_error = c->error();
            return nullptr;
        }
        slot = std::move(c);
    }
    return slot.get();
}

// One sound clip per codec serves all channels. Two clip seconds give 50 blocks, and a plan with 0
// seconds still gets one block.
const RecAudioClip* BackupFolderWriter::sound(const FolderPlan& plan, RecAudioCodec codec)
{
    auto& slot = m_sounds[static_cast<int>(codec)];
    if (!slot) {
        auto s = std::make_unique<RecAudioClip>();
        if (!s->encode(codec, std::max(1, plan.clipSeconds * 25))) {
            m_error = s->error();
            return nullptr;
        }
        slot = std::move(s);
    }
    return slot.get();
}

// The pointer stays owned by this writer and must not outlive it.
const RecVideoClip* BackupFolderWriter::videoClip(int channel) const
{
    const auto it = m_channelClips.find(channel);
    return it == m_channelClips.end() ? nullptr : it->second;
}

// Stops at the first failure. Files written before it stay on disk and in files().
bool BackupFolderWriter::write(const FolderPlan& plan)
{
    m_files.clear();
    m_channelClips.clear();
    m_error.clear();
    m_siteFolder = plan.root + "/" + siteFolderName(plan.siteName, plan.siteAddress);
    QList<int> channels = plan.channelList;
    if (channels.isEmpty())
        for (int c = 0; c < plan.channels; ++c)
            channels.append(c);

    for (int index = 0; index < channels.size(); ++index) {
        const int channel = channels.at(index);
        const RecVideoCodec codec = byChannel(plan.codecs, index, RecVideoCodec::H264);
        const RecAudioCodec audio = byChannel(plan.audio, index, RecAudioCodec::None);
        const RecVideoClip* video = clip(plan, codec, channel);
        const RecAudioClip* sound = audio == RecAudioCodec::None ? nullptr : this->sound(plan, audio);
        // A null sound is an error only if the channel was meant to have sound.
        if (!video || (audio != RecAudioCodec::None && !sound))
            return false;
        m_channelClips[channel] = video;

        const QList<QPair<QDateTime, int>> spans =
            plan.spans.isEmpty() ? QList<QPair<QDateTime, int>>{{plan.start, plan.durationSeconds}} : plan.spans;
        for (const auto& span : spans) {
            const QDateTime end = span.first.addSecs(span.second);
            // Each turn writes one file and moves on to its end, so fileSeconds must be above 0. A
            // span of 0 seconds writes nothing. With fileSeconds 60, a 60-second span from
            // 23:59:30 becomes two files of 30 seconds, split at midnight.
            for (QDateTime from = span.first; from < end;) {
                QDateTime to = std::min(from.addSecs(plan.fileSeconds), end);
                if (plan.splitAtMidnight) {
                    // The start of the following day is later than from, so a piece that begins
                    // exactly at 00:00:00 is not cut to nothing.
                    const QDateTime midnight(from.date().addDays(1), QTime(0, 0), from.timeSpec());
                    to = std::min(to, midnight);
                }
                RecordingPlan r;
                SsfHeaderFields& h = r.header;
                h.version = plan.version;
                h.setStart(from);
                h.channel = channel;
                h.channelName = plan.namePattern.arg(channel + 1).toUtf8();
                h.width = plan.width;
                h.height = plan.height;
                h.videoFormat = codec == RecVideoCodec::Hevc ? "H265" : "H264";
                h.audioCodec = audio;
                // ADPCM packs two samples into a byte, G.711 uses a whole byte for each.
                h.audioBits = audio == RecAudioCodec::Adpcm ? 4 : 8;
                if (!plan.password.isEmpty())
                    h.setPassword(plan.password);
                if (plan.protectKeyFrames) {
                    h.encryptType = 19;
                    h.encryptInfo = 0x00000001;
                }
                r.video = video;
                r.audio = sound;
                // The length of this piece, not of the clip.
                r.durationMs = from.msecsTo(to);
                r.varyShapes = plan.varyShapes;

                // The day comes from the start of the piece, so after a split the second file
                // lands in the next day's folder.
                const QString dayFolder = m_siteFolder + "/" + from.date().toString(QStringLiteral("yyyyMMdd"));
                const QString path = dayFolder + "/" + fileName(from.time(), channel, plan.flagD);
                SsfFileWriter writer;
                if (!writer.writeRecording(path, r)) {
                    m_error = writer.error();
                    return false;
                }
                m_files.push_back(writer.result());
                // The index is worked out from the result of the file just written and placed
                // beside it, with ttx in place of ssf. An empty index makes no file and is no
                // error; a short write is.
                if (plan.writeIndexes) {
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
    }
    return true;
}
