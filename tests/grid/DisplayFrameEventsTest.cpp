// Event and metadata records, and what the display tab does with the events, channel errors
// and analysis events it gets: on the GUI thread only, into the views and the metadata and AI
// databases (read back from the files), broken records dropped with a log line, floods bounded.
#include "RecorderTabFixture.h"

#include "DBItems.h"
#include "EVENTDATA.h"
#include "GridCircleWidget.h"
#include "NDWidget.h"
#include "TOVDATA.h"
#include "UCInfoPanel.h"
#include "UCUtility.h"

#include <QMetaMethod>
#include <QRegularExpression>

#include <atomic>
#include <mutex>
#include <cmath>
#include <thread>

using namespace DisplayFrameFixtures;

namespace {

const QPoint kNoPoint(-1, -1);

// avg, max and min come from the caller so a test can recognise its own reading; the rest is
// fixed. The 37.9 is chosen so that the stored row shows what happens to the fraction: the
// thm_value column holds 37, cut off and not rounded to 38.
METADATA_ITEM thermalReading(float avg, float max, float min)
{
    METADATA_ITEM item;
    item.block1[METADATA_ITEM::THERMAL_REGION].i = 4;
    item.block1[METADATA_ITEM::THERMAL_TYPE].i = 2;
    item.block2[METADATA_ITEM::THERMAL_STATUS].i = 1;
    item.block2[METADATA_ITEM::THERMAL_VALUE].f = 37.9f;
    item.block2[METADATA_ITEM::THERMAL_MAX].f = max;
    item.block2[METADATA_ITEM::THERMAL_MIN].f = min;
    item.block2[METADATA_ITEM::THERMAL_AVG].f = avg;
    return item;
}

// A metadata event of site 7 as its recorder reports it.
EVENTDATA metadataEvent(int code, int channel)
{
    EVENTDATA e;
    e.siteId = 7;
    e.dataType = EVENTDATA::DATA_METADATA;
    e.eventCode = code;
    e.channel = channel;
    e.siteAddress = "10.0.0.7";
    e.siteMac = "00:1a:2b:3c:4d:5e"; // the row has it in capitals
    e.xml.name = "Roof";
    e.xml.port = 9000;
    e.xml.totalCamera = 2;
    return e;
}

// With the default dataType of 1 an event changes both the text and the alarm state of a view. The
// table in EventsMarkTheLiveViewsOfTheirChannel also passes 0, where MOTION_ON sets the alarm but
// leaves the text empty.
EVENTDATA eventOf(int code, int channel, int dataType = 1)
{
    EVENTDATA e;
    e.siteId = 7;
    e.dataType = dataType;
    e.eventCode = code;
    e.channel = channel;
    return e;
}

// Messages the program logs while a test runs.
class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Answers a copy and leaves the lines in place, so a later call returns the earlier lines
    // again. Callers that want only the new ones must skip the old, as the flood test does with
    // mid(2).
    QStringList taken()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return lines();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        // Messages can come from a site's thread while the test reads them on its own, so both
        // sides take the same lock.
        std::lock_guard<std::mutex> lock(mutex());
        lines() << text;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    QtMessageHandler previous;
};

// Answers an empty text when the view is not an NDWidget, when it has no panel, and when the panel
// has no such text. A test that must tell these apart has to look at infoPanel() itself.
QString infoText(IDPWidget* view, UCInfoPanel::INFO_TEXT_TYPE type)
{
    auto* tile = dynamic_cast<NDWidget*>(view);
    return tile && tile->infoPanel() ? tile->infoPanel()->textInfo(type) : QString();
}

} // namespace

TEST(EventRecords, ADefaultRecordHasNoChannelNoCodeAndNoReadings)
{
    const EVENTDATA e;
    EXPECT_EQ(e.eventCode, -1);
    EXPECT_EQ(e.channel, -1);
    EXPECT_EQ(e.param1, -1);
    EXPECT_EQ(e.param2, -1);
    for (int v : e.values)
        EXPECT_EQ(v, -1);
    EXPECT_TRUE(e.xml.items.empty());
    // The indexes in block2 are read as int or float from the same slot, so a fresh item must
    // start with zeros and not with leftover memory.
    const METADATA_ITEM item;
    EXPECT_EQ(item.block2[METADATA_ITEM::GPS_LONGITUDE].i, 0);
    EXPECT_EQ(item.satellites, 0);
}

