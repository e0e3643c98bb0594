// Writes a backup folder as the backup tool lays it out: a site folder "name_address", a day
// folder yyyymmdd per recording day, and per channel recording a file named hhmmss, the two-digit
// channel and D or S, with the extension .ssf.
#pragma once

#include "RecAudioClip.h"
#include "RecVideoClip.h"
#include "SsfFileWriter.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

struct FolderPlan {
    QString root;                   // the site folder is made inside it
    QString siteName = QStringLiteral("Site");
    QString siteAddress = QStringLiteral("127.0.0.1");
    int channels = 4;               // channels 0 .. channels-1, unless channelList is given
    QList<int> channelList;
    QDateTime start = QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0), Qt::UTC);
    int durationSeconds = 60;       // per channel
    // Recordings of every channel as (start, seconds); empty: one from start for durationSeconds.
    QList<QPair<QDateTime, int>> spans;
    int fileSeconds = 60;           // longest span of one file
    bool splitAtMidnight = true;    // false: a file may run past midnight
    QList<RecVideoCodec> codecs{RecVideoCodec::H264};   // by channel, the last one repeats
    QList<RecAudioCodec> audio{RecAudioCodec::ALaw};    // by channel, the last one repeats
    int width = 320, height = 240, fps = 25, gop = 25, bitrateKbps = 400;
    int clipSeconds = 2;            // encoded once per channel and repeated
    QByteArray preset = "ultrafast"; // the video encoder's
    bool parameterSetsPerGop = false; // new parameter sets at every key frame (RecVideoClip)
    bool sameClipForAll = false;    // one clip for every channel (large folders)
    QString password;               // empty: no password
    bool protectKeyFrames = false;
    int version = 31;
    bool flagD = true;
    bool varyShapes = false;
    bool writeIndexes = false;      // also write the index each file should get
    QString namePattern = QStringLiteral("CAM %1"); // %1: channel + 1
};

class BackupFolderWriter
{
public:
    bool write(const FolderPlan& plan);

    const std::vector<WrittenFile>& files() const { return m_files; }
    QString siteFolder() const { return m_siteFolder; }
    QString error() const { return m_error; }
    // The clip the last write made a channel's video of (repeated for longer recordings), null
    // for a channel it did not write.
    const RecVideoClip* videoClip(int channel) const;

    static QString siteFolderName(const QString& name, const QString& address);
    static QString fileName(const QTime& start, int channel, bool flagD);
    // The clip a plan repeats on a channel of that codec (seed 0 for every channel when they share
    // one); benchmarks encode it again for a reference stream of the same access units.
    static RecVideoClip::Params clipParams(const FolderPlan& plan, RecVideoCodec codec, int seed);

private:
    const RecVideoClip* clip(const FolderPlan& plan, RecVideoCodec codec, int seed);
    const RecAudioClip* sound(const FolderPlan& plan, RecAudioCodec codec);

    std::map<std::tuple<int, int>, std::unique_ptr<RecVideoClip>> m_clips;
    std::map<int, std::unique_ptr<RecAudioClip>> m_sounds;
    std::map<int, const RecVideoClip*> m_channelClips;
    std::vector<WrittenFile> m_files;
    QString m_siteFolder;
    QString m_error;
};
