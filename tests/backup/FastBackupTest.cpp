// The immediate backup page against the recorder simulator on 127.0.0.1: real copies into a
// temporary export folder checked byte for byte, the channel and hour filters, files already on
// disk, a dropped connection, a full disk or unwritable folder, Stop, and the page's texts.
#include "CBackupStartUp.h"
#include "FastBackupFixture.h"
#include "IBackupSource.h"
#include "KeswinCodes.h"

#include <QTest>
#include <QTranslator>

using namespace FastBackupFixture;

namespace {

// Channels counted from 0 as the recorder gives them; box k is channel k - 1.
const std::vector<Rec> DAY_FILES = {
    {0, 42959, true, 70 * KIB},  // 04:29:59
    {0, 43000, true, 150 * KIB}, // 04:30:00
    {1, 100000, false, 90 * KIB},
    {1, 100001, true, 10 * KIB},
    {3, 235959, true, 1},
    {2, 120000, true, 40 * KIB, 20261206}, // another day
};

// One row of the filter table. choose works on the page's widgets after the day has been listed,
// and copied names the recordings that must still pass. Index 5 lies on another day and so appears
// in no row.
struct FilterCase
{
    const char* name;
    std::function<void(Ui_UFastBackup&)> choose;
    std::set<int> copied; // indexes into DAY_FILES
};

// Adding the parameter interface makes each row a test of its own, with a fresh SetUp, recorder
// and export folder.
class FastBackupFilters : public FastBackup, public ::testing::WithParamInterface<FilterCase>
{
};

} // namespace

// The expected names come from the same Rec that wrote the recorder's files. section('/', 1) drops
// the date folder from relativePath(), because exported() gives names relative to the day folder.
TEST_P(FastBackupFilters, CopiesThePassingFilesByteForByte)
{
    addRecordings(DAY_FILES);
    // open() without a count expects the recordings dated DAY, here five of the six, so the
    // listing is complete before a filter is touched.
    ASSERT_NO_FATAL_FAILURE(open());
    GetParam().choose(f());
    std::set<QString> want;
    for (int i : GetParam().copied)
        want.insert(DAY_FILES[std::size_t(i)].relativePath().section('/', 1));
    // There is no waiting here: the count has to follow the filter within the widget's own signal.
    ASSERT_EQ(f().totalFileCount->text(), QString::number(want.size()));

    start();
    ASSERT_TRUE(finished());
    EXPECT_EQ(exported(), want);
    for (int i : GetParam().copied) {
        const Rec& r = DAY_FILES[std::size_t(i)];
        EXPECT_EQ(readFile(localPath(r)), bytesOf(r)) << r.relativePath().toStdString();
    }
    EXPECT_EQ(f().statusLabel->text(), "File copy completed.");
    EXPECT_EQ(f().btnBackupStop->text(), "Reset");
    EXPECT_EQ(f().progressBar2->value(), f().progressBar2->maximum());
    EXPECT_TRUE(hasMessage("Backup completed")) << messageText().toStdString();
    EXPECT_FALSE(f().siteListDB->isEnabled()); // locked until Reset or the window comes back

    // Clearing the finished run unlocks the site list and puts the bar at 0 of 1. The maximum is 1
    // and not 0 because Qt draws a bar with the range 0 to 0 as a busy indicator.
    page->setBackupCompletClear();
    EXPECT_TRUE(f().siteListDB->isEnabled());
    EXPECT_EQ(f().progressBar2->value(), 0);
    EXPECT_EQ(f().progressBar2->maximum(), 1);
}