TEST(EventRecords, CopiesOwnTheirReadings)
{
    EVENTDATA source = metadataEvent(EVENTDATA::META_THERMAL, 1);
    for (int i = 0; i < 3; ++i)
        source.xml.items.push_back(thermalReading(20.0f + i, 30.0f, 10.0f));
    source.xml.items[1].label1 = "plate";

    {
        // Declared first and assigned afterwards so that the assignment operator runs; writing it
        // as one declaration would run the copy constructor instead.
        EVENTDATA copy;
        copy = source;
        ASSERT_EQ(copy.xml.items.size(), 3u);
        copy.xml.items[1].label1 = "changed";
        copy.xml.items[1].block2[METADATA_ITEM::THERMAL_AVG].f = -1.0f;
        copy.xml.items.pop_back();
    }
    // Checked after the copy was changed, shortened and destroyed, so storage shared between the
    // two records would show up here as a wrong size, label or value. Reading 1 was made with 20.0
    // + 1, hence 21.0 below.
    ASSERT_EQ(source.xml.items.size(), 3u);
    EXPECT_EQ(source.xml.items[1].label1, "plate");
    EXPECT_FLOAT_EQ(source.xml.items[1].block2[METADATA_ITEM::THERMAL_AVG].f, 21.0f);

    // The reference lets the record be assigned to itself without writing source = source, which
    // compilers may warn about.
    EVENTDATA& same = source;
    source = same;
    EXPECT_EQ(source.xml.items.size(), 3u) << "assigning a record to itself keeps its readings";

    source = EVENTDATA();
    EXPECT_TRUE(source.xml.items.empty()) << "assigning a fresh record empties the readings";
}

TEST_F(RecorderTabTest, MetadataFromASiteThreadReachesTheViewsAndTheDatabaseOnlyOnTheGuiThread)
{
    configuration.ENABLE_LIVE_META_DATA = true;
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    tab->slotCreateSiteItem(7, kNoPoint);
    RecorderSite* site = last();
    ASSERT_NE(site, nullptr);
    IDPWidget* other = tab->mWidgetList[0];
    IDPWidget* shown = tab->mWidgetList[1];
    // Both panels are opened, so the empty text expected later on the other view is not just the
    // result of a panel that was never asked for.
    other->slotInfoClicked(true);
    shown->slotInfoClicked(true);
    // The highest id before the event. Reading only rows after it keeps rows written by earlier
    // tests in the same database out of the comparison.
    const long long mark = SiteRows::lastId(SiteRows::metaPath(), "meta_thermal");

    site->post([](RecorderSite& s) {
        // The event lives on the stack of the site's thread and is gone when this function
        // returns, so the tab has to take its own copy inside the callback.
        EVENTDATA event = metadataEvent(EVENTDATA::META_THERMAL, 1);
        event.xml.items.push_back(thermalReading(30.5f, 41.0f, 12.25f));
        s.param.eventCallback(&event);
    });
    site->drain();
    // Handed over, not yet taken: nothing has touched a view or a database on the site's thread.
    EXPECT_EQ(tab->mSiteReports.size(), 1);
    EXPECT_TRUE(infoText(shown, UCInfoPanel::INFO_THERMAL_AVG).isEmpty());
    EXPECT_TRUE(SiteRows::rowsAfter(SiteRows::metaPath(), "meta_thermal", mark, "id").isEmpty());

    // The report is worked off by the event loop that runs during this wait. An empty queue shows
    // only that the report was taken out, so settle() follows before the views and rows are read.
    ASSERT_TRUE(waitFor([&] { return tab->mSiteReports.size() == 0; }));
    settle();
    EXPECT_EQ(infoText(shown, UCInfoPanel::INFO_THERMAL_AVG), QStringLiteral("30.5 'C"));
    EXPECT_EQ(infoText(shown, UCInfoPanel::INFO_THERMAL_MAX), QStringLiteral("41.0 'C"));
    EXPECT_TRUE(infoText(other, UCInfoPanel::INFO_THERMAL_AVG).isEmpty()) << "another channel";
    // The columns list avg, min, max while thermalReading() takes avg, max, min, so 30.5, 12.25
    // and 41.0 are in the right order. The MAC stays in small letters, as the event brought it,
    // and is not replaced by the spelling of the site's own row.
    EXPECT_EQ(SiteRows::rowsAfter(SiteRows::metaPath(), "meta_thermal", mark,
                                  "site_name, site_ip, site_mac, site_channel, site_port, site_totalcam, region_id, "
                                  "thm_type, thm_status, thm_value, thm_avg, thm_min, thm_max"),
              QStringList{QStringLiteral("Roof|10.0.0.7|00:1a:2b:3c:4d:5e|1|9000|2|4|2|1|37|30.5|12.25|41.0")});
}

