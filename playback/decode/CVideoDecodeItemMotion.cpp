// Motion detection on the decode item's pictures against the grid of cells selected on the tile.
#include "CVideoDecodeItem.h"

#include "IVCodec.h"

#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>

#include <cmath>

// Runs on the codec's last decoded picture, since copy_resize takes its input from the codec
// rather than from the record; the rectangles are drawn into record->image and listed in the
// record.
void CVideoDecodeItem::framePostProcessing(PUSHVIDEO* record)
{
    if (!record || !record->image || record->width <= 0 || record->height <= 0)
        return;
    // A rate of 0 or below would be no divisor: it counts as 1.
    const EngineSettings& settings = *frameSettings;
    const int rate = settings.DETECT_FPS > 0 ? settings.DETECT_FPS : 1;
    // With 25 pictures a second and a rate of 5 the step is 5: five pictures only raise the
    // counter and the sixth is analysed.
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
        // The size is compared because the matrix below wraps the codec's buffer without a copy
        // and takes its rows to be exactly that wide.
        if (codec && codec->copy_resize(&small, motion.getWidth(), motion.getHeight()) && small.outData[0]
            && small.outWidth == motion.getWidth() && small.outHeight == motion.getHeight()) {
            const cv::Mat picture(small.outHeight, small.outWidth, CV_8UC4, small.outData[0]);
            motion.motionDetect(picture, record->time);
        }
    }
    // Pictures between two analyses pass here too and show the rectangles of the last one, so they
    // do not flicker.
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
    // The cells depend on the picture size alone until the selection changes; setDetectionArea
    // then forces a rebuild at the same size.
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
        // Items beyond the grid are ignored, and a list that is too short leaves the remaining
        // cells unselected.
        const int count = std::min<int>(items.size(), areaRows * areaColumns);
        for (int j = 0; j < count; ++j) {
            bool ok = false;
            if (items[j].toInt(&ok, 10) != 1 || !ok)
                continue;
            // Items run row by row: with 22 columns, item 25 is row 1, column 3.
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
        // The block ends before makeDetectionArea, which locks the same non-recursive mutex and
        // would deadlock otherwise.
        std::lock_guard<std::mutex> lock(areaMutex);
        detectionArea = std::move(area);
        areaRows = rows;
        areaColumns = columns;
        width = areaWidth;
        height = areaHeight;
    }
    makeDetectionArea(width, height, true);
}
