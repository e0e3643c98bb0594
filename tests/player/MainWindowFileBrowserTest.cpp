// The file browser of the main window: listing a folder on the folder reader's thread, what an
// item carries, folders replaced while they list, large and damaged folders, the number of views
// of a whole folder, and the open road from a listed item to the current tab.
#include "BrowserFolders.h"

#include "CTimeoutMsg.h"
#include "IDPWidget.h"
#include "UCDisplayFrame.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <set>

using playertest::Browser;
using playertest::BrowserFolder;
using playertest::MainWindowTest;

namespace {

class FileBrowserTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        browser = Browser{window.get(), f};
    }
    UCDisplayFrame* tab() const { return window->currentDisplay(); }
    QList<IDPWidget*> views() const
    {
        QList<IDPWidget*> out;
        for (QObject* child : tab()->children())
            if (auto* v = dynamic_cast<IDPWidget*>(child))
                out << v;
        return out;
    }
    // Every view of the tab shows a picture's time.
    bool playing() const
    {
        const QList<IDPWidget*> vs = views();
        if (vs.isEmpty())
            return false;
        for (IDPWidget* v : vs)
            if (v->getISitePtr(0) && v->getBottomText(UCScreenBottomMenu::DATETIME).isEmpty())
                return false;
        return true;
    }
    Browser browser{};
};

// n index files of channel 0 with distinct start times, each beside an (unplayable) data file.
QString handMadeFolder(int n, const QByteArray& name = "CAM")
{
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("made"));
    for (int i = 0; i < n; ++i) {
        const QString stem = dir + QStringLiteral("/%1").arg(i, 6, 10, QLatin1Char('0'));
        playertest::writeFile(stem + ".ssf", "not a recording");
        playertest::writeFile(stem + ".ttx", playertest::indexBytes(20240115, 0, name, quint32(i / 3600 * 10000 + i / 60 % 60 * 100 + i % 60)));
    }
    return dir;
}

} // namespace

TEST_F(FileBrowserTest, ListingAFolderShowsOneItemPerIndexWithItsValues)
{
    BrowserFolder b;
    b.channels = 2;
    b.seconds = 20;
    b.fileSeconds = 10;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    browser.list(folder);
    // Items come from the reader's thread: nothing is there before the event loop runs.
    EXPECT_EQ(browser.count(), 0);
    EXPECT_EQ(window->selectedFolder(), folder);
    EXPECT_EQ(window->currentFolder(), folder);
    ASSERT_TRUE(browser.waitForItems(4));
    // The reader's order: index names in name order.
    const QStringList expected{"[CH:1] CAM 1 (09:30:00)", "[CH:2] CAM 2 (09:30:00)", "[CH:1] CAM 1 (09:30:10)",
                               "[CH:2] CAM 2 (09:30:10)"};
    QStringList seen;
    for (int i = 0; i < browser.count(); ++i)
        seen << browser.text(i);
    EXPECT_EQ(seen, expected);
    QTreeWidgetItem* item = f->trFileList->topLevelItem(0);
    EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), 20240115);
    EXPECT_EQ(item->data(1, Qt::UserRole).toString(), "09300000D.ttx");
    EXPECT_FALSE(item->data(2, Qt::UserRole).toBool());
    EXPECT_FALSE(item->icon(0).isNull());
    // Nothing to build: the bar keeps the listing's range.
    EXPECT_EQ(f->progTTX->maximum(), 1);
    EXPECT_FALSE(window->isBuilding());
}