TEST_F(RecorderTabTest, EachKindOfReadingWritesItsOwnRow)
{
    configuration.ENABLE_LIVE_META_DATA = true;
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    struct Case {
        const char* name;
        int code;
        std::function<void(METADATA_ITEM&)> fill;
        const char* table;
        const char* columns;
        QStringList rows;
        // True when the reading must also move the site's channels on the map data. The event
        // names channel 0 only, yet both channels of the site are expected to get the position
        // 37.5, 127.25.
        bool movesChannels;
    };
    const Case cases[] = {
        {"air quality", EVENTDATA::META_ENV_SENSOR,
         [](METADATA_ITEM& m) {
             // Each field gets its own index as value, 23 to 28, so two columns written in the
             // wrong order cannot go unnoticed.
             for (int i = METADATA_ITEM::ENV_TEMPERATURE; i <= METADATA_ITEM::ENV_PM10; ++i)
                 m.block2[i].f = float(i);
         },
         "meta_env_sensor", "temperature, humidity, tvoc, co2, pm2, pm10",
         {QStringLiteral("23.0|24.0|25.0|26.0|27.0|28.0")}, false},
        {"a position fix", EVENTDATA::META_GPS,
         [](METADATA_ITEM& m) {
             m.block2[METADATA_ITEM::GPS_VALID].i = 1;
             // Positions and speed are numbers a float holds exactly, so the text read back from
             // the database has no rounding digits.
             m.block2[METADATA_ITEM::GPS_LATITUDE].f = 37.5f;
             m.block2[METADATA_ITEM::GPS_LONGITUDE].f = 127.25f;
             m.block2[METADATA_ITEM::GPS_SPEED].f = 3.5f;
             m.positionTime = "12:00:01";
             m.satellites = 9;
         },
         "meta_gps", "gps_valid, gps_lat, gps_lng, gps_spd, gps_time, gps_sate_cnt",
         {QStringLiteral("1|37.5|127.25|3.5|12:00:01|9")}, true},
        {"no fix", EVENTDATA::META_GPS, [](METADATA_ITEM& m) { m.block2[METADATA_ITEM::GPS_LATITUDE].f = 1; },
         "meta_gps", "gps_valid", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the positions back to zero before each case. Without it the 37.5, 127.25 left by
        // the position fix would still be there when the case without a fix checks that nothing
        // moved.
        SiteRows::open(SiteRows::sitePath())->execDML("update channels set channel_lat = 0, channel_lng = 0;");
        const long long mark = SiteRows::lastId(SiteRows::metaPath(), c.table);
        TestFrame frame; // a tab of its own: one save per second and tab
        EVENTDATA event = metadataEvent(c.code, 0);
        METADATA_ITEM item;
        c.fill(item);
        event.xml.items.push_back(item);
        // No site is opened on this frame, so the rows must not depend on the tab holding the site
        // that sent the reading.
        frame.receiveEvent(&event);
        ASSERT_TRUE(waitFor([&] { return frame.mSiteReports.size() == 0; }));
        // The case without a fix sets a latitude but leaves GPS_VALID at zero. Its list of rows is
        // empty: a position that is not marked valid is neither stored nor copied to the channels.
        EXPECT_EQ(SiteRows::rowsAfter(SiteRows::metaPath(), c.table, mark, c.columns), c.rows);
        const QStringList channels =
            SiteRows::rowsAfter(SiteRows::sitePath(), "channels", 0, "channel_lat, channel_lng");
        EXPECT_EQ(channels, c.movesChannels ? QStringList({"37.5|127.25", "37.5|127.25"})
                                            : QStringList({"0.0|0.0", "0.0|0.0"}));
    }
}

TEST_F(RecorderTabTest, BrokenEventsAreDroppedWithALogLine)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 1);
    tab->slotCreateSiteItem(7, kNoPoint);
    IDPWidget* view = tab->mWidgetList[0];
    view->slotInfoClicked(true);
    const struct {
        const char* name;
        // Spoils one thing in a record that is otherwise sound, so the drop can only come from
        // that one thing. The text with a zero byte is built with its length of 3, since
        // std::string would stop at the zero otherwise.
        std::function<void(EVENTDATA&)> breakIt;
    } cases[] = {
        {"a site name that is not UTF-8", [](EVENTDATA& e) { e.siteName = "Ro\xff\xfe"; }},
        {"a cut character in a reading text", [](EVENTDATA& e) { e.xml.items[0].label1 = "\xe2\x82"; }},
        {"a zero byte in a text", [](EVENTDATA& e) { e.texts[3] = std::string("a\0b", 3); }},
        {"a text of 5000 bytes", [](EVENTDATA& e) { e.xml.text3.assign(5000, 'x'); }},
        {"channel 500", [](EVENTDATA& e) { e.channel = 500; }},
        {"a reading that is not a number",
         [](EVENTDATA& e) { e.xml.items[0].block2[METADATA_ITEM::THERMAL_AVG].f = std::nanf(""); }},
        {"65 readings",
         [](EVENTDATA& e) {
             // Copied out first, because assign() replaces the elements and must not be given a
             // reference to one of them.
             const METADATA_ITEM one = e.xml.items[0];
             e.xml.items.assign(65, one);
         }},
    };
    // The count doubles between log lines, so a flood of broken records does not flood the log.
    const int logged[] = {1, 1, 0, 1, 0, 0, 0};
    // Walks through logged in step with the cases. Drops 1, 2 and 4 give a line, drops 3, 5, 6 and
    // 7 give none, and the next line would come at 8. Adding or removing a case therefore means
    // changing the table of counts too.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so the number of lines below belongs to this one record.
        LogCapture log;
        EVENTDATA event = metadataEvent(EVENTDATA::META_THERMAL, 0);
        event.xml.items.push_back(thermalReading(30.5f, 41.0f, 12.25f));
        c.breakIt(event);
        tab->receiveEvent(&event);
        // Looked at before the event loop runs again, which shows that the record is refused on
        // arrival and not queued first and thrown away later.
        EXPECT_EQ(tab->mSiteReports.size(), 0);
        settle();
        EXPECT_TRUE(infoText(view, UCInfoPanel::INFO_THERMAL_AVG).isEmpty());
        const QStringList lines = log.taken();
        // The macro evaluates its arguments once, so the increment inside it moves index by
        // exactly one per case.
        ASSERT_EQ(lines.size(), logged[index++]);
        if (!lines.isEmpty()) {
            EXPECT_TRUE(lines[0].contains(QStringLiteral("dropped"))) << lines[0].toStdString();
        }
    }
    // A sound record after them is taken.
    EVENTDATA good = metadataEvent(EVENTDATA::META_THERMAL, 0);
    good.xml.items.push_back(thermalReading(30.5f, 41.0f, 12.25f));
    tab->receiveEvent(&good);
    ASSERT_TRUE(waitFor([&] { return !infoText(view, UCInfoPanel::INFO_THERMAL_AVG).isEmpty(); }));
}

