// Turning the timeline's markers into scene items: the background bands, a line and a text per
// visible marker, the bottom band of enclosing units, and the animations between two drawings.
#include "UCTimeTableGraphicsView.h"

#include "CConfiguration.h"
#include "UCTimeTableGraphicsLineItem.h"
#include "UCTimeTableGraphicsTextItem.h"

#include <QEasingCurve>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QLocale>
#include <QParallelAnimationGroup>
#include <QPen>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

// The left edge of a text of that width placed at left, moved as little as keeps it in the span.
double leftInside(const QRectF& span, double left, double width)
{
    // For a span from 0 to 1000 and a width of 60, left -30 becomes 0 and 980 becomes 940. The
    // maximum is taken last, so a text wider than the span starts at its left edge.
    return std::max(span.left(), std::min(left, span.right() - width));
}

const QColor minorColor(180, 180, 180, 120);

// The locale is fixed, so month names do not follow the system language.
QString monthName(const QDate& d)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).monthName(d.month(), QLocale::ShortFormat);
}

// The enclosing unit of a marker at band level L, for the bottom band's segments.
int enclosingUnit(const QDateTime& t, int level)
{
    // The result is only compared between markers of one drawing. At LEVEL_DAY, 31 March gives 3
    // and 1 April gives 4, which starts a new segment.
    switch (level) {
    case DisplayItem::LEVEL_MONTH: return t.date().year();
    case DisplayItem::LEVEL_DAY: return t.date().month();
    case DisplayItem::LEVEL_HOUR: return t.date().day();
    case DisplayItem::LEVEL_MINUTE: return t.time().hour();
    case DisplayItem::LEVEL_SECOND: return t.time().minute();
    default: return 0;
    }
}

} // namespace

// Empties the whole scene, so it has to run before markers or bars are drawn. The bands cover just
// the stretch that the view shows at the time of the call.
void UCTimeTableGraphicsView::drawFrame()
{
    scene()->clear();
    const QRectF r = viewRect();
    scene()->addRect(QRectF(r.x(), r.y(), r.width() - 1, mMarkerLineHeight), QPen(mColorFramePen),
                     QBrush(mColorFrameBrush, Qt::SolidPattern));
    scene()->addRect(QRectF(r.x(), r.y() + mMarkerLineHeight, r.width() - 1, mMarkerTextHeight),
                     QPen(QColor(128, 128, 128, 170)), QBrush(QColor(15, 15, 15, 240), Qt::SolidPattern));
}

