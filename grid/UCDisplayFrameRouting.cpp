// Frames from the decode threads to the views under the frame budget, the 10 ms tick, stamped
// captures, and the tab's other site callbacks.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "EVENTDATA.h"
#include "IDP_DATA.h"
#include "SitePlayModes.h"
#include "SiteStatus.h"
#include "UCUtility.h"
#include "ViewTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPainter>
#include <QSaveFile>
#include <QTextCodec>
#include <QTime>

#include <cstring>
#include <utility>

namespace {

// Pictures enter through receiveVideo, which sends the admitted ones on by signal;
// slotReceiveVideo offers them to the views and slotReceiveCapture turns them into stamped picture
// files. Whoever receives such a frame owns it and must free it or hand it over on each path.
// rotateOneStep is the regular beat: it ticks the views, sends kept pictures again, and marks file
// ends that slotFileError queued. Snapshots and record-date answers are copied with their buffers
// and listed under a mutex before they are announced. The helper below pads numbers with a zero,
// so 7 becomes 07 while 2024 stays as it is.
QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// The caller's frame is neither kept nor freed here. What travels on is the frame that admit
// returns, and a null from it means this picture goes no further.
void UCDisplayFrame::receiveVideo(PUSHVIDEO* frame, bool capture)
{
    if (!frame)
        return;
    PUSHVIDEO* copy = mFrameRouting.admit(*frame, capture);
    if (!copy)
        return;
    if (capture)
        emit signalReceiveCapture(copy);
    else
        emit signalReceiveVideo(copy);
}

// The order matters: the views tick first, then kept pictures are sent again, then file ends are
// marked. During a resize the whole step is skipped, so queued file ends wait for a later tick.
void UCDisplayFrame::rotateOneStep()
{
    if (mFrameRouting.isResizing())
        return;
    // Iterating over a copy keeps the loop valid if the member list changes during a call.
    const QList<IDPWidget*> views = mWidgetList;
    for (IDPWidget* view : views) {
        if (view->isStopDisplay())
            continue;
        // A paused or stepping site sends no pictures: its views are not without data.
        view->mSiteHeld = isSiteHeld(view->getISitePtr(0));
        view->checkUploadImage();
    }
    // After their tick, which ends a seek's wait in each of them.
    mKeptPictures.tick(views, [this](const PUSHVIDEO& kept) { slotReceiveVideo(mFrameRouting.requeue(kept)); });
    // The exchange empties the member before the loop runs, so an end queued while marking waits
    // for the next tick and does not disturb this iteration.
    for (const auto& due : std::exchange(mDataEndsDue, {}))
        markFileDataEnd(due.first, due.second);
    mFrameRouting.tick();
}

void UCDisplayFrame::slotReceiveVideo(PUSHVIDEO* frame)
{
    if (!frame)
        return;
    // Done before the checks below, so that the routing also learns of frames that are then
    // dropped.
    mFrameRouting.takeUp(*frame);
    const QList<IDPWidget*> views = mWidgetList;
    // A copy may arrive after its site was closed; then no view shows it and the site is gone.
    bool shown = false;
    // Compares addresses without touching the site, which may be gone already. A frame with a null
    // site never counts as shown, so the code below may use frame->site.
    for (IDPWidget* view : views)
        for (int i = 0; i < view->getTextureItemNum() && !shown; ++i)
            shown = frame->site && view->getISitePtr(i) == frame->site;
    if (mIsClosing || !shown) {
        CFrameRouting::freeFrame(frame);
        return;
    }
    for (IDPWidget* view : views) {
        ISite* site = view->getISitePtr(0);
        // Skips a view whose first site sent this frame but does not want the channel. Views with
        // another first site go on, since one of their further items may belong to the frame.
        if (site && site == frame->site && !site->getMustReceived(frame->channel))
            continue;
        if (frame->thermal == 1) {
            IDP_DATA data;
            data.type = IDP_DATA::THERMAL;
            data.next = 1000;
            data.thermalAvg = frame->meanTemperature;
            data.thermalMax = frame->maxTemperature;
            data.thermalMin = frame->minTemperature;
            if (configuration.ENABLE_LIVE_META_DATA) {
                const OPENSITEPARAM* param = frame->site->getOpenSiteParam();
                EVENTDATA event;
                event.dataType = EVENTDATA::DATA_METADATA;
                event.eventCode = EVENTDATA::META_THERMAL;
                // Without open parameters the event is still saved, with the channel and the
                // readings but no site details.
                if (param) {
                    event.siteId = param->siteId;
                    event.siteAddress = param->siteUrl;
                    event.siteName = param->siteName;
                    event.siteMac = param->mac;
                    event.sitePort = param->port;
                    event.xml.name = param->siteName;
                    event.xml.port = param->port;
                    event.xml.totalCamera = param->channelCount;
                }
                event.channel = frame->channel;
                METADATA_ITEM item;
                item.block2[METADATA_ITEM::THERMAL_AVG].f = data.thermalAvg;
                item.block2[METADATA_ITEM::THERMAL_MAX].f = data.thermalMax;
                item.block2[METADATA_ITEM::THERMAL_MIN].f = data.thermalMin;
                event.xml.items.push_back(item);
                metaDataDBSave(&event);
            }
            // The event above does not depend on this test; the reading is given to a view when
            // its first site sent the frame.
            if (site == frame->site)
                view->setIDPData(&data);
        }
        const int item = view->uploadImage(frame);
        // A negative item means the view did not take the picture, so its texts stay as they were.
        if (item < 0 || !site)
            continue;
        const OPENSITEPARAM* param = site->getOpenSiteParam();
        // A site without open parameters is labelled LIVE.
        emit signalPrintBottomText(view, UCScreenBottomMenu::MODE,
                                   param && param->openMode != OPENSITEPARAM::OPEN_LIVE ? QStringLiteral("PLAY")
                                                                                         : QStringLiteral("LIVE"));
        // Resolution and date follow the first item alone, so that the other channels of a view
        // with several items do not overwrite them. Frames with a thermal value are left out too.
        if (item != 0 || frame->thermal != 0)
            continue;
        // A panorama reports the size of its own texture, since the size of one stream does not
        // describe the whole view.
        const bool panorama = view->getWidgetType() == IDPWidget::WIDGET_PANORAMA;
        const int width = panorama ? view->getTextureWidth() : frame->streamWidth;
        const int height = panorama ? view->getTextureHeight() : frame->streamHeight;
        emit signalPrintBottomText(view, UCScreenBottomMenu::RESOLUTION, QStringLiteral("%1 x %2").arg(width).arg(height));
        // Time 0 is midnight and valid, while date 0 means no stamp and leaves the previous text
        // in place.
        if (frame->time >= 0 && frame->date > 0) {
            QString text = dateTimeText(frame->date, frame->time);
            // Shows the view's rate before the frame's own, such as " (24/30f)". An empty date
            // text stays empty and gets no rate.
            if (!text.isEmpty() && configuration.SHOW_TEXT_FPS)
                text += QStringLiteral(" (%1/%2f)").arg(view->getDisplayFps()).arg(frame->fps);
            emit signalPrintBottomText(view, UCScreenBottomMenu::DATETIME, text);
        }
    }
    // Ownership passes on here, so the frame must not be used afterwards.
    mKeptPictures.keepOrFree(frame, mWidgetList, mIsClosing);
}

void UCDisplayFrame::slotReceiveCapture(PUSHVIDEO* frame)
{
    if (!frame)
        return;
    // A picture needs four bytes per pixel: 1920 x 1080 takes 8294400 bytes, and a shorter buffer
    // would be read past its end by the copy below. The 64-bit product cannot wrap for large
    // sizes. While the tab closes, the frame is freed without a message.
    if (mIsClosing || !frame->image || frame->width <= 0 || frame->height <= 0 ||
        qint64(frame->length) < qint64(frame->width) * frame->height * 4) {
        if (!mIsClosing)
            emit signalAutoCloseMessage(tr("Capture"), tr("Capture image failed"), 5, QString());
        CFrameRouting::freeFrame(frame);
        return;
    }
    // Copied, so the stamp may change it and the frame can go at once.
    QImage image = QImage(frame->image, frame->width, frame->height, frame->width * 4, QImage::Format_RGBA8888).copy();
    const QString folder = configuration.CAPTUREPATH;
    QDir().mkpath(folder);
    // Channels count from 0 in the frame and from 1 in the name: date 20240131, time 93005 and
    // channel 0 give 20240131_93005_ch01.png.
    QString fileName =
        QStringLiteral("%1/%2_%3_ch%4.png").arg(folder).arg(frame->date).arg(frame->time).arg(two(frame->channel + 1));
    // Two captures of one channel within a second share the stamp: the later one is numbered
    // instead of replacing the first.
    for (int tries = 0; QFileInfo::exists(fileName) && tries < 1000; ++tries)
        fileName = UCUtility::addFileNumber(fileName);

    // The view is looked up only while its site is still shown by the tab.
    IDPWidget* view = nullptr;
    // Doubles as the sign that a view still shows the site. While it is null the picture is saved
    // without a stamp.
    const OPENSITEPARAM* param = nullptr;
    if (frame->site) {
        // The site is dereferenced only after its address was found among the views, because it
        // may have been closed since the capture.
        for (IDPWidget* v : qAsConst(mWidgetList))
            for (int i = 0; i < v->getTextureItemNum(); ++i)
                if (v->getISitePtr(i) == frame->site)
                    param = frame->site->getOpenSiteParam();
        if (param)
            view = findDPWidget(frame->site, frame->channel, playModeOfSite(param->openMode));
    }
    if (param) {
        const int date = frame->date;
        const int time = frame->time;
        const QString title = view ? view->getTopText(UCScreenMenu::CHANNEL_TITLE) : QString();
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
        // In this mode the pen colours, with their alpha of 200, replace the pixels instead of
        // being blended over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // With this OEM text the picture gets no stamp and no file: a copy goes out by signal with
        // the title and a time text, and the method ends here.
        if (configuration.getOEMString(-1).contains(QLatin1String("plovar"), Qt::CaseSensitive)) {
            // Date 20240131 and time 93005 become 20240131-093005-.
            const QString text = QStringLiteral("%1%2%3-%4%5%6-")
                                     .arg(two(date / 10000), two(date / 100 % 100), two(date % 100),
                                          two(time / 10000), two(time / 100 % 100), two(time % 100));
            painter.end();
            emit signalImageUploadOpen(image.copy(), title, param->siteId, frame->channel, text);
            CFrameRouting::freeFrame(frame);
            return;
        }
        const QString first = QStringLiteral("%1:ch.%2 %3")
                                  .arg(QString::fromStdString(param->siteName))
                                  .arg(frame->channel + 1)
                                  .arg(title);
        QString second = dateTimeText(date, time);
        // Without a usable date the first line is repeated.
        if (second.isEmpty())
            second = first;
        // The dark text is drawn one pixel to the right and below, and before the yellow one,
        // which then lies on top of its shadow.
        const QColor shadow(0, 0, 0, 200);
        const QColor yellow(250, 250, 0, 200);
        painter.setPen(shadow);
        painter.drawText(51, 51, first);
        painter.setPen(yellow);
        painter.drawText(50, 50, first);
        painter.setPen(shadow);
        painter.drawText(51, 81, second);
        painter.setPen(yellow);
        painter.drawText(50, 80, second);
        painter.end();
    }
    // The stamp was the last user of the frame; what follows needs just the image and the file
    // name.
    CFrameRouting::freeFrame(frame);
    // Written whole or not at all: a full disk leaves no broken picture behind. The PNG writer
    // does not look at what a write answers; the flush does (and commit would lose its error).
    QSaveFile file(fileName);
    // The chain stops at the first failure. A QSaveFile destroyed without a commit discards its
    // temporary file.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.flush() || !file.commit()) {
        emit signalAutoCloseMessage(tr("Capture"), tr("Capture image failed.\r\n%1").arg(fileName), 5, QString());
        return;
    }
    // Sent after the commit, so a receiver finds the finished file.
    emit signalMaskingSendPath(fileName);
    emit signalAutoCloseMessage(tr("Capture"), tr("Capture image success"), 5, tr("Image Masking"));
}