// The last argument turns the row's name into part of the test name, so a name has to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FastBackupFilters,
    ::testing::Values(
        FilterCase{"WholeDay", [](Ui_UFastBackup&) {}, {0, 1, 2, 3, 4}},
        FilterCase{"ChannelTwoOff", [](Ui_UFastBackup& u) { u.cbCH2->click(); }, {0, 1, 4}},
        FilterCase{"OnlyChannelFour",
                   [](Ui_UFastBackup& u) {
                       // A click toggles a box. Clearing them all first makes the next click turn
                       // box 4 on; box 4 is channel 3, which is index 4 of DAY_FILES.
                       u.cbAllCH->setChecked(false);
                       u.cbCH4->click();
                   },
                   {4}},
        // A start of 05 reaches back half an hour; the end time itself still passes.
        FilterCase{"HourSpan",
                   [](Ui_UFastBackup& u) {
                       // 05:00:00 less half an hour is 04:30:00, so index 1 passes and index 0,
                       // one second earlier, does not. At the other end 10:00:00 passes (index 2)
                       // and 10:00:01 does not (index 3).
                       u.teStartDate->setTime(QTime(5, 0, 0));
                       u.teEndDate->setTime(QTime(10, 0, 0));
                   },
                   {1, 2}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Covers the three states a target can be in before the run: present with the full size, present
// but too short, and missing. The size decides, not the content.
TEST_F(FastBackup, FilesAlreadyOnDiskAreSkippedOrFetchedAgain)
{
    const std::vector<Rec> files = {{0, 10000, true, 100 * KIB}, {1, 20000, true, 100 * KIB}, {2, 30000, false, 30 * KIB}};
    addRecordings(files);
    // The first is complete (its bytes differ, so a fetch would show); the second is short.
    const QByteArray kept(files[0].size, 'k');
    // Both files are put where localPath() expects them before the run starts, since the run
    // compares them with the listed sizes.
    writeFile(localPath(files[0]), kept);
    writeFile(localPath(files[1]), QByteArray(5, 's'));
    ASSERT_NO_FATAL_FAILURE(open());

    start();
    ASSERT_TRUE(finished());
    EXPECT_EQ(readFile(localPath(files[0])), kept);
    EXPECT_EQ(readFile(localPath(files[1])), bytesOf(files[1]));
    EXPECT_EQ(readFile(localPath(files[2])), bytesOf(files[2]));
    // Two copies are asked for, the short file and the missing one; the complete file costs no
    // request.
    EXPECT_EQ(sim->requests(0x0A060002).size(), 2u);
    // A skipped file still counts as done, so the bar reaches 3 of 3 although two files were
    // fetched.
    EXPECT_EQ(f().progressBar2->maximum(), 3);
    EXPECT_EQ(f().progressBar2->value(), 3);
    EXPECT_TRUE(hasMessage("Backup completed"));
}

// Runs the same three recordings against two ways of losing the connection. The recorder's folder
// stays as it is between the rounds; page, recorder, site row and export folder are renewed.
TEST_F(FastBackup, DroppedConnectionEndsTheRunWithNothingHalfWritten)
{
    const std::vector<Rec> files = {{0, 10000, true, 100 * KIB}, {1, 20000, true, 300 * KIB}, {2, 30000, true, 50 * KIB}};
    addRecordings(files);
    for (FAULT fault : {FAULT::CUT_DURING_COPY, FAULT::RESET_DURING_COPY}) {
        SCOPED_TRACE(int(fault));
        CRecorderSimulator::Options o;
        // The limit is 200 KiB: the first file uses up 100 KiB, so the connection goes after 100
        // of the second file's 300 KiB and the third file is never reached.
        o.fault = CRecorderSimulator::Fault(fault, 100 * KIB + 100 * KIB);
        messages.clear();
        QDir(exportRoot).removeRecursively();
        QDir().mkpath(exportRoot);
        // The page goes before its recorder is stopped, in the same order as in TearDown.
        page.reset();
        if (sim)
            sim->stop();
        // startRecorder() adds a new "Lobby" row, and selectSite() takes the first site it finds.
        // A row left from the round before could lead the page to the port of the stopped
        // recorder.
        home.db->execDML("delete from sites;");
        home.db->execDML("delete from groups;");
        ASSERT_NO_FATAL_FAILURE(open(o));

        start();
        ASSERT_TRUE(finished());
        // The first file is whole; the cut one and the one after it are not there at all.
        EXPECT_EQ(exported(), std::set<QString>{files[0].relativePath().section('/', 1)});
        EXPECT_EQ(readFile(localPath(files[0])), bytesOf(files[0]));
        EXPECT_TRUE(hasMessage("not complete: 1 of 3")) << messageText().toStdString();
        EXPECT_FALSE(hasMessage("Backup completed"));
        // After a loss the page must be usable again: not logged in, with Connect and the site
        // list free for another try.
        EXPECT_FALSE(page->isLoggedIn());
        EXPECT_TRUE(f().pbConnect->isEnabled());
        EXPECT_TRUE(f().siteListDB->isEnabled());
    }
}

// The data stop while the connection stays up: past the stall limit the run ends as for a lost
// connection, with nothing of the stalled copy left on disk.
TEST_F(FastBackup, StalledCopyEndsTheRunAfterTheStallLimit)
{
    const std::vector<Rec> files = {{0, 10000, true, 100 * KIB}, {1, 20000, true, 300 * KIB}, {2, 30000, true, 50 * KIB}};
    addRecordings(files);
    CRecorderSimulator::Options o;
    // The stall comes at 150 KiB, which is the whole first file and 50 KiB of the second.
    o.fault = CRecorderSimulator::Fault(FAULT::STALL_DURING_COPY, 100 * KIB + 50 * KIB);
    ASSERT_NO_FATAL_FAILURE(open(o));
    // Set before start() so that this run works with it. The run has to end within the 30000 ms
    // that finished() waits.
    page->setStallLimit(100, 3);

    start();
    ASSERT_TRUE(finished());
    EXPECT_EQ(exported(), std::set<QString>{files[0].relativePath().section('/', 1)});
    EXPECT_EQ(readFile(localPath(files[0])), bytesOf(files[0]));
    EXPECT_TRUE(hasMessage("no data")) << messageText().toStdString();
    EXPECT_TRUE(hasMessage("not complete: 1 of 3")) << messageText().toStdString();
    EXPECT_FALSE(hasMessage("Backup completed"));
    EXPECT_EQ(sim->requests(0x0A060002).size(), 2u); // the file after the stalled one was not asked for
    EXPECT_TRUE(f().pbConnect->isEnabled());
    EXPECT_TRUE(f().siteListDB->isEnabled());
    // The page connects again, as after Stop.
    EXPECT_TRUE(waitFor([&] { return page->isLoggedIn(); }));
}

// No simulator runs here, so sim stays null, which TearDown allows for. The page is built after
// the site row is added because it reads the rows as they are when it is made.
TEST_F(FastBackup, RefusedConnectionIsReported)
{
    const long long group = home.addGroup("G");
    HomeSiteDB::Site s;
    s.name = "Gone";
    // A port nothing listens on: bind one and let it go.
    {
        boost::asio::io_context io;
        // Port 0 lets the system pick a free port. The acceptor closes at the end of the block, so
        // a connection to that port is refused.
        boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        s.port = a.local_endpoint().port();
    }
    home.addSite(group, s);
    page = std::make_unique<UFastBackup>(nullptr, Qt::WindowFlags(), 50, 400);
    QObject::connect(page.get(), &UFastBackup::signalAutoCloseMessage,
                     [this](QString title, QString text, int, QString) { messages.push_back({title, text}); });
    // Selecting the site is enough to start connecting; Connect is not clicked.
    selectSite();
    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
    EXPECT_TRUE(hasMessage("connection to the recorder failed")) << messageText().toStdString();
    EXPECT_NE(f().statusLabel->text(), "Try connection....");
    EXPECT_TRUE(f().pbConnect->isEnabled());
}

TEST_F(FastBackup, UnreadableDeviceTextIsToldAtOnceNotAsARefusedLogin)
{
    CRecorderSimulator::Options o;
    o.deviceInfoText = "CAM_MAX=4\n"; // no header line: the client sends no login
    // launch() and not open(), because open() waits for a login and would fail the test when none
    // comes.
    launch(o);
    // Well within the login limit, which a wait for a login answer would run into.
    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }, IBackupSource::DEFAULT_LOGIN_LIMIT_MS / 2));
    EXPECT_TRUE(hasMessage("did not answer as expected")) << messageText().toStdString();
    EXPECT_FALSE(hasMessage("refused the login")) << messageText().toStdString();
    EXPECT_TRUE(f().statusLabel->text().contains("did not answer as expected")) << f().statusLabel->text().toStdString();
    // The client may log in with either of two requests, so both lists have to be empty to show
    // that none was sent.
    EXPECT_TRUE(sim->requests(KESWIN::REQ_LOGIN).empty() && sim->requests(KESWIN::REQ_LOGIN64).empty()) << "a login was sent";
    EXPECT_TRUE(f().pbConnect->isEnabled());
}

