// Building the day indexes of a backup folder against reading the same files once (as "cat"
// to /dev/null does, after a warm-up, in the same run), and the folder reader's files per second.
// bench_ssfindex [--channels n] [--minutes n] [--keep folder]
#include "BackupFileStatus_Keswin.h"
#include "BackupFolderWriter.h"
#include "ReadFileThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The list is sorted because the iterator promises no order, so each timed pass walks the files in
// the same sequence. An empty result tells main that the folder still has to be written.
QStringList dataFiles(const QString& root)
{
    QStringList files;
    QDirIterator it(root, {"*.ssf"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Reads every file start to end in 128 KiB blocks, as cat does; returns the bytes read.
qint64 readAll(const QStringList& files)
{
    // Kept between calls so that repeated timed passes do not pay for the allocation; this makes
    // the function unfit for two threads at once.
    static std::vector<char> buffer(128 * 1024);
    qint64 total = 0;
    for (const QString& f : files) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY);
        // A file that cannot be opened adds nothing to the total.
        if (fd < 0)
            continue;
        // Short reads are fine since only n is added; zero at the end of the file and a negative
        // error both stop the loop.
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += n;
        ::close(fd);
    }
    return total;
}

// Smallest wall time in seconds of the given runs, which leaves out slower runs disturbed by other
// load. At least one run is needed, or the starting 1e300 comes back.
template <class F> double bestOf(int runs, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int channels = 16, minutes = 60, kbps = 1500;
    QString keep;
    const QStringList args = app.arguments();
    // Options are taken in pairs, so a last option without its value is ignored and an unknown one
    // is skipped together with its value.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--channels")
            channels = args[i + 1].toInt();
        else if (args[i] == "--minutes")
            minutes = args[i + 1].toInt();
        else if (args[i] == "--kbps")
            kbps = args[i + 1].toInt();
        else if (args[i] == "--keep")
            keep = args[i + 1];
    }

    QTemporaryDir temp;
    // A kept folder outlives the run, while the temporary one is removed when main returns.
    const QString root = keep.isEmpty() ? temp.path() : keep;
    FolderPlan plan;
    plan.root = root;
    plan.channels = channels;
    plan.durationSeconds = minutes * 60;
    plan.fileSeconds = 3600;
    plan.start = QDateTime(QDate(2024, 6, 3), QTime(8, 0, 0), Qt::UTC);
    // A common recorder stream: D1 at 25 frames per second and 1.5 Mbit/s, a key frame a
    // second, with G.711 sound in 40 ms blocks (--kbps changes the video bit rate).
    plan.width = 704;
    plan.height = 576;
    plan.fps = 25;
    plan.gop = 25;
    plan.bitrateKbps = kbps;
    plan.clipSeconds = 10;
    plan.sameClipForAll = true;
    plan.audio = {RecAudioCodec::ALaw};

    QStringList files = dataFiles(root);
    // Files already in a kept folder are measured as they are; the channel, length and bit rate
    // options then have no effect on them.
    if (files.isEmpty()) {
        QElapsedTimer t;
        t.start();
        BackupFolderWriter writer;
        if (!writer.write(plan)) {
            std::fprintf(stderr, "bench_ssfindex: %s\n", qPrintable(writer.error()));
            return 1;
        }
        files = dataFiles(root);
        std::printf("folder: %d channels x %d min of %dx%d at %d kbit/s written in %.1f s\n", channels, minutes,
                    plan.width, plan.height, kbps, t.elapsed() / 1000.0);
    }
    qint64 records = 0;
    const qint64 bytes = readAll(files); // warm-up: the files are in the page cache from here on
    qint64 recordCount = 0;
    for (const QString& f : files) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        const QByteArray head = file.read(1024);
        if (head.size() >= 40) {
            // The first record starts after 40 bytes plus the length stored at offset 36: a stored
            // 100 gives 140.
            qint64 s = 40 + qFromLittleEndian<quint32>(head.constData() + 36);
            uchar* map = file.map(0, file.size());
            // Hops over the records by their lengths alone. A length counts from its own first
            // byte, so a record at 140 with length 500 puts the next at 640. A failed mapping
            // counts no records.
            for (; map && s + 4 <= file.size(); ++recordCount) {
                const quint32 length = qFromLittleEndian<quint32>(map + s);
                // An implausible length ends the count for this file; the lower bound also keeps a
                // zero length from looping forever.
                if (length < 11 || length > 0x400000)
                    break;
                s += length;
            }
        }
    }
    std::printf("files: %d, %.0f MiB, %lld records of %.0f bytes on average\n",
                static_cast<int>(files.size()), bytes / 1048576.0, static_cast<long long>(recordCount),
                recordCount ? double(bytes) / recordCount : 0.0);

    const double readSeconds = bestOf(3, [&] { readAll(files); });
    BackupFileStatus_Keswin builder;
    builder.initialize(nullptr);
    const QString site = BackupFolderWriter::siteFolderName(plan.siteName, plan.siteAddress);
    // Only this site folder is indexed, whereas the reference reads every data file under root, so
    // the ratio is fair only when all of them lie in here.
    const double buildSeconds = bestOf(3, [&] { builder.makeIndexFromFolder(root + "/" + site); });
    for (const QString& f : files) {
        KESWIN_STRUCTURE::OSTREL_TTXFILE index;
        if (index.readFile(BackupFileStatus_Keswin::indexPathFor(f)))
            records += index.count;
    }
    std::printf("read the files once (reference):  %8.3f s  (%.0f MiB/s)\n", readSeconds, bytes / 1048576.0 / readSeconds);
    std::printf("build all day indexes:            %8.3f s  (%lld key frames indexed)\n", buildSeconds, static_cast<long long>(records));
    // A read of 2 s and a build of 0.8 s give 0.400, which is within the target.
    std::printf("ratio build / read:               %8.3f  (target at most 0.5)\n", buildSeconds / readSeconds);

    // The folder reader over each day folder, the password step included.
    QStringList days;
    for (const QString& f : files)
        if (!days.contains(QFileInfo(f).absolutePath()))
            days << QFileInfo(f).absolutePath();
    for (int pause : {1, 0}) {
        int listed = 0;
        const int rounds = 20;
        // One run only, because listed adds up over all rounds: further runs would set the files
        // of several runs against the time of one.
        const double seconds = bestOf(1, [&] {
            for (int r = 0; r < rounds; ++r)
                for (const QString& day : days) {
                    ReadFileThread reader;
                    reader.setFolder(day);
                    reader.setNameFilter("*.ssf");
                    reader.setPauseMs(pause);
                    // Without a receiver object the lambda is called directly in the emitting
                    // thread.
                    QObject::connect(&reader, &ReadFileThread::signalAddItem, [&] { ++listed; });
                    reader.slotCheckBackupFile();
                }
        });
        std::printf("folder reader, %d ms pause per file: %8.0f files/s\n", pause, listed / seconds);
    }
    // A missed target does not change the exit code.
    return 0;
}
