// Export from the main window, end to end: what a view plays reaches MP4 and AVI files that the
// ffmpeg command decodes whole, also when the parameter sets change at every key frame or the
// picture size changes; output folders that cannot be written and a disk that fills are told to
// the user with the writer's reason, and nothing broken is left as if it were done.
#include "FileSizeLimit.h"
#include "OutputsFixture.h"
#include "PlayerRecording.h"
#include "Unprivileged.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

#include <thread>

using namespace playertest;

namespace {

const UCScreenBottomMenu::POSITION kRecordingText = UCScreenBottomMenu::POSITION(2);

const char* extension(int fileType)
{
    return fileType == 1 ? ".avi" : ".mp4";
}

const char* kindName(int fileType)
{
    return fileType == 1 ? "Avi" : "Mp4";
}

QString nothingWritten(int fileType)
{
    return QString("%1 export: no picture was played while recording, so no file was written.").arg(kindName(fileType));
}

std::vector<std::string> lastPictures(const std::vector<std::string>& all, size_t count, size_t end)
{
    if (count > end || end > all.size())
        return {};
    return std::vector<std::string>(all.begin() + long(end - count), all.begin() + long(end));
}

class MainWindowExportTest : public OutputsTest
{
protected:
    // Starts the export, plays the recording to its last frame and stops the export.
    void exportWhole(IDPWidget* view, const OutputRecording& rec, int fileType)
    {
        window->slotMp4ExportClicked(nullptr, view, fileType);
        ASSERT_TRUE(view->isBottomTextVisible(kRecordingText));
        ASSERT_EQ(view->getBottomText(kRecordingText), "Recording");
        ASSERT_TRUE(playedTo(view->getISitePtr(0), rec.lastFrame));
        window->slotMp4ExportClicked(nullptr, view, fileType);
        EXPECT_FALSE(view->isBottomTextVisible(kRecordingText));
        EXPECT_EQ(window->watchedExportCount(), 0);
    }
};

} // namespace

// Some cameras send new parameter sets (other ids, other contents under the same id) with every
// key frame: the MP4 holds each group with its own and plays whole.
TEST_F(MainWindowExportTest, NewParameterSetsAtEveryKeyFrameExportToAnMp4ThatPlaysWhole)
{
    const OutputRecording& rec = newParameterSetsRecording();
    ASSERT_EQ(rec.md5.size(), 80u);
    ASSERT_EQ(rec.distinctParameterSets, 6) << "the recording does not change its parameter sets";
    IDPWidget* view = openOutputRecording(window->currentDisplay(), rec);
    ASSERT_NE(view, nullptr);
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    exportWhole(view, rec, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Export");
    EXPECT_EQ(messages[0][1].toString(), "Mp4 export success");

    const QStringList files = outputs();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].endsWith("_ch01.mp4")) << files[0].toStdString();
    const FfmpegCommand::Decoded d = decodeWhole(output(files[0]), QSize(160, 96));
    // From the first key frame after the start to the last frame: whole groups of pictures, and
    // at least two of them, so that the parameter sets change inside the file.
    EXPECT_GE(d.frames, 2 * rec.gop);
    EXPECT_EQ(d.frames % rec.gop, 0) << d.frames;
    EXPECT_EQ(d.md5, lastPictures(rec.md5, size_t(d.frames), rec.md5.size()));
}

namespace {

// The user's two ways to the export command: the display menu's actions (the MP4 or the AVI one)
// and the tile's own recording button, which starts AVI.
enum class Command { Mp4Action, AviAction, TileButton };

void give(Vantor* window, IDPWidget* view, Command c)
{
    if (c == Command::TileButton) {
        // The pointer over the tile's lower part brings up its playback bar.
        auto* tile = dynamic_cast<QWidget*>(view);
        const QPoint low(tile->width() / 2, tile->height() - 5);
        QMouseEvent move(QEvent::MouseMove, low, tile->mapToGlobal(low), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &move);
        auto* button = tile->findChild<QPushButton*>("pbSubExportVideo");
        ASSERT_NE(button, nullptr);
        button->click();
        return;
    }
    QAction* action =
        window->action(c == Command::Mp4Action ? "Original image recording (MP4)" : "Image recording (AVI)");
    ASSERT_NE(action, nullptr);
    action->trigger();
}

} // namespace