// Reads the texts in Korean, where being cut off and ending the connection oneself are different
// words, and checks that the user's own Disconnect gets the second.
TEST_F(FastBackup, OwnDisconnectReadsAsTheUsersNotAsALostConnection)
{
    QTranslator korean;
    const QString name = CBackupStartUp::translationName(1);
    ASSERT_TRUE(korean.load(name, CBackupStartUp::translationFolder(QStringLiteral(VANTOR_BACKUP_DIR), name)));
    // Installed before open() builds the page, so that texts set during construction are
    // translated too.
    QCoreApplication::installTranslator(&korean);
    struct Remove
    {
        QTranslator* t;
        // Runs when the test returns early from a failed ASSERT as well, so the tests after this
        // one get their English texts back.
        ~Remove() { QCoreApplication::removeTranslator(t); }
    } remove{&korean};

    open();
    QTest::mouseClick(f().pbDisconnect, Qt::LeftButton);
    const QString shown = f().statusLabel->text();
    // The lost text is looked up under the page's own context. If it came back in English no
    // translation was loaded and the checks below would prove nothing.
    const QString lost = QCoreApplication::translate("UFastBackup", "The connection to the recorder was lost.");
    ASSERT_NE(lost, "The connection to the recorder was lost.") << "no Korean loaded";
    EXPECT_EQ(shown, QStringLiteral("연결을 종료했습니다.")); // "the connection was ended"
    // "끊겼" is how a lost connection reads; the user's own Disconnect is no loss.
    EXPECT_FALSE(shown.contains(QStringLiteral("끊"))) << shown.toStdString();
    // The counter-check: the syllable does occur in the lost text, so its absence from the shown
    // one means something.
    EXPECT_TRUE(lost.contains(QStringLiteral("끊"))) << lost.toStdString();
    EXPECT_FALSE(page->isLoggedIn());
}

