// Everything the writer puts into a .ssf header, and the header bytes made from it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

enum class RecAudioCodec { None, ALaw, MuLaw, Adpcm, Unknown };
enum class RecVideoCodec { H264, Hevc };

class SsfHeaderFields
{
public:
    enum Object { File, Video, VideoEx, Audio, IFrame, Event, Auth };

    // Order of the objects before the closing data unit; an object not listed is not written.
    // The default order is the one the backup tool's password page writes.
    QList<Object> objects{File, Video, Audio, IFrame, Event, Auth, VideoEx};

    QByteArray prefix = QByteArray(32, '\0');

    // File properties. The start date is written as given, so invalid dates can be made too.
    int version = 31;
    int year = 2024, month = 1, day = 15, hour = 9, minute = 30, second = 0;
    int minuteOffset = 0;
    int encryptType = 0;           // 19: key frames carry 32 enciphered payload bytes
    quint32 encryptInfo = 0;
    int channel = 0;
    QByteArray channelName = "CAM";
    QByteArray secondName;

    // Video properties.
    int videoStream = 0;
    int width = 640, height = 360;
    QByteArray videoFormat = "H264";
    QByteArray videoBlock1, videoBlock2, videoBlock3;
    QByteArray videoExBlock = "vx";

    // Audio properties.
    RecAudioCodec audioCodec = RecAudioCodec::ALaw;
    int audioStream = 1;
    int sampleRate = 8000;         // Hz; written in units of 10 Hz
    int audioBits = 8;             // as a recorder states it: 8 for G.711, 4 for ADPCM
    int audioChannels = 1;
    QByteArray audioBlock;

    quint32 iframeValue = 1;
    QByteArray iframeBlock;
    quint32 eventValue = 0;
    QByteArray eventBlock;

    // Password object. passwordField holds the 32 enciphered bytes; see setPassword.
    quint32 passwordFlag = 0;
    QByteArray passwordField = QByteArray(32, '\0');

    quint32 dataUnitValue = 0x00010000;

    void setStart(const QDateTime& start);
    QDateTime start() const;
    void setPassword(const QString& password);
    bool hasAudio() const { return objects.contains(Audio) && audioCodec != RecAudioCodec::None; }

    // Prefix, header tag, N and the objects, closed by the data unit.
    QByteArray bytes() const;
    QByteArray objectBytes(Object object) const;

    static QByteArray audioCodecId(RecAudioCodec codec);
};