TEST_F(RecorderTabTest, AFloodOfEventsQueuesNoMoreThanTheBoundAndAllOfThemAreAccountedFor)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 1);
    tab->slotCreateSiteItem(7, kNoPoint);
    RecorderSite* site = last();
    std::atomic<int> delivered{0};
    // The signal hands over a heap record and the receiver has to free it. Without the delete each
    // delivered event would leak.
    QObject::connect(tab.get(), &UCDisplayFrame::signalArriveEvent, [&](EVENTDATA* e) {
        ++delivered;
        delete e;
    });
    LogCapture log;
    constexpr int kEvents = 5000;

    // The GUI thread is busy elsewhere: the queue fills to its bound and the rest is dropped.
    site->post([](RecorderSite& s) {
        for (int i = 0; i < kEvents; ++i) {
            EVENTDATA e = eventOf(i % 2 ? EVENTDATA::MOTION_OFF : EVENTDATA::MOTION_ON, 0);
            s.param.eventCallback(&e);
        }
    });
    // Waits for the site's thread without running the event loop of this one, so nothing is taken
    // from the queue while the 5000 events arrive.
    site->drain();
    EXPECT_EQ(tab->mSiteReports.size(), TestFrame::SITE_REPORT_LIMIT);
    EXPECT_EQ(log.taken().size(), 1) << "one line when dropping starts";

    ASSERT_TRUE(waitFor([&] { return delivered.load() == TestFrame::SITE_REPORT_LIMIT; }));
    EXPECT_EQ(tab->mSiteReports.size(), 0);
    // taken() still holds the line from the start of the dropping. The second one is written once
    // the queue has been worked off and must carry the number of lost events, 5000 less the limit.
    const QStringList lines = log.taken();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(QString::number(kEvents - TestFrame::SITE_REPORT_LIMIT))) << lines[1].toStdString();

    // Taken over while they come: the queue never holds more than its bound, nothing is lost
    // unaccounted.
    delivered = 0;
    // Set on the site's thread and read in the wait below, hence atomic.
    std::atomic<bool> done{false};
    int most = 0;
    site->post([&](RecorderSite& s) {
        for (int i = 0; i < 2 * kEvents; ++i) {
            EVENTDATA e = eventOf(EVENTDATA::MOTION_ON, 0);
            s.param.eventCallback(&e);
        }
        done = true;
    });
    // Both conditions are needed. The queue can be empty for a moment while the site is still
    // sending, and after the last event it can still hold reports. The peak is sampled on each
    // turn of the wait.
    ASSERT_TRUE(waitFor([&] {
        most = std::max(most, tab->mSiteReports.size());
        return done.load() && tab->mSiteReports.size() == 0;
    }));
    settle();
    EXPECT_LE(most, TestFrame::SITE_REPORT_LIMIT);
    long long dropped = 0;
    // Skips the two lines of the first flood and adds up the numbers of the later ones. Lines that
    // give no number, such as the one at the start of dropping, do not match and add nothing.
    for (const QString& line : log.taken().mid(2)) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Display tab: (\\d+) site reports were "
                                                                            "dropped"))
                                              .match(line);
        if (m.hasMatch())
            dropped += m.captured(1).toLongLong();
    }
    // Of the 10000 events sent, each must be either delivered or counted in the log: with 500
    // reported as dropped, exactly 9500 must have arrived.
    EXPECT_EQ(delivered.load() + dropped, 2 * kEvents);
}

