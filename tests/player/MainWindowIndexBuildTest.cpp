// Index building of the main window: the automatic build of a listed folder that lacks indexes,
// with its progress and the listing after it; indexes older than their data files; folders that
// cannot be written or read; "Create Timetable"; a cancel halfway; and the window's end during a
// build.
#include "BrowserFolders.h"

#include "BackupFileStatusPack.h"
#include "BackupFileStatus_Keswin.h"
#include "CPlayerStartUp.h"
#include "CThreadLedger.h"
#include "FileBytes.h"
#include "IndexCache.h"
#include "KESWIN_STRUCTURE.h"
#include "Unprivileged.h"

#include <QBuffer>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using playertest::Browser;
using playertest::BrowserFolder;
using playertest::MainWindowTest;

namespace {

class IndexBuildTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        browser = Browser{window.get(), f};
    }
    void TearDown() override
    {
        release.store(true);
        MainWindowTest::TearDown();
        EXPECT_EQ(CThreadLedger::running(CThreadLedger::IndexBuild), 0);
    }
    // Holds the build on its thread after the given data file until a cancel is asked for (or
    // the test lets it go).
    void holdAfter(int file)
    {
        Vantor* w = window.get();
        w->backupFileStatusPack()->setAfterFileHook([this, w, file] {
            if (++built != file)
                return;
            held.store(true);
            waitFor([this, w] { return release.load() || w->isBuildCancelRequested(); }, 60000, WaitEvents::Held);
        });
    }
    static int files(const QString& folder, const QString& pattern)
    {
        return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden).size();
    }
    // Whether a view of the current tab shows a picture of the folder's day.
    bool showsTheRecording() const { return playertest::showsFolderDay(window->currentDisplay()); }
    // The window's part of the read-only test, run as the unprivileged user.
    void playAsTheUser(const QString& folder, const QString& locked, const QString& texts);

    Browser browser{};
    std::atomic<int> built{0};
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
};

} // namespace

TEST_F(IndexBuildTest, AFolderWithoutIndexesIsBuiltWithProgressThenListed)
{
    BrowserFolder b;
    b.channels = 2;
    b.indexes = false;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    std::vector<int> values;
    QObject::connect(f->progTTX, &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(4));
    EXPECT_EQ(f->progTTX->maximum(), 4);
    EXPECT_EQ(f->progTTX->value(), 4);
    // One step per data file.
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(files(folder, "*.ttx"), 4);
    ASSERT_TRUE(waitFor([&] { return !window->isBuilding(); }));
    EXPECT_TRUE(f->pbCreateInxFile->isEnabled());
    EXPECT_FALSE(f->pbCancelInxFile->isEnabled());
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::IndexBuild), 0);
    EXPECT_EQ(browser.text(0), "[CH:1] CAM 1 (09:30:00)");
}

TEST_F(IndexBuildTest, ACancelHalfwayKeepsWholeIndexesAndListsThem)
{
    BrowserFolder b;
    b.channels = 3;
    b.indexes = false;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(files(folder, "*.ssf"), 6);
    holdAfter(2);
    browser.list(folder);
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    EXPECT_TRUE(window->isBuilding());
    EXPECT_FALSE(f->pbCreateInxFile->isEnabled());
    ASSERT_TRUE(f->pbCancelInxFile->isEnabled());
    f->pbCancelInxFile->click();
    // The click waited for the build, which ended after its second file.
    EXPECT_FALSE(window->isBuilding());
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::IndexBuild), 0);
    EXPECT_TRUE(f->pbCreateInxFile->isEnabled());
    EXPECT_FALSE(f->pbCancelInxFile->isEnabled());
    EXPECT_TRUE(window->backupFileStatusPack()->wasCancelled());
    EXPECT_EQ(files(folder, "*.ttx"), 2);
    // Nothing half written: data files and whole indexes only.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 8);
    for (const QString& name : QDir(folder).entryList({"*.ttx"}, QDir::Files)) {
        KESWIN_STRUCTURE::OSTREL_TTXFILE index;
        EXPECT_TRUE(index.readFile(folder + "/" + name)) << name.toStdString();
    }
    // What was built is listed, and no new build starts by itself.
    ASSERT_TRUE(browser.waitForItems(2));
    ASSERT_TRUE(waitFor([&] { return !f->pbCancelInxFile->isEnabled() && browser.count() == 2; }));
    EXPECT_FALSE(window->isBuilding());
}