// One way for the local disk to fail. prepare runs on a connected page just before Start, and
// message is a part of the text the run must end with.
struct WriteFault
{
    const char* name;
    std::function<void(FastBackup*)> prepare;
    const char* message;
};

// Both cases share one page and one recorder, so the second also shows that the page recovers from
// the first without being rebuilt.
TEST_F(FastBackup, FullDiskOrUnwritableFolderStopsWithAClearMessage)
{
    const std::vector<Rec> files = {{0, 10000, true, 100 * KIB}, {1, 20000, true, 200 * KIB}};
    addRecordings(files);
    const std::vector<WriteFault> cases = {
        {"full disk",
         [](FastBackup* t) {
             // Room for the first file only.
             t->page->setFreeSpaceProbe([t](const QString&) {
                 // Free space is worked out from what already lies in the export folder, hidden
                 // files included. Empty, it is 153600 bytes and the first file (102400) fits;
                 // then 51200 are left, too few for the second (204800).
                 long long used = 0;
                 QDirIterator it(t->exportRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                 while (it.hasNext()) {
                     it.next();
                     used += it.fileInfo().size();
                 }
                 return 150 * KIB - used;
             });
         },
         "The disk is full"},
        {"day folder is a file",
         [](FastBackup* t) {
             // The page is shared between the cases, so the 150 KiB limit of the first would
             // otherwise still apply.
             t->page->setFreeSpaceProbe(nullptr);
             // The first case left a real day folder behind, and a file cannot be written over a
             // folder. writeFile() makes the removed export folder again on its way.
             QDir(t->exportRoot).removeRecursively();
             writeFile(t->dayFolder(), "x");
         },
         "could not be made"},
    };
    ASSERT_NO_FATAL_FAILURE(open());
    for (const WriteFault& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // A failed run makes the page connect and list again by itself. start() asserts an enabled
        // button, so both login and listing are waited for before the next case.
        ASSERT_TRUE(waitFor([&] { return page->isLoggedIn(); }));
        ASSERT_TRUE(waitFor([&] { return f().totalFileCount->text() == "2"; }));
        c.prepare(this);
        start();
        ASSERT_TRUE(finished());
        EXPECT_TRUE(hasMessage(c.message)) << messageText().toStdString();
        EXPECT_FALSE(hasMessage("Backup completed"));
        EXPECT_FALSE(QFile::exists(localPath(files[1])));
        // In the second case the file standing in for the day folder is listed too, so the check
        // looks at the ending of the names and not for an empty set.
        for (const QString& name : exported())
            EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
        EXPECT_TRUE(f().siteListDB->isEnabled());
    }
    // The first case copied the first file whole before the disk was full.
    EXPECT_TRUE(waitFor([&] { return page->isLoggedIn(); })); // the page connects again
}

// Stops during the first of two files and checks twice: right after the click, and again once the
// page has logged in anew, when late data of the old copy could have done harm.
TEST_F(FastBackup, StopRemovesTheUnfinishedCopyAndConnectsAgain)
{
    const std::vector<Rec> files = {{0, 10000, true, 2 * 1024 * KIB}, {1, 20000, true, 10 * KIB}};
    addRecordings(files);
    CRecorderSimulator::Options o;
    // 2 MiB in pieces of 16 KiB make 128 slowed pieces, so the copy is still under way when Stop
    // is clicked.
    o.chunkSize = 16 * KIB;
    o.fault = CRecorderSimulator::Fault(FAULT::SLOW_COPY, 20);
    ASSERT_NO_FATAL_FAILURE(open(o));

    start();
    EXPECT_TRUE(f().btnBackupStop->isEnabled());
    EXPECT_FALSE(f().btnBackupStart->isEnabled());
    ASSERT_TRUE(waitFor([&] { return f().progressBar1->value() > 0; }));
    // Counted before the click; a higher number later proves a new connection and not the old
    // login still standing.
    const std::size_t logins = sim->connectionCount();
    f().btnBackupStop->click();
    // Checked without waiting: the click itself has to end the copy and remove the partial file.
    EXPECT_FALSE(page->isCopying());
    EXPECT_TRUE(exported().empty());
    // Either state is right here, depending on whether the list still stands or was already
    // emptied for the new connection.
    EXPECT_TRUE(f().btnBackupStart->isEnabled() || f().totalFileCount->text() == "0");
    EXPECT_EQ(f().progressBar2->maximum(), 1);
    EXPECT_EQ(f().progressBar2->value(), 0);

    // The page logs in again and lists the day anew; nothing late claims the copy finished.
    ASSERT_TRUE(waitFor([&] { return page->isLoggedIn() && std::size_t(sim->connectionCount()) > logins; }));
    ASSERT_TRUE(waitFor([&] { return f().totalFileCount->text() == "2"; }));
    EXPECT_FALSE(hasMessage("Backup completed"));
    EXPECT_TRUE(exported().empty());
    EXPECT_EQ(f().progressBar1->maximum(), 1);
    EXPECT_EQ(f().progressBar1->value(), 0);
    EXPECT_EQ(f().btnBackupStop->text(), "Stop");
}

TEST_F(FastBackup, StartWithNothingPassingFinishesAtOnce)
{
    addRecordings({{0, 10000, true, 10 * KIB}});
    ASSERT_NO_FATAL_FAILURE(open());
    // The one recording is on channel 0, which is box 1, so this click leaves nothing to copy.
    f().cbCH1->click();
    EXPECT_EQ(f().totalFileCount->text(), "0");
    EXPECT_FALSE(f().btnBackupStart->isEnabled());
    EXPECT_FALSE(f().btnBackupStop->isEnabled());
    // The button is off; the slot itself must still cope, and nothing asked for is no backup.
    page->slotDownloadStart();
    EXPECT_FALSE(hasMessage("Backup completed")) << messageText().toStdString();
    EXPECT_EQ(f().statusLabel->text(), "There is no file to copy.");
    EXPECT_EQ(f().btnBackupStop->text(), "Stop");
    EXPECT_TRUE(f().siteListDB->isEnabled());
    EXPECT_FALSE(f().btnBackupStart->isEnabled());
    EXPECT_EQ(f().progressBar2->value(), 0);
    EXPECT_EQ(f().progressBar2->maximum(), 1);
    EXPECT_TRUE(exported().empty());
}

// Uses the whole main window and not the fixture's page, so that the path of the message from the
// page to the window's message box is tested as well.
TEST_F(FastBackup, UnsupportedDeviceIsRefusedAndMessagesReachTheWindow)
{
    const long long group = home.addGroup("G");
    HomeSiteDB::Site s;
    s.modelgroup = 200;
    home.addSite(group, s);
    configuration.loadSettings();
    // SetUp handed this setting to the settings guard, which puts the old value back after the
    // test.
    configuration.AUTO_START = false;
    configuration.saveSettings();
    Brellin window;
    // Cuts the signal's connection to the application object, so that closing the window below
    // does not reach the application the tests run in.
    QObject::disconnect(&window, &Brellin::signalFinished, qApp, nullptr);
    UFastBackup* fast = window.fastBackupPage();
    ASSERT_NE(fast, nullptr);
    QTreeWidget* tree = fast->form().siteListDB;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (CSiteTree::siteOf(*it))
            tree->setCurrentItem(*it);
    EXPECT_FALSE(fast->form().wgTop->isEnabled());
    EXPECT_FALSE(fast->form().wgBottom->isEnabled());
    // The box shows as soon as the row is selected; no event loop runs in between.
    ASSERT_TRUE(window.messageBox()->isShowing());
    EXPECT_EQ(window.messageBox()->message(), "The selected device does not support the current function.");
    EXPECT_EQ(window.messageBox()->timeoutSeconds(), 180);
    window.messageBox()->slotOK();
    // The spy has to exist before slotClose(), since the signal may come during that call. wait()
    // notices just signals sent after it begins, hence the count is looked at first.
    QSignalSpy finished(&window, &Brellin::signalFinished);
    window.slotClose();
    EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
}

TEST(FastBackupTexts, SizesAndNames)
{
    // A unit starts one byte above its power of 1024: 1048576 is still told in bytes and 1048577
    // in Mbytes. The last row is 2.5 times 2^40 and reads 2.00, so the fraction is cut off and not
    // rounded.
    const std::vector<std::pair<quint64, QString>> sizes = {
        {0, "0 bytes"},
        {1048576ull, "1048576 bytes"},
        {1048577ull, "1.00 Mbytes"},
        {1073741824ull, "1024.00 Mbytes"},
        {1073741825ull, "1.00 Gbytes"},
        {(5ull << 40) / 2, "2.00 TBytes"},
    };
    for (const auto& [total, text] : sizes)
        EXPECT_EQ(UFastBackup::sizeText(total), text) << total;

    // The name is the time in six digits, the channel in two, then S for flag 0 or D for flag 1.
    // 70509 becomes 070509 and channel 3 becomes 03; without the zeros the readers below would cut
    // at the wrong places.
    FILE_INDEX f;
    f.channel = 12;
    f.time = 230000;
    f.flag = 0;
    EXPECT_EQ(UFastBackup::localFileName(f), "23000012S.ssf");
    f.channel = 3;
    f.time = 70509;
    f.flag = 1;
    const QString name = UFastBackup::localFileName(f);
    EXPECT_EQ(name, "07050903D.ssf");
    EXPECT_EQ(UFastBackup::getQTimeByName(name), QTime(7, 5, 9));
    EXPECT_EQ(UFastBackup::getChannelByName(name), 3);
}


// Five files are served and three count: 12000007 names channel 7 of a recorder with 4 cameras,
// and one file lies in another day's folder. The .rdx file counts like a recording.
TEST_F(FastBackupFtp, SwitchesTheServiceOnListsAndDownloads)
{
    // The Rec gives just the size and the seed of the bytes. The channel the page sees is in the
    // served name, so 5 here and 03 in the name do not clash.
    const QByteArray a = bytesOf({5, 120000, true, 200 * KIB});
    const QByteArray b = bytesOf({1, 10000, true, 50 * KIB});
    putFtp("hdd1/20261205/12000003.ssf", a);
    putFtp("hdd2/20261205/01000001.ssf", b);
    putFtp("hdd2/20261205/01000001.rdx", "rdx");
    putFtp("hdd1/20261205/12000007.ssf", "channel above the camera count");
    putFtp("hdd1/20261206/12000001.ssf", "another day");
    ASSERT_NO_FATAL_FAILURE(openFtp({}));
    ASSERT_TRUE(waitFor([&] { return page->isFtpMode() && page->currentFtpState() == 0 && f().totalFileCount->text() == "3"; }))
        << f().statusLabel->text().toStdString() << " count " << f().totalFileCount->text().toStdString();
    ASSERT_FALSE(sim->httpRequests().empty());
    // The service has to be switched on over the web port before the FTP login, so that request
    // comes first.
    EXPECT_NE(sim->httpRequests().front().target.find("cmd=ftpsvr"), std::string::npos);
    EXPECT_FALSE(f().cbNvrFtp->isEnabled());

    // An existing file of the listed size is not fetched again.
    const QString day = exportRoot + "/" + CBackupPaths::siteFolderName("Lobby", "127.0.0.1") + "/20261205/";
    // "xyz" is as long as the served "rdx", 3 bytes, so the sizes agree and the differing content
    // shows whether it was fetched.
    writeFile(day + "01000001.rdx", "xyz");
    start();
    ASSERT_TRUE(finished()) << f().statusLabel->text().toStdString();
    EXPECT_EQ(readFile(day + "12000003.ssf"), a);
    EXPECT_EQ(readFile(day + "01000001.ssf"), b);
    EXPECT_EQ(readFile(day + "01000001.rdx"), "xyz");
    EXPECT_FALSE(QFile::exists(day + "12000007.ssf"));
    EXPECT_TRUE(hasMessage("Backup completed")) << messageText().toStdString();
    for (const QString& name : exported())
        EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
}

// Whatever keeps the FTP service from being switched on, the page must end up logged in over the
// recorder protocol with the "NVR FTP" box cleared.
TEST_F(FastBackupFtp, RefusedOrUnreachableSwitchFallsBackToTheRecorderProtocol)
{
    struct Case
    {
        const char* name;
        std::string body;
        bool deadWebPort;
    };
    const Case cases[] = {
        {"error reply", "CAM_MAX=4\r\nERROR [FTP service unavailable]\r\n", false},
        {"no answer line", "CAM_MAX=4\r\n", false},
        {"web service unreachable", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetFtp();
        CRecorderSimulator::Options o;
        o.httpBody = c.body;
        ASSERT_NO_FATAL_FAILURE(openFtp(o));
        if (c.deadWebPort) {
            // Point the site at a port nothing listens on and connect again.
            quint16 dead = 0;
            {
                // Port 0 picks a free port, and the server closes at the end of the block, so
                // nothing answers there afterwards.
                QTcpServer probe;
                ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
                dead = probe.serverPort();
            }
            home.db->execDML(QString("update sites set webport=%1;").arg(dead).toUtf8().constData());
            // The page reads the site rows when it is made, so the changed web port needs a new
            // page.
            page.reset();
            page = std::make_unique<UFastBackup>(nullptr, Qt::WindowFlags(), 50, 400);
            page->setFtpPort(ftpServer->port);
            // Ticked before the site is selected, because the selection starts the connection and
            // the box decides which road it takes.
            f().cbNvrFtp->setChecked(true);
            selectSite();
        }
        ASSERT_TRUE(waitFor([&] { return page->isLoggedIn(); }));
        EXPECT_FALSE(page->isFtpMode());
        EXPECT_FALSE(f().cbNvrFtp->isChecked());
        EXPECT_EQ(page->channelCount(), 4);
    }
}

// The server is lost during the first of several downloads: the queued ones fail with it, no
// partial file stays, the loss is said and nothing is left to start on the lost session.
TEST_F(FastBackupFtp, LostServerFailsEveryOpenDownloadAndEndsTheRun)
{
    // The first disk's files are fetched first.
    putFtp("hdd1/20261205/12000001.ssf", QByteArray(64 * 1024 * 1024, 'v'));
    // Two small files on the next disk wait in the queue while the 64 MiB file is being fetched,
    // so the loss hits both a running download and waiting ones.
    putFtp("hdd2/20261205/12000002.ssf", QByteArray(1024, 'w'));
    putFtp("hdd2/20261205/13000003.ssf", QByteArray(1024, 'x'));
    ASSERT_NO_FATAL_FAILURE(openFtp({}));
    ASSERT_TRUE(waitFor([&] { return page->isFtpMode() && page->currentFtpState() == 0 && f().totalFileCount->text() == "3"; }));
    start();
    // Progress above 0 proves that data is flowing. Killing the server before that would test an
    // idle session instead.
    ASSERT_TRUE(waitFor([&] { return f().progressBar1->value() > 0; }));
    ftpServer->process.kill();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(exported().empty());
    EXPECT_TRUE(hasMessage("The FTP connection to the recorder was lost.")) << messageText().toStdString();
    // The partly fetched first file does not count as copied, so the message says 0 and not 1.
    EXPECT_TRUE(hasMessage("not complete: 0 of 3 files were copied")) << messageText().toStdString();
    EXPECT_FALSE(hasMessage("Backup completed"));
    EXPECT_EQ(f().statusLabel->text(), "The FTP connection to the recorder was lost.");
    EXPECT_FALSE(f().btnBackupStart->isEnabled());
    EXPECT_TRUE(f().pbConnect->isEnabled());
    EXPECT_TRUE(f().siteListDB->isEnabled());
}

// The disk index counts from 0, so hdd1 gives 0 and hdd10 gives 9; hdd12 gives 9 too, not 11. A
// path without a day folder gives the date 0. Served names carry no S or D, and time and channel
// are still read from the first eight digits.
TEST(FastBackupFtpNames, PathAndNameReaders)
{
    EXPECT_EQ(UFastBackup::getHddByPath("/hdd1/"), 0);
    EXPECT_EQ(UFastBackup::getHddByPath("/hdd10/"), 9);
    EXPECT_EQ(UFastBackup::getHddByPath("/hdd12/"), 9);
    EXPECT_EQ(UFastBackup::getDateByPath("/hdd3/"), 0);
    EXPECT_EQ(UFastBackup::getDateByPath("/hdd3/20200101/"), 20200101);
    EXPECT_EQ(UFastBackup::getQDateByPath("/hdd3/20200101/"), QDate(2020, 1, 1));
    EXPECT_EQ(UFastBackup::getTimeByName("12000005.ssf"), 120000);
    EXPECT_EQ(UFastBackup::getChannelByName("12000005.ssf"), 5);
}
