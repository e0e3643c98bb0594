// recwriter: writes .ssf recordings and backup folders from real encoded video, for tests,
// benchmarks and the demo folder.
#include "BackupFolderWriter.h"
#include "RecDemo.h"
#include "RecFuzzCorpus.h"
#include "TtxExpectation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream& out()
{
    // Built on the first call and shared by later ones, so all output goes through one buffer.
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// Sets *codec only on a match. After false the caller's variable is untouched and must not be
// read.
bool parseCodec(const QString& text, RecVideoCodec* codec)
{
    if (text == "h264")
        *codec = RecVideoCodec::H264;
    else if (text == "hevc" || text == "h265")
        *codec = RecVideoCodec::Hevc;
    else
        return false;
    return true;
}

// The match is case-sensitive, and "none" is a valid choice that returns true. As in parseCodec,
// false leaves *codec unset.
bool parseAudio(const QString& text, RecAudioCodec* codec)
{
    if (text == "alaw")
        *codec = RecAudioCodec::ALaw;
    else if (text == "ulaw" || text == "mulaw")
        *codec = RecAudioCodec::MuLaw;
    else if (text == "adpcm")
        *codec = RecAudioCodec::Adpcm;
    else if (text == "none")
        *codec = RecAudioCodec::None;
    else
        return false;
    return true;
}

// Turns the writer's outcome into the exit code: 1 with its error text on stderr, 0 with a summary
// on stdout. The demo and folder commands both end here.
int writeFolder(const FolderPlan& plan)
{
    QElapsedTimer timer;
    timer.start();
    BackupFolderWriter writer;
    if (!writer.write(plan)) {
        err() << "recwriter: " << writer.error() << Qt::endl;
        return 1;
    }
    // Summed in 64 bits, since a folder of recordings can pass the 2 GiB an int holds. The
    // division below rounds down, so less than 1 MiB is shown as 0.
    qint64 bytes = 0;
    for (const WrittenFile& f : writer.files())
        bytes += f.size;
    out() << "wrote " << writer.files().size() << " files, " << bytes / (1024 * 1024) << " MiB, in "
          << writer.siteFolder() << " (" << timer.elapsed() << " ms)" << Qt::endl;
    return 0;
}

} // namespace