// Started by one command and stopped by the other: the message and the file are of the format
// that ran.
TEST_F(MainWindowExportTest, AStopByTheOtherCommandNamesTheFormatThatRan)
{
    const struct {
        const char* name;
        Command start;
        Command stop;
        int fileType; // of what ran
    } cases[] = {
        {"MP4 from the menu, stopped with the tile's button", Command::Mp4Action, Command::TileButton, 0},
        {"AVI from the tile's button, stopped from the MP4 action", Command::TileButton, Command::Mp4Action, 1},
        {"AVI from the menu, stopped from the MP4 action", Command::AviAction, Command::Mp4Action, 1},
    };
    const OutputRecording& rec = newParameterSetsRecording();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : outputs())
            QFile::remove(output(f));
        window->currentDisplay()->closeAll();
        IDPWidget* view = openOutputRecording(window->currentDisplay(), rec);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(window->currentDisplay()->getFocusedDPWidget(), view);
        QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
        give(window.get(), view, c.start);
        ASSERT_TRUE(view->isBottomTextVisible(kRecordingText));
        ASSERT_TRUE(playedTo(view->getISitePtr(0), rec.lastFrame));
        give(window.get(), view, c.stop);
        EXPECT_FALSE(view->isBottomTextVisible(kRecordingText));
        EXPECT_EQ(window->watchedExportCount(), 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][1].toString().toStdString(),
                  QString("%1 export success").arg(kindName(c.fileType)).toStdString());
        const QStringList files = outputs();
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        EXPECT_TRUE(files[0].endsWith(extension(c.fileType))) << files[0].toStdString();
    }
}

// Started after the last picture of the recording had been played: no picture reaches the
// export, and the user is told that nothing was written instead of a success.
TEST_F(MainWindowExportTest, AnExportThatMetNoPictureSaysNothingWasWritten)
{
    const OutputRecording& rec = oneSecondRecording();
    IDPWidget* view = openOutputRecording(window->currentDisplay(), rec);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(playedTo(view->getISitePtr(0), rec.lastFrame));
    for (int fileType : {0, 1}) {
        SCOPED_TRACE(kindName(fileType));
        QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
        window->slotMp4ExportClicked(nullptr, view, fileType);
        ASSERT_TRUE(view->isBottomTextVisible(kRecordingText));
        window->slotMp4ExportClicked(nullptr, view, fileType);
        EXPECT_FALSE(view->isBottomTextVisible(kRecordingText));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][0].toString(), "Export");
        EXPECT_EQ(messages[0][1].toString().toStdString(), nothingWritten(fileType).toStdString());
        EXPECT_TRUE(outputs().isEmpty()) << outputs().join(' ').toStdString();
    }
}

class MainWindowExportSizeChange : public MainWindowExportTest, public ::testing::WithParamInterface<int> {};

// The picture size changes in the middle of the export: the new size goes on in name(1).ext, and
// both files decode whole at their own size.
TEST_P(MainWindowExportSizeChange, ContinuesInANumberedFileAndBothPlayWhole)
{
    const int fileType = GetParam();
    const OutputRecording& rec = sizeChangeRecording();
    ASSERT_EQ(rec.md5.size(), 90u);
    IDPWidget* view = openOutputRecording(window->currentDisplay(), rec);
    ASSERT_NE(view, nullptr);
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    exportWhole(view, rec, fileType);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][1].toString(), QString("%1 export success").arg(kindName(fileType)));

    // name.ext and name(1).ext
    const QStringList files = outputs();
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    const QString first = files[0].contains('(') ? files[1] : files[0];
    QString second = first;
    second.insert(first.lastIndexOf('.'), "(1)");
    ASSERT_TRUE(files.contains(second)) << files.join(' ').toStdString();
    ASSERT_TRUE(first.endsWith(extension(fileType)));

    const FfmpegCommand::Decoded before = decodeWhole(output(first), QSize(160, 96));
    EXPECT_LE(before.frames, 60);
    const FfmpegCommand::Decoded after = decodeWhole(output(second), QSize(128, 64));
    EXPECT_EQ(after.frames, 30);
    if (fileType == 0) {
        // A stream copy: exactly the recorded pictures, from a key frame on.
        EXPECT_EQ(before.frames % rec.gop, 0);
        EXPECT_EQ(before.md5, lastPictures(rec.md5, size_t(before.frames), 60));
        EXPECT_EQ(after.md5, lastPictures(rec.md5, 30, 90));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, MainWindowExportSizeChange, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kindName(info.param)); });

