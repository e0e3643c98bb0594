// The main window with a recording open in its first tab: every connection the tiles make by
// name finds its receiver, a tile's own buttons reach the window, and the window's end ends
// every site and engine thread.
#include "OutputsFixture.h"
#include "PlayerRecording.h"

#include "CThreadLedger.h"
#include "CTimeoutMsg.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "TileConnections.h"
#include "UCDisplayFrame.h"
#include "UCMsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>

#include <vector>


namespace {

// Receivers the player's main window does not have on purpose.
const QSet<QByteArray> kMainWindowLacks = {"slotPtzControl(int,PTZCMD::CMD)", "slotTovakDeviceDetailOpen(QString)"};

// Slots of the display tab that the tiles connect to and the tab does not declare yet. An entry
// the tab has gained must leave this list (the test says which).
const QSet<QByteArray> kTabSlotsNotYetBuilt = {};

class MainWindowSitesTest : public playertest::OutputsTest
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(playertest::recording().isEmpty());
        m_previous = TileConnections::setMissObserver([this](const TileConnections::Miss& m) { misses.push_back(m); });
        OutputsTest::SetUp();
    }
    void TearDown() override
    {
        OutputsTest::TearDown();
        TileConnections::setMissObserver(m_previous);
    }

    // Opens the recording's two channels in the first tab and waits for both to show pictures.
    QList<IDPWidget*> openRecording() { return playertest::openRecording(window->currentDisplay()); }

    std::vector<TileConnections::Miss> misses;

private:
    TileConnections::MissObserver m_previous;
};

} // namespace

TEST_F(MainWindowSitesTest, EveryConnectionOfTheTilesFindsItsReceiver)
{
    const QList<IDPWidget*> views = openRecording();
    ASSERT_FALSE(views.isEmpty());
    // Bars and panels that a user opens connect by name as well.
    for (IDPWidget* view : views) {
        view->toggleMenuVisible();
        view->slotInfoClicked(true);
        view->slotPTZClicked(true);
    }
    QSet<QByteArray> tabSlotsMissed;
    for (const TileConnections::Miss& m : misses) {
        if (m.receiverClass == "Vantor") {
            EXPECT_TRUE(kMainWindowLacks.contains(m.slot)) << "the main window lacks " << m.slot.constData()
                                                           << " for " << m.signal.constData();
        } else if (m.receiverClass == "UCDisplayFrame" && kTabSlotsNotYetBuilt.contains(m.slot)) {
            tabSlotsMissed.insert(m.slot);
        } else {
            ADD_FAILURE() << m.receiverClass.constData() << " lacks " << m.slot.constData() << " for "
                          << m.signal.constData();
        }
    }
    for (const QByteArray& slot : kTabSlotsNotYetBuilt)
        EXPECT_TRUE(tabSlotsMissed.contains(slot))
            << "the display tab has " << slot.constData() << " now: take it off kTabSlotsNotYetBuilt";
}

TEST_F(MainWindowSitesTest, ATilesCaptureButtonReachesTheWindowAndTheSavedPictureItsMaskingEditor)
{
    const QList<IDPWidget*> views = openRecording();
    ASSERT_FALSE(views.isEmpty());
    IDPWidget* view = views[0];
    ISite* site = view->getISitePtr(0);
    ASSERT_NE(site, nullptr);
    QSignalSpy saved(window->currentDisplay(), &UCDisplayFrame::signalMaskingSendPath);
    // The engine serves captures once its decoder has a picture; the first one served is saved too.
    ASSERT_TRUE(waitFor([&] { return site->setImageCapture(view->getChannel(0)); }));
    ASSERT_TRUE(waitFor([&] { return saved.size() == 1; }));

    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    view->slotCaptureClicked();
    // The engine's picture is saved by the tab, which tells the window; the window grabs nothing.
    ASSERT_TRUE(waitFor([&] { return saved.size() == 2; }));
    EXPECT_EQ(window->maskingPath(), saved[1][0].toString());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Capture");
    EXPECT_TRUE(QFileInfo::exists(window->maskingPath())) << window->maskingPath().toStdString();
    EXPECT_TRUE(window->maskingPath().startsWith(configuration.CAPTUREPATH));
    ASSERT_TRUE(waitFor([&] { return window->messageBox()->isVisible(); }));
    EXPECT_EQ(window->messageBox()->lbMsg->text(), "Capture image success");
    EXPECT_EQ(window->messageBox()->pbMsgFunction->text(), "Image Masking");
    window->messageBox()->pbMsgFunction->click();
    ASSERT_TRUE(waitFor([&] { return !dialogs.empty(); }));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "UCDlgCaptureMasking");
}

TEST_F(MainWindowSitesTest, ATileWithoutASiteIsGrabbed)
{
    UCDisplayFrame* tab = window->currentDisplay();
    IDPWidget* empty = nullptr;
    ASSERT_TRUE(CreateDPWidget(&empty, IDPWidget::DISPLAY_PAINTER, window.get(), IDPWidget::WIDGET_VIDEO, tab, false,
                               IDPWidget::PANORAMA_HORIZONTAL, 1));
    dynamic_cast<QWidget*>(empty)->resize(160, 120);
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    window->slotCaptureClicked(nullptr, empty);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Player Capture");
    EXPECT_EQ(messages[0][1].toString(), "Capture image success");
    EXPECT_EQ(QDir(configuration.CAPTUREPATH).entryList({"*.png"}, QDir::Files).size(), 1);

    // An unwritable folder: the error.
    setCapturePath(TestEnvironment::makeTempDir(QStringLiteral("gone")) + "/missing/deeper");
    window->slotCaptureClicked(nullptr, empty);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1][1].toString(), "Error capture image");
    DestroyDPWidget(&empty);
}

TEST_F(MainWindowSitesTest, ExportOfATileTogglesItsRecordingMark)
{
    const QList<IDPWidget*> views = openRecording();
    ASSERT_FALSE(views.isEmpty());
    IDPWidget* view = views[0];
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    window->slotMp4ExportClicked(nullptr, view, 0);
    EXPECT_TRUE(view->isBottomTextVisible(UCScreenBottomMenu::POSITION(2)));
    EXPECT_EQ(view->getBottomText(UCScreenBottomMenu::POSITION(2)), "Recording");
    EXPECT_TRUE(view->getISitePtr(0)->isStartExport(view->getChannel(0)));
    EXPECT_TRUE(messages.isEmpty());
    // Stopped once a picture is in the file (one that met none says nothing was written).
    EXPECT_TRUE(waitFor([&] { return view->getISitePtr(0)->exportWroteFile(view->getChannel(0)); }));
    window->slotMp4ExportClicked(nullptr, view, 0);
    EXPECT_FALSE(view->isBottomTextVisible(UCScreenBottomMenu::POSITION(2)));
    EXPECT_FALSE(view->getISitePtr(0)->isStartExport(view->getChannel(0)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Export");
    EXPECT_EQ(messages[0][1].toString(), "Mp4 export success");
}

TEST_F(MainWindowSitesTest, DestroyingTheWindowEndsEverySiteAndThread)
{
    // A recording in each of two tabs.
    openRecording();
    f->pbTabAdd->click();
    openRecording();
    EXPECT_GT(CThreadLedger::running(), 0);
    window.reset();
    EXPECT_EQ(CThreadLedger::running(), 0);
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::Decode), 0);
}