// Exit codes set here: 0 on success, 1 when writing fails, 2 when the arguments are refused.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("recwriter"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes .ssf recordings laid out as the backup tool stores them.\n\n"
        "  recwriter demo <folder>     the demo site: 4 channels, 10:00 to 10:03 and 11:10 to 11:12, with sound\n"
        "  recwriter folder <folder>   a site folder with the options below\n"
        "  recwriter corpus <folder>   seed inputs for the fuzzers"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("demo, folder or corpus"));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("where to write"));
    const QCommandLineOption channels({"c", "channels"}, "Number of channels.", "n", "4");
    const QCommandLineOption minutes({"m", "minutes"}, "Minutes per channel.", "n", "3");
    const QCommandLineOption fileMinutes("file-minutes", "Longest span of one file.", "n", "1");
    const QCommandLineOption start("start", "Start, yyyy-MM-dd hh:mm:ss.", "time", "2024-01-15 09:30:00");
    const QCommandLineOption codec("codec", "h264 or hevc.", "codec", "h264");
    const QCommandLineOption audio("audio", "alaw, ulaw, adpcm or none.", "codec", "alaw");
    const QCommandLineOption size("size", "Picture size WxH.", "size", "640x360");
    const QCommandLineOption fps("fps", "Frames per second.", "n", "25");
    const QCommandLineOption gop("gop", "Key frame every n frames.", "n", "25");
    const QCommandLineOption bitrate("bitrate", "Video bit rate in kbit/s.", "n", "600");
    const QCommandLineOption version("format-version", "Format version (below 30: 16-bit lengths).", "n", "31");
    const QCommandLineOption password("password", "File password.", "text");
    const QCommandLineOption protect("protect", "Protect key frames (protection type 19).");
    const QCommandLineOption site("site", "Site name.", "name", "Site");
    const QCommandLineOption address("address", "Site address.", "text", "127.0.0.1");
    const QCommandLineOption across("across-midnight", "Let files run past midnight.");
    const QCommandLineOption indexes("indexes", "Also write the .ttx index of every file.");
    parser.addOptions({channels, minutes, fileMinutes, start, codec, audio, size, fps, gop, bitrate,
                       version, password, protect, site, address, across, indexes});
    // process() ends the program itself for --help and for unknown options, so the code below runs
    // only with options that parsed.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // Options are not counted here; exactly the command and the folder must remain.
    if (args.size() != 2) {
        err() << parser.helpText();
        return 2;
    }
    const QString command = args.at(0);
    const QString folder = args.at(1);

    // The demo plan is made from the folder alone, so the options above have no effect on it and
    // are not checked.
    if (command == "demo")
        return writeFolder(RecDemo::plan(folder));

    if (command == "corpus") {
        QString error;
        if (!RecFuzzCorpus::write(folder, &error)) {
            err() << "recwriter: " << error << Qt::endl;
            return 1;
        }
        return 0;
    }

    if (command != "folder") {
        err() << "recwriter: unknown command " << command << Qt::endl;
        return 2;
    }
    FolderPlan plan;
    plan.root = folder;
    // toInt() gives 0 for text that is no number, so "--channels abc" fails the lower bound below
    // instead of needing a check of its own.
    plan.channels = parser.value(channels).toInt();
    // The plan counts in seconds: 3 minutes become 180, and a file span of 1 minute becomes 60.
    plan.durationSeconds = parser.value(minutes).toInt() * 60;
    plan.fileSeconds = parser.value(fileMinutes).toInt() * 60;
    plan.start = QDateTime::fromString(parser.value(start), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // fromString() returns local time. Changing only the time spec keeps the clock reading, so
    // 09:30 typed is 09:30 UTC in any time zone. It must come before the validity check below.
    plan.start.setTimeSpec(Qt::UTC);
    // Both stay uninitialised until their parser succeeds; the check below returns on a failed
    // parse, before either is read.
    RecVideoCodec videoCodec;
    RecAudioCodec audioCodec;
    if (!parseCodec(parser.value(codec), &videoCodec) || !parseAudio(parser.value(audio), &audioCodec)
        || !plan.start.isValid() || plan.channels < 1 || plan.channels > 64 || plan.durationSeconds < 1
        || plan.fileSeconds < 1) {
        err() << "recwriter: invalid option" << Qt::endl;
        return 2;
    }
    plan.codecs = {videoCodec};
    plan.audio = {audioCodec};
    // "640x360" splits into 640 and 360. value() yields an empty string for a missing part, which
    // becomes 0 and is refused by the size check below.
    const QStringList wh = parser.value(size).split('x');
    plan.width = wh.value(0).toInt();
    plan.height = wh.value(1).toInt();
    plan.fps = parser.value(fps).toInt();
    plan.gop = parser.value(gop).toInt();
    plan.bitrateKbps = parser.value(bitrate).toInt();
    plan.version = parser.value(version).toInt();
    plan.password = parser.value(password);
    plan.protectKeyFrames = parser.isSet(protect);
    plan.siteName = parser.value(site);
    plan.siteAddress = parser.value(address);
    // Splitting is the default, so the switch is inverted: --across-midnight turns it off.
    plan.splitAtMidnight = !parser.isSet(across);
    plan.writeIndexes = parser.isSet(indexes);
    // Sides must be even and at least 16, so 641x360 is refused for its width. Numbers that did
    // not parse arrive here as 0 and fail the lower bounds too.
    if (plan.width < 16 || plan.height < 16 || plan.width % 2 || plan.height % 2 || plan.fps < 1
        || plan.fps > 120 || plan.gop < 1 || plan.bitrateKbps < 10) {
        err() << "recwriter: invalid picture options" << Qt::endl;
        return 2;
    }
    return writeFolder(plan);
}
