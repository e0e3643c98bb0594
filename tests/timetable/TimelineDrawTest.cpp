/*
 * Checks what the timeline view puts into its scene and how it animates it there. A test either
 * gives reset a time span and lets the view work out its own markers, or hands a hand-made marker
 * list to drawOnly, which skips that step. Results are then looked up in the scene by item type
 * and by the date-time an item carries; the labels of the bottom band are told apart by their
 * invalid date-time. Lines of new markers enter the scene only after the first animation group is
 * done, so tests on the final picture call finishAnimations first, while tests on the animations
 * themselves look before that.
 */
#include "TimelineFixture.h"

#include "CConfiguration.h"
#include "SettingsGuard.h"

#include "UCTimeTableGraphicsRectItem.h"

#include <QFont>

namespace {

// Names the two settings that the bottom band's labels depend on. A test that assigns either of
// them declares this guard before the first assignment.
struct DateSettingsGuard : SettingsGuard
{
    DateSettingsGuard() : SettingsGuard(configuration.DATE_FORMAT, configuration.LANGUAGE) {}
};

// Builds a marker by hand with a fixed colour and spacing. The colour must stay equal to `own` in
// OneDepthInViewMarkersLookByTimeOfDay, which tells by it whether drawing has turned the marker
// grey.
std::unique_ptr<DisplayItem> marker(QDateTime t, double x, DisplayItem::MARKERLEVEL level, int depth,
                                    double height = 25)
{
    auto item = std::make_unique<DisplayItem>();
    item->dateTime = t;
    item->x = x;
    item->height = height;
    item->level = level;
    item->depth = depth;
    item->color = QColor(160, 45, 5, 220);
    item->spacing = 100;
    return item;
}

} // namespace

class TimelineDrawTest : public TimelineTest
{
protected:
    // Gives the first text with exactly this date-time. Null means that the marker got no text
    // item at all; a marker whose label is merely left blank still has an item, with an empty
    // string.
    UCTimeTableGraphicsTextItem* textAt(const QDateTime& t) const
    {
        for (auto* text : itemsOf<UCTimeTableGraphicsTextItem>())
            if (text->getDateTime() == t)
                return text;
        return nullptr;
    }
    // Lines of new markers are missing from the scene until the second animation group runs, so
    // before finishAnimations this returns null for them.
    UCTimeTableGraphicsLineItem* lineAt(const QDateTime& t) const
    {
        for (auto* line : itemsOf<UCTimeTableGraphicsLineItem>())
            if (line->getDateTime() == t)
                return line;
        return nullptr;
    }
    // Draws the given markers as they stand, from a drawing with no previous markers.
    void drawOnly(std::vector<std::unique_ptr<DisplayItem>> markers)
    {
        view->mPrevDisplayItemList.clear();
        // The view owns the markers from here on. Drawing changes their colour and height, so
        // tests read them back from mDisplayItemList.
        view->mDisplayItemList = std::move(markers);
        view->drawFrame();
        // Tests call drawOnly repeatedly with the same date-time, so the lookups rely on the items
        // of the earlier call being gone by now.
        view->drawMarker();
        finishAnimations();
    }
    // Scene y of the view's upper edge, from which the expected positions are measured. Mapping a
    // rectangle to the scene gives a polygon, hence the bounding rectangle.
    double top() const { return view->mapToScene(view->rect()).boundingRect().y(); }
};

