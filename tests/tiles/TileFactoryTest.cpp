// The tile factory, the interface's plain queries and the connections a tile makes itself.
#include "IDPWidget.h"
#include "NDWidget.h"
#include "TileConnections.h"
#include "TileTestSupport.h"
#include "UCScreenMenu.h"
#include "UCScreenMenuSub.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPushButton>
#include <QStringList>

#include <memory>
#include <vector>

using namespace TileTest;

namespace {

// Exercises the create and destroy functions of the tile interface, its plain queries, and the
// signal connections a tile makes to its parent and main window while it is built. Tiles are made
// through makeTile and held in a TilePtr, whose deleter goes back through DestroyDPWidget. The
// connection tests use fakes that record their calls, or plain Qt widgets that lack the slots, in
// which case a miss observer and a Qt message handler collect what is reported. Both hooks are
// process-wide, so a test installs them before the tile is built and puts the previous ones back
// afterwards.
struct TileDeleter {
    // DestroyDPWidget clears the pointer it is given, which here is the local parameter.
    // unique_ptr does not call the deleter for a null pointer.
    void operator()(IDPWidget* tile) const { DestroyDPWidget(&tile); }
};
using TilePtr = std::unique_ptr<IDPWidget, TileDeleter>;

// Gives null when the factory refuses. With a parent passed, the result must be destroyed before
// that parent, which would otherwise delete the tile as its child; the tests declare the parent
// first for this reason.
TilePtr makeTile(QWidget* parent = nullptr, QMainWindow* main = nullptr, int count = 1, bool large = false,
                 IDPWidget::DISPLAY_TYPE type = IDPWidget::DISPLAY_PAINTER)
{
    IDPWidget* tile = nullptr;
    if (!CreateDPWidget(&tile, type, main, IDPWidget::WIDGET_VIDEO, parent, large, IDPWidget::PANORAMA_HORIZONTAL,
                        count))
        return nullptr;
    return TilePtr(tile);
}

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
// Tests that use it clear it first, as it keeps its content between tests.
QStringList g_messages;
void collectMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

} // namespace

TEST(TileFactory, KnownDisplayTypesBuildAWidgetTileAndRecordTheirType)
{
    for (IDPWidget::DISPLAY_TYPE type :
         {IDPWidget::DISPLAY_PAINTER, IDPWidget::DISPLAY_OPENGL, IDPWidget::DISPLAY_REDUCED}) {
        SCOPED_TRACE(int(type));
        TilePtr tile = makeTile(nullptr, nullptr, 1, false, type);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->mDisplayType, type);
        // The caller gets an interface pointer, so the cast checks at run time that the object
        // behind it is a QWidget as well.
        EXPECT_NE(dynamic_cast<QWidget*>(tile.get()), nullptr);
        EXPECT_EQ(tile->getTextureItemNum(), 1);
    }
}

TEST(TileFactory, UnknownDisplayTypeBuildsNothingAndLeavesTheOutPointer)
{
    for (int type : {3, 4, -1}) {
        SCOPED_TRACE(type);
        // A non-null marker that is compared but not dereferenced. Starting from null would hide a
        // factory that writes null on failure.
        IDPWidget* sentinel = reinterpret_cast<IDPWidget*>(0x10);
        IDPWidget* out = sentinel;
        EXPECT_FALSE(CreateDPWidget(&out, IDPWidget::DISPLAY_TYPE(type), nullptr, IDPWidget::WIDGET_VIDEO, nullptr,
                                    false, IDPWidget::PANORAMA_HORIZONTAL, 1));
        EXPECT_EQ(out, sentinel);
    }
}

TEST(TileFactory, DestroyClearsThePointerAndAcceptsNull)
{
    IDPWidget* none = nullptr;
    EXPECT_TRUE(DestroyDPWidget(&none));
    EXPECT_EQ(none, nullptr);

    // release() gives up ownership, so that the explicit DestroyDPWidget call below is the one
    // that deletes the tile.
    IDPWidget* tile = makeTile().release();
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(DestroyDPWidget(&tile));
    EXPECT_EQ(tile, nullptr);
}

