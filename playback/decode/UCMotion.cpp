/*
 * Finds motion by comparing each small grey picture with the one before and turning large changed
 * regions into rectangles at display size. motionDetect fills rectList, which motionDrawRect draws
 * when given no other list. The switch and the cells may be set from another thread, being an
 * atomic and a list under areaMutex; rectList, the reference and the counters have no lock and
 * belong to the analysing thread.
 */
#include "UCMotion.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

UCMotion::UCMotion() = default;

UCMotion::~UCMotion() = default;

void UCMotion::setDrawRectSize(int width, int height)
{
    drawWidth = width;
    drawHeight = height;
}

void UCMotion::setSensitivity(int value)
{
    sensitivity = std::clamp(value, 100, 2000);
}

void UCMotion::setDuration(int value)
{
    duration = std::clamp(value, 0, 60);
}

void UCMotion::setDetectArea(bool enable)
{
    detectArea.store(enable);
}

void UCMotion::setDetectArea(std::list<cv::Rect> areas)
{
    std::lock_guard<std::mutex> lock(areaMutex);
    areaList = std::move(areas);
}

bool UCMotion::intersectsArea(cv::Rect a, cv::Rect b)
{
    // Inclusive on each side: a box from x 0 with width 10 touches one that starts at x 10.
    return a.y + a.height >= b.y && b.y + b.height >= a.y && b.x + b.width >= a.x && a.x + a.width >= b.x;
}

bool UCMotion::isMotionDuration(int time)
{
    const int second = time % 100;
    if (second != lastSecond) {
        // With a duration of 2, motion at seconds 58, 59 and 0 counts 0, 1, 2 and is reported at
        // the third. A repeated second changes nothing, and a gap starts again at 0.
        const bool next = second == lastSecond + 1 || (second == 0 && lastSecond == 59);
        secondCount = next ? secondCount + 1 : 0;
        lastSecond = second;
    }
    return secondCount >= duration;
}

const std::list<cv::Rect>& UCMotion::motionDetect(cv::Mat picture, int time)
{
    rectList.clear();
    if (picture.empty() || picture.type() != CV_8UC4)
        return rectList;

    // The first picture has nothing to be compared with and only becomes the reference.
    if (reference.empty()) {
        cv::cvtColor(picture, reference, cv::COLOR_RGBA2GRAY);
        return rectList;
    }
    // absdiff needs both pictures to have the same size.
    if (reference.size() != picture.size())
        cv::resize(reference, reference, picture.size(), 0, 0, cv::INTER_LINEAR);

    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_RGBA2GRAY);
    cv::Mat diff;
    cv::absdiff(reference, grey, diff);
    cv::threshold(diff, diff, DIFF_THRESHOLD, 255, cv::THRESH_BINARY);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(KERNEL_SIZE, KERNEL_SIZE));
    // Dilating and closing join the scattered changed pixels of one object, so that it gives one
    // large contour instead of many below the sensitivity.
    cv::dilate(diff, diff, kernel);
    cv::morphologyEx(diff, diff, cv::MORPH_CLOSE, kernel);

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(diff, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);

    // On a picture 1920 wide the factor is 6, so x 10 of the analysis becomes 60.
    const float scaleX = static_cast<float>(drawWidth) / ANALYSIS_WIDTH;
    const float scaleY = static_cast<float>(drawHeight) / ANALYSIS_HEIGHT;
    const bool onlySelected = detectArea.load();
    for (const std::vector<cv::Point>& contour : contours) {
        if (cv::contourArea(contour) <= sensitivity)
            continue;
        // A large object gives up to ten rectangles along its outline.
        const size_t k = contour.size() / SEGMENTS;
        // A contour of 95 points gives ten runs of 9 points and leaves out the last 5; one under
        // ten points gives k 0 and no rectangle.
        for (int i = 0; i < SEGMENTS; ++i) {
            if (k == 0)
                break;
            const std::vector<cv::Point> part(contour.begin() + i * k, contour.begin() + (i + 1) * k);
            const cv::Rect box = cv::boundingRect(part);
            const cv::Rect shown(static_cast<int>(box.x * scaleX), static_cast<int>(box.y * scaleY),
                                 static_cast<int>(box.width * scaleX), static_cast<int>(box.height * scaleY));
            if (!onlySelected) {
                rectList.push_back(shown);
                continue;
            }
            std::lock_guard<std::mutex> lock(areaMutex);
            for (const cv::Rect& area : areaList)
                if (intersectsArea(shown, area))
                    rectList.push_back(shown);
        }
    }

    // The new picture becomes the reference without a copy, even when nothing moved.
    cv::swap(reference, grey);

    // Seconds are counted only for analyses that found rectangles, so a second without motion
    // breaks the run.
    if (!rectList.empty() && !isMotionDuration(time))
        rectList.clear();
    return rectList;
}

void UCMotion::motionDrawRect(cv::Mat picture, std::list<cv::Rect>* list)
{
    if (picture.empty())
        return;
    const std::list<cv::Rect>& rects = list ? *list : rectList;
    const cv::Scalar colour(255, 30, 255, 250);
    if (!detectArea.load()) {
        for (const cv::Rect& r : rects)
            cv::rectangle(picture, r, colour, 4, cv::LINE_8, 0);
        return;
    }
    std::lock_guard<std::mutex> lock(areaMutex);
    for (const cv::Rect& r : rects)
        for (const cv::Rect& area : areaList)
            if (intersectsArea(r, area))
                cv::rectangle(picture, area, colour, 4, cv::LINE_8, 0);
}

boost::posix_time::ptime UCMotion::convPtime(int date, int time)
{
    try {
        // The divisions split the decimal digits; an impossible day makes the constructor throw,
        // which ends as not_a_date_time.
        const boost::gregorian::date day(date / 10000, date / 100 % 100, date % 100);
        return boost::posix_time::ptime(day, boost::posix_time::hours(time / 10000)
                                                 + boost::posix_time::minutes(time / 100 % 100)
                                                 + boost::posix_time::seconds(time % 100));
    } catch (const std::exception&) {
        return boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    }
}

bool UCMotion::um_isDetectDuration(umbox box, int date, int time)
{
    const boost::posix_time::ptime now = convPtime(date, time);
    if (now.is_not_a_date_time())
        return false;
    // Boxes not seen for a second have gone.
    boxHistory.remove_if([&](const BoxSeen& seen) { return now - seen.last > boost::posix_time::seconds(1); });
    for (BoxSeen& seen : boxHistory) {
        if (seen.box.kind == box.kind && intersectsArea(seen.box.rect, box.rect)) {
            // The entry takes the new position, so it follows a moving box, while first stays and
            // measures the whole time.
            seen.box = box;
            seen.last = now;
            return now - seen.first >= boost::posix_time::seconds(duration);
        }
    }
    // A new box has lasted 0 seconds, which is enough only for a duration of 0.
    boxHistory.push_back({box, now, now});
    return duration == 0;
}