TEST_F(TimelineDrawTest, NoMarkersDrawOnlyTheTwoBands)
{
    makeView(600);
    // Four years across a width of 600 give no marker level, so only the frame is left to draw.
    view->reset(at(2020, 1, 1), at(2024, 1, 1), true);
    ASSERT_EQ(view->mLevel, DisplayItem::LEVEL_NONE);
    const auto rects = itemsOf<QGraphicsRectItem>();
    ASSERT_EQ(rects.size(), 2u);
    const QRectF r = view->viewRect();
    // The bands are stacked: the upper one takes 35 units, the lower one the next 45. The marker
    // texts of the other tests, at 39 and 51, start in the lower band, and marker lines are
    // measured from the border at 35.
    EXPECT_EQ(rects[0]->rect(), QRectF(r.x(), r.y(), r.width() - 1, 35));
    EXPECT_EQ(rects[0]->brush().color(), QColor(0, 0, 0, 255));
    EXPECT_EQ(rects[0]->pen().color(), QColor(119, 119, 119, 255));
    EXPECT_EQ(rects[1]->rect(), QRectF(r.x(), r.y() + 35, r.width() - 1, 45));
    EXPECT_EQ(rects[1]->brush().color(), QColor(15, 15, 15, 240));
    EXPECT_EQ(rects[1]->pen().color(), QColor(128, 128, 128, 170));
    EXPECT_TRUE(itemsOf<UCTimeTableGraphicsTextItem>().empty());
    EXPECT_TRUE(itemsOf<UCTimeTableGraphicsLineItem>().empty());
    EXPECT_EQ(view->mAnimationGroup->animationCount(), 0);
    EXPECT_EQ(view->mAnimationGroup2->animationCount(), 0);
}

