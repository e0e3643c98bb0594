// What the views report to their tab beside the pointer: the end of a view's data, analysis events
// (rows of the day's AI database), a changed selection area of a channel row, and gate status texts.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "EVENTDATA.h"

#include <QDateTime>
#include <QMetaMethod>

// Acts only when end is false; a true end returns before the layout is touched. Site and channel
// both come from item 0 of the view, so its other items are not considered.
void UCDisplayFrame::slotWidgetEndOfData(IDPWidget* view, bool end)
{
    if (end || !view || !mLayout)
        return;
    ISite* site = view->getISitePtr(0);
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    if (param)
        mLayout->setWidgetCircle(param->siteId, view->getChannel(0), false);
}

void UCDisplayFrame::slotDPWidgetEvent(IDP_AI_DATA data)
{
    // The record arrives by value but its buffer does not, so the buffer is freed here and no
    // other copy of the record may use it afterwards. writeDB_AiData then gets a null pointer and
    // can read only the plain fields.
    if (data.kind == IDP_AI_DATA::ANALYSIS_RESULT) {
        delete[] data.data;
        data.data = nullptr;
        if (configuration.ENABLE_LIVE_META_DATA)
            writeDB_AiData(data);
    }
    ISite* site = checkSite(static_cast<unsigned long long>(data.siteId), PLAYMODE_ALL);
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    // A record nobody receives is not made.
    if (!param || !isSignalConnected(QMetaMethod::fromSignal(&UCDisplayFrame::signalSendEvent)))
        return;
    auto* event = new EVENTDATA;
    event->type = 4;
    event->siteId = param->siteId;
    event->siteName = QString::fromStdString(param->siteName);
    event->siteUrl = QString::fromStdString(param->siteUrl);
    event->siteMac = QString::fromStdString(param->mac);
    // The two general values carry the site's port and channel count here, not value1 and value2
    // of the analysis record.
    event->value1 = param->port;
    event->value2 = param->channelCount;
    event->channel = data.channel;
    emit signalSendEvent(event);
}

// Joins one detection with the connection data its site has now; if no site is found for the id,
// no row is written.
void UCDisplayFrame::writeDB_AiData(IDP_AI_DATA data)
{
    ISite* site = checkSite(static_cast<unsigned long long>(data.siteId), PLAYMODE_ALL);
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    if (!param)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    AI_DB_ITEM row;
    // Date and time are packed as decimal digits from a single clock reading, so they cannot
    // straddle midnight: 7 March 2024, 09:05:30 gives 20240307 and 90530, without the leading
    // zero.
    row.log_date = now.date().year() * 10000 + now.date().month() * 100 + now.date().day();
    row.log_time = now.time().hour() * 10000 + now.time().minute() * 100 + now.time().second();
    dbCopyText(row.site_ip, param->siteUrl.c_str());
    dbCopyText(row.site_name, param->siteName.c_str());
    row.site_port = param->port;
    dbCopyText(row.site_userId, param->userId.c_str());
    dbCopyText(row.site_password, param->password.c_str());
    row.site_totalcam = param->channelCount;
    dbCopyText(row.site_mac, param->mac.c_str());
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

void UCDisplayFrame::slotChangeChannelDB(IDPWidget* view, int index)
{
    if (!view)
        return;
    ISite* site = view->getISitePtr(index);
    CHANNEL_DB_ITEM row;
    // The row starts out unfilled, so its fields are used only after getChannelDbItem has
    // succeeded for the same index as the site.
    if (site && view->getChannelDbItem(&row, index))
        site->setDetectionArea(row.seq, row.select_area, 12, 16);
}

void UCDisplayFrame::slotWidgetNBGateStatus(QString text)
{
    emit signalWidgetNBGateStatus(text);
}