TEST_F(RecorderTabTest, EventsMarkTheLiveViewsOfTheirChannel)
{
    configuration.VIDEOLOSS_DISPLAY = true;
    GridCircleWidget::install();
    // The circle factory is global. Resetting it in a destructor also covers an ASSERT that leaves
    // the test early, so later tests do not inherit it.
    struct Uninstall {
        ~Uninstall() { SetGridCircleFactory({}); }
    } uninstall;
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    tab->slotCreateSiteItem(7, kNoPoint);
    tab->slotCreateSiteItemPB(7, kNoPoint, 20240101, 120000);
    ASSERT_EQ(made.size(), 2u);
    RecorderSite* live = made[0];
    RecorderSite* playback = made[1];
    // Views are listed in the order their sites were opened: 0 and 1 are channels 0 and 1 live, 2
    // and 3 the same channels in playback. Both sites have id 7, so only the mode tells their
    // views apart.
    IDPWidget* liveView = tab->mWidgetList[1];   // live, channel 1
    IDPWidget* otherView = tab->mWidgetList[0];  // live, channel 0
    IDPWidget* playbackView = tab->mWidgetList[3];
    auto* liveTile = dynamic_cast<NDWidget*>(liveView);
    ASSERT_NE(liveTile, nullptr);

    // The rows run in order on the same view and build on each other. "Video In" is still expected
    // two rows after VIDEO_IN because the record mode codes leave it alone, and "[M+S]" stays
    // through the last two rows. A null bottomText means the text is not checked.
    const struct {
        int code;
        int dataType;
        UCScreenMenu::POSITION top;
        const char* topText;
        const char* bottomText;
        bool alarm;
    } cases[] = {
        {EVENTDATA::MOTION_ON, 1, UCScreenMenu::LIVE_EVENT, "Motion", nullptr, true},
        {EVENTDATA::MOTION_OFF, 1, UCScreenMenu::LIVE_EVENT, "", nullptr, false},
        {EVENTDATA::MOTION_ON, 0, UCScreenMenu::LIVE_EVENT, "", nullptr, true}, // state only
        {EVENTDATA::SENSOR_ON, 1, UCScreenMenu::LIVE_EVENT, "Sensor", nullptr, true},
        {EVENTDATA::PANIC_ON, 1, UCScreenMenu::LIVE_EVENT, "Panic!", nullptr, true},
        {EVENTDATA::PANIC_OFF, 1, UCScreenMenu::LIVE_EVENT, "", nullptr, false},
        {EVENTDATA::VIDEO_LOSS, 1, UCScreenMenu::LIVE_EVENT, "", "Video Loss", false},
        {EVENTDATA::VIDEO_IN, 1, UCScreenMenu::LIVE_EVENT, "", "Video In", false},
        {82, 1, UCScreenMenu::RECORD_MODE, "[S]", "Video In", false},
        {85, 1, UCScreenMenu::RECORD_MODE, "[M+S]", "Video In", false},
        {EVENTDATA::NO_CHANNEL, 1, UCScreenMenu::RECORD_MODE, "[M+S]", "No Channel", false},
        {4, 1, UCScreenMenu::RECORD_MODE, "[M+S]", "No Channel", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EVENTDATA e = eventOf(c.code, 1, c.dataType);
        tab->setEventToChannel(&e);
        EXPECT_EQ(liveView->getTopText(c.top), QString::fromUtf8(c.topText));
        if (c.bottomText) {
            EXPECT_EQ(liveView->getBottomText(UCScreenBottomMenu::MODE), QString::fromUtf8(c.bottomText));
        }
        EXPECT_EQ(liveTile->alarmStatus(), c.alarm);
        EXPECT_TRUE(otherView->getTopText(UCScreenMenu::LIVE_EVENT).isEmpty());
        EXPECT_TRUE(playbackView->getTopText(UCScreenMenu::LIVE_EVENT).isEmpty());
    }

    // Video loss rings the channel's cell; the end of the data on the view takes the ring off.
    EVENTDATA loss = eventOf(EVENTDATA::VIDEO_LOSS, 1);
    tab->setEventToChannel(&loss);
    EXPECT_TRUE(tab->layout()->getWidgetCircleText(7, 1));
    // The flag decides: with true the ring stays, and only the call with false takes it off.
    tab->slotWidgetEndOfData(liveView, true);
    EXPECT_TRUE(tab->layout()->getWidgetCircleText(7, 1));
    tab->slotWidgetEndOfData(liveView, false);
    EXPECT_FALSE(tab->layout()->getWidgetCircleText(7, 1));

    // No data: the playback views end, and say so on the second stream.
    playback->secondStreamChannel = 1;
    EVENTDATA none = eventOf(EVENTDATA::NO_DATA, 1);
    tab->setEventToChannel(&none);
    EXPECT_TRUE(playbackView->isEndOfData());

    // A channel the account may not watch.
    live->protectedLive = 0b10;
    // protectedLive has one bit per channel, and 0b10 sets the bit of channel 1. VIDEO_IN would
    // otherwise write "Video In", so the text below shows that the protection wins.
    EVENTDATA in = eventOf(EVENTDATA::VIDEO_IN, 1);
    tab->setEventToChannel(&in);
    EXPECT_EQ(liveView->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("Protected Mode"));

    // While another channel has the whole screen, no ring is drawn.
    live->protectedLive = 0;
    // Set directly, without a real change to full screen, and cleared the same way at the end. The
    // loss text must still reach the view; only the ring is held back.
    tab->mFullScreenWidget = otherView;
    tab->setEventToChannel(&loss);
    EXPECT_EQ(liveView->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("Video Loss"));
    EXPECT_FALSE(tab->layout()->getWidgetCircleText(7, 1));
    tab->mFullScreenWidget = nullptr;
}

TEST_F(RecorderTabTest, ChannelErrorsFromASiteThreadShowTheirTextOnTheViewsOfTheChannel)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    tab->slotCreateSiteItem(7, kNoPoint);
    RecorderSite* site = last();
    IDPWidget* view = tab->mWidgetList[1];
    IDPWidget* other = tab->mWidgetList[0];
    other->setBottomText(UCScreenBottomMenu::MODE, QStringLiteral("untouched"));
    // For types 10 and 11 the code is shown in capital hexadecimal, 7982 as 1F2E, and a negative
    // code as its unsigned 32 bits, so -1 gives FFFFFFFF. A null text means the error changes
    // nothing: type 10 with code 255 is shown with subCode 0 but ignored with subCode 15.
    const struct {
        int type;
        int code;
        int subCode;
        const char* text;
    } cases[] = {
        {2, 0, 0, "No Channel"},         {3, 0, 0, "No Record"},
        {4, 0, 0, "Video Loss"},         {5, 0, 0, "Maximum channel exceeded"},
        {6, 0, 0, "No Data"},            {7, 0, 0, "Bad File"},
        {8, 0, 0, "No Directory"},       {9, 0, 0, "No Data"},
        {10, 255, 0, "Channel control error(0xFF)"},
        {11, 7982, 0, "Unknown error(0x1F2E)"},
        {11, -1, 0, "Unknown error(0xFFFFFFFF)"},
        {10, 255, 15, nullptr},          {12, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Both texts are filled again for each case, so an ignored error can be told from one that
        // wrote something.
        view->setBottomText(UCScreenBottomMenu::MODE, QStringLiteral("before"));
        view->setBottomText(UCScreenBottomMenu::DATETIME, QStringLiteral("2024/01/01 00:00:00"));
        site->post([c](RecorderSite& s) {
            // The record lives on the site's stack: the tab must copy it.
            CHANNEL_ERROR error;
            error.siteId = 7;
            error.channel = 1;
            error.type = c.type;
            error.code = c.code;
            error.subCode = c.subCode;
            s.param.channelErrorCallback(&error);
        });
        site->drain();
        ASSERT_TRUE(waitFor([&] { return tab->mSiteReports.size() == 0; }));
        settle();
        EXPECT_EQ(view->getBottomText(UCScreenBottomMenu::MODE),
                  c.text ? QString::fromUtf8(c.text) : QStringLiteral("before"));
        // The date and time must vanish exactly when an error text is shown, and stay when the
        // error is ignored.
        EXPECT_EQ(view->getBottomText(UCScreenBottomMenu::DATETIME).isEmpty(), c.text != nullptr);
        EXPECT_EQ(other->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("untouched"));
    }
}

TEST_F(RecorderTabTest, AnalysisEventsOfAViewBecomeRecordsAndRowsWhileItsSiteIsHeld)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 1);
    tab->slotCreateSiteItem(7, kNoPoint);
    QList<EVENTDATA> sent;
    QObject::connect(tab.get(), &UCDisplayFrame::signalSendEvent, [&](EVENTDATA* e) {
        // The record is copied before it is freed, so the checks below can read it after the slot
        // has returned.
        sent << *e;
        delete e;
    });
    configuration.ENABLE_LIVE_META_DATA = true;
    const long long mark = SiteRows::lastId(SiteRows::aiPath(), "smart_detection");

    IDP_AI_DATA start;
    start.kind = IDP_AI_DATA::MOTION_START;
    start.siteId = 7;
    start.channel = 0;
    start.value1 = 42;
    start.text = "person";
    tab->slotDPWidgetEvent(start);
    // No wait is needed: the signal is sent inside slotDPWidgetEvent(). The view's data holds only
    // the site id, channel, value and text; name, address, user and port are filled in by the tab
    // from the site it holds.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].dataType, EVENTDATA::DATA_ANALYSIS);
    EXPECT_EQ(sent[0].eventCode, 56);
    EXPECT_EQ(sent[0].eventSource, EVENTDATA::SOURCE_ANALYSIS);
    EXPECT_EQ(sent[0].siteName, "Roof");
    EXPECT_EQ(sent[0].siteAddress, "10.0.0.7");
    EXPECT_EQ(sent[0].siteUser, "admin");
    EXPECT_EQ(sent[0].sitePort, 9000);
    EXPECT_EQ(sent[0].texts[3], "person");
    EXPECT_EQ(sent[0].values[0], 42);
    EXPECT_TRUE(SiteRows::rowsAfter(SiteRows::aiPath(), "smart_detection", mark, "id").isEmpty())
        << "only detections are stored";

    // Keeps site, channel, object number 42 and the text of the start event, so only what a
    // detection adds is set below. value1, value2 and value3 end up as object id, track id and
    // probability, and area as x, y, width and height of the box.
    IDP_AI_DATA detection = start;
    detection.kind = IDP_AI_DATA::ANALYSIS_RESULT;
    detection.value2 = 5;
    detection.value3 = 88;
    detection.area[0] = 10;
    detection.area[1] = 20;
    detection.area[2] = 30;
    detection.area[3] = 40;
    detection.data = new unsigned char[16]; // the tab frees it
    tab->slotDPWidgetEvent(detection);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].eventCode, 58);
    // The password is asked for last, so the first sixteen fields can be compared as one string
    // and the enciphered one on its own.
    const QStringList rows = SiteRows::rowsAfter(
        SiteRows::aiPath(), "smart_detection", mark,
        "site_ip, site_name, site_channel, site_port, site_web_port, site_userId, site_totalcam, site_mac, "
        "site_guid, det_object_id, det_track_id, det_prob, det_box_x, det_box_y, det_box_w, det_box_h, "
        "site_password");
    ASSERT_EQ(rows.size(), 1);
    const QStringList fields = rows[0].split('|');
    EXPECT_EQ(fields.mid(0, 16).join('|'),
              QStringLiteral("10.0.0.7|Roof|0|9000|80|admin|1|00:1A:2B:3C:4D:5E|guid-1|42|5|88.0|10|20|30|40"));
    EXPECT_NE(fields[16], QStringLiteral("secret")) << "the password is stored enciphered";
    EXPECT_EQ(UCUtility::crypt_decode(fields[16]), QStringLiteral("secret"));

    // A site the tab no longer holds: no record, no row.
    IDP_AI_DATA stray = detection;
    stray.siteId = 8;
    // The copy still carries the pointer of the detection, whose buffer the tab has already freed.
    // It is cleared so that the same memory cannot be freed twice.
    stray.data = nullptr;
    tab->slotDPWidgetEvent(stray);
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(SiteRows::rowsAfter(SiteRows::aiPath(), "smart_detection", mark, "id").size(), 1);
}