TEST_F(FileBrowserTest, DuplicateTextsUnusableIndexesAndFoldersWithoutDataAreHandled)
{
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("dup"));
    // The same channel, name and start on two days reads the same: one item. Letter case does
    // not make another text.
    playertest::writeFile(dir + "/a.ttx", playertest::indexBytes(20240115, 0, "CAM", 93000));
    playertest::writeFile(dir + "/b.ttx", playertest::indexBytes(20240116, 0, "CAM", 93000));
    playertest::writeFile(dir + "/c.ttx", playertest::indexBytes(20240116, 0, "cam", 93000));
    // Cut short, or holding no entry: not listed.
    playertest::writeFile(dir + "/d.ttx", playertest::indexBytes(20240115, 1, "CAM", 93000).left(700));
    QByteArray empty = playertest::indexBytes(20240115, 2, "CAM", 93000);
    empty.chop(8);
    empty.chop(4);
    empty.append(QByteArray(4, '\0'));
    playertest::writeFile(dir + "/e.ttx", empty);
    playertest::writeFile(dir + "/f.ttx", playertest::indexBytes(20240115, 3, "CAM", 100000));
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        playertest::writeFile(dir + "/" + name + ".ssf", "x");
    browser.list(dir);
    ASSERT_TRUE(browser.waitForItems(2));
    // The last index arrives after the broken ones: once it is there the listing is over.
    ASSERT_TRUE(waitFor([&] { return browser.count() == 2 && browser.text(1).contains("CH:4"); }, 20000));
    EXPECT_EQ(browser.text(0), "[CH:1] CAM (09:30:00)");

    // Only index files: no data file, nothing listed and no build.
    const QString onlyIndexes = TestEnvironment::makeTempDir(QStringLiteral("noData"));
    playertest::writeFile(onlyIndexes + "/a.ttx", playertest::indexBytes(20240115, 0, "CAM", 93000));
    browser.list(onlyIndexes);
    EXPECT_EQ(browser.count(), 0);
    // A folder of the same reader is listed after it: by then the first had its chance.
    const QString after = handMadeFolder(1);
    browser.list(after);
    ASSERT_TRUE(browser.waitForItems(1));
    EXPECT_EQ(browser.count(), 1);
    EXPECT_FALSE(window->isBuilding());
}

TEST_F(FileBrowserTest, ANewFolderReplacesAListingStillRunning)
{
    const QString slow = handMadeFolder(200, "SLOW");
    const QString quick = handMadeFolder(3, "QUICK");
    window->setListingPauseMs(20);
    browser.list(slow);
    ASSERT_TRUE(browser.waitForItems(1));
    ASSERT_LT(browser.count(), 200);
    browser.list(quick);
    // The old items are gone at once, and none of the old reader's follow.
    EXPECT_EQ(browser.count(), 0);
    ASSERT_TRUE(browser.waitForItems(3));
    // The quick folder's reader has ended its list when the third item is there; whatever was
    // queued from before has been delivered by now too.
    ASSERT_TRUE(waitFor([&] { return browser.count() == 3; }));
    for (int i = 0; i < browser.count(); ++i)
        EXPECT_TRUE(browser.text(i).contains("QUICK")) << browser.text(i).toStdString();
    EXPECT_EQ(window->currentFolder(), quick);
}

TEST_F(FileBrowserTest, ThousandsOfIndexesListWhileTheWindowGoesOn)
{
    const int n = 3000;
    const QString big = handMadeFolder(n);
    browser.list(big);
    EXPECT_EQ(browser.count(), 0);
    // The items arrive turn by turn of the event loop, not in one block.
    std::set<int> counts;
    ASSERT_TRUE(waitFor(
        [&] {
            counts.insert(browser.count());
            return browser.count() == n;
        },
        120000));
    EXPECT_GT(counts.size(), 3u);
}

TEST_F(FileBrowserTest, AWholeFolderOpensTheSquareGridOfItsHighestChannel)
{
    struct Case {
        std::vector<int> channels;
        int views;
    };
    const Case cases[] = {{{}, 4}, {{0, 1, 2, 3}, 4}, {{0, 1, 2, 3, 4}, 9}, {{8}, 9}, {{9}, 16},
                          {{16}, 36}, {{35}, 36}, {{36}, 64}, {{63}, 64}};
    for (const Case& c : cases) {
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("views"));
        for (int ch : c.channels)
            playertest::writeFile(dir + QStringLiteral("/%1.ttx").arg(ch), playertest::indexBytes(20240115, ch, "C", 0));
        // Too short to hold the header, and a folder named like an index: neither counts.
        playertest::writeFile(dir + "/short.TTX", QByteArray("\x01\x02\x03\x04\x40", 5));
        QDir(dir).mkdir("folder.ttx");
        EXPECT_EQ(Vantor::getChannelFromTTX(dir), c.views) << c.channels.size();
    }
    EXPECT_EQ(Vantor::getChannelFromTTX(TestEnvironment::makeTempDir() + "/missing"), 0);
    const QString file = TestEnvironment::makeTempDir() + "/x.ssf";
    playertest::writeFile(file, "x");
    EXPECT_EQ(Vantor::getChannelFromTTX(file), 4);
}

