// Channel errors and device status on the views, end of data, the analysis events that views
// raise (event records and rows of the day's AI database) and a view's saved selection area.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "EVENTDATA.h"
#include "TOVDATA.h"

#include <QDateTime>
#include <QMetaMethod>

namespace {

// Turns what channels, devices and analysis report into changes on the tab's views and into
// records for others. Errors and status data are matched to views by channel and shown on them.
// Analysis data takes two independent paths: a database row when the setting asks for it, and an
// event record emitted through signalSendEvent when something is connected. Both paths look the
// site up again by id and stop quietly if it or its open parameters are gone.
constexpr int kAreaRows = 12;
constexpr int kAreaColumns = 16;
// Kinds 0 to 5 get an event code of their own.
constexpr int kMostAnalysisKinds = 6;

} // namespace

// Translates the error type to a text, then writes it on the views that show this site and channel
// in the error's play mode. A null error is ignored.
void UCDisplayFrame::slotChannelError(CHANNEL_ERROR* error)
{
    if (!error)
        return;
    const PLAYMODE mode = error->playback > 0 ? PLAYMODE_PLAYBACK : PLAYMODE_LIVE;
    // The cast to unsigned gives negative codes their 32-bit form: -1 becomes 0xFFFFFFFF, and 10
    // becomes 0xA.
    const QString code = QStringLiteral("0x") + QString::number(quint32(error->code), 16).toUpper().right(8);
    QString text;
    switch (error->type) {
    case 2: text = tr("No Channel"); break;
    case 3: text = tr("No Record"); break;
    case 4: text = tr("Video Loss"); break;
    case 5: text = tr("Maximum channel exceeded"); break;
    case 6: text = tr("No Data"); break;
    case 7: text = tr("Bad File"); break;
    case 8: text = tr("No Directory"); break;
    case 9: text = tr("No Data"); break;
    case 10:
        // This sub-code returns before any view is touched, so the picture and texts stay as they
        // were.
        if (error->subCode == 15)
            return;
        text = tr("Channel control error(%1)").arg(code);
        break;
    case 11: text = tr("Unknown error(%1)").arg(code); break;
    // Types outside the list leave the views unchanged, so a new type needs a case here to be
    // seen.
    default: return;
    }
    const QList<IDPWidget*> views = findDPWidgetList(checkSite(error->siteId, mode), error->channel, mode);
    for (IDPWidget* view : views)
        view->setBottomText(UCScreenBottomMenu::MODE, text);
    for (IDPWidget* view : views) {
        view->setBottomText(UCScreenBottomMenu::DATETIME, QString());
        view->uploadBlank(true);
    }
}

// Hands the data to the views whose first channel has the same number; the site is not compared.
void UCDisplayFrame::setTovData(TOVDATA* data)
{
    if (!data)
        return;
    const QList<IDPWidget*> views = mWidgetList;
    for (IDPWidget* view : views) {
        if (view->getChannel(0) != data->channel)
            continue;
        // For network data slotInfoClicked(true) runs first, then setTovInfo delivers the values.
        if (data->kind == TOVDATA::NETWORK)
            view->slotInfoClicked(true);
        view->setTovInfo(data);
    }
}

// Empty by design: the tab keeps no video state.
void UCDisplayFrame::setVideoStatus(int) {}

// Acts when end is false: it switches off the circle the layout keeps for this site and channel. A
// call with end true changes nothing.
void UCDisplayFrame::slotWidgetEndOfData(IDPWidget* view, bool end)
{
    // A view's last word may come after the tab's close has taken the grid away.
    if (!view || end || !mLayout)
        return;
    ISite* site = view->getISitePtr(0);
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    if (param)
        mLayout->setWidgetCircle(param->siteId, view->getChannel(0), false);
}