// With a single depth in view, the depth cannot tell major markers from minor ones, so the time
// itself decides. At hour level midnight stays major and is labelled with its day, while 10:00 is
// demoted: grey, small text and a third of the height. At minute level the same 10:00 is major.
TEST_F(TimelineDrawTest, OneDepthInViewMarkersLookByTimeOfDay)
{
    makeView(1000);
    using D = DisplayItem;
    const QColor grey(180, 180, 180, 120);
    const QColor own(160, 45, 5, 220);
    const struct {
        QDateTime time;
        D::MARKERLEVEL level;
        const char* text;
        bool full;
        double reach; // how far the line runs into the text band
    } cases[] = {
        {at(2024, 6, 15), D::LEVEL_HOUR, "15D", true, 15},
        {at(2024, 6, 1), D::LEVEL_HOUR, "Jun 2024", true, 12},
        {at(2024, 6, 1), D::LEVEL_DAY, "Jun 2024", true, 12},
        {at(2024, 6, 15), D::LEVEL_DAY, "", false, 0},       // odd day, demoted
        {at(2024, 6, 14), D::LEVEL_DAY, "14D", false, 0},
        {at(2024, 6, 15, 9), D::LEVEL_HOUR, "", false, 0},   // odd hour, demoted
        {at(2024, 6, 15, 10), D::LEVEL_HOUR, "10H", false, 0},
        {at(2024, 6, 15, 10), D::LEVEL_MINUTE, "10H", true, 12},
        {at(2024, 6, 15, 10, 12), D::LEVEL_MINUTE, "12m", false, 0},
        {at(2024, 6, 15, 10, 12), D::LEVEL_SECOND, "12m", true, 12},
        {at(2024, 6, 15, 10, 12, 7), D::LEVEL_SECOND, "", false, 0},
        {at(2024, 6, 15, 10, 12, 8), D::LEVEL_SECOND, "8s", false, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<DisplayItem>> list;
        // The fraction in 500.6 matters: the text is centred on the whole part, 500, while the
        // line keeps the exact x.
        list.push_back(marker(c.time, 500.6, c.level, 0));
        drawOnly(std::move(list));
        const std::string name = c.time.toString(Qt::ISODate).toStdString() + " level " + std::to_string(c.level);
        UCTimeTableGraphicsTextItem* text = textAt(c.time);
        UCTimeTableGraphicsLineItem* line = lineAt(c.time);
        ASSERT_TRUE(text && line) << name;
        EXPECT_EQ(text->toPlainText().toStdString(), c.text) << name;
        EXPECT_EQ(text->font().pixelSize(), c.full ? 15 : 11) << name;
        EXPECT_EQ(text->pos().y(), top() + (c.full ? 51 : 39)) << name;
        if (c.full) {
            EXPECT_DOUBLE_EQ(text->pos().x(), 500 - text->boundingRect().width() / 2) << name;
        }
        // Demotion is written back into the marker itself, not just into the items drawn from it.
        const DisplayItem& m = *view->mDisplayItemList.front();
        EXPECT_EQ(m.color, c.full ? own : grey) << name;
        EXPECT_EQ(text->defaultTextColor(), m.color) << name;
        const double height = c.full ? 25 : 25.0 / 3;
        EXPECT_DOUBLE_EQ(m.height, height) << name;
        // A line starts `reach` below the border of the bands and ends the marker's height above
        // it. Midnight at hour level runs from top + 50 to top + 10; a demoted marker starts on
        // the border and rises 25 / 3, about 8.3.
        EXPECT_EQ(line->line(), QLineF(500.6, top() + 35 + c.reach, 500.6, top() + 35 - height)) << name;
        EXPECT_EQ(line->pen().color(), m.color) << name;
    }
}

// Once several depths are in view, depth decides the look: depth 0 is major, depth 1 gets small
// grey texts, depth 2 gets none. The 10:00 hour marker stays major here, though alone in view it
// would be demoted.
TEST_F(TimelineDrawTest, SeveralDepthsInViewTextTheTwoCoarsest)
{
    makeView(1000);
    using D = DisplayItem;
    std::vector<std::unique_ptr<DisplayItem>> list;
    list.push_back(marker(at(2024, 6, 15, 10), 100, D::LEVEL_HOUR, 0));
    list.push_back(marker(at(2024, 6, 15, 10, 5), 300, D::LEVEL_MINUTE, 1, 7.5));
    list.push_back(marker(at(2024, 6, 15, 10, 10), 400, D::LEVEL_MINUTE, 1, 7.5));
    list.push_back(marker(at(2024, 6, 15, 10, 11), 500, D::LEVEL_MINUTE, 2, 3.75));
    drawOnly(std::move(list));

    auto* hour = textAt(at(2024, 6, 15, 10));
    ASSERT_TRUE(hour);
    EXPECT_EQ(hour->toPlainText(), "10H");
    EXPECT_EQ(hour->font().pixelSize(), 15);
    auto* odd = textAt(at(2024, 6, 15, 10, 5));
    ASSERT_TRUE(odd);
    // 5 is odd, so the label is blank, but its item exists; 10:11 at depth 2 has no item.
    EXPECT_EQ(odd->toPlainText(), "");
    auto* even = textAt(at(2024, 6, 15, 10, 10));
    ASSERT_TRUE(even);
    EXPECT_EQ(even->toPlainText(), "10m");
    EXPECT_EQ(even->font().pixelSize(), 11);
    EXPECT_EQ(even->defaultTextColor(), QColor(180, 180, 180, 120));
    EXPECT_EQ(textAt(at(2024, 6, 15, 10, 11)), nullptr);
    // Minor markers keep their heights; only the major one reaches into the text band.
    EXPECT_EQ(view->mDisplayItemList[1]->height, 7.5);
    EXPECT_EQ(view->mDisplayItemList[3]->height, 3.75);
    ASSERT_TRUE(lineAt(at(2024, 6, 15, 10, 11)));
    EXPECT_EQ(lineAt(at(2024, 6, 15, 10, 11))->line().length(), 3.75);
    EXPECT_EQ(lineAt(at(2024, 6, 15, 10))->line().length(), 25 + 12);
}

TEST_F(TimelineDrawTest, SecondLevelScaleFromAReset)
{
    makeView(1000);
    // One minute across the whole view, placed so that the full minute 10:12:00 falls in the
    // middle and has to stand out among the seconds.
    view->reset(at(2024, 6, 14, 10, 11, 30), at(2024, 6, 14, 10, 12, 30), false);
    ASSERT_EQ(view->mLevel, DisplayItem::LEVEL_SECOND);
    // New texts drop into place, so their y is final only after this.
    finishAnimations();
    auto* minute = textAt(at(2024, 6, 14, 10, 12));
    ASSERT_TRUE(minute);
    EXPECT_EQ(minute->toPlainText(), "12m");
    EXPECT_EQ(minute->pos().y(), top() + 51);
    auto* odd = textAt(at(2024, 6, 14, 10, 12, 1));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->toPlainText(), "");
    auto* even = textAt(at(2024, 6, 14, 10, 12, 2));
    ASSERT_TRUE(even);
    EXPECT_EQ(even->toPlainText(), "2s");
    EXPECT_EQ(even->defaultTextColor(), QColor(180, 180, 180, 120));
}

