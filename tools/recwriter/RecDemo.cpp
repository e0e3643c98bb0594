#include "RecDemo.h"

FolderPlan RecDemo::plan(const QString& root)
{
    FolderPlan s;
    s.root = root;
    s.siteName = QStringLiteral("Demo");
    s.siteAddress = QStringLiteral("192.168.0.100");
    s.channels = 4;
    s.start = QDateTime(QDate(2024, 5, 20), QTime(10, 0, 0), Qt::UTC);
    s.durationSeconds = 180;
    // A scheduled backup copies a file of the recorder's latest day once the recording has gone
    // on for an hour past its start: the recording resumes at 11:10, so the files of 10:00 to
    // 10:02 are copied and those of 11:10 wait.
    s.spans = {{s.start, s.durationSeconds}, {QDateTime(QDate(2024, 5, 20), QTime(11, 10, 0), Qt::UTC), 120}};
    s.fileSeconds = 60;
    s.codecs = {RecVideoCodec::H264, RecVideoCodec::H264, RecVideoCodec::H264, RecVideoCodec::Hevc};
    s.audio = {RecAudioCodec::ALaw, RecAudioCodec::MuLaw, RecAudioCodec::Adpcm, RecAudioCodec::None};
    s.width = 640;
    s.height = 360;
    s.fps = 25;
    s.gop = 25;
    s.bitrateKbps = 600;
    s.clipSeconds = 8;
    s.namePattern = QStringLiteral("Camera %1");
    return s;
}
