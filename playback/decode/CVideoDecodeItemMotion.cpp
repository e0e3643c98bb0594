// Motion detection on the decode item's pictures against the grid of cells selected on the tile,
// and the export stage of the decode loop.
#include "CVideoDecodeItem.h"

#include "IExport.h"
#include "IVCodec.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cmath>

void CVideoDecodeItem::framePostProcessing(PUSHVIDEO* record)
{
    if (!record || !record->image || record->width <= 0 || record->height <= 0)
        return;
    // A rate of 0 or below would be no divisor: it counts as 1.
    const EngineSettings& settings = *frameSettings;
    const int rate = settings.DETECT_FPS > 0 ? settings.DETECT_FPS : 1;
    const int step = std::max(1, record->fps / rate);
    if (motionCounter < step) {
        ++motionCounter;
    } else {
        motionCounter = 0;
        makeDetectionArea(record->width, record->height, false);
        motion.setDuration(settings.AI_EX_MOTION_DUR);
        motion.setSensitivity(settings.motionThreshold);
        motion.setDrawRectSize(record->width, record->height);
        VIDEOSTREAM small;
        if (codec && codec->copy_resize(&small, motion.getWidth(), motion.getHeight()) && small.outData[0]
            && small.outWidth == motion.getWidth() && small.outHeight == motion.getHeight()) {
            const cv::Mat picture(small.outHeight, small.outWidth, CV_8UC4, small.outData[0]);
            motion.motionDetect(picture, record->time);
        }
    }
    if (settings.MOTION_RECT) {
        const cv::Mat picture(record->height, record->width, CV_8UC4, record->image);
        motion.motionDrawRect(picture);
    }
    for (const cv::Rect& r : *motion.getRectList())
        record->motionRects.push_back({0, -1, r.x, r.y, r.width, r.height});
}

void CVideoDecodeItem::makeDetectionArea(int width, int height, bool force)
{
    // Also called from the site's thread: the settings' own reading, not the frame's.
    motion.setDetectArea(getEngineSettings()->DETECT_ONLY_SELECTED);
    std::lock_guard<std::mutex> lock(areaMutex);
    if (!force && width == areaWidth && height == areaHeight)
        return;
    areaWidth = width;
    areaHeight = height;
    std::list<cv::Rect> cells;
    // Cells are built once the picture size is known.
    if (width > 0 && height > 0 && areaRows > 0 && areaColumns > 0) {
        const QStringList items = QString::fromLatin1(detectionArea.c_str()).split(QLatin1Char(','));
        const int cellWidth = static_cast<int>(std::lround(static_cast<float>(width) / areaColumns));
        const int cellHeight = static_cast<int>(std::lround(static_cast<float>(height) / areaRows));
        const int count = std::min<int>(items.size(), areaRows * areaColumns);
        for (int j = 0; j < count; ++j) {
            bool ok = false;
            if (items[j].toInt(&ok, 10) != 1 || !ok)
                continue;
            const int row = j / areaColumns;
            const int column = j % areaColumns;
            cells.emplace_back(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
        }
    }
    motion.setDetectArea(std::move(cells));
}

void CVideoDecodeItem::setDetectionArea(int, std::string area, int rows, int columns)
{
    int width = 0;
    int height = 0;
    {
        std::lock_guard<std::mutex> lock(areaMutex);
        detectionArea = std::move(area);
        areaRows = rows;
        areaColumns = columns;
        width = areaWidth;
        height = areaHeight;
    }
    makeDetectionArea(width, height, true);
}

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
