// The export stage of the decode loop (the GUI thread starts and stops it, the decode thread
// writes each frame) and the date stamp AVI pictures carry.
#include "CVideoDecodeItem.h"

#include "IExport.h"
#include "IVCodec.h"

#include <QCoreApplication>
#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>

void CVideoDecodeItem::putExport(VIDEOSTREAM* stream, bool ownSize)
{
    if (!exporter || !exporter->isOpen()) {
        exportTime = Time(boost::posix_time::not_a_date_time);
        return;
    }
    const bool avi = exporter->fileType() == IExport::AVI;
    // Thermal frames carry neither a coded payload nor a decoded picture: nothing to store.
    if (!stream || !stream->outData[0] || stream->outWidth <= 0 || stream->outHeight <= 0
        || (!avi && (!stream->inData || stream->inLength <= 0)))
        return;
    // A picture scaled for the view just before the export began: the AVI would take its size and
    // start a numbered file at the next picture.
    if (avi && !ownSize)
        return;
    const Time t = frameTime(stream->date, stream->time, stream->millisecond);
    const int width = stream->outWidth;
    const int height = stream->outHeight;

    EXPORTFRAME record;
    record.width = width;
    record.height = height;
    const unsigned char* picture = stream->outData[0];
    if (avi) {
        const int packed = width * 4;
        const int stride = stream->lineSize[0] > 0 ? stream->lineSize[0] : packed;
        if (!exportTime.is_special() && !t.is_special()) {
            cv::Mat image(height, width, CV_8UC4, stream->outData[0], static_cast<size_t>(stride));
            const cv::Scalar yellow(255, 255, 0, 255); // RGBA
            cv::putText(image, videoTitle, cv::Point(20, 30), cv::FONT_HERSHEY_DUPLEX, 0.6, yellow, 1, cv::LINE_8);
            const std::string stamp = exportStamp(t, getEngineSettings()->DATE_FORMAT);
            cv::putText(image, stamp, cv::Point(20, 60), cv::FONT_HERSHEY_DUPLEX, 0.6, yellow, 1, cv::LINE_8);
        }
        // The writer takes a packed picture.
        if (stride != packed) {
            exportPicture.resize(static_cast<size_t>(packed) * height);
            for (int row = 0; row < height; ++row)
                std::copy_n(stream->outData[0] + static_cast<size_t>(row) * stride, packed,
                            exportPicture.data() + static_cast<size_t>(row) * packed);
            picture = exportPicture.data();
        }
        record.data = picture;
        record.length = packed * height;
    } else {
        record.data = stream->inData;
        record.length = stream->inLength;
        record.duration = 0;
        if (!exportTime.is_special() && !t.is_special()) {
            long long d = (t - exportTime).total_microseconds();
            if (isPB.load() && playMode.load() == IMediaSource::PLAY_BACKWARD)
                d = -d;
            record.duration = static_cast<int>(d / 1000);
        }
    }

    const bool first = exportTime.is_special();
    const bool written = exporter->write(record);
    exportWrote = exportWrote || written;
    if (exporter->hasError()) {
        // The writer has closed itself on a failed write; the export ends here and the reason
        // stays with the item for the caller.
        exportError = exporter->errorText();
        exportTime = Time(boost::posix_time::not_a_date_time);
        return;
    }
    // A refused frame (MP4: no key frame yet) makes the next one start again with no duration.
    if (first && avi)
        exportTime = t;
    else
        exportTime = written ? t : Time(boost::posix_time::not_a_date_time);
}

void CVideoDecodeItem::releaseExporter()
{
    if (!exporter)
        return;
    exporter->close();
    if (exporter->hasError() && exportError.isEmpty())
        exportError = exporter->errorText();
    DestroyExport(&exporter);
    exporter = nullptr;
    exporting.store(false);
}

void CVideoDecodeItem::startExport(std::wstring path, int fileType, bool freeRun)
{
    // File names are handed to the file system as UTF-8, so that folders of any language work.
    const QByteArray bytes = QString::fromStdWString(path).toUtf8();
    std::lock_guard<std::mutex> lock(exportMutex);
    releaseExporter();
    exportError.clear();
    exportWrote = false;
    CreateExport(&exporter, fileType == 1 ? IExport::AVI : IExport::MP4);
    this->freeRun.store(freeRun);
    if (!exporter)
        return;
    EXPORTPARAM param;
    param.path = bytes.toStdString();
    const int rate = fps.load();
    param.frameRate = rate >= 1 && rate <= 25 ? rate : 30;
    param.width = 0;
    param.height = 0;
    const std::shared_ptr<const EngineSettings> settings = getEngineSettings();
    param.recordingWidth = settings->RECORDING_WIDTH;
    param.recordingHeight = settings->RECORDING_HEIGHT;
    if (!exporter->open(param) && exportError.isEmpty())
        exportError = exporter->hasError()
                          ? exporter->errorText()
                          : QCoreApplication::translate("CVideoDecodeItem", "The export file could not be opened");
    exporting.store(true);
}

void CVideoDecodeItem::stopExport()
{
    std::lock_guard<std::mutex> lock(exportMutex);
    releaseExporter();
    freeRun.store(false);
}

bool CVideoDecodeItem::isStartExport()
{
    std::lock_guard<std::mutex> lock(exportMutex);
    return exporter && exporter->isOpen();
}

bool CVideoDecodeItem::exportHasError()
{
    std::lock_guard<std::mutex> lock(exportMutex);
    return !exportError.isEmpty();
}

QString CVideoDecodeItem::exportErrorText()
{
    std::lock_guard<std::mutex> lock(exportMutex);
    return exportError;
}

bool CVideoDecodeItem::exportWroteFile()
{
    std::lock_guard<std::mutex> lock(exportMutex);
    return exportWrote;
}

std::string CVideoDecodeItem::exportStamp(const Time& t, int dateFormat)
{
    if (t.is_special())
        return {};
    const auto day = t.date();
    const auto clock = t.time_of_day();
    const int year = day.year();
    const int month = day.month();
    const int date = day.day();
    const int h = static_cast<int>(clock.hours());
    const int m = static_cast<int>(clock.minutes());
    const int s = static_cast<int>(clock.seconds());
    // The tiles' order of the date setting: month first for 1, year first otherwise.
    const QString text = dateFormat == 1
                             ? QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", month, date, year, h, m, s)
                             : QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", year, month, date, h, m, s);
    return text.toStdString();
}