// The first pass finds the band level, the second draws the markers and cuts the bottom band into
// segments. Both stop at the first marker beyond the right edge, so the list must be sorted by x.
void UCTimeTableGraphicsView::drawMarker(int)
{
    ensureAnimationGroups();
    // Leftover animations would otherwise be played again together with the new ones.
    clearAnimationGroups();

    const QRectF v = visibleRect();
    const double right = v.x() + v.width();

    int bandLevel = DisplayItem::LEVEL_NONE;
    for (const auto& item : mDisplayItemList) {
        if (item->x < v.x())
            continue;
        // Taken before the edge test, so the first marker beyond the right edge also counts
        // towards the band level.
        bandLevel = std::min<int>(bandLevel, item->level);
        if (item->x > right)
            break;
    }

    DisplayItem* anchor = nullptr;
    QDateTime anchorTime;
    DisplayItem* looked = nullptr;
    int counter = 0;
    const bool banded = bandLevel >= DisplayItem::LEVEL_MONTH && bandLevel <= DisplayItem::LEVEL_SECOND;
    const double bandY = v.y() + v.height() - mBottomRectHeight;

    auto segment = [&](DisplayItem* r, DisplayItem* q, const QDateTime& label) {
        const double w = q->x - r->x;
        addBottomRectItem(r->x, bandY, w, mBottomRectHeight, &counter, r->spacing);
        auto* text = new UCTimeTableGraphicsTextItem;
        text->setFontSize(16, true);
        // One level below the band's names the enclosing unit: hour markers get the day as their
        // label. This relies on consecutive level values running from coarse to fine.
        text->setPlainText(getMarkerText(label, static_cast<DisplayItem::MARKERLEVEL>(bandLevel - 1)));
        // Centred on its segment, but kept on the segment's part in sight: a label that has no room
        // there would be cut by the edge and run under its neighbour, so it is left out.
        const double textWidth = text->boundingRect().width();
        const double shownLeft = std::max(r->x, v.x());
        const double shownRight = std::min(q->x, right);
        if (shownRight - shownLeft < textWidth) {
            // The text is not in the scene yet, so nothing else would delete it.
            delete text;
            return;
        }
        const double centred = static_cast<int>(r->x + w / 2) - textWidth / 2;
        // For a segment from 0 to 600, a view starting at 400 and a text 100 wide, the centred
        // left edge of 250 is moved to 400. The width check above guarantees that the lower bound
        // does not exceed the upper one.
        text->setPos(std::clamp(centred, shownLeft, shownRight - textWidth), bandY);
        // This text has no date-time, so it cannot match an earlier marker and is faded in.
        addAnimationText(mAnimationGroup, text, true);
        scene()->addItem(text);
    };

    for (const auto& owned : mDisplayItemList) {
        DisplayItem* q = owned.get();
        if (q->x < v.x())
            continue;
        // Set before the edge test, so that the last segment can run up to the first marker beyond
        // the right edge.
        looked = q;
        if (q->x > right)
            break;
        getDrawMarkerItemModify(q);
        if (!anchor) {
            anchor = q;
            anchorTime = q->dateTime;
        } else if (banded && enclosingUnit(q->dateTime, bandLevel) != enclosingUnit(anchorTime, bandLevel)) {
            // With hour markers, the one at 00:00 closes the segment of the day before and becomes
            // the start of the next.
            segment(anchor, q, anchorTime);
            anchor = q;
            anchorTime = q->dateTime;
        }
    }
    if (anchor && looked && banded)
        segment(anchor, looked, anchorTime);

    mAnimationGroup->start();
}