namespace {

enum class Place { FolderCannotBeMade, ReadOnlyFolder, DiskFull };

struct FailureCase {
    const char* name;
    int fileType;
    Place place;
    // The user stops the export before the window has looked at it again.
    bool stoppedByUser;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainWindowExportFailure : public MainWindowExportTest, public ::testing::WithParamInterface<FailureCase> {};

// Waits for the channel's export to end, without running the window's event loop (so that the
// window has not seen it yet).
bool exportEnded(ISite* site, int channel)
{
    return waitFor([&] { return !site->isStartExport(channel); }, 60000, WaitEvents::Held);
}

} // namespace

TEST_P(MainWindowExportFailure, IsToldWithTheReasonAndLeavesNothingBrokenAsDone)
{
    const FailureCase& c = GetParam();
    ASSERT_FALSE(playertest::recording().isEmpty());
    const QList<IDPWidget*> views = playertest::openRecording(window->currentDisplay());
    ASSERT_FALSE(views.isEmpty());
    IDPWidget* view = views[0];
    ISite* site = view->getISitePtr(0);
    const int channel = view->getChannel(0);
    ASSERT_NE(site, nullptr);

    const QString folder = configuration.CAPTUREPATH;
    QString reason;
    std::unique_ptr<Unprivileged> user;
    std::unique_ptr<FileSizeLimit> limit;
    switch (c.place) {
    case Place::FolderCannotBeMade: {
        QFile file(folder + "/plain file");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        setCapturePath(file.fileName() + "/exports");
        reason = QString("The folder %1 cannot be created.").arg(configuration.CAPTUREPATH);
        break;
    }
    case Place::ReadOnlyFolder:
        REQUIRE_UNPRIVILEGED();
        Unprivileged::openUp(folder);
        ASSERT_TRUE(Unprivileged::chmodPath(folder, 0555));
        user = std::make_unique<Unprivileged>(); // root writes into read-only folders
        reason = "Cannot create the export file: Permission denied";
        break;
    case Place::DiskFull:
        // A few groups of pictures fit.
        limit = std::make_unique<FileSizeLimit>(40 * 1024);
        ASSERT_TRUE(limit->ok());
        reason = "Cannot write the export file: File too large";
        break;
    }

    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    window->slotMp4ExportClicked(nullptr, view, c.fileType);
    if (c.place == Place::FolderCannotBeMade) {
        // Told at once; nothing started.
        EXPECT_FALSE(site->isStartExport(channel));
        EXPECT_FALSE(view->isBottomTextVisible(kRecordingText));
        EXPECT_EQ(window->watchedExportCount(), 0);
    } else {
        EXPECT_TRUE(view->isBottomTextVisible(kRecordingText));
        EXPECT_TRUE(messages.isEmpty());
        if (c.stoppedByUser) {
            ASSERT_TRUE(exportEnded(site, channel));
            EXPECT_TRUE(messages.isEmpty());
            // The command stops the failed export: it is told, not started again.
            window->slotMp4ExportClicked(nullptr, view, c.fileType);
            EXPECT_FALSE(site->isStartExport(channel));
        } else {
            EXPECT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
        }
    }
    limit.reset();
    user.reset();

    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Export");
    EXPECT_EQ(messages[0][1].toString(), QString("%1 export failed.\r\n%2").arg(kindName(c.fileType), reason));
    EXPECT_EQ(messages[0][2].toInt(), 10);
    EXPECT_FALSE(view->isBottomTextVisible(kRecordingText));
    EXPECT_EQ(window->watchedExportCount(), 0);
    EXPECT_FALSE(site->isStartExport(channel));

    // What is left is what was complete before the disk filled, and it plays.
    setCapturePath(folder);
    const QStringList files = outputs();
    if (c.place != Place::DiskFull) {
        EXPECT_TRUE(files.isEmpty() || files == QStringList{"plain file"}) << files.join(' ').toStdString();
        return;
    }
    ASSERT_LE(files.size(), 1) << files.join(' ').toStdString();
    for (const QString& name : files) {
        EXPECT_TRUE(name.endsWith(extension(c.fileType))) << name.toStdString();
        EXPECT_LE(QFileInfo(output(name)).size(), 40 * 1024);
        decodeWhole(output(name), QSize(160, 96));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, MainWindowExportFailure,
    ::testing::Values(FailureCase{"Mp4FolderCannotBeMade", 0, Place::FolderCannotBeMade, false},
                      FailureCase{"AviFolderCannotBeMade", 1, Place::FolderCannotBeMade, false},
                      FailureCase{"Mp4ReadOnlyFolder", 0, Place::ReadOnlyFolder, false},
                      FailureCase{"AviReadOnlyFolder", 1, Place::ReadOnlyFolder, false},
                      FailureCase{"Mp4ReadOnlyFolderStoppedByUser", 0, Place::ReadOnlyFolder, true},
                      FailureCase{"Mp4DiskFull", 0, Place::DiskFull, false},
                      FailureCase{"AviDiskFull", 1, Place::DiskFull, false},
                      FailureCase{"AviDiskFullStoppedByUser", 1, Place::DiskFull, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A view with nothing in it: the command says at once that nothing was written and marks nothing.
TEST_F(MainWindowExportTest, AViewWithoutAnItemIsReportedAtOnce)
{
    IDPWidget* empty = nullptr;
    ASSERT_TRUE(CreateDPWidget(&empty, IDPWidget::DISPLAY_PAINTER, window.get(), IDPWidget::WIDGET_VIDEO,
                               window->currentDisplay(), false, IDPWidget::PANORAMA_HORIZONTAL, 1));
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    for (int fileType : {0, 1})
        window->slotMp4ExportClicked(nullptr, empty, fileType);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0][1].toString().toStdString(), nothingWritten(0).toStdString());
    EXPECT_EQ(messages[1][1].toString().toStdString(), nothingWritten(1).toStdString());
    EXPECT_FALSE(empty->isBottomTextVisible(kRecordingText));
    EXPECT_EQ(window->watchedExportCount(), 0);
    EXPECT_TRUE(outputs().isEmpty());
    DestroyDPWidget(&empty);
}