// At depth 0 the text names the largest unit that begins exactly at the given time: at second
// level 9:30:00 gives "30m" and 9:00:00 at hour level "9H". At the deeper depths the level alone
// picks the unit, so 9:41:05 at day level still gives "16D".
TEST_F(TimelineDrawTest, MarkerTexts)
{
    makeView(200);
    using D = DisplayItem;
    const struct {
        QDateTime time;
        int depth;
        D::MARKERLEVEL level;
        const char* text;
        int odd; // -1: left untouched
    } cases[] = {
        {at(2024, 3, 15, 9, 41, 5), 0, D::LEVEL_SECOND, "5s", 1},
        {at(2024, 3, 15, 9, 30), 0, D::LEVEL_SECOND, "30m", 0},
        {at(2024, 3, 15, 9), 0, D::LEVEL_HOUR, "9H", 1},
        {at(2024, 3, 1), 0, D::LEVEL_DAY, "Mar 2024", -1},
        {at(2024, 3, 15), 0, D::LEVEL_DAY, "15D", 1},
        {at(2024, 3, 16, 9, 41, 5), 1, D::LEVEL_DAY, "16D", 0},
        {at(2024, 3, 16, 9, 41, 5), 1, D::LEVEL_HOUR, "9H", 1},
        {at(2024, 3, 16, 9, 41, 5), 2, D::LEVEL_MINUTE, "41m", 1},
        {at(2024, 3, 16, 9, 41, 5), 1, D::LEVEL_SECOND, "5s", 1},
        {at(2024, 3, 16, 9, 41, 5), 1, D::LEVEL_MONTH, "Mar 2024", -1},
    };
    for (const auto& c : cases) {
        // The flag goes in and comes out. Running each case from both values shows that a numbered
        // label overwrites it whatever it held, and that a month label leaves it alone: "Mar 2024"
        // returns true for true and false for false.
        for (bool before : {false, true}) {
            bool odd = before;
            EXPECT_EQ(view->getMarkerText(odd, c.time, c.depth, c.level).toStdString(), c.text);
            EXPECT_EQ(odd, c.odd == -1 ? before : c.odd == 1) << c.text;
        }
    }
}

// Format 0 puts the year first and format 1 the month; other formats, and the second level, give
// an empty label. The language shows only in the month label of format 1, where language 0 adds
// the month's short name.
TEST_F(TimelineDrawTest, BottomBandLabelsFollowDateFormatAndLanguage)
{
    makeView(200);
    DateSettingsGuard guard;
    using D = DisplayItem;
    // Single-digit parts make the padding visible: hour and minute become 09 and 05, while month
    // and day stay 3 and 7.
    const QDateTime t = at(2024, 3, 7, 9, 5, 3);
    const struct {
        int format;
        int language;
        D::MARKERLEVEL level;
        const char* text;
    } cases[] = {
        {0, 0, D::LEVEL_YEAR, "2024"},
        {1, 1, D::LEVEL_YEAR, "2024"},
        {0, 0, D::LEVEL_MONTH, "2024 / 3"},
        {1, 0, D::LEVEL_MONTH, "3(Mar) / 2024"},
        {1, 1, D::LEVEL_MONTH, "3 / 2024"},
        {0, 1, D::LEVEL_DAY, "2024 / 3 / 7"},
        {1, 0, D::LEVEL_DAY, "3 / 7 / 2024"},
        {0, 0, D::LEVEL_HOUR, "2024 / 3 / 7, [09H]"},
        {1, 0, D::LEVEL_HOUR, "3 / 7 / 2024, [09H]"},
        {0, 0, D::LEVEL_MINUTE, "2024 / 3 / 7, [09:05]"},
        {1, 1, D::LEVEL_MINUTE, "3 / 7 / 2024, [09:05]"},
        {0, 0, D::LEVEL_SECOND, ""},
        {2, 0, D::LEVEL_YEAR, ""},
        {-1, 0, D::LEVEL_DAY, ""},
    };
    for (const auto& c : cases) {
        configuration.DATE_FORMAT = c.format;
        configuration.LANGUAGE = c.language;
        EXPECT_EQ(view->getMarkerText(t, c.level).toStdString(), c.text)
            << "format " << c.format << " language " << c.language << " level " << c.level;
    }
}