TEST_F(FileBrowserTest, OneOpensTheItemsChannelAndMultiTheWholeFolder)
{
    BrowserFolder b;
    b.channels = 3;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(6));

    // "One": the second channel's first file.
    browser.open(1);
    ASSERT_EQ(views().size(), 1);
    EXPECT_EQ(views()[0]->getChannel(0), 1);
    EXPECT_TRUE(waitFor([&] { return playing(); }));
    EXPECT_EQ(window->openedFolder(), folder);
    EXPECT_FALSE(window->waitDialog()->isVisible());
    IDPWidget* first = views()[0];
    QPointer<QObject> firstAlive(dynamic_cast<QObject*>(first));
    // The same channel again keeps the view (the tab only seeks); another channel replaces it.
    ASSERT_EQ(browser.text(4), "[CH:2] CAM 2 (09:30:10)");
    browser.open(4);
    ASSERT_EQ(views().size(), 1);
    EXPECT_FALSE(firstAlive.isNull());
    EXPECT_EQ(views()[0], first);
    EXPECT_EQ(views()[0]->getChannel(0), 1);
    ASSERT_EQ(browser.text(2), "[CH:3] CAM 3 (09:30:00)");
    browser.open(2);
    ASSERT_EQ(views().size(), 1);
    EXPECT_EQ(views()[0]->getChannel(0), 2);

    // "Multi": the whole folder in a 2 x 2 grid, three of them playing; again keeps them.
    browser.mode(true);
    EXPECT_FALSE(f->pbFileOneChannel->isChecked());
    EXPECT_TRUE(f->pbFileMultiChannel->isChecked());
    browser.open(0);
    ASSERT_EQ(views().size(), 4);
    // (A view without a picture shows the recording's date too: the pictures tell.)
    EXPECT_TRUE(waitFor([&] {
        int shown = 0;
        for (IDPWidget* v : views()) {
            int date = 0;
            int time = 0;
            shown += v->getDateTime(date, time, 0) && date / 10000 == 2024 ? 1 : 0;
        }
        return shown == 3;
    })) << [&] {
        std::string seen;
        for (IDPWidget* v : views())
            seen += v->getBottomText(UCScreenBottomMenu::DATETIME).toStdString() + "|";
        return seen;
    }();
    const QList<IDPWidget*> whole = views();
    browser.open(3);
    EXPECT_EQ(views(), whole);

    // An item of another folder closes the views first, in both modes.
    const QString other = playertest::writeFolder(b);
    browser.list(other);
    ASSERT_TRUE(browser.waitForItems(6));
    QList<QPointer<QObject>> closed;
    for (IDPWidget* v : whole)
        closed << dynamic_cast<QObject*>(v);
    browser.open(0);
    ASSERT_EQ(views().size(), 4);
    for (const QPointer<QObject>& v : closed)
        EXPECT_TRUE(v.isNull());
    EXPECT_EQ(window->openedFolder(), other);
    browser.mode(false);
    browser.open(0);
    EXPECT_EQ(views().size(), 1);
}

TEST_F(FileBrowserTest, AProtectedRecordingAsksForItsPasswordAndSaysWhenItIsWrong)
{
    BrowserFolder b;
    b.channels = 1;
    b.password = QStringLiteral("4321");
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(2));
    EXPECT_TRUE(f->trFileList->topLevelItem(0)->data(2, Qt::UserRole).toBool());

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    // Without a password: a reminder on a click and on a double click that says where to type
    // it, and no open.
    f->trFileList->setCurrentItem(f->trFileList->topLevelItem(0));
    window->slotFileListClicked(f->trFileList->currentIndex());
    browser.open(0);
    ASSERT_EQ(messages.size(), 2);
    for (const QList<QVariant>& m : messages) {
        EXPECT_EQ(m[0].toString(), "Player");
        EXPECT_EQ(m[1].toString().toStdString(),
                  "It is an encrypted file. Please type its password in the \"File Password\" field.");
        EXPECT_EQ(m[2].toInt(), 5);
    }
    EXPECT_TRUE(views().isEmpty());
    EXPECT_FALSE(window->waitDialog()->isVisible());

    // The field takes the typing at once, without its button, and puts the password to use. A
    // wrong one opens the view and the site says so; the right one then plays.
    messages.clear();
    EXPECT_TRUE(f->leSSFPassword->hasFocus());
    QTest::keyClicks(f->leSSFPassword, QStringLiteral("1111"));
    EXPECT_EQ(f->leSSFPassword->text(), "1111");
    EXPECT_TRUE(f->pbSSFPassword->isChecked());
    browser.open(0);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages[0][0].toString(), "File password");
    EXPECT_TRUE(messages[0][1].toString().startsWith("File password not matched.")) << messages[0][1].toString().toStdString();
    browser.password(QStringLiteral("4321"));
    browser.open(0);
    EXPECT_TRUE(waitFor([&] { return playing(); }));
    // Switched off, the field keeps its text and stays editable; the text is not used.
    QTest::mouseClick(f->pbSSFPassword, Qt::LeftButton);
    EXPECT_FALSE(f->pbSSFPassword->isChecked());
    EXPECT_TRUE(f->leSSFPassword->isEnabled());
}

