// The main window's outputs under test: recordings made by the recording writer for them (a
// channel whose parameter sets change at every key frame, one whose picture size changes, one of
// a single second), the folder the outputs go to, and what the ffmpeg command and the PDF tools
// make of the files left there.
#pragma once

#include "BackupFolderWriter.h"
#include "FfmpegCommand.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "MainWindowFixture.h"
#include "PlayerRecording.h"
#include "TestEnvironment.h"
#include "UCDisplayFrame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <string>
#include <vector>

namespace playertest {

// A recording of one channel and what its frames decode to.
struct OutputRecording {
    QString folder;                 // the day folder to open
    QDateTime start;
    QDateTime lastFrame;            // time of the last frame of the channel
    int gop = 0;
    std::vector<std::string> md5;   // of every recorded picture, in order, decoded by ffmpeg
    int distinctParameterSets = 0;  // different sequence parameter sets among the frames
};

// The different H.264 sequence parameter sets among the frames of a clip.
inline int distinctSequenceParameterSets(const RecVideoClip& clip)
{
    QSet<QByteArray> seen;
    for (const RecVideoClip::Frame& f : clip.frames()) {
        // Units behind 00 00 01 (a four-byte start code ends the same way).
        const QByteArray& d = f.data;
        for (int at = d.indexOf(QByteArray("\0\0\1", 3)); at >= 0;) {
            const int next = d.indexOf(QByteArray("\0\0\1", 3), at + 3);
            QByteArray unit = d.mid(at + 3, next < 0 ? -1 : next - at - 3);
            while (unit.endsWith('\0'))
                unit.chop(1);
            if (!unit.isEmpty() && (unit[0] & 0x1f) == 7)
                seen.insert(unit);
            at = next;
        }
    }
    return seen.size();
}

// The pictures ffmpeg decodes from the frames of a clip, written as one raw stream.
inline std::vector<std::string> clipPictures(const RecVideoClip& clip)
{
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("raw")) + "/clip.h264";
    QFile raw(path);
    if (!raw.open(QIODevice::WriteOnly))
        return {};
    for (const RecVideoClip::Frame& f : clip.frames())
        raw.write(f.data);
    raw.close();
    return FfmpegCommand::decode(path).md5;
}

// Writes the plans into one root (one site folder); the pictures are those of channel 0.
inline OutputRecording writeRecording(const std::vector<FolderPlan>& plans)
{
    OutputRecording out;
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("outputs"));
    for (FolderPlan p : plans) {
        p.root = root;
        p.channels = 1;
        p.clipSeconds = p.durationSeconds; // the clip is the whole recording
        p.writeIndexes = true;
        BackupFolderWriter writer;
        if (!writer.write(p) || !writer.videoClip(0)) {
            ADD_FAILURE() << writer.error().toStdString();
            return {};
        }
        const std::vector<std::string> pictures = clipPictures(*writer.videoClip(0));
        out.md5.insert(out.md5.end(), pictures.begin(), pictures.end());
        out.distinctParameterSets += distinctSequenceParameterSets(*writer.videoClip(0));
        if (out.folder.isEmpty()) {
            out.folder = writer.siteFolder() + "/" + p.start.date().toString(QStringLiteral("yyyyMMdd"));
            out.start = p.start;
            out.gop = p.gop;
        }
        out.lastFrame = p.start.addMSecs(qint64(p.durationSeconds) * 1000 - 1000 / p.fps);
    }
    return out;
}

inline FolderPlan smallPlan(const QDateTime& start, int seconds, int width = 160, int height = 96)
{
    FolderPlan p;
    p.start = start;
    p.durationSeconds = seconds;
    p.fileSeconds = seconds;
    p.width = width;
    p.height = height;
    p.fps = 10;
    p.gop = 5;
    p.bitrateKbps = 100;
    p.audio = {RecAudioCodec::None};
    return p;
}

// Eight seconds whose sequence and picture parameter sets change at every key frame (ids 0 and 1
// in turn, the same id coming back with other contents).
inline const OutputRecording& newParameterSetsRecording()
{
    static const OutputRecording r = [] {
        FolderPlan p = smallPlan(QDateTime(QDate(2024, 1, 15), QTime(10, 0, 0), Qt::UTC), 8);
        p.parameterSetsPerGop = true;
        return writeRecording({p});
    }();
    return r;
}