TEST_F(TimelineDrawTest, BottomBandSplitsAtTheNewMonth)
{
    DateSettingsGuard guard;
    configuration.DATE_FORMAT = 0;
    makeView(1000);
    // The span crosses one month border, at March 1. With days as markers the bottom band names
    // the months, so two segments are expected.
    view->reset(at(2024, 2, 28, 6), at(2024, 3, 3, 23, 59, 59), false);
    ASSERT_EQ(view->mLevel, DisplayItem::LEVEL_DAY);
    finishAnimations();

    std::vector<UCTimeTableGraphicsTextItem*> labels;
    for (auto* text : itemsOf<UCTimeTableGraphicsTextItem>())
        if (!text->getDateTime().isValid())
            labels.push_back(text);
    ASSERT_EQ(labels.size(), 2u);
    // Scene order says nothing about position, so labels, and segments below, are sorted from left
    // to right before they are paired.
    std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->pos().x() < b->pos().x(); });
    EXPECT_EQ(labels[0]->toPlainText(), "2024 / 2");
    EXPECT_EQ(labels[1]->toPlainText(), "2024 / 3");
    EXPECT_EQ(labels[0]->font().pixelSize(), 16);
    EXPECT_TRUE(labels[0]->font().bold());
    EXPECT_DOUBLE_EQ(labels[0]->opacity(), 1.0);

    const QRectF v = view->visibleRect();
    std::vector<QRectF> segments;
    // Segments of the bottom band are known by their shape alone: 30 high and ending at the lower
    // edge of the visible part. That leaves out the two bands at the top.
    for (QGraphicsRectItem* r : itemsOf<QGraphicsRectItem>())
        if (r->rect().height() == 30 && r->rect().y() == v.y() + v.height() - 30)
            segments.push_back(r->rect());
    ASSERT_EQ(segments.size(), 2u);
    std::sort(segments.begin(), segments.end(), [](auto& a, auto& b) { return a.x() < b.x(); });
    // Stays -1 if no marker stands on March 1, and then the comparisons below fail.
    double march = -1;
    for (const auto& item : view->mDisplayItemList)
        if (item->dateTime == at(2024, 3, 1))
            march = item->x;
    EXPECT_DOUBLE_EQ(segments[0].right(), march);
    EXPECT_DOUBLE_EQ(segments[1].x(), march);
    // Each label stands in the middle of its segment.
    const double mid = static_cast<int>(march + segments[1].width() / 2) - labels[1]->boundingRect().width() / 2;
    EXPECT_DOUBLE_EQ(labels[1]->pos().x(), mid);
}