// Also changes the stored marker's colour and height. The copy kept for the next drawing therefore
// holds the height as drawn, and a second call on the same marker could shrink it again.
void UCTimeTableGraphicsView::getDrawMarkerItemModify(DisplayItem* marker, int)
{
    if (!marker)
        return;
    DisplayItem& m = *marker;
    auto* line = new UCTimeTableGraphicsLineItem;
    line->setDateTime(m.dateTime);
    auto* text = new UCTimeTableGraphicsTextItem;
    text->setDateTime(m.dateTime);

    const QRectF v = visibleRect();
    const double right = v.x() + v.width();
    // The depth range spans the markers in sight and the first one beyond the right edge. The
    // smallest depth present ranks highest.
    int minDepth = 0;
    int maxDepth = 0;
    bool anyDepth = false;
    for (const auto& item : mDisplayItemList) {
        if (item->x < v.x())
            continue;
        if (!anyDepth) {
            minDepth = maxDepth = item->depth;
            anyDepth = true;
        } else {
            minDepth = std::min(minDepth, item->depth);
            maxDepth = std::max(maxDepth, item->depth);
        }
        if (item->x > right)
            break;
    }

    const QRectF r = viewRect();
    double reach = 0; // how far the line runs down into the text band
    // Only the two shallowest depths get a text; deeper markers are drawn as a bare line.
    if (m.depth != minDepth && m.depth != minDepth + 1) {
        delete text;
    } else {
        bool odd = false;
        const QString label = getMarkerText(odd, m.dateTime, m.depth, m.level);
        text->setPlainText(label);
        // Centred on its marker, but whole inside the span: the marker of the span's first
        // midnight stands on its left edge.
        const QRectF span = sceneRect();
        // The width is measured at each call because it changes with text and font, so full() has
        // to place the text again.
        auto leftOf = [&span, &m](const UCTimeTableGraphicsTextItem* t) {
            const double w = t->boundingRect().width();
            return leftInside(span, static_cast<int>(m.x) - w / 2, w);
        };
        const double ty = r.y() + mMarkerLineHeight + 4;
        text->setPos(leftOf(text), ty);

        // Thins out the labels: 13H loses its text and 14H keeps it, but both lines turn grey and
        // shrink to a third.
        auto demote = [&]() {
            if (odd)
                text->setPlainText(QString());
            m.color = minorColor;
            m.height /= 3;
        };
        auto full = [&]() {
            text->setPlainText(label);
            text->setFontSize(15, false);
            text->setPos(leftOf(text), ty + 12);
            reach = 12;
        };

        // With a single depth in sight, depth cannot rank the markers, so the roundness of their
        // time does. At LEVEL_HOUR, 14:00 is demoted, while midnight is drawn in full.
        if (minDepth == maxDepth) {
            const QTime t = m.dateTime.time();
            const bool fine = m.level == DisplayItem::LEVEL_HOUR || m.level == DisplayItem::LEVEL_MINUTE
                || m.level == DisplayItem::LEVEL_SECOND;
            if (t.second() != 0) {
                demote();
            } else if (t.minute() != 0) {
                // 10:05:00 stands out among seconds, but is an ordinary marker at LEVEL_MINUTE.
                if (m.level == DisplayItem::LEVEL_SECOND)
                    full();
                else
                    demote();
            } else if (t.hour() != 0) {
                if (m.level == DisplayItem::LEVEL_MINUTE || m.level == DisplayItem::LEVEL_SECOND)
                    full();
                else
                    demote();
            } else if (m.dateTime.date().day() == 1) {
                full();
            } else if (fine) {
                full();
                // Midnight among hours or finer units gets a slightly longer line than the other
                // full markers.
                reach = 15;
            } else {
                demote();
            }
        } else if (m.depth == minDepth + 1) {
            // The second depth loses its odd labels and its colour but keeps its full line height.
            if (odd)
                text->setPlainText(QString());
            m.color = minorColor;
        } else {
            full();
        }
        // Has to follow the branches above, as they may have changed the marker's colour.
        text->setDefaultTextColor(m.color);
        // The text's current position becomes the end of its animation, so it must be final by
        // now.
        addAnimationText(mAnimationGroup, text, false);
        scene()->addItem(text);
    }

    const double yB = r.y() + mMarkerLineHeight;
    const int lx = static_cast<int>(m.x);
    line->setLine(QLineF(lx, yB, lx, yB - m.height));
    line->setPen(QPen(m.color));
    ANIMATION_TYPE type = ANIMATION_NEW;
    double oldX = 0;
    double oldHeight = 0;
    QPointF oldCenter;
    decideDisplayItemAnimation(m.dateTime.date(), m.dateTime.time(), m.x, type, oldX, oldHeight, oldCenter);
    double startX = 0;
    double oldLength = 0;
    if (type == ANIMATION_MOVE) {
        // Starts the line as far from the new zoom centre as it stood from the old one: with the
        // old centre at 400, the old x at 300 and the new centre at 800, it starts at 700.
        startX = mZoomCenter.x() - (oldCenter.x() - oldX);
        oldLength = oldHeight;
    }
    // Reach is added to both bottom and length, so the top stays put: with yB 35, reach 12 and
    // height 30, the line runs from 47 up to 5.
    addAnimationLine(mAnimationGroup, line, type, m.x, startX, yB + reach, reach + m.height, oldLength);
}

// Markers count as the same when date and time are equal, whatever their level. Without a match
// only the type is written, so callers have to initialise the other outputs.
void UCTimeTableGraphicsView::decideDisplayItemAnimation(QDate date, QTime time, double, ANIMATION_TYPE& type,
                                                         double& oldX, double& oldHeight, QPointF& oldZoomCenter)
{
    for (const auto& old : mPrevDisplayItemList) {
        if (old->dateTime.date() == date && old->dateTime.time() == time) {
            type = ANIMATION_MOVE;
            oldX = old->x;
            oldHeight = old->height;
            oldZoomCenter = old->zoomCenter;
            return;
        }
    }
    type = ANIMATION_NEW;
}

