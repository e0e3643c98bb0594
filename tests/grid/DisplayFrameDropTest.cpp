// Drops onto a display tab, as hand-built event sequences (enter, move, drop): texts from outside
// become queued open requests by kind and right, a view dragged inside the tab moves to a cell or
// a new row or column, a view from another tab opens nothing, and a tab being torn down takes
// nothing.
#include "LayoutFrameFixture.h"

#include <QDragEnterEvent>
#include <QPointer>
#include <QSignalSpy>

using namespace DisplayFrameFixtures;

namespace {

using Kind = CDropText::Item::KIND;

// The event sequence a drag over the widget and a drop at the point deliver.
void dropOn(QWidget* target, const QString& text, QPoint at)
{
    // The three events carry a plain pointer to this stack object, which Qt neither copies nor
    // owns. That holds because sendEvent returns after the handler has run, so whatever the target
    // keeps for later must be taken out of the mime data before the drop returns.
    QMimeData mime;
    mime.setText(text);
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The enter has to come first: Qt delivers the moves and the drop of a drag on the strength of
    // the enter that was accepted before them.
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Spies on every request a drop may queue.
struct Requests
{
    // A spy records from its construction on, and at the moment of emission. So build this before
    // the drop, and a request counts even when the slot that would open it is queued or
    // disconnected. Building a new one for each case starts the counts at zero again.
    explicit Requests(UCDisplayFrame* tab)
        : site(tab, &UCDisplayFrame::signalCreateSiteItem), sitePB(tab, &UCDisplayFrame::signalCreateSiteItemPB),
          channel(tab, &UCDisplayFrame::signalCreateChannelItem),
          channelPB(tab, &UCDisplayFrame::signalCreateChannelItemPB),
          favorite(tab, &UCDisplayFrame::signalCreateFavoriteChannelItem),
          file(tab, &UCDisplayFrame::signalCreateFileItem), loading(tab, &UCDisplayFrame::signalLoadingDialogOpen)
    {
    }
    // Leaves out the loading signal, which asks for the wait dialog and opens no item; tests check
    // it on its own.
    int total() const
    {
        return site.size() + sitePB.size() + channel.size() + channelPB.size() + favorite.size() + file.size();
    }
    QSignalSpy site, sitePB, channel, channelPB, favorite, file, loading;
};

} // namespace

TEST(DropText, ItemsAreReadByKindAndMalformedOnesAreLeftOut)
{
    // The kinds cover the whole parse result, while the other fields describe its first item.
    // Which of them are compared depends on that item: path and channels for a file; channel, date
    // and time for the rest. The -1 channel in the file rows is therefore never checked.
    struct Case {
        const char* text;
        QList<Kind> kinds;
        unsigned long long id;  // of the first item
        int channel;
        int date;
        int time;
        const char* path;
        int channels;
    };
    // The fourth field picks the kind: -1 is the whole site, 0 or more a channel, and -5 is
    // refused. A DATE tail turns the same two into their PB kinds, with date and time read as
    // plain decimals: 134500 stays 134500. The largest id, 2^64 - 1, must survive, so ids can't
    // pass through a signed type. A path ending in .ssf asks for 1 channel, a folder for 16.
    const Case cases[] = {
        {"SITE:7:x:-1", {Kind::SITE}, 7, -1, 0, 0, "", 0},
        {"SITE:7:x:3", {Kind::CHANNEL}, 7, 3, 0, 0, "", 0},
        {"SITE:7:x:-1:DATE:20240131:x:134500", {Kind::SITE_PB}, 7, -1, 20240131, 134500, "", 0},
        {"SITE:7:x:2:DATE:20240131:x:134500", {Kind::CHANNEL_PB}, 7, 2, 20240131, 134500, "", 0},
        // Empty parts are dropped before the fields are counted.
        {"SITE::7::x::2", {Kind::CHANNEL}, 7, 2, 0, 0, "", 0},
        {"SITE:18446744073709551615:x:0", {Kind::CHANNEL}, 18446744073709551615ull, 0, 0, 0, "", 0},
        {"FAVORITE:9:x:4", {Kind::FAVORITE}, 9, 4, 0, 0, "", 0},
        {"FAVORITE_SITE:9:x:4", {Kind::FAVORITE}, 9, 4, 0, 0, "", 0},
        {"file:///backup/site/20240115", {Kind::FILE}, 0, -1, 0, 0, "/backup/site/20240115", 16},
        {"file:///backup/a%20b/093000_00_D.ssf", {Kind::FILE}, 0, -1, 0, 0, "/backup/a b/093000_00_D.ssf", 1},
        {"SITE:7:x:-1;;SITE:8:x:2;", {Kind::SITE, Kind::CHANNEL}, 7, -1, 0, 0, "", 0},
        {"ROW:1:COL:2;SITE:7:x:-1", {Kind::SITE}, 7, -1, 0, 0, "", 0},
        // Malformed or unknown: nothing.
        {"", {}, 0, 0, 0, 0, "", 0},
        {";;;", {}, 0, 0, 0, 0, "", 0},
        {"SITE:7", {}, 0, 0, 0, 0, "", 0},
        {"SITE:7:x", {}, 0, 0, 0, 0, "", 0},
        {"SITE:seven:x:1", {}, 0, 0, 0, 0, "", 0},
        {"SITE:7:x:one", {}, 0, 0, 0, 0, "", 0},
        {"SITE:7:x:-5", {}, 0, 0, 0, 0, "", 0},
        {"SITE:7:x:1:DATE:20240131", {}, 0, 0, 0, 0, "", 0},
        {"SITE:7:x:1:DATE:20240131:x:later", {}, 0, 0, 0, 0, "", 0},
        {"FAVORITE:9", {}, 0, 0, 0, 0, "", 0},
        {"site:7:x:1", {}, 0, 0, 0, 0, "", 0},
        {"file://server/share/x.ssf", {}, 0, 0, 0, 0, "", 0},
        {"file:relative/x.ssf", {}, 0, 0, 0, 0, "", 0},
        {"ROW:1:COL:2:SITE:3:CHANNEL:0", {}, 0, 0, 0, 0, "", 0},
        {"\x01\x02:\xff", {}, 0, 0, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Latin-1 maps each byte to one character, so the row with \xff reaches the parser as real
        // characters instead of failing in the conversion.
        const QList<CDropText::Item> items = CDropText::parse(QString::fromLatin1(c.text));
        QList<Kind> kinds;
        for (const auto& item : items)
            kinds << item.kind;
        // This check doesn't stop the case when it fails, so the emptiness test below must stand
        // before first(), which is undefined on an empty list.
        EXPECT_EQ(kinds, c.kinds);
        if (items.isEmpty())
            continue;
        const auto& first = items.first();
        EXPECT_EQ(first.id, c.id);
        if (first.kind == Kind::FILE) {
            EXPECT_EQ(first.path, QString::fromUtf8(c.path));
            EXPECT_EQ(first.channels, c.channels);
            EXPECT_EQ(first.right, 0);
        } else {
            EXPECT_EQ(first.channel, c.channel);
            EXPECT_EQ(first.date, c.date);
            EXPECT_EQ(first.time, c.time);
            // The right travels with the item, and playback items ask for the live right just as
            // live ones do. Files carry 0, so the permission mask doesn't matter to them.
            EXPECT_EQ(first.right, first.kind == Kind::FAVORITE ? int(CConfiguration::PERM_FAVORITE)
                                                                 : int(CConfiguration::PERM_LIVE));
        }
    }
}

TEST(DropText, FileManagersUrlsAreTakenWholeAndLinesPartTextItems)
{
    // Several file URLs one per line, as file managers write their text.
    const QList<CDropText::Item> lines =
        CDropText::parse(QStringLiteral("file:///rec/a.ssf\r\nfile:///rec/b\nSITE:7:x:-1"));
    // Three items also show that "\r\n" parts lines without leaving a "\r" on the path or an empty
    // item between. The check is fatal because the indexes below rely on it.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].path, "/rec/a.ssf");
    EXPECT_EQ(lines[1].path, "/rec/b");
    EXPECT_EQ(lines[2].kind, Kind::SITE);

    // Paths with characters the text form would part or read as a URL's own.
    const QStringList paths = {QStringLiteral("/rec/day;2/x.ssf"), QStringLiteral("/rec/cam #1/100%"),
                               QStringLiteral("/rec/what?/b")};
    QMimeData mime;
    // fromLocalFile keeps '#', '?' and '%' as parts of the path, so toLocalFile can give the same
    // path back. Written as plain text, "/rec/day;2/x.ssf" would be parted at the semicolon.
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    urls << QUrl(QStringLiteral("https://example.invalid/x.ssf"));
    mime.setUrls(urls);
    // The text a source writes beside its URLs: its files again, and a site.
    mime.setText(QStringLiteral("file:///rec/day;SITE:7:x:-1"));
    const QList<CDropText::Item> items = CDropText::items(mime);
    // Four URLs and two text items give four results: the three local files, then the site from
    // the text. The https URL is dropped although it ends in .ssf, and the text's own file item is
    // skipped because the URL list already supplies the files.
    ASSERT_EQ(items.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].kind, Kind::FILE);
        EXPECT_EQ(items[i].path, paths[i]);
    }
    EXPECT_EQ(items[0].channels, 1);
    EXPECT_EQ(items[1].channels, 16);
    EXPECT_EQ(items[3].kind, Kind::SITE);
}