void UCDisplayFrame::receiveSnapShot(SNAPSHOT* snapshot)
{
    if (!snapshot)
        return;
    auto* copy = new SNAPSHOT(*snapshot);
    // The copy constructor took over the caller's pointer. Clearing it makes sure that the copy
    // has its own buffer or none.
    copy->image = nullptr;
    if (snapshot->image && snapshot->length > 0) {
        copy->image = new unsigned char[size_t(snapshot->length)];
        std::memcpy(copy->image, snapshot->image, size_t(snapshot->length));
    } else {
        // Keeps length and image in agreement when there is no picture.
        copy->length = 0;
    }
    {
        // The copy is listed before it is announced, so a receiver can already find it there. The
        // lock ends before the signals, because a directly connected receiver that takes the same
        // mutex would otherwise block.
        QMutexLocker lock(&mSnapShotMutex);
        mSnapShotList.append(copy);
    }
    emit singalArriveSnapShot(copy);
    // id2 goes first: slotDestroyThumbSession looks up the site by its first argument and ignores
    // the second.
    emit signalDestroyThumbSession(copy->id2, copy->id1);
}

void UCDisplayFrame::receiveRecDateInfo(RECDATEINFO* info)
{
    if (!info)
        return;
    auto* copy = new RECDATEINFO(*info);
    copy->entries = nullptr;
    if (info->entries && info->count > 0) {
        // The count is in 16-bit entries, so 5 entries copy 10 bytes. removeRecDateInfo releases
        // this array with delete[].
        copy->entries = new uint16_t[size_t(info->count)];
        std::memcpy(copy->entries, info->entries, size_t(info->count) * sizeof(uint16_t));
    } else {
        copy->count = 0;
    }
    {
        QMutexLocker lock(&mRecDateInfoMutex);
        mRecDateInfoList.append(copy);
    }
    emit singalArriveRecDateInfo(copy);
    emit signalDestroyRecDateInfoSession(copy->id2, copy->id1);
}

