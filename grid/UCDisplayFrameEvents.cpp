// Events and channel errors that sites report from their own threads: checked and copied there,
// queued (bounded), and taken over on the GUI thread, where they reach the views, the metadata
// database and the receivers of the tab's signals. Readings on the views and event overlays.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "IDP_DATA.h"

#include <QMetaMethod>
#include <QMutexLocker>
#include <QTextCodec>
#include <QtDebug>

#include <cmath>

namespace {

// Limits of one event record from a site; anything beyond is taken for a broken record.
constexpr size_t kMostTextBytes = 4096;
// isWellFormed refuses an event with more readings than this before it looks at a single one, so
// an oversized list costs no walk.
constexpr size_t kMostReadings = 64;
// The accepted channels are -1 to 127. The value is a limit of the record check alone and promises
// no views for such a channel.
constexpr int kMostChannels = 128;

// An empty text passes. A text with a NUL inside is refused because the later steps read these
// strings through c_str(), which would silently cut it there.
bool isText(const std::string& text)
{
    if (text.empty())
        return true;
    // The length is tested first, so a huge text is neither searched nor decoded, and the cast to
    // int below cannot overflow.
    if (text.size() > kMostTextBytes || text.find('\0') != std::string::npos)
        return false;
    // The decoder reports through this state: invalidChars counts broken sequences, remainingChars
    // a sequence cut off at the end. A text that ends in the single byte C3, the start of a
    // two-byte character, fails by the second.
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(text.data(), int(text.size()), &state); // 106: UTF-8
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Takes pointers so that no string is copied for the check, and stops at the first text that
// fails.
bool allTexts(std::initializer_list<const std::string*> texts)
{
    for (const std::string* text : texts)
        if (!isText(*text))
            return false;
    return true;
}

// Both ends are included, so the check depends on the order of the index constants: a reading
// whose index lies outside first to last is not looked at. Only indexes whose value is stored in f
// belong in the range.
bool finite(const METADATA_VALUE* block, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (!std::isfinite(block[i].f))
            return false;
    return true;
}

// The readings a code uses are numbers a view or a row can hold.
bool readingsUsable(int code, const METADATA_ITEM& item)
{
    switch (code) {
    case EVENTDATA::META_THERMAL:
        // Besides the view and the row there is a cast to int of THERMAL_VALUE in metaDataDBSave,
        // which is undefined for NaN or infinity.
        return finite(item.block2, METADATA_ITEM::THERMAL_VALUE, METADATA_ITEM::THERMAL_AVG);
    case EVENTDATA::META_ENV_SENSOR:
        return finite(item.block2, METADATA_ITEM::ENV_TEMPERATURE, METADATA_ITEM::ENV_PM10);
    case EVENTDATA::META_GPS:
        return finite(item.block2, METADATA_ITEM::GPS_LATITUDE, METADATA_ITEM::GPS_SPEED);
    // Other codes pass unchecked: setMetaDataWidgetInfo takes no float from them and
    // metaDataDBSave writes no row for them. A new code with float readings needs its own case
    // here.
    default:
        return true;
    }
}

// Packs the time into decimal digits, so that later times of a day compare greater: 14:05:09 gives
// 140000 + 500 + 9 = 140509.
int hhmmss(const QTime& t)
{
    return t.hour() * 10000 + t.minute() * 100 + t.second();
}

// Same packing for the day: month 3 and day 7 add 307 to the year times 10000.
int yyyymmdd(const QDate& d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Counts broken records and says so at the 1st, 2nd, 4th, 8th ... one, so a flood of them
// cannot flood the log as well.
bool shouldLog(std::atomic<int>& counter)
{
    // The atomic increment gives each calling site thread its own number, so no step of the
    // doubling is logged twice or missed.
    const int n = ++counter;
    // n & (n - 1) clears the lowest set bit and leaves 0 only for a power of two: 4 & 3 is 0 and
    // is logged, 6 & 5 is 4 and is not. The test for n > 0 comes first because a counter that
    // wraps turns negative, and n - 1 would overflow at the smallest int.
    return n > 0 && (n & (n - 1)) == 0;
}

// Runs on the site's thread, before anything is copied. *why is written only when the result is
// false, and it must not be null.
bool isWellFormed(const EVENTDATA& event, QString* why)
{
    if (event.channel < -1 || event.channel >= kMostChannels) {
        *why = QStringLiteral("channel %1 out of range").arg(event.channel);
        return false;
    }
    // The fields are listed by hand, here and for the site texts and readings below. A text added
    // to one of these records is unchecked until it is added to its list.
    if (!allTexts({&event.siteName, &event.siteAddress, &event.siteMac, &event.siteUser, &event.extraText1,
                   &event.extraText2, &event.texts[0], &event.texts[1], &event.texts[2], &event.texts[3],
                   &event.texts[4]})) {
        *why = QStringLiteral("a text is not UTF-8 or too long");
        return false;
    }
    const XML_EVENTDATA& xml = event.xml;
    if (!allTexts({&xml.name, &xml.text1, &xml.text2, &xml.text3, &xml.text4, &xml.text5, &xml.text6, &xml.text7})) {
        *why = QStringLiteral("a site text of its readings is not UTF-8 or too long");
        return false;
    }
    // Has to stay ahead of the loop, which would otherwise decode the texts of every reading in an
    // oversized record.
    if (xml.items.size() > kMostReadings) {
        *why = QStringLiteral("%1 readings").arg(xml.items.size());
        return false;
    }
    for (const METADATA_ITEM& item : xml.items) {
        if (!allTexts({&item.text1, &item.text2, &item.text3, &item.label1, &item.text4, &item.label2, &item.text5,
                       &item.positionTime})) {
            *why = QStringLiteral("a reading's text is not UTF-8 or too long");
            return false;
        }
        // Which values count depends on the code of the event, not on the reading: the same blocks
        // hold different things for different codes.
        if (!readingsUsable(event.eventCode, item)) {
            *why = QStringLiteral("a reading is not a number");
            return false;
        }
    }
    return true;
}

// Rings only over the channel that has the whole screen, if one has; none when that view shows
// no site (*none set).
bool circlesAllowed(IDPWidget* fullScreen, unsigned long long siteId, int channel, bool* none)
{
    *none = false;
    // Without a full-screen view every channel may have its ring.
    if (!fullScreen)
        return true;
    ISite* shown = fullScreen->getISitePtr(0);
    const OPENSITEPARAM* param = shown ? shown->getOpenSiteParam() : nullptr;
    // *none differs from a plain false: setEventToChannel then leaves out the texts too, while
    // after a plain false it only omits the ring.
    if (!param) {
        *none = true;
        return false;
    }
    // Site and channel must both match. With channel 3 of a site on the whole screen, an event of
    // its channel 4 gets no ring, though its views still get their texts.
    return param->siteId == siteId && fullScreen->getChannel(0) == channel;
}

// The channel's recording has ended: its views keep their last picture and say so by a ring.
void markEndOfData(UCDisplayLayout& layout, unsigned long long siteId, int channel, ISite* site,
                   const QList<IDPWidget*>& views, bool circles)
{
    const QString noData = UCDisplayFrame::tr("No Data");
    if (circles)
        layout.setWidgetCircleText(siteId, channel, noData, true);
    // Does not depend on circles: a view behind the full-screen one must also know that its data
    // has ended.
    for (IDPWidget* view : views)
        view->setEndOfData(true);
    // Adds a second line to the ring text when the site delivers stream 2 for the channel. A
    // caller that passes a null site skips this step.
    if (circles && site && site->getStreamNum(channel) == 2)
        layout.setWidgetCircleText(siteId, channel, noData + QStringLiteral("\r\n") + UCDisplayFrame::tr("(2nd Stream)"),
                                   true);
}

} // namespace

// Called by a site on its own thread. It touches no view: it checks the record, copies it and
// queues the copy, while the record itself stays the site's. A null record is ignored.
void UCDisplayFrame::receiveEvent(EVENTDATA* event)
{
    if (!event)
        return;
    QString why;
    if (!isWellFormed(*event, &why)) {
        // shouldLog does the counting as well, so it has to be called for each broken record, also
        // for those that are not logged.
        if (shouldLog(mMalformedEvents))
            qWarning().noquote() << QStringLiteral("Display tab: event %1 of site %2, channel %3 dropped: %4 "
                                                   "(%5 dropped so far)")
                                        .arg(event->eventCode)
                                        .arg(event->siteId)
                                        .arg(event->channel)
                                        .arg(why)
                                        .arg(mMalformedEvents.load());
        return;
    }
    UCSiteReportQueue::Report report;
    // The report owns this copy, so the site may reuse its record after the return, and a report
    // that is never delivered frees it.
    report.event.reset(new EVENTDATA);
    *report.event = *event;
    mSiteReports.push(std::move(report));
}

// Errors share one queue with the events, so they count towards the same bound and are handled in
// the same pass of slotSiteReports.
void UCDisplayFrame::receiveChannelError(CHANNEL_ERROR* error)
{
    if (!error)
        return;
    // The site may reuse its record once the callback returns: the GUI thread gets a copy.
    UCSiteReportQueue::Report report;
    report.error.reset(new CHANNEL_ERROR(*error));
    mSiteReports.push(std::move(report));
}

void UCDisplayFrame::slotSiteReports()
{
    // Takes the whole backlog into a local list, so the views and receivers below are served from
    // it and not from the queue the sites push into.
    std::vector<UCSiteReportQueue::Report> reports = mSiteReports.takeAll();
    if (const long long dropped = mSiteReports.takeDropped())
        qWarning().noquote() << QStringLiteral("Display tab: %1 site reports were dropped while the tab was busy")
                                    .arg(dropped);
    // Tested after the queue was emptied: the reports of a closing tab are freed with the local
    // list and reach neither views nor database.
    if (mIsClosing)
        return;
    // Asked once for the whole batch. Whoever connects to signalArriveEvent takes over the copy
    // and has to delete it, so only one receiver may do so.
    const bool received = isSignalConnected(QMetaMethod::fromSignal(&UCDisplayFrame::signalArriveEvent));
    for (UCSiteReportQueue::Report& report : reports) {
        if (EVENTDATA* event = report.event.get()) {
            // Views and database come before the signal, because after release() the event belongs
            // to the receiver, who may already have deleted it.
            setMetaDataWidgetInfo(event);
            setEventToChannel(event);
            if (configuration.ENABLE_LIVE_META_DATA && event->dataType == EVENTDATA::DATA_METADATA)
                metaDataDBSave(event);
            // The copy is the receiver's; with no receiver it is not kept.
            if (received)
                emit signalArriveEvent(report.event.release());
        }
        // Unlike an event, the error stays owned by the report and dies with the list. A receiver
        // may use the pointer only during the emit and must copy what it wants to keep.
        if (report.error)
            emit signalChannelError(report.error.get());
    }
}

void UCDisplayFrame::metaDataDBSave(EVENTDATA* event)
{
    if (!event || event->xml.items.empty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const int second = hhmmss(now.time());
    // Lets through one event per clock second for the whole tab, whichever site it comes from. The
    // first at 14:05:09 stores 140509; the next in that second gets 140509 back and leaves. All
    // readings of the accepted event are written with this one time.
    if (mLastMetaTime.exchange(second) == second)
        return;
    for (const METADATA_ITEM& item : event->xml.items) {
        META_DB_ITEM row;
        row.log_date = yyyymmdd(now.date());
        row.log_time = second;
        dbCopyText(row.site_name, event->xml.name.c_str());
        dbCopyText(row.site_ip, event->siteAddress.c_str());
        dbCopyText(row.site_mac, event->siteMac.c_str());
        row.site_channel = event->channel;
        row.site_port = event->xml.port;
        row.site_totalcam = event->xml.totalCamera;
        switch (event->eventCode) {
        case EVENTDATA::META_THERMAL:
            row.region_id = item.block1[METADATA_ITEM::THERMAL_REGION].i;
            row.thm_type = item.block1[METADATA_ITEM::THERMAL_TYPE].i;
            row.thm_status = item.block2[METADATA_ITEM::THERMAL_STATUS].i;
            // The cast drops the fraction, so 36.9 is stored as 36, while average, minimum and
            // maximum keep theirs.
            row.thm_value = int(item.block2[METADATA_ITEM::THERMAL_VALUE].f);
            row.thm_avg = item.block2[METADATA_ITEM::THERMAL_AVG].f;
            row.thm_min = item.block2[METADATA_ITEM::THERMAL_MIN].f;
            row.thm_max = item.block2[METADATA_ITEM::THERMAL_MAX].f;
            mDBMetaLogManager.insertMetaThermal(mDBMetaLogManager.getDB(false), &row);
            break;
        case EVENTDATA::META_ENV_SENSOR:
            row.temperature = item.block2[METADATA_ITEM::ENV_TEMPERATURE].f;
            row.humidity = item.block2[METADATA_ITEM::ENV_HUMIDITY].f;
            row.tvoc = item.block2[METADATA_ITEM::ENV_TVOC].f;
            row.co2 = item.block2[METADATA_ITEM::ENV_CO2].f;
            row.pm2 = item.block2[METADATA_ITEM::ENV_PM2_5].f;
            row.pm10 = item.block2[METADATA_ITEM::ENV_PM10].f;
            mDBMetaLogManager.insertMetaEnvSensor(mDBMetaLogManager.getDB(false), &row);
            break;
        case EVENTDATA::META_GPS: {
            row.gps_valid = item.block2[METADATA_ITEM::GPS_VALID].i;
            row.gps_lat = item.block2[METADATA_ITEM::GPS_LATITUDE].f;
            row.gps_lng = item.block2[METADATA_ITEM::GPS_LONGITUDE].f;
            row.gps_spd = item.block2[METADATA_ITEM::GPS_SPEED].f;
            dbCopyText(row.gps_time, item.positionTime.c_str());
            row.gps_sate_cnt = item.satellites;
            // Leaves only the switch: a reading without a valid fix is neither logged nor used to
            // move cameras, and the loop goes on with the next reading.
            if (row.gps_valid != 1)
                break;
            mDBMetaLogManager.insertMetaGps(mDBMetaLogManager.getDB(false), &row);
            // The fix is where every camera of the site is.
            SITE_DB_ITEM site;
            // The fix has already been inserted, so the log keeps it even when the site has no
            // row. The return ends the whole function, not just this reading.
            if (!mDBManager.getSiteItem(event->siteId, &site))
                return;
            for (CHANNEL_DB_ITEM* channel : qAsConst(site.channelList)) {
                // The row is read afresh and only its position changed, so the update writes the
                // other columns back as they are stored. A camera without a row is passed over.
                CHANNEL_DB_ITEM stored;
                if (!mDBManager.getChannelItem(quint64(channel->id), &stored))
                    continue;
                stored.channel_lat = row.gps_lat;
                stored.channel_lng = row.gps_lng;
                mDBManager.updateChannelItem(&stored);
            }
            break;
        }
        default:
            break;
        }
    }
}

// Runs for every event that has readings, whatever its data type. Views are matched by MAC and
// channel, not by site id or play mode, so playback views of the same device are served as well.
void UCDisplayFrame::setMetaDataWidgetInfo(EVENTDATA* event)
{
    if (!event || event->xml.items.empty())
        return;
    const QString mac = QString::fromUtf8(event->siteMac.c_str()).toLower();
    const std::vector<METADATA_ITEM> items = event->xml.items;
    for (const METADATA_ITEM& item : items) {
        // Lives for one reading only. setIDPData gets its address, so the pointer is good just for
        // that call.
        IDP_DATA data;
        data.next = 1000;
        switch (event->eventCode) {
        case EVENTDATA::TEXT_PAIR:
            data.type = IDP_DATA::PLATE;
            data.plateText = QString::fromUtf8(item.label1.c_str());
            data.plateTypeText = QString::fromUtf8(item.label2.c_str());
            break;
        case EVENTDATA::META_THERMAL:
            data.type = IDP_DATA::THERMAL;
            data.thermalAvg = item.block2[METADATA_ITEM::THERMAL_AVG].f;
            data.thermalMax = item.block2[METADATA_ITEM::THERMAL_MAX].f;
            data.thermalMin = item.block2[METADATA_ITEM::THERMAL_MIN].f;
            break;
        case EVENTDATA::META_ENV_SENSOR:
            data.type = IDP_DATA::ENV_SENSOR;
            data.temperature = item.block2[METADATA_ITEM::ENV_TEMPERATURE].f;
            data.humidity = item.block2[METADATA_ITEM::ENV_HUMIDITY].f;
            data.tvoc = item.block2[METADATA_ITEM::ENV_TVOC].f;
            data.co2 = item.block2[METADATA_ITEM::ENV_CO2].f;
            data.pm2_5 = item.block2[METADATA_ITEM::ENV_PM2_5].f;
            data.pm10 = item.block2[METADATA_ITEM::ENV_PM10].f;
            break;
        case EVENTDATA::META_GPS:
            data.type = IDP_DATA::GPS;
            // The position goes to the view as text with six decimals: 37.5 becomes 37.500000.
            data.latitude = QString::number(double(item.block2[METADATA_ITEM::GPS_LATITUDE].f), 'f', 6);
            data.longitude = QString::number(double(item.block2[METADATA_ITEM::GPS_LONGITUDE].f), 'f', 6);
            break;
        default:
            data.type = 0;
            break;
        }
        for (IDPWidget* view : qAsConst(mWidgetList)) {
            ISite* site = view->getISitePtr(0);
            const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
            // Only the first picture of a view is compared. A view whose site is not open has no
            // MAC to compare and is skipped.
            if (!param || view->getChannel(0) != event->channel)
                continue;
            if (QString::fromUtf8(param->mac.c_str()).toLower() == mac)
                view->setIDPData(&data);
        }
    }
}

// Works in steps: alarm state by code, then texts and rings, then the protection notice. Metadata
// events take no part, as their readings go through setMetaDataWidgetInfo.
void UCDisplayFrame::setEventToChannel(EVENTDATA* event)
{
    if (!event || event->dataType == EVENTDATA::DATA_METADATA)
        return;
    const unsigned long long siteId = event->siteId;
    const int channel = event->channel;
    // The same site can be open live and for playback at once. Either pointer may be null, which
    // isProtected below tests for.
    ISite* live = checkSite(siteId, PLAYMODE_LIVE);
    ISite* playback = checkSite(siteId, PLAYMODE_PLAYBACK);
    const QList<IDPWidget*> liveViews = findDPWidgetList(live, channel, PLAYMODE_LIVE);
    const QList<IDPWidget*> playbackViews = findDPWidgetList(playback, channel, PLAYMODE_PLAYBACK);
    const int code = event->eventCode;

    // The codes come in pairs, the lower number setting the alarm and the next one clearing it: 0
    // and 1, 2 and 3, up to 29 and 30. This comes before the test of dataType, so events that
    // carry no text still switch the alarm.
    switch (code) {
    case 0: case 2: case 4: case 9: case 11: case 17: case 29:
        for (IDPWidget* view : liveViews)
            view->setAlarmStatus(true);
        break;
    case 1: case 3: case 5: case 10: case 12: case 18: case 30:
        for (IDPWidget* view : liveViews)
            view->setAlarmStatus(false);
        break;
    default:
        break;
    }
    if (event->dataType <= 0)
        return;

    bool none = false;
    const bool circles = circlesAllowed(mFullScreenWidget, siteId, channel, &none);
    if (none)
        return;
    // Both helpers write to the live views only; playback views are reached through markEndOfData
    // and the last step.
    auto top = [&](UCScreenMenu::POSITION pos, const QString& text) {
        for (IDPWidget* view : liveViews)
            view->setTopText(pos, text);
    };
    auto bottom = [&](const QString& text) {
        for (IDPWidget* view : liveViews)
            view->setBottomText(UCScreenBottomMenu::MODE, text);
    };
    // QT_TR_NOOP only marks the strings for translation; tr() below translates them at each use.
    // The order must follow the codes from RECORD_TAG_FIRST on, and the range up to
    // RECORD_TAG_LAST may not exceed the six entries.
    static const char* const tags[] = {QT_TR_NOOP("[C]"),   QT_TR_NOOP("[M]"),   QT_TR_NOOP("[S]"),
                                       QT_TR_NOOP("[C+M]"), QT_TR_NOOP("[C+S]"), QT_TR_NOOP("[M+S]")};
    switch (code) {
    case EVENTDATA::MOTION_ON:
        top(UCScreenMenu::LIVE_EVENT, tr("Motion"));
        break;
    // The three codes share one text place, so each of them empties it whichever event filled it.
    case EVENTDATA::MOTION_OFF:
    case EVENTDATA::SENSOR_OFF:
    case EVENTDATA::PANIC_OFF:
        top(UCScreenMenu::LIVE_EVENT, QString());
        break;
    case EVENTDATA::SENSOR_ON:
        top(UCScreenMenu::LIVE_EVENT, tr("Sensor"));
        break;
    case EVENTDATA::VIDEO_IN:
        bottom(tr("Video In"));
        if (circles)
            mLayout->setWidgetCircle(siteId, channel, false);
        break;
    case EVENTDATA::VIDEO_LOSS:
        bottom(tr("Video Loss"));
        if (circles)
            mLayout->setWidgetCircleText(siteId, channel, tr("Video Loss"), false);
        break;
    case EVENTDATA::PANIC_ON:
        top(UCScreenMenu::LIVE_EVENT, tr("Panic!"));
        break;
    case EVENTDATA::NO_DATA:
    case EVENTDATA::NO_DATA2:
        markEndOfData(*mLayout, siteId, channel, playback, playbackViews, circles);
        break;
    default:
        // The distance from RECORD_TAG_FIRST is the index: two codes after it gives tags[2],
        // "[S]". A code that no case and no tag covers ends in "No Channel".
        if (code >= EVENTDATA::RECORD_TAG_FIRST && code <= EVENTDATA::RECORD_TAG_LAST)
            top(UCScreenMenu::RECORD_MODE, tr(tags[code - EVENTDATA::RECORD_TAG_FIRST]));
        else
            bottom(tr("No Channel"));
        break;
    }

    // Channels the account may not watch say so instead.
    auto isProtected = [channel](ISite* site, ISite::PERMISSION permission) {
        if (!site)
            return false;
        // The answer is taken from the mask, where a set bit means a protected channel; the return
        // value is not used here.
        long long mask = 0;
        site->checkPermission(permission, mask);
        // The modulo keeps the shift within 0 to 63, since shifting a 64-bit value by 64 or more,
        // or by a negative count, is undefined.
        return (mask & (1ll << (unsigned(channel) % 64))) != 0;
    };
    // Has to follow the switch: it writes to the same MODE place and so replaces a text such as
    // "Video Loss" on a protected channel.
    if (isProtected(live, ISite::PERMISSION_LIVE))
        bottom(tr("Protected Mode"));
    if (isProtected(playback, ISite::PERMISSION_PLAYBACK))
        for (IDPWidget* view : playbackViews)
            view->setBottomText(UCScreenBottomMenu::MODE, tr("Protected Mode"));
}

// channels is a bit mask, bit n for channel n: the value 5 ends channels 0 and 2. It does nothing
// when the site is not open as a file.
void UCDisplayFrame::markFileDataEnd(unsigned long long siteId, unsigned long long channels)
{
    ISite* site = checkSite(siteId, PLAYMODE_FILE);
    if (!site)
        return;
    for (int channel = 0; channel < 64; ++channel) {
        if (!((channels >> channel) & 1u))
            continue;
        bool none = false;
        // Asked per channel, because a full-screen view allows the ring for its own channel only.
        // Here none merely suppresses the ring; the views are still marked as ended.
        const bool circles = circlesAllowed(mFullScreenWidget, siteId, channel, &none);
        // A recording has no second stream to name.
        markEndOfData(*mLayout, siteId, channel, nullptr, findDPWidgetList(site, channel, PLAYMODE_FILE),
                      circles && !none);
    }
}
