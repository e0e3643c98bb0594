// Runs the ffmpeg command on a file and reads its framemd5 listing.
#include "FfmpegCommand.h"

#include <QByteArrayList>
#include <QProcess>
#include <QRegularExpression>

namespace FfmpegCommand {

// Blocks until ffmpeg ends or 60 seconds pass. In the listing, lines starting with # supply the
// size and the other non-empty lines each count as a picture.
Decoded decode(const QString& path)
{
    Decoded result;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-hide_banner", "-v", "error", "-i", path, "-fps_mode",
                                       "passthrough", "-f", "framemd5", "-"});
    // Also false when ffmpeg cannot be started; exitCode then keeps its -1.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        result.errorOutput = "ffmpeg did not finish";
        return result;
    }
    // A crash has no meaningful exit code, so it is reported as -1 too.
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.errorOutput = p.readAllStandardError().toStdString();
    // Matches stream 0 only: "#dimensions 0: 640x480" gives 640 and 480.
    static const QRegularExpression dimensions(QStringLiteral("^#dimensions 0: (\\d+)x(\\d+)"));
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith('#')) {
            const QRegularExpressionMatch m = dimensions.match(QString::fromLatin1(line));
            if (m.hasMatch()) {
                result.width = m.captured(1).toInt();
                result.height = m.captured(2).toInt();
            }
            continue;
        }
        // stream, dts, pts, duration, size, hash
        const QByteArrayList fields = line.split(',');
        // The hash is the sixth field and is padded with spaces, hence the trim.
        if (fields.size() >= 6)
            result.md5.push_back(fields.last().trimmed().toStdString());
        ++result.frames;
    }
    return result;
}

} // namespace FfmpegCommand