// A zoomed view that shows only the end of an hour: its label has no room there and is left out
// rather than cut by the edge; the next hour's label stays whole inside the part in sight.
TEST_F(TimelineDrawTest, BottomBandLabelsStayWholeInsideTheirSegmentsInSight)
{
    DateSettingsGuard guard;
    configuration.DATE_FORMAT = 0;
    makeView(1000);
    // Marker positions are set relative to the visible part, so the test does not depend on where
    // the view is scrolled.
    const QRectF v = view->visibleRect();
    const double right = v.x() + v.width();
    std::vector<std::unique_ptr<DisplayItem>> markers;
    // Minutes across 10:00; the last one lies far beyond the right edge, so that the middle of the
    // last segment is out of sight.
    const struct {
        int hour, minute;
        double x;
    } at_[] = {{9, 58, v.x() + 1}, {9, 59, v.x() + 50}, {10, 0, v.x() + 100}, {10, 1, v.x() + 400},
               {10, 2, v.x() + 700}, {10, 3, right + 2000}};
    for (const auto& m : at_)
        markers.push_back(marker(at(2024, 5, 20, m.hour, m.minute), m.x, DisplayItem::LEVEL_MINUTE, 1));
    drawOnly(std::move(markers));

    std::vector<UCTimeTableGraphicsTextItem*> labels;
    for (auto* text : itemsOf<UCTimeTableGraphicsTextItem>())
        if (!text->getDateTime().isValid())
            labels.push_back(text);
    // The 9 o'clock segment has just the 99 units from its first marker to the one at 10:00, too
    // few for its label, so a single label remains.
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->toPlainText(), "2024 / 5 / 20, [10H]");
    const QRectF shown = labels[0]->sceneBoundingRect();
    // The 10:00 marker stands at 100 and begins the segment, so the label may not start left of
    // it.
    EXPECT_GE(shown.left(), v.x() + 100);
    EXPECT_LE(shown.right(), right);
}

TEST_F(TimelineDrawTest, FirstSegmentOneStepInReachesTheLeftEdge)
{
    makeView(1000);
    const QRectF r = view->viewRect();
    // Empties the scene so that just the rectangles of the two calls below are counted.
    view->scene()->clear();
    int counter = 0;
    // With the counter at 0 and a last argument of 20, one less than the offset of 21, the
    // rectangle is stretched to the left edge: its right end stays, so the width grows from 100 to
    // 121. The second call, with the counter at 1 and 19, keeps its geometry.
    view->addBottomRectItem(r.x() + 21, 80, 100, 30, &counter, 20);
    view->addBottomRectItem(r.x() + 21, 80, 100, 30, &counter, 19);
    EXPECT_EQ(counter, 2);
    const auto rects = itemsOf<QGraphicsRectItem>();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0]->rect(), QRectF(r.x(), 80, 121, 30));
    EXPECT_EQ(rects[1]->rect(), QRectF(r.x() + 21, 80, 100, 30));
    EXPECT_EQ(rects[1]->pen().color(), QColor(120, 120, 120, 180));
}

TEST_F(TimelineDrawTest, UnchangedRedrawMovesEveryMarkerInPlace)
{
    makeView(1000);
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    finishAnimations();
    view->updateTimetable();
    // Lines wait in the second group only for markers without a twin in the previous drawing; here
    // every marker has one.
    EXPECT_EQ(view->mAnimationGroup2->animationCount(), 0);
    int lines = 0;
    int texts = 0;
    for (int i = 0; i < view->mAnimationGroup->animationCount(); ++i) {
        auto* a = qobject_cast<QPropertyAnimation*>(view->mAnimationGroup->animationAt(i));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->duration(), 300);
        if (a->propertyName() == "geometry") {
            ++lines;
            const QLineF from = a->startValue().toLineF();
            const QLineF to = a->endValue().toLineF();
            EXPECT_DOUBLE_EQ(from.x1(), to.x1());
        } else if (a->propertyName() == "pos") {
            auto* text = qobject_cast<UCTimeTableGraphicsTextItem*>(a->targetObject());
            ASSERT_TRUE(text);
            // Bottom-band labels and blank marker texts are left out; only marker texts that show
            // something are compared.
            if (!text->getDateTime().isValid() || text->toPlainText().isEmpty())
                continue;
            // Adding half the width to both ends cancels out. The tolerance of one unit leaves
            // room for a text being centred on the whole part of its marker's x.
            ++texts;
            // A text slides from where its marker was, which is where it is now.
            EXPECT_NEAR(a->startValue().toPointF().x() + text->boundingRect().width() / 2,
                        a->endValue().toPointF().x() + text->boundingRect().width() / 2, 1.0);
        }
    }
    // Without these two counts the test would pass even if the loop had met no animation of either
    // kind.
    EXPECT_GT(lines, 0);
    EXPECT_GT(texts, 0);
}