QString UCTimeTableGraphicsView::getMarkerText(bool& odd, QDateTime time, int depth, DisplayItem::MARKERLEVEL level,
                                               bool)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // Only numbered labels set odd; a month label leaves the caller's value as it is.
    auto number = [&](const char* pattern, int value) {
        odd = value & 1;
        return QString::fromLatin1(pattern).arg(value);
    };
    const QString monthYear = QStringLiteral("%1 %2").arg(monthName(d)).arg(d.year());
    // At depth 0 the finest non-zero part decides and the level is ignored: 14:30:00 gives "30m",
    // 14:00:00 gives "14H", and midnight gives "5D" on the 5th but month and year on the 1st.
    if (depth == 0) {
        if (t.second() != 0)
            return number("%1s", t.second());
        if (t.minute() != 0)
            return number("%1m", t.minute());
        if (t.hour() != 0)
            return number("%1H", t.hour());
        if (d.day() == 1)
            return monthYear;
        return number("%1D", d.day());
    }
    // At other depths the level picks the unit even if its value is zero, so midnight at
    // LEVEL_HOUR reads "0H".
    switch (level) {
    case DisplayItem::LEVEL_DAY: return number("%1D", d.day());
    case DisplayItem::LEVEL_HOUR: return number("%1H", t.hour());
    case DisplayItem::LEVEL_MINUTE: return number("%1m", t.minute());
    case DisplayItem::LEVEL_SECOND: return number("%1s", t.second());
    default: return monthYear;
    }
}

QString UCTimeTableGraphicsView::getMarkerText(QDateTime time, DisplayItem::MARKERLEVEL level, bool)
{
    const int format = configuration.DATE_FORMAT;
    // Any other configured format leaves the label empty.
    if (format != 0 && format != 1)
        return QString();
    const QDate d = time.date();
    const bool yearFirst = format == 0;
    // Month and day are not padded: 5 March 2024 gives "2024 / 3 / 5" or "3 / 5 / 2024".
    auto ymd = [&]() {
        return yearFirst ? QStringLiteral("%1 / %2 / %3").arg(d.year()).arg(d.month()).arg(d.day())
                         : QStringLiteral("%1 / %2 / %3").arg(d.month()).arg(d.day()).arg(d.year());
    };
    switch (level) {
    case DisplayItem::LEVEL_YEAR:
        return QString::number(d.year());
    case DisplayItem::LEVEL_MONTH:
        if (yearFirst)
            return QStringLiteral("%1 / %2").arg(d.year()).arg(d.month());
        if (configuration.LANGUAGE != 1)
            return QStringLiteral("%1(%2) / %3").arg(d.month()).arg(monthName(d)).arg(d.year());
        return QStringLiteral("%1 / %2").arg(d.month()).arg(d.year());
    case DisplayItem::LEVEL_DAY:
        return ymd();
    case DisplayItem::LEVEL_HOUR:
        return QStringLiteral("%1, [%2H]").arg(ymd(), time.time().toString(QStringLiteral("hh")));
    case DisplayItem::LEVEL_MINUTE:
        return QStringLiteral("%1, [%2]").arg(ymd(), time.time().toString(QStringLiteral("hh:mm")));
    default:
        return QString();
    }
}

void UCTimeTableGraphicsView::addBottomRectItem(double x, double y, double w, double h, int* counter, int spacing)
{
    if (counter)
        ++*counter;
    const QRectF r = viewRect();
    // The first segment, one step from the left edge, is stretched to the edge.
    if (x - r.x() == spacing + 1) {
        // The width grows before x is moved, since the distance would be zero afterwards. With the
        // view at 0, spacing 59 and width 200, a segment at 60 becomes 0 to 260.
        w += x - r.x();
        x = r.x();
    }
    QLinearGradient gradient(QPointF(x, 0), QPointF(x + w, h));
    gradient.setColorAt(0, QColor(10, 10, 10, 255));
    gradient.setColorAt(0.5, QColor(40, 40, 40, 255));
    gradient.setColorAt(1, QColor(10, 10, 10, 255));
    scene()->addRect(QRectF(x, y, w, h), QPen(QColor(120, 120, 120, 180)), QBrush(gradient));
}

