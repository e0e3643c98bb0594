/*
 * Holds one thumbnail together with the request it answers. The request is stored first, and
 * matches() lets a caller check whether a picture belongs to this label before handing over its
 * data. putImage() then decodes that data into a pixmap, which painting stretches over the whole
 * widget. A click reports the requested time, which may differ from the time of the picture shown
 * in the tooltip.
 */
#include "UCThumbWidget.h"

#include "IVCodec.h"

#include <QImage>
#include <QLocale>
#include <QPainter>

UCThumbWidget::UCThumbWidget(QWidget* parent) : QLabel(parent)
{
    setObjectName(tr("ThumbLabel"));
    setScaledContents(true);
}

QString UCThumbWidget::timeTip(const QDateTime& time)
{
    // A fixed locale keeps the month name English whatever the system language. The numbers are
    // not zero-padded.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1 %2, %3\r\n%4:%5:%6")
        .arg(us.monthName(d.month(), QLocale::ShortFormat))
        .arg(d.day())
        .arg(d.year())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

void UCThumbWidget::setRequest(long long siteId, int channel, const QDateTime& requestTime)
{
    mSiteId = siteId;
    mChannel = channel;
    mRequestTime = requestTime;
}

bool UCThumbWidget::matches(long long siteId, int channel, const QDateTime& requestTime) const
{
    // The validity test comes first because the defaults of -1, -1 and a null time could otherwise
    // equal an equally empty query.
    return mRequestTime.isValid() && mChannel == channel && mSiteId == siteId && mRequestTime == requestTime;
}

void UCThumbWidget::putImage(char* data, int length, QDateTime imageTime)
{
    if (!data || length <= 0)
        return;
    // Set before decoding, so it records that data arrived, not that mPixmap holds a picture.
    mHasImage = true;
    mImageTime = imageTime;
    setToolTip(timeTip(imageTime));

    // The codec lives for this call only, so no reference frames carry over and the data must
    // decode on its own.
    IVCodec* codec = nullptr;
    if (CreateVCodec(&codec, IVCodec::FFMPEG) && codec) {
        if (codec->initialize(IVCodec::H264)) {
            VIDEOSTREAM stream;
            stream.inData = reinterpret_cast<unsigned char*>(data);
            stream.inLength = length;
            stream.pixelFormat = 0;
            codec->decode(&stream);
            if (stream.gotPicture && stream.outWidth > 0 && stream.outHeight > 0 && stream.outData[0]) {
                // The plane belongs to the codec and goes with it: take a copy.
                const QImage image(stream.outData[0], stream.outWidth, stream.outHeight, stream.outWidth * 4,
                                   QImage::Format_RGBA8888_Premultiplied);
                mPixmap = QPixmap::fromImage(image.copy());
            }
        }
        codec->destroy();
        DestroyVCodec(&codec);
    }
    update();
}

void UCThumbWidget::mousePressEvent(QMouseEvent*)
{
    mPressed = true;
}

void UCThumbWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (mPressed && mHasImage)
        emit signalThumbClicked(mRequestTime);
    mPressed = false;
}

void UCThumbWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor marker(255, 0, 0, 150);
    p.setPen(marker);
    p.setBrush(QBrush(marker, Qt::SolidPattern));
    const int w = width();
    const int h = height();
    if (!mPixmap.isNull())
        p.drawPixmap(QRect(0, 0, w, h), mPixmap);
    // QRect takes both corners as inclusive, so this is a 2 x 2 dot at the bottom centre: for 100
    // x 60 it spans (49, 58) to (50, 59). It is drawn last to stay above the picture, and also
    // appears without one.
    p.drawEllipse(QRect(QPoint(w / 2 - 1, h - 2), QPoint(w / 2, h - 1)));
}