TEST_F(TimelineDrawTest, NewMarkerLinesGrowAfterTheMovesFinish)
{
    makeView(1000);
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    finishAnimations();
    // A new span: no marker has a twin in the previous drawing.
    view->reset(at(2024, 1, 10), at(2024, 1, 11), true);
    const int waiting = view->mAnimationGroup2->animationCount();
    ASSERT_GT(waiting, 0);
    // The old drawing's lines are gone and the new ones are held back, so at this moment the scene
    // has no lines.
    EXPECT_TRUE(itemsOf<UCTimeTableGraphicsLineItem>().empty());
    for (int i = 0; i < waiting; ++i) {
        auto* a = qobject_cast<QPropertyAnimation*>(view->mAnimationGroup2->animationAt(i));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->duration(), 100);
        // Each new line starts as a single point and grows to its full length.
        EXPECT_EQ(a->startValue().toLineF().length(), 0);
    }
    // New texts drop into place, half a text height, over one and a half durations.
    bool sawDrop = false;
    for (int i = 0; i < view->mAnimationGroup->animationCount(); ++i) {
        auto* a = qobject_cast<QPropertyAnimation*>(view->mAnimationGroup->animationAt(i));
        // The group also holds animations of other properties; only the position tells about the
        // drop.
        if (a && a->propertyName() == "pos") {
            EXPECT_EQ(a->duration(), 450);
            EXPECT_LT(a->startValue().toPointF().y(), a->endValue().toPointF().y());
            sawDrop = true;
        }
    }
    EXPECT_TRUE(sawDrop);
    finishAnimations();
    // Each waiting animation must have brought exactly one line into the scene.
    EXPECT_EQ(static_cast<int>(itemsOf<UCTimeTableGraphicsLineItem>().size()), waiting);
}

TEST_F(TimelineDrawTest, RedrawsWhileLinesWaitLoseNothing)
{
    makeView(1000);
    // Each reset leaves new lines waiting for the second group; the next drawing must free them.
    for (int day = 1; day <= 5; ++day)
        view->reset(at(2024, 1, day), at(2024, 1, day + 1), true);
    ASSERT_GT(view->mAnimationGroup2->animationCount(), 0);
    // Clearing the scene deletes only the items in it. The waiting lines are not there yet, so the
    // next drawing has to deal with them on its own.
    view->scene()->clear();
    view->updateTimetable();
    finishAnimations();
    EXPECT_FALSE(itemsOf<UCTimeTableGraphicsLineItem>().empty());
}

// Uses no fixture and never calls destroy, so deleting the view has to be enough to free the two
// records handed over as raw pointers and the lines that are not yet in the scene.
TEST(TimelineOwnership, ViewFreesWhatItOwnsWithoutDestroy)
{
    auto* view = new UCTimeTableGraphicsView;
    view->resize(800, 125);
    view->show();
    QApplication::processEvents();
    view->appendRecordDataList(new RecordDataItem{1, at(2024, 1, 1), at(2024, 1, 1, 1), {}});
    view->appendAllRecordDataList(new RecordDataItem{2, at(2024, 1, 1), at(2024, 1, 1, 1), {}});
    view->reset(at(2024, 1, 1), at(2024, 1, 2), true); // lines wait in the second group
    // Without a time-table widget around it the view has no one to tell, and zooms all the same.
    view->setTableZoomInOut(10, QPoint(100, 10), false);
    // The view is 800 wide and zoomed by 10, hence at least 8000.
    EXPECT_GE(view->sceneRect().width(), 8000);
    delete view; // the leak checker of the sanitizer build watches this
}