TEST_F(IndexBuildTest, CreateTimetableBuildsTheTreesFolderOnceAtATime)
{
    BrowserFolder b;
    b.channels = 1;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    // Cancel with nothing to wait for: only the buttons change.
    f->pbCancelInxFile->click();
    EXPECT_TRUE(f->pbCreateInxFile->isEnabled());
    EXPECT_FALSE(f->pbCancelInxFile->isEnabled());

    const QModelIndex index = browser.model()->index(folder);
    f->trDriveList->setCurrentIndex(index);
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(2));
    // Stale indexes are built again: each data file once, and a second press meanwhile adds none.
    holdAfter(1);
    f->pbCreateInxFile->click();
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    window->slotCreateInxFile(false);
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::IndexBuild), 1);
    release.store(true);
    // The tree's folder is listed again from scratch afterwards.
    ASSERT_TRUE(waitFor([&] { return !window->isBuilding(); }));
    EXPECT_EQ(built.load(), 2);
    ASSERT_TRUE(browser.waitForItems(2));
    EXPECT_EQ(browser.count(), 2);
    EXPECT_FALSE(window->backupFileStatusPack()->wasCancelled());
}

TEST_F(IndexBuildTest, ClosingTheWindowDuringABuildWaitsForItsEnd)
{
    BrowserFolder b;
    b.channels = 2;
    b.indexes = false;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    holdAfter(1);
    browser.list(folder);
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    window.reset();
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::IndexBuild), 0);
    EXPECT_EQ(built.load(), 1);
    EXPECT_EQ(files(folder, "*.ttx"), 1);
}

// The data file grew after its index was written: the counts match, but the index covers the
// first seconds only, and is built again.
TEST_F(IndexBuildTest, AnIndexOlderThanItsDataFileIsBuiltAgain)
{
    BrowserFolder b;
    b.channels = 1;
    b.seconds = 20;
    b.fileSeconds = 20;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    const QStringList data = QDir(folder).entryList({"*.ssf"}, QDir::Files);
    ASSERT_EQ(data.size(), 1);
    const QString dataPath = folder + "/" + data[0];
    const QString indexPath = BackupFileStatus_Keswin::indexPathFor(dataPath);
    const QByteArray whole = FileBytes::readAll(indexPath);
    ASSERT_FALSE(whole.isEmpty());

    // The index as it was made when the data file held a quarter of its records.
    QByteArray head = FileBytes::readAll(dataPath);
    head.truncate(head.size() / 4);
    QBuffer early(&head);
    ASSERT_TRUE(early.open(QIODevice::ReadOnly));
    QByteArray shortIndex;
    ASSERT_EQ(BackupFileStatus_Keswin::buildIndex(&early, &shortIndex), BackupFileStatus_Keswin::Result::Index);
    ASSERT_LT(shortIndex.size(), whole.size());
    ASSERT_TRUE(FileBytes::writeAll(indexPath, shortIndex));
    {
        QFile grown(dataPath);
        ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
        ASSERT_TRUE(grown.setFileTime(QFileInfo(indexPath).lastModified().addSecs(30), QFileDevice::FileModificationTime));
    }

    holdAfter(-1); // counts the files built
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(1));
    ASSERT_TRUE(waitFor([&] { return !window->isBuilding(); }));
    EXPECT_EQ(built.load(), 1);
    EXPECT_EQ(FileBytes::readAll(indexPath), whole);
    EXPECT_EQ(browser.text(0), "[CH:1] CAM 1 (09:30:00)");

    // Now current, it is listed as it is.
    built = 0;
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(1));
    EXPECT_EQ(built.load(), 0);
    EXPECT_FALSE(window->isBuilding());
}

namespace {

// Set for the copy of this program that plays a read-only folder as the unprivileged user: the
// folder to play, a folder that cannot be read and one that holds the Korean texts, one a line.
constexpr char kAsUserFolders[] = "VANTOR_TEST_AS_USER_FOLDERS";
const QString kKorean = QStringLiteral("vantor_len_ko.qm");

QStringList logged;

void keepIndexLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (QByteArray(context.category) == "vantor.playback.index")
        logged << text;
}

} // namespace

