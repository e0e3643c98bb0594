// Motion detection on drawn picture sequences: a moving square is found where it was drawn, a
// still or slightly noisy scene gives nothing, the area switch keeps only the selected cells, and
// the sensitivity, duration and drawing rules hold.
#include "UCMotion.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The literal coordinates below rely on an analysis picture of 320 x 240: the 20-pixel cells form
// a 16 x 12 grid on it, and 640 x 480 is twice its size.
constexpr int kW = UCMotion::ANALYSIS_WIDTH;
constexpr int kH = UCMotion::ANALYSIS_HEIGHT;

// A grey scene (R, G, B, A) with an optional white square; noise adds up to +-amplitude per pixel.
cv::Mat scene(cv::Rect square, int noise = 0, unsigned seed = 1)
{
    cv::Mat picture(kH, kW, CV_8UC4, cv::Scalar(70, 90, 110, 255));
    if (noise > 0) {
        // The seed decides the noise pattern, so two pictures with different seeds differ all over
        // the background while a repeated run sees the same pair.
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> spread(-noise, noise);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                cv::Vec4b& p = picture.at<cv::Vec4b>(y, x);
                // One offset serves all three colours, so the noise changes brightness but not
                // hue, and alpha stays at 255. With amplitude 15 two pictures can differ by up to
                // 30 per channel.
                const int d = spread(random);
                for (int c = 0; c < 3; ++c)
                    p[c] = cv::saturate_cast<uchar>(p[c] + d);
            }
    }
    // Drawn after the noise, so the square itself is uniform. An empty rectangle leaves the plain
    // background, which the case where a square appears needs for its first picture.
    if (square.area() > 0)
        cv::rectangle(picture, square, cv::Scalar(240, 240, 240, 255), cv::FILLED);
    return picture;
}

cv::Rect unionOf(const std::list<cv::Rect>& rects)
{
    cv::Rect all;
    // The first rectangle replaces the empty start value, so the origin (0, 0) does not get pulled
    // into the union. An empty list yields an empty rectangle.
    for (const cv::Rect& r : rects)
        all = all.area() == 0 ? r : (all | r);
    return all;
}

cv::Rect grown(cv::Rect r, int by)
{
    // The corner moves out by the margin, so the size grows by twice that: {40, 40, 30, 30} by 8
    // becomes {32, 32, 46, 46}. The result may reach below zero, so callers clip it where that
    // matters.
    return cv::Rect(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by);
}

bool inside(cv::Rect inner, cv::Rect outer)
{
    return (inner & outer) == inner;
}

// Feeds the pictures in order to one object and returns the result for the last one. They all
// carry the same time, so no time passes between them; the callers leave the duration unset.
std::list<cv::Rect> detect(UCMotion& motion, const std::vector<cv::Mat>& pictures, int time = 100000)
{
    std::list<cv::Rect> last;
    for (const cv::Mat& p : pictures)
        last = motion.motionDetect(p, time);
    return last;
}

} // namespace