TEST_F(FileBrowserTest, IndexesGoneAfterTheListingAndDataFilesOfAnyLetterCase)
{
    BrowserFolder b;
    b.channels = 1;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(2));
    // The writer names its data files with a capital D; the road lowers the name.
    browser.open(0);
    ASSERT_EQ(views().size(), 1);
    EXPECT_TRUE(waitFor([&] { return playing(); }));

    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    for (const QString& name : QDir(folder).entryList({"*.ttx"}, QDir::Files))
        QFile::remove(folder + "/" + name);
    browser.mode(true);
    browser.open(0);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages[0][0].toString(), "Invalid file");
    EXPECT_TRUE(messages[0][1].toString().contains("There is no '*.ttx' file. Please create timetable."));
}

TEST_F(FileBrowserTest, WithoutATabTheRoadOnlyClosesTheWaitDialog)
{
    const QString folder = handMadeFolder(1);
    browser.list(folder);
    ASSERT_TRUE(browser.waitForItems(1));
    window->slotCloseTabHeader(0);
    ASSERT_EQ(window->currentDisplay(), nullptr);
    browser.open(0);
    EXPECT_FALSE(window->waitDialog()->isVisible());
}

TEST_F(FileBrowserTest, TheDriveTreeOpensAtAFolderAndIsRebuiltOnRefresh)
{
    const QString folder = handMadeFolder(1);
    QDir(folder).mkpath(".hidden/inner");
    // A folder under a hidden one (as the user's data folder is) is reached too.
    ASSERT_TRUE(window->showFolder(folder + "/.hidden/inner"));
    const QModelIndex current = f->trDriveList->currentIndex();
    EXPECT_EQ(browser.model()->filePath(current), folder + "/.hidden/inner");
    // The folder the window opens at lists its recordings without a double click.
    ASSERT_TRUE(window->showFolder(folder));
    EXPECT_TRUE(browser.waitForItems(1));
    EXPECT_FALSE(window->showFolder(folder + "/missing"));
    EXPECT_FALSE(window->showFolder(folder + "/000000.ssf"));
    // The tree shows folders only, in one column.
    EXPECT_EQ(browser.model()->filter(), QDir::AllDirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(f->trDriveList->isColumnHidden(1));

    QFileSystemModel* before = browser.model();
    window->action("Refresh Drives")->trigger();
    EXPECT_NE(browser.model(), before);
    EXPECT_TRUE(f->trDriveList->isColumnHidden(1));
    // The old model goes with the next turn of the event loop; the new one lists as well.
    browser.list(folder);
    EXPECT_TRUE(browser.waitForItems(1));
}

// A refresh reads the disk anew but keeps the user's place: every folder opened in the tree and
// the chosen one, whether the window opened it or the user chose it.
TEST_F(FileBrowserTest, RefreshKeepsTheOpenedFoldersAndTheChosenOne)
{
    const QString root = handMadeFolder(1);
    for (const char* sub : {"a/b/c", "x/y", "z"})
        ASSERT_TRUE(QDir(root).mkpath(sub));
    const struct {
        const char* shown;  // opened by the window
        const char* chosen; // then double-clicked by the user; none: the shown one stays current
    } cases[] = {{"a/b/c", nullptr}, {"a/b/c", "a/b"}, {"x/y", "z"}};
    QTreeView* tree = f->trDriveList;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        tree->collapseAll();
        ASSERT_TRUE(window->showFolder(root + "/" + c.shown));
        // The user opens another branch too.
        tree->expand(browser.model()->index(root + "/x"));
        QString current = root + "/" + c.shown;
        if (c.chosen) {
            current = root + "/" + c.chosen;
            const QModelIndex chosen = browser.model()->index(current);
            tree->setCurrentIndex(chosen);
            emit tree->doubleClicked(chosen);
        }
        QStringList open = {root, root + "/x"};
        for (QString p = QFileInfo(root + "/" + c.shown).absolutePath(); p != root; p = QFileInfo(p).absolutePath())
            open << p;

        window->action("Refresh Drives")->trigger();
        QFileSystemModel* model = browser.model();
        for (const QString& p : open)
            EXPECT_TRUE(tree->isExpanded(model->index(p))) << p.toStdString();
        EXPECT_EQ(model->filePath(tree->currentIndex()).toStdString(), current.toStdString());
        // The folder the window opened at is listed, as the one the user chose is.
        EXPECT_EQ(window->selectedFolder().toStdString(), current.toStdString());
    }
}