// Backup media the user may read but not write (a disc, a write-protected stick, another user's
// folder): the recording is listed and plays from indexes in the user's cache, and a folder the
// user may not read at all says so. Runs as an unprivileged user in a fresh copy of this program.
TEST_F(IndexBuildTest, ARecordingOnMediaThatCannotBeWrittenIsListedAndPlays)
{
    REQUIRE_UNPRIVILEGED();
    const QByteArray given = qgetenv(kAsUserFolders);
    if (!given.isEmpty()) {
        const QStringList folders = QString::fromLocal8Bit(given).split('\n');
        ASSERT_EQ(folders.size(), 3);
        playAsTheUser(folders[0], folders[1], folders[2]);
        return;
    }
    BrowserFolder b;
    b.channels = 1;
    b.indexes = false;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    const QString locked = TestEnvironment::makeTempDir(QStringLiteral("locked"));
    FileBytes::writeAll(locked + "/10000000D.ssf", FileBytes::readAll(folder + "/" + QDir(folder).entryList({"*.ssf"}).value(0)));
    Unprivileged::openUp(folder);
    Unprivileged::openUp(locked);
    ASSERT_TRUE(Unprivileged::chmodPath(folder, 0555));
    ASSERT_TRUE(Unprivileged::chmodPath(locked, 0311));
    // The build tree may be out of the user's reach: the Korean texts go along in a copy, and the
    // program is started from a file opened here.
    const QString texts = TestEnvironment::makeTempDir(QStringLiteral("texts"));
    ASSERT_TRUE(QFile::copy(CPlayerStartUp::translationFolder(QStringLiteral(VANTOR_PLAYER_DIR), kKorean) + "/" + kKorean,
                            texts + "/" + kKorean));
    Unprivileged::openUp(texts);
    const int exe = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(exe, 0);

    // Everything the child needs is made before it is forked, where its user can read it.
    std::vector<std::string> env = Unprivileged::childEnvironment(TestEnvironment::makeTempDir(QStringLiteral("user")));
    ASSERT_FALSE(env.empty());
    env.push_back(std::string(kAsUserFolders) + "=" + (folder + "\n" + locked + "\n" + texts).toStdString());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
    std::string program = "tests_player";
    char* argv[] = {program.data(), filter.data(), nullptr};
    const int code = Unprivileged::inChild([&] {
        // All of the user's ids: Qt will not run a program whose ids differ.
        const uid_t user = ::geteuid();
        const gid_t group = ::getegid();
        if ((::getuid() != user || ::getgid() != group)
            && (::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0))
            return 253;
        ::fexecve(exe, argv, envp.data());
        return 254;
    }, 180000);
    ::close(exe);
    Unprivileged::chmodPath(folder, 0755);
    Unprivileged::chmodPath(locked, 0755);
    EXPECT_EQ(code, 0) << "the unprivileged copy's own failures are printed above";
    EXPECT_EQ(files(folder, "*.ttx"), 0);
}

void IndexBuildTest::playAsTheUser(const QString& folder, const QString& locked, const QString& texts)
{
    // The folder is read-only for this user, which is what the test is about.
    ASSERT_FALSE(QFileInfo(folder).isWritable());
    const QStringList data = QDir(folder).entryList({"*.ssf"}, QDir::Files);
    ASSERT_EQ(data.size(), 2);
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepIndexLog);
    holdAfter(-1); // counts the files built
    browser.list(folder);
    const bool listed = browser.waitForItems(2) && waitFor([&] { return !window->isBuilding(); });
    qInstallMessageHandler(previous);
    ASSERT_TRUE(listed);
    EXPECT_EQ(built.load(), 2);
    EXPECT_EQ(browser.text(0), "[CH:1] CAM 1 (09:30:00)");
    EXPECT_EQ(files(folder, "*.ttx"), 0);
    // Each index is in the user's cache, and the log says where.
    for (const QString& name : data) {
        const QString cached = IndexCache::cachedPathFor(folder + "/" + name);
        EXPECT_TRUE(cached.startsWith(QDir::homePath() + "/")) << cached.toStdString();
        KESWIN_STRUCTURE::OSTREL_TTXFILE index;
        EXPECT_TRUE(index.readFile(cached)) << cached.toStdString();
        EXPECT_EQ(logged.filter(cached).size(), 1) << logged.join('\n').toStdString();
    }
    EXPECT_TRUE(messages.isEmpty());

    // Listed again, the cached indexes are current: nothing is built.
    built = 0;
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(2));
    EXPECT_EQ(built.load(), 0);

    // The recording plays, its views from the cached indexes.
    browser.open(0);
    EXPECT_TRUE(waitFor([&] { return showsTheRecording(); }));
    EXPECT_TRUE(messages.isEmpty());

    // A folder that cannot be read says so, in the user's language.
    browser.list(locked);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages[0][1].toString(), QStringLiteral("cannot read %1: permission denied").arg(locked));
    EXPECT_EQ(browser.count(), 0);
    QTranslator korean;
    ASSERT_TRUE(korean.load(kKorean, texts));
    QCoreApplication::installTranslator(&korean);
    browser.list(locked);
    const bool told = waitFor([&] { return messages.size() == 2; });
    QCoreApplication::removeTranslator(&korean);
    ASSERT_TRUE(told);
    const QString text = messages[1][1].toString();
    EXPECT_TRUE(text.contains(locked));
    EXPECT_FALSE(text.contains(QLatin1String("permission")) || text.contains(QLatin1String("cannot"))) << text.toStdString();
}