TEST(Motion, MovingSquareIsFoundWhereItWasDrawnAndStillScenesGiveNothing)
{
    struct Case {
        const char* name;
        cv::Rect from;
        cv::Rect to;
        int noise;
        bool moving;
    };
    const std::vector<Case> cases{
        {"square moves right", {40, 40, 30, 30}, {60, 40, 30, 30}, 0, true},
        {"square moves down and left", {200, 100, 40, 40}, {180, 130, 40, 40}, 0, true},
        {"square jumps across", {20, 180, 24, 24}, {260, 20, 24, 24}, 0, true},
        {"square appears", {0, 0, 0, 0}, {150, 90, 30, 30}, 0, true},
        {"square at the picture's edge", {0, 0, 30, 30}, {0, 14, 30, 30}, 0, true},
        {"square stands still", {100, 100, 30, 30}, {100, 100, 30, 30}, 0, false},
        {"nothing but noise below the threshold", {100, 100, 30, 30}, {100, 100, 30, 30}, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCMotion motion;
        // Seeds 1 and 2 give the pair different noise, so the noisy still case really compares
        // unequal pictures.
        const cv::Mat first = scene(c.from, c.noise, 1);
        const cv::Mat second = scene(c.to, c.noise, 2);
        EXPECT_TRUE(motion.motionDetect(first, 100000).empty()) << "the first picture is only the reference";
        const std::list<cv::Rect> rects = motion.motionDetect(second, 100001);
        if (!c.moving) {
            EXPECT_TRUE(rects.empty());
            continue;
        }
        ASSERT_FALSE(rects.empty());
        // Everything changed lies under the rectangles, and they stay near it (the structuring
        // element widens the changed area by a few pixels).
        const cv::Rect changed = c.from.area() > 0 ? (c.from | c.to) : c.to;
        // Motion can come back as several rectangles. A jump from {20, 180, 24, 24} to {260, 20,
        // 24, 24} is therefore judged by the box around them all, which must span at least {20,
        // 20, 264, 184}.
        const cv::Rect found = unionOf(rects);
        const cv::Rect picture(0, 0, kW, kH);
        // Upper bound on the result: 8 pixels of margin allow for the widening, and the cut with
        // the picture matters for the square at the corner, whose grown area would start at -8.
        for (const cv::Rect& r : rects)
            EXPECT_TRUE(inside(r, grown(changed, 8) & picture)) << r << " outside " << changed;
        // Lower bound on the result: the old and the new place must both be covered, with one
        // pixel of tolerance at the border. A square that appears has no old place, so its new one
        // alone counts.
        if (c.from.area() > 0 && (c.from & c.to).area() == 0) {
            EXPECT_TRUE(inside(c.from, grown(found, 1))) << found;
            EXPECT_TRUE(inside(c.to, grown(found, 1))) << found;
        } else {
            EXPECT_TRUE(inside(changed & picture, grown(unionOf(rects), 1))) << found;
        }
    }
}

TEST(Motion, EachAnalysisComparesWithThePreviousPictureOnly)
{
    UCMotion motion;
    const cv::Mat a = scene({40, 40, 30, 30});
    const cv::Mat b = scene({120, 40, 30, 30});
    EXPECT_TRUE(motion.motionDetect(a, 100000).empty());
    EXPECT_FALSE(motion.motionDetect(b, 100000).empty());
    // The same picture again: the reference is now b.
    EXPECT_TRUE(motion.motionDetect(b.clone(), 100000).empty());
    // A reference of another size is scaled to the new picture first.
    cv::Mat bigger;
    // Nearest-neighbour scaling repeats pixels in 2 x 2 blocks, so the larger picture gains no
    // blended grey levels along the square's edges.
    cv::resize(b, bigger, cv::Size(2 * kW, 2 * kH), 0, 0, cv::INTER_NEAREST);
    EXPECT_TRUE(motion.motionDetect(bigger, 100000).empty());
}

TEST(Motion, RectanglesAreScaledToTheDrawnPicture)
{
    UCMotion analysis;
    UCMotion drawn;
    // 640 x 480 is exactly twice the analysis size in both directions, so the scaled rectangles
    // can be compared without rounding.
    drawn.setDrawRectSize(640, 480);
    const std::vector<cv::Mat> pictures{scene({40, 40, 30, 30}), scene({75, 60, 30, 30})};
    const std::list<cv::Rect> plain = detect(analysis, pictures);
    const std::list<cv::Rect> scaled = detect(drawn, pictures);
    ASSERT_FALSE(plain.empty());
    // Equal sizes are asserted, not just expected, because the loop below advances the second
    // iterator without checking for its end.
    ASSERT_EQ(plain.size(), scaled.size());
    auto s = scaled.begin();
    for (const cv::Rect& r : plain) {
        EXPECT_EQ(*s, cv::Rect(2 * r.x, 2 * r.y, 2 * r.width, 2 * r.height));
        ++s;
    }
}

TEST(Motion, SensitivityIsTheSmallestAreaThatCountsAndIsLimited)
{
    struct Case {
        int size;
        int shift;
        int sensitivity;
        bool found;
    };
    // An 8-pixel square moving by 12 pixels changes an area of a few hundred pixels once widened;
    // a 60-pixel one moving by its size several thousand.
    const std::vector<Case> cases{{8, 12, 100, true}, {8, 12, 2000, false}, {60, 60, 2000, true}, {8, 12, 50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " px by " << c.shift << " at " << c.sensitivity);
        UCMotion motion;
        motion.setSensitivity(c.sensitivity);
        const std::list<cv::Rect> rects =
            detect(motion, {scene({100, 100, c.size, c.size}), scene({100 + c.shift, 100, c.size, c.size})});
        EXPECT_EQ(!rects.empty(), c.found);
    }

    // Pairs of the value given and the value kept: sensitivity is limited to 100 to 2000, and the
    // duration further down to 0 to 60 seconds.
    const std::vector<std::pair<int, int>> sensitivity{{50, 100}, {100, 100}, {1200, 1200}, {2000, 2000}, {5000, 2000}};
    for (const auto& [given, kept] : sensitivity) {
        UCMotion motion;
        motion.setSensitivity(given);
        EXPECT_EQ(motion.sensitivityValue(), kept) << given;
    }
    const std::vector<std::pair<int, int>> duration{{-3, 0}, {0, 0}, {30, 30}, {60, 60}, {90, 60}};
    for (const auto& [given, kept] : duration) {
        UCMotion motion;
        motion.setDuration(given);
        EXPECT_EQ(motion.durationValue(), kept) << given;
    }
}

TEST(Motion, DurationSuppressesResultsUntilMotionHasLastedThatManySeconds)
{
    struct Step {
        // Clock time written as the decimal number HHMMSS, so 100059 and 100100 are one second
        // apart although the numbers differ by 41.
        int time;
        bool reported;
    };
    struct Case {
        const char* name;
        int duration;
        std::vector<Step> steps;
    };
    // With two seconds, a run that starts at 100001 is reported from 100003 on, and a second
    // analysis in that same second is still reported. The jump from 100003 to 100005 skips a
    // second, so the run starts again at 100005 and is reported at 100007.
    const std::vector<Case> cases{
        {"no duration reports at once", 0, {{100001, true}, {100005, true}}},
        {"two seconds", 2, {{100001, false}, {100002, false}, {100003, true}, {100003, true}}},
        {"a gap restarts the run", 2, {{100001, false}, {100002, false}, {100003, true}, {100005, false},
                                       {100006, false}, {100007, true}}},
        {"the minute boundary continues the run", 2, {{100058, false}, {100059, false}, {100100, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCMotion motion;
        motion.setDuration(c.duration);
        // Sets the reference with the square on the left. The steps begin with it on the right and
        // then alternate, so even the first step differs from its predecessor.
        motion.motionDetect(scene({40, 40, 30, 30}), c.steps.front().time);
        int i = 0;
        for (const Step& step : c.steps) {
            // Every analysis sees the square move.
            const cv::Rect where = (i++ % 2 == 0) ? cv::Rect(120, 40, 30, 30) : cv::Rect(40, 40, 30, 30);
            EXPECT_EQ(!motion.motionDetect(scene(where), step.time).empty(), step.reported) << step.time;
        }
    }
}

TEST(Motion, AreaSwitchKeepsOnlyRectanglesTouchingSelectedCells)
{
    const std::vector<cv::Mat> pictures{scene({40, 40, 30, 30}), scene({60, 40, 30, 30})};
    UCMotion unfiltered;
    // The unfiltered result is the base from which the expected lists are built, so the test does
    // not depend on exact rectangle coordinates.
    const std::list<cv::Rect> all = detect(unfiltered, pictures);
    ASSERT_FALSE(all.empty());

    // Cells of a 16 x 12 grid on the analysis picture: 20 x 20 pixels. The rectangles run along
    // the outline of the changed area, which the structuring element widens by about 5 pixels.
    const cv::Rect under(40, 20, 20, 20);    // reaches the outline's top edge
    const cv::Rect beside(60, 20, 20, 20);   // the next cell along that edge
    const cv::Rect far(260, 200, 20, 20);    // nowhere near it
    struct Case {
        const char* name;
        std::list<cv::Rect> cells;
    };
    const std::vector<Case> cases{
        {"no cells selected", {}},
        {"a cell far away", {far}},
        {"a cell on the edge of the motion", {under}},
        {"two cells the motion touches", {under, beside}},
        {"a near and a far cell", {under, far}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCMotion motion;
        // The two overloads work together: the flag turns the filter on and the list supplies the
        // cells. With the filter on and an empty list nothing is reported.
        motion.setDetectArea(true);
        motion.setDetectArea(c.cells);
        const std::list<cv::Rect> rects = detect(motion, pictures);
        // Each rectangle comes once for every selected cell it touches.
        std::vector<cv::Rect> expected;
        bool twice = false;
        for (const cv::Rect& r : all) {
            int touched = 0;
            for (const cv::Rect& cell : c.cells)
                if (UCMotion::intersectsArea(r, cell)) {
                    expected.push_back(r);
                    ++touched;
                }
            twice = twice || touched == 2;
        }
        // Order is compared too: rectangles keep their unfiltered order, and the copies of one
        // rectangle stand next to each other.
        EXPECT_EQ(std::vector<cv::Rect>(rects.begin(), rects.end()), expected);
        // The cases are drawn so that the selection makes a difference.
        const bool nearCell = std::find(c.cells.begin(), c.cells.end(), under) != c.cells.end();
        EXPECT_EQ(!rects.empty(), nearCell);
        // Makes sure some rectangle really touches both cells; otherwise the rule about repeated
        // rectangles would go unchecked.
        if (c.cells.size() == 2 && nearCell && c.cells.back() == beside) {
            EXPECT_TRUE(twice) << "a rectangle on both cells comes twice";
        }
    }

    // Edges count as touching; a gap of one pixel does not.
    EXPECT_TRUE(UCMotion::intersectsArea({0, 0, 10, 10}, {10, 0, 10, 10}));
    // Meeting at a single corner point, here (10, 10), is enough to count as touching.
    EXPECT_TRUE(UCMotion::intersectsArea({0, 0, 10, 10}, {10, 10, 5, 5}));
    EXPECT_FALSE(UCMotion::intersectsArea({0, 0, 10, 10}, {11, 0, 10, 10}));
    EXPECT_FALSE(UCMotion::intersectsArea({0, 0, 10, 10}, {0, 11, 10, 10}));
}

TEST(Motion, DrawingOutlinesTheMotionOrTheSelectedCellsItTouches)
{
    // The outline colour in the channel order of the scenes; its alpha of 250 is written as well,
    // so a drawn pixel differs from the zeroed canvas in all four channels.
    const cv::Vec4b mark(255, 30, 255, 250);
    const std::vector<cv::Mat> pictures{scene({40, 40, 30, 30}), scene({60, 40, 30, 30})};

    UCMotion motion;
    const std::list<cv::Rect> rects = detect(motion, pictures);
    ASSERT_FALSE(rects.empty());
    cv::Mat canvas(kH, kW, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // Without a list, the call draws the result kept from the latest motionDetect, so detection
    // has to come first.
    motion.motionDrawRect(canvas);
    const cv::Rect first = rects.front();
    EXPECT_EQ(canvas.at<cv::Vec4b>(first.y, first.x), mark);
    EXPECT_EQ(canvas.at<cv::Vec4b>(kH - 1, kW - 1), cv::Vec4b(0, 0, 0, 0));

    // A given list instead of the result.
    cv::Mat other(kH, kW, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    std::list<cv::Rect> given{{200, 150, 40, 30}};
    motion.motionDrawRect(other, &given);
    EXPECT_EQ(other.at<cv::Vec4b>(150, 200), mark);
    // Pixels are addressed as row, column. The far corner is drawn at x + width and y + height,
    // here 200 + 40 = 240 and 150 + 30 = 180, one pixel beyond the rectangle's own area.
    EXPECT_EQ(other.at<cv::Vec4b>(180, 240), mark);
    EXPECT_EQ(other.at<cv::Vec4b>(165, 220), cv::Vec4b(0, 0, 0, 0)) << "an outline, not a filled box";

    UCMotion selected;
    const cv::Rect cell(20, 20, 20, 20);
    const cv::Rect untouched(260, 200, 20, 20);
    selected.setDetectArea(true);
    selected.setDetectArea(std::list<cv::Rect>{cell, untouched});
    ASSERT_FALSE(detect(selected, pictures).empty());
    cv::Mat cells(kH, kW, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // With the area switch on, the selected cells that the motion touches are outlined in place of
    // the motion rectangles. The near cell ends at 40, where the widened motion area reaches it.
    selected.motionDrawRect(cells);
    EXPECT_EQ(cells.at<cv::Vec4b>(cell.y, cell.x), mark);
    EXPECT_EQ(cells.at<cv::Vec4b>(cell.y + cell.height, cell.x + cell.width), mark);
    EXPECT_EQ(cells.at<cv::Vec4b>(untouched.y, untouched.x), cv::Vec4b(0, 0, 0, 0));
}

TEST(Motion, PicturesOfAnotherKindGiveNothing)
{
    UCMotion motion;
    EXPECT_TRUE(motion.motionDetect(cv::Mat(), 100000).empty());
    EXPECT_TRUE(motion.motionDetect(cv::Mat(kH, kW, CV_8UC3, cv::Scalar(0, 0, 0)), 100000).empty());
    // Nothing can be read back from an empty picture, so the check is that the call returns
    // normally.
    motion.motionDrawRect(cv::Mat());
}