// Property animations reach these items by property name, so the names must stay declared on the
// classes. Setting an undeclared name would merely store a dynamic property that reads back fine;
// the checks on line(), rect() and opacity() are what prove that the setter ran.
TEST(TimelineItems, AnimatedPropertiesAndLooks)
{
    UCTimeTableGraphicsLineItem line;
    EXPECT_EQ(line.pen().color(), QColor(119, 119, 119, 255));
    EXPECT_EQ(line.pen().width(), 1);
    EXPECT_EQ(line.pen().capStyle(), Qt::SquareCap);
    EXPECT_EQ(line.pen().joinStyle(), Qt::BevelJoin);
    EXPECT_TRUE(line.setProperty("geometry", QLineF(1, 2, 3, 4)));
    EXPECT_EQ(line.line(), QLineF(1, 2, 3, 4));
    EXPECT_EQ(line.property("geometry").toLineF(), QLineF(1, 2, 3, 4));
    line.setProperty("opacity", 0.25);
    EXPECT_DOUBLE_EQ(line.opacity(), 0.25);

    UCTimeTableGraphicsRectItem rect;
    rect.setProperty("geometry", QRectF(5, 6, 7, 8));
    EXPECT_EQ(rect.rect(), QRectF(5, 6, 7, 8));
    EXPECT_EQ(rect.property("geometry").toRectF(), QRectF(5, 6, 7, 8));

    UCTimeTableGraphicsTextItem text;
    EXPECT_EQ(text.defaultTextColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(text.font().family(), "Arial");
    EXPECT_EQ(text.font().pixelSize(), 11);
    // On QFont's scale from 0 to 99, 50 is normal and 75, expected below for the large text, is
    // bold.
    EXPECT_EQ(text.font().weight(), 50);
    // For texts, "appear" is the name under which the opacity is animated.
    text.setProperty("appear", 0.3);
    EXPECT_DOUBLE_EQ(text.opacity(), 0.3);
    EXPECT_DOUBLE_EQ(text.property("appear").toDouble(), 0.3);
    text.setFontSize(16, true);
    EXPECT_EQ(text.font().pixelSize(), 16);
    EXPECT_EQ(text.font().weight(), 75);
    text.setDateTime(at(2024, 1, 2));
    EXPECT_EQ(text.getDateTime(), at(2024, 1, 2));
}

TEST_F(TimelineDrawTest, NoTextIsCutAtTheEdgesOfTheSpan)
{
    // One day as the window shows a folder's day, and the two days of a cleared timeline.
    for (int days : {1, 2}) {
        SCOPED_TRACE(days);
        makeView(1000);
        const QDate day(2024, 5, 20);
        // One day starts on May 20 itself, two days on May 19; both end in the last second of May
        // 20.
        view->reset(QDateTime(day.addDays(1 - days), QTime(0, 0), Qt::LocalTime),
                    QDateTime(day, QTime(23, 59, 59), Qt::LocalTime), true);
        finishAnimations();
        const double width = view->sceneRect().width();
        for (UCTimeTableGraphicsTextItem* text : itemsOf<UCTimeTableGraphicsTextItem>()) {
            // A blank text shows nothing, yet its bounding rectangle still includes the document
            // margin and could stick out over an edge.
            if (text->toPlainText().isEmpty())
                continue;
            const QRectF r = text->sceneBoundingRect();
            EXPECT_GE(r.left(), 0) << text->toPlainText().toStdString();
            EXPECT_LE(r.right(), width) << text->toPlainText().toStdString();
        }
        // The next round builds a new view. This one is destroyed while its parent still exists,
        // and the pointer is cleared so that nothing uses it after the parent is gone.
        view->destroy();
        view = nullptr;
        parent.reset();
    }
}