// A text whose date-time was in the previous drawing slides over from its old place. Otherwise it
// fades in if appear is set, or drops into place. The group takes ownership of the animation.
void UCTimeTableGraphicsView::addAnimationText(QParallelAnimationGroup* group, UCTimeTableGraphicsTextItem* text,
                                               bool appear)
{
    if (!group || !text)
        return;
    const QPointF p = text->pos();
    const QRectF bounds = text->boundingRect();
    const QDateTime t = text->getDateTime();
    ANIMATION_TYPE type = ANIMATION_NEW;
    double oldX = 0;
    double oldHeight = 0;
    QPointF oldCenter;
    if (t.isValid())
        decideDisplayItemAnimation(t.date(), t.time(), 0, type, oldX, oldHeight, oldCenter);
    // The property has to suit the values set below: "appear" takes numbers, "pos" takes points.
    auto* animation = new QPropertyAnimation(text, appear && type != ANIMATION_MOVE ? "appear" : "pos");
    if (type == ANIMATION_MOVE) {
        animation->setDuration(mAnimationDuration);
        // From where it stood, kept inside the span as it is placed.
        const QRectF span = sceneRect();
        // Half the width turns the marker's old x into the left edge of a text centred on it.
        const double from = mZoomCenter.x() - (oldCenter.x() - oldX) - bounds.width() / 2;
        animation->setStartValue(QPointF(leftInside(span, from, bounds.width()), p.y()));
        animation->setEndValue(p);
    } else if (appear) {
        animation->setDuration(mAnimationDuration);
        animation->setStartValue(0.3);
        animation->setEndValue(1.0);
    } else {
        // Half as long again as a move, 450 ms for a duration of 300, dropping from half the
        // text's height above.
        animation->setDuration(mAnimationDuration * 3 / 2);
        animation->setStartValue(QPointF(p.x(), p.y() - bounds.height() / 2));
        animation->setEndValue(p);
    }
    group->addAnimation(animation);
}

void UCTimeTableGraphicsView::addAnimationLine(QParallelAnimationGroup* group, UCTimeTableGraphicsLineItem* line,
                                               ANIMATION_TYPE type, double x, double startX, double bottom,
                                               double length, double oldLength)
{
    if (!group || !line)
        return;
    const QLineF target(x, bottom, x, bottom - length);
    if (type == ANIMATION_MOVE) {
        auto* animation = new QPropertyAnimation(line, "geometry");
        animation->setEasingCurve(QEasingCurve::Linear);
        animation->setDuration(mAnimationDuration);
        animation->setStartValue(QLineF(startX, bottom, startX, bottom - oldLength));
        animation->setEndValue(target);
        group->addAnimation(animation);
        scene()->addItem(line);
    } else if (type == ANIMATION_NEW) {
        auto* animation = new QPropertyAnimation(line, "geometry");
        animation->setEasingCurve(QEasingCurve::Linear);
        animation->setEndValue(target);
        // Unless zooming out, a new line grows from zero height in the second group, whichever
        // group was passed. It stays out of the scene until the first group has finished, so it
        // does not show while other markers still move.
        if (mZoomDirection != -1) {
            animation->setStartValue(QLineF(x, bottom, x, bottom));
            animation->setDuration(mAnimationDuration / 3);
            ensureAnimationGroups();
            mAnimationGroup2->addAnimation(animation);
        } else {
            // While zooming out, new markers fly in from beyond the nearer edge.
            const QRectF r = viewRect();
            // With the view from 1300 to 2300, a marker at 1500 starts from 1000 and one at 2000
            // starts from 2990.
            const double from = x < r.x() + r.width() / 2 ? r.x() / 1.3 : (r.x() + r.width()) * 1.3;
            animation->setStartValue(QLineF(from, bottom, from, bottom - length));
            animation->setDuration(mAnimationDuration);
            group->addAnimation(animation);
            scene()->addItem(line);
        }
    }
}

// Runs when the first group reaches its end. The waiting lines enter the scene, which then owns
// them, and only after that do they start to grow.
void UCTimeTableGraphicsView::slotAnimationFinished()
{
    if (!mAnimationGroup2)
        return;
    for (int i = 0; i < mAnimationGroup2->animationCount(); ++i) {
        auto* animation = qobject_cast<QPropertyAnimation*>(mAnimationGroup2->animationAt(i));
        if (!animation)
            continue;
        auto* line = qobject_cast<UCTimeTableGraphicsLineItem*>(animation->targetObject());
        // Skips destroyed targets and lines that an earlier run has already added.
        if (line && !line->scene())
            scene()->addItem(line);
    }
    mAnimationGroup2->start();
}