TEST_F(RecorderTabTest, AViewsSavedSelectionAreaGoesToItsSite)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    tab->slotCreateSiteItem(7, kNoPoint);
    RecorderSite* site = last();
    IDPWidget* view = tab->mWidgetList[1];
    CHANNEL_DB_ITEM row;
    // The row is read, changed in one field and put back, so the view keeps its other channel
    // settings.
    ASSERT_TRUE(view->getChannelDbItem(&row, 0));
    std::strcpy(row.select_area, "1,0,1");
    view->setChannelDbItem(&row, 0);
    // Forgets whatever the site was sent while it was opened, so the single entry expected below
    // comes from the two calls that follow.
    site->areas.clear();

    tab->slotChangeChannelDB(view, 0);
    tab->slotChangeChannelDB(view, 3); // no picture there

    ASSERT_EQ(site->areas.size(), 1u);
    EXPECT_EQ(site->areas[0].channel, 1);
    EXPECT_EQ(site->areas[0].area, "1,0,1");
    EXPECT_EQ(site->areas[0].rows, 12);
    EXPECT_EQ(site->areas[0].columns, 16);
}

TEST_F(RecorderTabTest, DeviceStatusGoesToTheViewsOfItsChannel)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    tab->slotCreateSiteItem(7, kNoPoint);
    IDPWidget* view = tab->mWidgetList[1];
    IDPWidget* other = tab->mWidgetList[0];
    TOVDATA status;
    status.channel = 1;
    status.kind = TOVDATA::NETWORK;
    status.address = QStringLiteral("10.0.0.7");
    tab->setTovData(&status);
    EXPECT_EQ(infoText(view, UCInfoPanel::INFO_DEVICE_IP), QStringLiteral("10.0.0.7"));
    // Asks for the panel itself, since infoText() would give an empty text for an empty panel too.
    // The test opened no panel, so the one on the first view was made when the status arrived.
    EXPECT_EQ(dynamic_cast<NDWidget*>(other)->infoPanel(), nullptr);
}