TEST(TileFactory, NewTileHasCountEmptyItemsAndSafeOutOfRangeQueries)
{
    TilePtr tile = makeTile(nullptr, nullptr, 3);
    ASSERT_EQ(tile->getTextureItemNum(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tile->getISitePtr(i), nullptr);
        EXPECT_EQ(tile->getChannel(i), -1);
    }
    // One below the range, the first index past a count of 3, and one far outside.
    for (int index : {-1, 3, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(tile->getISitePtr(index), nullptr);
        EXPECT_EQ(tile->getChannel(index), -1);
        // Arbitrary start values: a failed getDateTime must leave its output arguments untouched.
        int date = 7, time = 8;
        EXPECT_FALSE(tile->getDateTime(date, time, index));
        EXPECT_EQ(date, 7);
        EXPECT_EQ(time, 8);
        QDateTime when;
        EXPECT_FALSE(tile->getDateTime(when, index));
    }
    EXPECT_FLOAT_EQ(tile->getHeightRatio(), -1.0f);
    tile->setHeightRatio(0.75f);
    EXPECT_FLOAT_EQ(tile->getHeightRatio(), 0.75f);
}

TEST(TileFactory, LargeScreenFlagRaisesTheMainStreamSize)
{
    struct Case {
        bool large;
        int width, height;
        bool expected;
    };
    // Both sides must exceed the limit, 640x480 normally and 1280x800 with the large flag; being
    // equal on one side is not enough. 1000x700 passes the normal limit, so the last case shows
    // that the flag replaces that limit.
    const Case cases[] = {
        {false, 641, 481, true},  {false, 640, 481, false}, {false, 641, 480, false},
        {true, 1281, 801, true},  {true, 1280, 801, false}, {true, 1281, 800, false},
        {true, 1000, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.large << " " << c.width << "x" << c.height);
        TilePtr tile = makeTile(nullptr, nullptr, 1, c.large);
        auto* widget = dynamic_cast<QWidget*>(tile.get());
        widget->resize(c.width, c.height);
        EXPECT_EQ(tile->checkMainStream(false), c.expected);
        // A hidden tile counts as small when only visible tiles are asked about.
        EXPECT_FALSE(tile->checkMainStream(true));
    }
}

TEST(TileFactory, AutomaticStreamFollowsTheStreamSetting)
{
    ConfigGuard guard;
    // The setting is changed before each tile is built, so this covers new tiles and not a change
    // during a tile's life.
    configuration.STREAM_TYPE = 0;
    EXPECT_TRUE(makeTile()->isAutoStream());
    configuration.STREAM_TYPE = 1;
    EXPECT_FALSE(makeTile()->isAutoStream());
}

TEST(TileConnections, TabAndMainWindowReceiveTheTilesSignals)
{
    FakeTab tab;
    FakeMain main;
    TilePtr tile = makeTile(&tab, &main);
    auto* nd = dynamic_cast<NDWidget*>(tile.get());
    ASSERT_NE(nd, nullptr);

    tile->setEndOfData(true);
    tile->slotCloseClicked();
    tile->slotPanelClicked();
    // Stops the test here on a wrong count, because the lines below index the list.
    ASSERT_EQ(tab.calls.size(), 3);
    EXPECT_EQ(tab.calls[0].slot, "endOfData");
    EXPECT_EQ(tab.calls[0].tile, tile.get());
    EXPECT_TRUE(tab.calls[0].flag);
    EXPECT_EQ(tab.calls[1].slot, "close");
    EXPECT_EQ(tab.calls[1].tile, tile.get());
    EXPECT_EQ(tab.calls[2].slot, "press");

    tile->slotCaptureClicked();
    EXPECT_EQ(main.lastTab, &tab);
    EXPECT_EQ(main.lastTile, tile.get());
    tile->slotPrintClicked();
    emit nd->signalRW();
    emit nd->signalFF();
    emit nd->signalBFrame();
    emit nd->signalFFrame();
    emit nd->signalPlay();
    emit nd->signalPause();
    emit nd->signalBack10Sec();
    emit nd->signalFwd10Sec();
    emit nd->signalVideoRec();
    // The list also fixes the order and the mapping of signals to slots: signalFF arrives as FW,
    // and signalPlay and signalPause both arrive as PauseContinue, hence the two entries.
    EXPECT_EQ(main.calls, (QStringList{"Capture", "Print", "RW", "FW", "BFrame", "FFrame", "PauseContinue",
                                       "PauseContinue", "Back10", "Fwd10", "Export"}));
}

TEST(TileConnections, ParentsWithoutTheSlotsGetNoConnectionAndAWarningPerMiss)
{
    g_messages.clear();
    std::vector<TileConnections::Miss> misses;
    // The observer is set before the tile exists because the tile connects itself while being
    // built. The setter returns the former observer, which is kept for restoring.
    TileConnections::MissObserver before =
        TileConnections::setMissObserver([&](const TileConnections::Miss& m) { misses.push_back(m); });
    QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    {
        // The inner scope destroys the widgets while the handler is still installed, so messages
        // from their destruction are collected too. The bars and the tile are declared after their
        // parents and therefore go first.
        QWidget plainParent;
        QMainWindow plainMain;
        TilePtr tile = makeTile(&plainParent, &plainMain);
        tile->setEndOfData(true);
        tile->slotCaptureClicked();
        // A bar under a widget that is no tile connects nothing either, and misses nothing: its
        // signals wait for a tile to connect them.
        UCScreenMenu bar(&plainParent);
        bar.setMenuVisible(true);
        bar.setFunctionStatus(UCScreenMenu::FUNC_DZOOM, true);
        UCScreenMenuSub playbackBar(&plainParent);
        for (QPushButton* button : playbackBar.findChildren<QPushButton*>())
            button->click();
    }
    qInstallMessageHandler(previous);
    // The observer holds a reference to the local vector, so it has to be taken out before the
    // test returns.
    TileConnections::setMissObserver(before);

    // Looks for a miss by receiver class and slot signature, the latter written without the method
    // code that the SLOT macro puts in front.
    auto missed = [&](const char* receiverClass, const char* slot) {
        for (const TileConnections::Miss& m : misses)
            if (m.receiverClass == receiverClass && m.slot == slot)
                return true;
        return false;
    };
    EXPECT_TRUE(missed("QWidget", "slotDPWidgetResized(QPoint,IDPWidget*)"));
    EXPECT_TRUE(missed("QWidget", "slotCloseClicked(IDPWidget*)"));
    EXPECT_TRUE(missed("QMainWindow", "slotPBRW()"));
    EXPECT_TRUE(missed("QMainWindow", "slotCaptureClicked(QWidget*,IDPWidget*)"));
    EXPECT_FALSE(missed("QWidget", "slotZoomClicked(bool)"));
    EXPECT_FALSE(missed("QWidget", "slotPlayback(bool)"));
    // Known absent slots are reported to the observer but not logged, so they are left out of the
    // expected count: three misses with one of them known absent would mean two messages.
    int logged = 0;
    for (const TileConnections::Miss& m : misses)
        logged += TileConnections::isKnownAbsent(m.slot) ? 0 : 1;
    EXPECT_EQ(g_messages.size(), logged) << g_messages.join("\n").toStdString();
    for (const QString& text : g_messages)
        EXPECT_TRUE(text.startsWith(QLatin1String(TileConnections::kMissPrefix))) << text.toStdString();
    EXPECT_TRUE(g_messages.join("\n").contains("QMainWindow::slotPBRW() for signalRW()"))
        << g_messages.join("\n").toStdString();
}

TEST(TileConnections, KnownAbsentSlotsAreReportedButNotLogged)
{
    g_messages.clear();
    std::vector<QByteArray> seen;
    TileConnections::MissObserver before =
        TileConnections::setMissObserver([&](const TileConnections::Miss& m) { seen.push_back(m.slot); });
    QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    QObject sender;
    QObject receiver;
    // Three outcomes: a known absent slot fails and reaches the observer, a null receiver fails
    // without a report, and a declared slot connects. One entry in seen is therefore expected, and
    // no message.
    EXPECT_FALSE(TileConnections::connectIfDeclared(&sender, SIGNAL(destroyed()), &receiver,
                                                    SLOT(slotTovakDeviceDetailOpen(QString))));
    EXPECT_FALSE(TileConnections::connectIfDeclared(&sender, SIGNAL(destroyed()), nullptr, SLOT(deleteLater())));
    EXPECT_TRUE(TileConnections::connectIfDeclared(&sender, SIGNAL(destroyed()), &receiver, SLOT(deleteLater())));
    qInstallMessageHandler(previous);
    TileConnections::setMissObserver(before);
    EXPECT_EQ(seen, std::vector<QByteArray>{"slotTovakDeviceDetailOpen(QString)"});
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join("\n").toStdString();
}