// Unlike the two answers above, the table is passed on uncopied, so it must outlive its use by the
// receivers.
void UCDisplayFrame::receiveRecordInfo(RECORDTABLEINFO* info)
{
    emit singalArriveRecordInfo(info);
}

void UCDisplayFrame::receiveCalendar(unsigned long long key)
{
    emit signalReceiveCalendar(key);
}

void UCDisplayFrame::slotFileError(int code, QString text, unsigned long long siteId, int channelMask)
{
    if (mIsClosing)
        return;
    if (code == SiteStatus::END_OF_DATA) {
        // After the views' next tick: the last picture may still wait for it, and taking it
        // would end the end of data again.
        // The mask names channels below 32; the site names a higher one by its text.
        unsigned long long channels = unsigned(channelMask);
        // Going through unsigned keeps a mask with bit 31 set from filling the upper 32 bits. With
        // an empty mask, channel 40 read from the text sets bit 40; if no channel can be read, the
        // value stays 0.
        if (channels == 0) {
            const int channel = SiteStatus::channelOfText(text.toUtf8().constData());
            if (channel >= 0)
                channels = 1ull << channel;
        }
        // rotateOneStep takes the pair from here and passes it to markFileDataEnd.
        mDataEndsDue.append(qMakePair(siteId, channels));
        return;
    }
    // A text of the engine that the catalogue knows is shown in the user's language.
    const QByteArray source = text.toUtf8();
    // A text that the catalogue does not know comes back unchanged.
    const QString shown = QCoreApplication::translate("UCDisplayFrame", source.constData());
    if (code == SiteStatus::INDEX_MISSING)
        emit signalAutoCloseMessage(tr("Invalid file"), tr("Invalid file.\r\n%1").arg(shown), 20, QString());
    if (code != SiteStatus::BAD_PASSWORD)
        return;
    emit signalAutoCloseMessage(tr("File password"), tr("File password not matched.\r\n%1").arg(shown), 20,
                                QString());
    // The views of the site keep saying so after the message has gone.
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        ISite* site = view->getISitePtr(0);
        const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
        const int channel = view->getChannel(0);
        if (!param || param->siteId != siteId || param->openMode != OPENSITEPARAM::OPEN_BACKUP_FILE)
            continue;
        // Mask 0 addresses each view of the site; mask 5 addresses channels 0 and 2. The range is
        // tested before the shift, because shifting by a negative number or by 32 and more is
        // undefined.
        const bool inMask = channelMask == 0 || (channel >= 0 && channel < 32 && ((unsigned(channelMask) >> channel) & 1u));
        if (!inMask)
            continue;
        view->setBottomText(UCScreenBottomMenu::MODE, tr("Password incorrect"));
    }
}