// Deep in a long tree, the user scrolled to a place: a refresh reads every open folder anew and
// leaves the view at that place, not at the top of the file system.
TEST_F(FileBrowserTest, RefreshLeavesTheViewWhereItWas)
{
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("tree"));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("f%1/inner").arg(i, 2, 10, QLatin1Char('0'))));
    const QString deep = root + "/f30/a/b/c";
    ASSERT_TRUE(QDir(root).mkpath(deep));
    // The folders open in the tree: those above the deep one.
    QStringList open;
    for (QString p = QFileInfo(deep).absolutePath();; p = QFileInfo(p).absolutePath()) {
        open << p;
        if (QFileInfo(p).isRoot())
            break;
    }
    // Waits until the model has read every open folder and sorted them.
    const auto allRead = [&](QSignalSpy& loaded) {
        const bool read = waitFor([&] {
            QStringList seen;
            for (const QList<QVariant>& l : loaded)
                seen << l[0].toString();
            return std::all_of(open.begin(), open.end(), [&](const QString& p) { return seen.contains(p); });
        });
        // (The sort runs on a zero timer and a queued call.)
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        return read;
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTreeView* tree = f->trDriveList;
    {
        QSignalSpy loaded(browser.model(), &QFileSystemModel::directoryLoaded);
        ASSERT_TRUE(window->showFolder(deep));
        ASSERT_TRUE(allRead(loaded));
    }
    tree->scrollTo(browser.model()->index(root + "/f20"), QAbstractItemView::PositionAtTop);
    const auto topOfView = [&] { return browser.model()->filePath(tree->indexAt(QPoint(0, 0))).toStdString(); };
    ASSERT_EQ(topOfView(), (root + "/f20").toStdString());

    window->action("Refresh Drives")->trigger();
    QSignalSpy loaded(browser.model(), &QFileSystemModel::directoryLoaded);
    ASSERT_TRUE(allRead(loaded));
    EXPECT_EQ(topOfView(), (root + "/f20").toStdString());
    EXPECT_EQ(browser.model()->filePath(tree->currentIndex()), deep);
}

TEST_F(FileBrowserTest, FoldersMadeWhileTheWindowRunsShowOnRefresh)
{
    const QString folder = handMadeFolder(1);
    ASSERT_TRUE(window->showFolder(folder));
    // Made on disk after the tree read its folders (a backup that came in meanwhile): the tree
    // does not follow the disk, the refresh reads it anew.
    ASSERT_TRUE(QDir(folder).mkdir("later"));
    window->action("Refresh Drives")->trigger();
    QFileSystemModel* model = browser.model();
    const QModelIndex parent = model->index(folder);
    ASSERT_TRUE(parent.isValid());
    model->fetchMore(parent);
    const auto listed = [&] {
        for (int row = 0; row < model->rowCount(parent); ++row)
            if (model->fileName(model->index(row, 0, parent)) == QLatin1String("later"))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(listed, 10000));
    EXPECT_TRUE(model->testOption(QFileSystemModel::DontWatchForChanges));
}