void UCDisplayFrame::slotDPWidgetEvent(IDP_AI_DATA data)
{
    // For this kind the sender gives up the buffer, which must come from new[]. The struct arrived
    // by value, so the sender's own pointer is stale afterwards. Clearing it here keeps the copy
    // passed to writeDB_AiData from carrying a freed address.
    if (data.kind == IDP_AI_DATA::ANALYSIS_RESULT) {
        delete[] data.data;
        data.data = nullptr;
        if (configuration.ENABLE_LIVE_META_DATA)
            writeDB_AiData(data);
    }
    ISite* site = checkSite(quint64(data.siteId), PLAYMODE_ALL);
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    // A record nobody takes is not made: it would only be lost.
    if (!param || !isSignalConnected(QMetaMethod::fromSignal(&UCDisplayFrame::signalSendEvent)))
        return;
    // Nothing here deletes the record; it belongs to whoever receives the signal.
    auto* event = new EVENTDATA;
    event->dataType = EVENTDATA::DATA_ANALYSIS;
    // Kind 2, for example, gives ANALYSIS_BASE + 2. A kind outside the range leaves eventCode as
    // EVENTDATA set it up.
    if (data.kind >= 0 && data.kind < kMostAnalysisKinds)
        event->eventCode = EVENTDATA::ANALYSIS_BASE + data.kind;
    event->eventSource = EVENTDATA::SOURCE_ANALYSIS;
    event->siteAddress = param->siteUrl;
    event->sitePort = param->port;
    event->siteName = param->siteName;
    event->siteMac = param->mac;
    event->siteUser = param->userId;
    event->siteId = quint64(data.siteId);
    event->channel = data.channel;
    event->texts[3] = data.text;
    event->values[0] = data.value1;
    emit signalSendEvent(event);
}

void UCDisplayFrame::writeDB_AiData(IDP_AI_DATA data)
{
    ISite* site = checkSite(quint64(data.siteId), PLAYMODE_ALL);
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    if (!param)
        return;
    // Date and time are taken from one reading of the clock, so a row written at midnight cannot
    // mix two days.
    const QDateTime now = QDateTime::currentDateTime();
    AI_DB_ITEM row;
    row.log_date = now.date().year() * 10000 + now.date().month() * 100 + now.date().day();
    // Packed as decimal digits that sort in time order: 09:05:30 becomes 90000 + 500 + 30 = 90530.
    row.log_time = now.time().hour() * 10000 + now.time().minute() * 100 + now.time().second();
    dbCopyText(row.site_ip, param->siteUrl.c_str());
    dbCopyText(row.site_name, param->siteName.c_str());
    row.site_port = param->port;
    row.site_web_port = param->extraValue;
    dbCopyText(row.site_userId, param->userId.c_str());
    dbCopyText(row.site_password, param->password.c_str());
    row.site_totalcam = param->channelCount;
    dbCopyText(row.site_mac, param->mac.c_str());
    dbCopyText(row.site_guid, param->extraText.c_str());
    row.site_channel = data.channel;
    row.det_object_id = data.value1;
    row.det_track_id = data.value2;
    row.det_prob = float(data.value3);
    row.det_box_x = data.area[0];
    row.det_box_y = data.area[1];
    row.det_box_w = data.area[2];
    row.det_box_h = data.area[3];
    mDBAiLogManager.insertSmartDetection(mDBAiLogManager.getDB(false), &row);
}

// Passes the saved selection area of the view's item at this index to its site, as a grid of 12
// rows by 16 columns, 192 cells. Without a site or a stored channel item nothing is sent.
void UCDisplayFrame::slotChangeChannelDB(IDPWidget* view, int index)
{
    if (!view)
        return;
    ISite* site = view->getISitePtr(index);
    CHANNEL_DB_ITEM item;
    if (site && view->getChannelDbItem(&item, index))
        site->setDetectionArea(item.seq, std::string(item.select_area), kAreaRows, kAreaColumns);
}

void UCDisplayFrame::slotWidgetNBGateStatus(QString text)
{
    emit signalWidgetNBGateStatus(text);
}