// Six seconds at 160 x 96, then three at 128 x 64.
inline const OutputRecording& sizeChangeRecording()
{
    static const OutputRecording r = [] {
        const QDateTime start(QDate(2024, 1, 15), QTime(11, 0, 0), Qt::UTC);
        return writeRecording({smallPlan(start, 6), smallPlan(start.addSecs(6), 3, 128, 64)});
    }();
    return r;
}

// One second that starts on 5 March 2024 at 09:30:05: every frame shows that second.
inline const OutputRecording& oneSecondRecording()
{
    static const OutputRecording r =
        writeRecording({smallPlan(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 5), Qt::UTC), 1)});
    return r;
}

// The views a tab holds, in the order the tab made them.
inline QList<IDPWidget*> viewsOf(UCDisplayFrame* tab)
{
    QList<IDPWidget*> views;
    for (QObject* child : tab->children())
        if (auto* view = dynamic_cast<IDPWidget*>(child))
            views << view;
    return views;
}

// Opens the recording's channel in the tab and waits until its view shows a picture's time.
inline IDPWidget* openOutputRecording(UCDisplayFrame* tab, const OutputRecording& r)
{
    tab->openFolderItem(1, QPoint(-1, -1), r.folder, r.start, 1, QString());
    const QList<IDPWidget*> views = viewsOf(tab);
    if (views.size() != 1) {
        ADD_FAILURE() << "views: " << views.size();
        return nullptr;
    }
    IDPWidget* view = views.first();
    if (!waitFor([&] { return showsPicture(view); })) {
        ADD_FAILURE() << "the recording shows no picture";
        return nullptr;
    }
    return view;
}

// Waits until the site has decoded (and so handed to its export) the picture of time t.
inline bool playedTo(ISite* site, const QDateTime& t)
{
    return waitFor([&] {
        int v[8] = {};
        if (!site->getPlayTime2(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]))
            return false;
        const QDateTime played(QDate(v[0], v[1], v[2]), QTime(v[3], v[4], v[5], v[6]), Qt::UTC);
        return played >= t;
    });
}

// Decodes a file with the ffmpeg command, expecting it to play whole at the given size.
inline FfmpegCommand::Decoded decodeWhole(const QString& path, const QSize& size)
{
    const FfmpegCommand::Decoded d = FfmpegCommand::decode(path);
    EXPECT_EQ(d.exitCode, 0) << path.toStdString();
    EXPECT_EQ(d.errorOutput, "") << path.toStdString();
    EXPECT_EQ(QSize(d.width, d.height), size) << path.toStdString();
    EXPECT_GT(d.frames, 0) << path.toStdString();
    return d;
}

// A PDF file as the PDF tools of the system read it: its page count and its first page drawn.
struct PdfFile {
    int pages = 0;
    QImage firstPage;
    QString error;
};

inline bool pdfToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline PdfFile readPdf(const QString& path, int dpi)
{
    PdfFile out;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) {
        out.error = QString::fromLocal8Bit(info.readAllStandardError());
        return out;
    }
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    out.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    const QString prefix = TestEnvironment::makeTempDir(QStringLiteral("page")) + "/page";
    QProcess draw;
    draw.start(QStringLiteral("pdftoppm"),
               {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-png", "-singlefile", path, prefix});
    if (!draw.waitForFinished(30000) || draw.exitCode() != 0) {
        out.error = QString::fromLocal8Bit(draw.readAllStandardError());
        return out;
    }
    out.firstPage = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    return out;
}

// The smallest rectangle holding every pixel of the page that is not paper white.
inline QRect inkBounds(const QImage& page)
{
    QRect r;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (qRed(row[x]) < 235 || qGreen(row[x]) < 235 || qBlue(row[x]) < 235)
                r |= QRect(x, y, 1, 1);
    }
    return r;
}

// Mean difference per colour channel (0 to 255) of two pictures of the same size.
inline double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// The main window with CAPTUREPATH in a fresh folder.
class OutputsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_capturePath = configuration.CAPTUREPATH;
        setCapturePath(TestEnvironment::makeTempDir(QStringLiteral("captures")));
        window->resize(1300, 877);
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        setCapturePath(m_capturePath);
    }

    // Saved too: the end of a window resize reads the settings file again, a second later or more
    // on a loaded machine, and would put back what the file holds.
    static void setCapturePath(const QString& path)
    {
        configuration.CAPTUREPATH = path;
        configuration.saveSettings();
    }

    QStringList outputs(const QString& pattern = QStringLiteral("*")) const
    {
        return QDir(configuration.CAPTUREPATH).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString output(const QString& name) const { return configuration.CAPTUREPATH + "/" + name; }

private:
    QString m_capturePath;
};

} // namespace playertest
