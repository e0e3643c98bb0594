// Index building of the main window: the automatic build of a listed folder that lacks indexes,
// with its progress and the listing after it; "Create Timetable"; a cancel halfway; and the
// window's end during a build.
#include "BrowserFolders.h"

#include "BackupFileStatusPack.h"
#include "CThreadLedger.h"
#include "KESWIN_STRUCTURE.h"

#include <QDirIterator>

#include <atomic>
#include <chrono>
#include <thread>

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
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!release.load() && !w->isBuildCancelRequested() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    static int files(const QString& folder, const QString& pattern)
    {
        return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden).size();
    }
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
    ASSERT_TRUE(playertest::waitUntil([&] { return !window->isBuilding(); }));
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
    ASSERT_TRUE(playertest::waitUntil([&] { return held.load(); }));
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
    ASSERT_TRUE(playertest::waitUntil([&] { return !f->pbCancelInxFile->isEnabled() && browser.count() == 2; }));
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
    ASSERT_TRUE(playertest::waitUntil([&] { return held.load(); }));
    window->slotCreateInxFile(false);
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::IndexBuild), 1);
    release.store(true);
    // The tree's folder is listed again from scratch afterwards.
    ASSERT_TRUE(playertest::waitUntil([&] { return !window->isBuilding(); }));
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
    ASSERT_TRUE(playertest::waitUntil([&] { return held.load(); }));
    window.reset();
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::IndexBuild), 0);
    EXPECT_EQ(built.load(), 1);
    EXPECT_EQ(files(folder, "*.ttx"), 1);
}