// A view's drag text may go on after the column with its site and channel, and that tail is
// ignored here. CDropText::parse finds no item in the same text, which is why such a drag can move
// a view but never open one.
TEST(DropText, MoveTextsNameTheSourceCell)
{
    struct Case {
        const char* text;
        bool ok;
        int row;
        int col;
    };
    const Case cases[] = {
        {"ROW:1:COL:2", true, 1, 2},
        {"ROW:0:COL:3:SITE:18446744073709551615:CHANNEL:5", true, 0, 3},
        {"ROW:1:COL", false, 0, 0},
        {"ROW:x:COL:2", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The presets are values no row expects, so a successful parse that forgot to write one of
        // them would show. What a failed parse leaves in them is not checked.
        int row = -9;
        int col = -9;
        EXPECT_EQ(CDropText::parseMoveText(QString::fromLatin1(c.text), row, col), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.text;
            EXPECT_EQ(col, c.col) << c.text;
        }
    }
}

TEST_F(LayoutTest, OutsideDropsQueueOneRequestPerItemWhileTheRightsAllow)
{
    // Items are handled in order and the first one without its right ends the drop. With the live
    // right alone, "FAVORITE, SITE" queues nothing, though the site would be allowed, while "SITE,
    // FAVORITE" queues one request. Both show a single refusal, and a refusal also keeps the wait
    // dialog from being asked for, even when a request was queued before it.
    struct Case {
        const char* what;
        int rights;
        const char* text;
        int requests;   // queued in all
        int refusals;   // permission dialogs shown
        bool loading;   // the wait dialog asked to open
    };
    const int live = CConfiguration::PERM_LIVE;
    const int favorite = CConfiguration::PERM_FAVORITE;
    // The requests are only looked at, not opened (the permission dialogs run event loops).
    QObject::disconnect(tab.get(), &UCDisplayFrame::signalCreateFileItem, tab.get(), nullptr);
    const Case cases[] = {
        {"two sites", live, "SITE:7:x:-1;SITE:8:x:2:DATE:20240131:x:134500", 2, 0, true},
        {"a favourite without its right stops before the site", live, "FAVORITE:1:x:0;SITE:7:x:-1", 0, 1, false},
        {"a site, then a favourite without its right", live, "SITE:7:x:-1;FAVORITE:1:x:0", 1, 1, false},
        {"no live right", 0, "SITE:7:x:-1", 0, 1, false},
        {"favourites with their right", live | favorite, "FAVORITE:1:x:0;FAVORITE_SITE:2:x:1", 2, 0, true},
        {"a file needs no right", 0, "file:///nowhere/093000_00_D.ssf", 1, 0, true},
        {"a view of another tab", live, "ROW:0:COL:1:SITE:3:CHANNEL:0", 0, 0, false},
        {"malformed", live | favorite, "SITE:;FAVORITE:2;garbage:::", 0, 0, false},
        {"empty", live, "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configuration.permissionMask = c.rights;
        Requests seen(tab.get());
        // Must exist before the events are processed: the permission dialog runs its own event
        // loop and would hold the test until somebody answered it.
        BoxAnswerer answerer(QMessageBox::Ok);
        dropOn(tab.get(), QString::fromLatin1(c.text), QPoint(321, 123));
        // A refusal is told once the drop has returned.
        EXPECT_EQ(answerer.answers, 0);
        // Delivers the refusal that the drop posted. Showing the dialog inside the drop handler
        // would block the drag's source until it was closed.
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.total(), c.requests);
        EXPECT_EQ(answerer.answers, c.refusals);
        if (c.refusals) {
            EXPECT_EQ(answerer.text, "Access is denied. You do not have permission.");
        }
        EXPECT_EQ(seen.loading.size(), c.loading ? 1 : 0);
        EXPECT_EQ(tab->mWidgetList.size(), 0);
    }
}

TEST_F(LayoutTest, TheFirstRequestGoesToTheDropPointAndTheOthersToTheFirstFreeCell)
{
    configuration.permissionMask = CConfiguration::PERM_LIVE;
    QObject::disconnect(tab.get(), &UCDisplayFrame::signalCreateFileItem, tab.get(), nullptr);
    Requests seen(tab.get());
    dropOn(tab.get(), QStringLiteral("SITE:7:x:-1;SITE:7:x:2:DATE:20240131:x:134500;file:///f/1.ssf"),
           QPoint(321, 123));
    // A point of (-1, -1) in the later requests means that no place was chosen. The argument order
    // differs by signal: a site has id and point; a playback channel has id, channel, point, date
    // and time; a file has id, point, path, start and channel count.
    ASSERT_EQ(seen.site.size(), 1);
    EXPECT_EQ(seen.site[0][0].toULongLong(), 7u);
    EXPECT_EQ(seen.site[0][1].toPoint(), QPoint(321, 123));
    ASSERT_EQ(seen.channelPB.size(), 1);
    EXPECT_EQ(seen.channelPB[0][0].toULongLong(), 7u);
    EXPECT_EQ(seen.channelPB[0][1].toInt(), 2);
    EXPECT_EQ(seen.channelPB[0][2].toPoint(), QPoint(-1, -1));
    EXPECT_EQ(seen.channelPB[0][3].toInt(), 20240131);
    EXPECT_EQ(seen.channelPB[0][4].toInt(), 134500);
    ASSERT_EQ(seen.file.size(), 1);
    EXPECT_EQ(seen.file[0][0].toULongLong(), 0u);
    EXPECT_EQ(seen.file[0][1].toPoint(), QPoint(-1, -1));
    EXPECT_EQ(seen.file[0][2].toString(), "/f/1.ssf");
    // The dropped text gives a file no time, so its request carries this fixed early start. The
    // channel count after it is 1 because the path ends in .ssf.
    EXPECT_EQ(seen.file[0][3].toDateTime(), QDateTime(QDate(2010, 1, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(seen.file[0][4].toInt(), 1);
}

TEST_F(LayoutTest, AFolderDroppedFromAFileBrowserOpensInTheTab)
{
    const QString folder = twoSizeFolder();
    // Taken before anything opens, so that the comparison after closeAll shows that the threads
    // the sites started have ended by the time it returns.
    const int before = CThreadLedger::running();
    QSignalSpy opened(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);
    dropOn(tab.get(), QUrl::fromLocalFile(folder).toString(), QPoint(500, 400));
    // Queued: the drop has returned before anything opens.
    EXPECT_TRUE(tab->mWidgetList.isEmpty());
    // The file signal keeps its connection to the tab in this test, so the open really runs, from
    // the event loop. Waiting for the tab's own signal avoids counting views while they are still
    // being added.
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    // A folder asks for the most channels a folder drop opens.
    EXPECT_EQ(tab->mWidgetList.size(), 16);
    EXPECT_TRUE(gridConsistent(grid()));
    tab->closeAll();
    EXPECT_EQ(CThreadLedger::running(), before);
}

TEST_F(LayoutTest, ADragOverTheTabEndsPopUpAndFullScreenAndShowsTheDropGrid)
{
    const QList<IDPWidget*> views = placeViews(2);
    // Pixel (3, 3) lies in the grid's margin, where no view covers the tab's own painting.
    // Grabbing renders the tab afresh, so the result doesn't depend on a pending repaint.
    auto margin = [this] { return tab->grab().toImage().pixel(3, 3); };
    margin(); // the first grab polishes the tab
    const QRgb plain = margin();
    // The state is kept twice, as a flag in the view and as a pointer in the tab, so both are set
    // here and both are checked after the enter.
    views[0]->setFullScreen(true, QRect(0, 0, 1000, 800));
    tab->mFullScreenWidget = views[0];
    views[1]->setPopScreen(true, QRect(0, 0, 500, 400));
    tab->mPopupWidget = views[1];
    QMimeData mime;
    mime.setText(QStringLiteral("SITE:7:x:-1"));
    // Two actions are offered so that the tab has to choose the move itself; with a single one,
    // the checks on dropAction would prove little.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(10, 10), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tab.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    EXPECT_FALSE(views[0]->isFullScreen());
    EXPECT_FALSE(views[1]->isPopScreen());
    EXPECT_EQ(tab->mFullScreenWidget, nullptr);
    EXPECT_EQ(tab->mPopupWidget, nullptr);
    EXPECT_EQ(tab->cursor().shape(), Qt::ClosedHandCursor);

    QDragMoveEvent move(centre(views[1]), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tab.get(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    // The margins of the grid are hatched while the drag is over the tab, plain once it left.
    EXPECT_NE(margin(), plain);
    QDragLeaveEvent leave;
    QApplication::sendEvent(tab.get(), &leave);
    EXPECT_EQ(margin(), plain);
}

TEST_F(LayoutTest, AViewDraggedInsideTheTabMovesByWhereItIsDropped)
{
    // Views 0 1 / 2 3 in a 2 x 2 grid; view 0 is dragged.
    struct Case {
        // In the expected cells, "/" parts rows, "." is an empty cell and the leading number is
        // the view's index. Dropping on the left edge of view 2 inserts a column before it: view 0
        // lands there in the lower row, its old cell stays empty, and the upper row reads ". . 1".
        // A vacated column or row stays while another view still stands in it.
        const char* what;
        int onto;      // view under the drop
        QPointF at;    // where in that view's cell, as fractions of its slot
        const char* cells;
    };
    const Case cases[] = {
        {"onto a cell: the two swap", 3, {0.5, 0.5}, "3:1x1 1:1x1 / 2:1x1 0:1x1"},
        {"right edge of the last column: a new last column", 1, {0.97, 0.5}, ". 1:1x1 0:1x1 / 2:1x1 3:1x1 ."},
        {"bottom edge of the last row: a new last row", 2, {0.5, 0.97}, ". 1:1x1 / 2:1x1 3:1x1 / 0:1x1 ."},
        {"left edge: a column before", 2, {0.03, 0.5}, ". . 1:1x1 / 0:1x1 2:1x1 3:1x1"},
        {"top edge: a row before", 1, {0.5, 0.03}, ". 0:1x1 / . 1:1x1 / 2:1x1 3:1x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reshapes the grid, so it starts from four new views. The fatal check on their
        // cells keeps a wrong start from passing as a wrong move.
        tab->closeAll();
        const QList<IDPWidget*> views = placeViews(4);
        ASSERT_EQ(cells(views), "0:1x1 1:1x1 / 2:1x1 3:1x1");
        // The drop point is worked out from the laid-out size, so the edge cases hold for whatever
        // cell size the tab's dimensions give.
        const QRect target = views[c.onto]->geometry();
        const QPoint at(target.x() + int(c.at.x() * target.width()), target.y() + int(c.at.y() * target.height()));
        EXPECT_EQ(dragViewTo(views[0], at), "ROW:0:COL:0");
        EXPECT_EQ(cells(views), c.cells);
        EXPECT_TRUE(gridConsistent(grid()));
        // And every view has gone where its cell is.
        for (int r = 0; r < grid()->mRowCount; ++r)
            for (int col = 0; col < grid()->mColumnCount; ++col)
                if (IGridView* v = grid()->getWidget(r, col)) {
                    EXPECT_EQ(v->geometry(), grid()->getCell(r, col)->mRect) << r << "," << col;
                }
        // The drag took the release: the Delete key works again, nothing is left to drag.
        EXPECT_TRUE(frame->mDeleteShortcut->isEnabled());
        EXPECT_EQ(frame->mDragWidget, nullptr);
        EXPECT_FALSE(frame->mIsPressed);
    }
}

TEST_F(LayoutTest, AViewMovedWhileItIsDraggedIsTheOneThatMoves)
{
    const QList<IDPWidget*> views = placeViews(4);
    ASSERT_EQ(cells(views), "0:1x1 1:1x1 / 2:1x1 3:1x1");
    // A sequence step while the drag runs: views 0 and 1 change places.
    const QString text = dragViewTo(views[0], centre(views[3]), [&] {
        // This runs after the drag text was written and before the drop, so the text still says
        // row 0, column 0, where view 1 now stands.
        grid()->changeWidget(frame->mAnimationGroup, 0, 0, 0, 1);
        finish();
    });
    EXPECT_EQ(text, "ROW:0:COL:0");
    // After the swap the grid is "1 0 / 2 3", and dropping view 0 on view 3 gives "1 3 / 2 0". Had
    // the move gone by the cell named in the text, view 1 would have moved instead, giving "3 0 /
    // 2 1".
    EXPECT_EQ(cells(views), "1:1x1 3:1x1 / 2:1x1 0:1x1");
    EXPECT_TRUE(gridConsistent(grid()));
}

TEST_F(LayoutTest, AViewFromAnotherTabOpensNothingInEitherTab)
{
    // Both rights are granted, so the missing requests can't be put down to a refused permission.
    configuration.permissionMask = CConfiguration::PERM_LIVE | CConfiguration::PERM_FAVORITE;
    const QList<IDPWidget*> views = placeViews(2, true);
    LayoutFrame other;
    other.mSiteCloseWaitMs = 0;
    other.resize(800, 600);
    Requests seen(&other);
    // The events for the other tab are sent from inside the hook because the mime data belongs to
    // the QDrag and can't be relied on once the drag is over.
    frame->onDrag = [&](QDrag* drag) {
        QDragEnterEvent enter(QPoint(100, 100), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&other, &enter);
        QDropEvent drop(QPointF(100, 100), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&other, &drop);
    };
    const QPoint from = centre(views[1]);
    press(from, Qt::LeftButton, dynamic_cast<QWidget*>(views[1]));
    // A held move becomes a drag once it reaches the start distance; three pixels more leave no
    // doubt about the threshold.
    moveHeld(from + QPoint(0, QApplication::startDragDistance() + 3));
    ASSERT_EQ(frame->drags, 1);
    EXPECT_EQ(frame->dragText, "ROW:1:COL:0:SITE:101:CHANNEL:0");
    EXPECT_EQ(frame->dragPixmap, dynamic_cast<QWidget*>(views[1])->size());
    EXPECT_EQ(frame->dragHotSpot, QPoint(frame->dragPixmap.width() / 2, frame->dragPixmap.height() / 2));
    EXPECT_EQ(seen.total(), 0);
    EXPECT_EQ(seen.loading.size(), 0);
    EXPECT_TRUE(other.mWidgetList.isEmpty());
    EXPECT_EQ(cells(views), "0:1x1 / 1:1x1");
}

TEST_F(LayoutTest, AFixedTabTakesNoDrop)
{
    // With the live right set and a file that needs none, both items would be queued on an
    // ordinary tab, so the fixed type alone accounts for the silence.
    configuration.permissionMask = CConfiguration::PERM_LIVE;
    tab->setFrameType(UCDisplayFrame::FRAME_TYPE_FIXED);
    Requests seen(tab.get());
    dropOn(tab.get(), QStringLiteral("SITE:7:x:-1;file:///f/1.ssf"), QPoint(10, 10));
    EXPECT_EQ(seen.total(), 0);
    EXPECT_EQ(seen.loading.size(), 0);
}

TEST_F(LayoutTest, ATabTornDownTakesNoDropAndOpensNoQueuedRequest)
{
    const QString folder = twoSizeFolder();
    const int before = CThreadLedger::running();
    // A request queued, then the tab closed before it is delivered.
    QPointer<LayoutFrame> closing = new LayoutFrame;
    closing->mSiteCloseWaitMs = 0;
    closing->resize(800, 600);
    dropOn(closing.data(), QUrl::fromLocalFile(folder).toString(), QPoint(10, 10));
    closing->close();
    // Closing takes the layout away at once, while the object itself lives on until its deferred
    // deletion. Handlers running in between must cope with a tab that has no grid layout.
    EXPECT_EQ(closing->layout(), nullptr);

    // Drags reaching the closed tab before it is deleted are refused and change nothing.
    Requests seen(closing.data());
    QMimeData mime;
    mime.setText(QUrl::fromLocalFile(folder).toString());
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(closing.data(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(closing.data(), &drop);
    EXPECT_EQ(seen.total(), 0);

    // The order matters. This pass delivers the queued open request while the closed tab still
    // exists, so the tab has to ignore it. Deferred deletions must then be sent explicitly, since
    // processEvents leaves them alone when no event loop is running. The last pass handles
    // whatever the deletion posted before the threads are counted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(CThreadLedger::running(), before);
}
