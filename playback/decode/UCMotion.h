// Motion detection by frame differencing: each analysed picture is compared with the previous
// one, changed regions become rectangles in the coordinates of the displayed picture, optionally
// only those touching the cells selected on the tile, optionally only once motion has lasted a
// number of seconds. One detector per decode item.
#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <opencv2/core.hpp>

#include <atomic>
#include <list>
#include <mutex>

class UCMotion
{
public:
    // An analysis box with the class and identifier a detector gave it.
    struct umbox
    {
        cv::Rect rect;
        int kind = 0;
        int id = -1;
    };

    static constexpr int ANALYSIS_WIDTH = 320;
    static constexpr int ANALYSIS_HEIGHT = 240;
    static constexpr int DIFF_THRESHOLD = 40;
    static constexpr int KERNEL_SIZE = 10;
    static constexpr int SEGMENTS = 10;

    UCMotion();
    virtual ~UCMotion();

    UCMotion(const UCMotion&) = delete;
    UCMotion& operator=(const UCMotion&) = delete;

    // The size the decode item scales its picture to before motionDetect.
    int getWidth() const { return ANALYSIS_WIDTH; }
    int getHeight() const { return ANALYSIS_HEIGHT; }

    // Result of the last analysis; valid until the next motionDetect.
    std::list<cv::Rect>* getRectList() { return &rectList; }

    void setDrawRectSize(int width, int height);
    // Minimum contour area (analysis pixels) that counts as motion, limited to 100 .. 2000.
    void setSensitivity(int value);
    // Seconds of continued motion before anything is reported, limited to 0 .. 60.
    void setDuration(int value);
    // Keep only rectangles that touch a selected cell.
    void setDetectArea(bool enable);
    // The selected cells, in drawWidth x drawHeight coordinates; any thread.
    void setDetectArea(std::list<cv::Rect> areas);

    // One analysis of an 8-bit RGBA picture (bytes R, G, B, A) taken at time hhmmss.
    const std::list<cv::Rect>& motionDetect(cv::Mat picture, int time);
    // Outlines the rectangles of list (null: the last result) in the picture; with the area switch
    // on, the selected cells they touch instead.
    void motionDrawRect(cv::Mat picture, std::list<cv::Rect>* list = nullptr);

    // The seconds-run rule: true when motion has been seen in at least duration consecutive seconds.
    bool isMotionDuration(int time);
    // Whether a and b touch (edges count).
    static bool intersectsArea(cv::Rect a, cv::Rect b);

    // A per-box history: true when a box touching this one has been seen for at least duration
    // seconds up to date/time.
    bool um_isDetectDuration(umbox box, int date, int time);
    // Date yyyymmdd and time hhmmss as a time point; not-a-date-time when they are no date.
    static boost::posix_time::ptime convPtime(int date, int time);

    int sensitivityValue() const { return sensitivity; }
    int durationValue() const { return duration; }
    bool isDetectArea() const { return detectArea.load(); }

private:
    struct BoxSeen
    {
        umbox box;
        boost::posix_time::ptime first;
        boost::posix_time::ptime last;
    };

    std::mutex areaMutex;
    cv::Mat reference;              // grey picture of the previous analysis
    std::atomic<bool> detectArea{false};
    int duration = 0;
    int lastSecond = -1;
    int secondCount = 0;
    int drawWidth = ANALYSIS_WIDTH;
    int drawHeight = ANALYSIS_HEIGHT;
    int sensitivity = 400;
    std::list<cv::Rect> rectList;
    std::list<cv::Rect> areaList;
    std::list<BoxSeen> boxHistory;
};
