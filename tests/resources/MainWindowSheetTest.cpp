// The player's main window under each look as the start-up dresses it (the branding and skin that
// choose the sheet, the first section of the sheet), with a recording playing in its first tab
// and every bar out: what the grab shows of its tab headers, labels, buttons and their icons,
// sliders, time table and tiles stands out from its ground, no title is cut, and no section of
// the sheet draws a word from Qt when the window takes it.
#include "CConfiguration.h"
#include "CPlayerStartUp.h"
#include "Contrast.h"
#include "Grab.h"
#include "IDPWidget.h"
#include "PlayerRecording.h"
#include "Readable.h"
#include "SheetFiles.h"
#include "StyleWarnings.h"
#include "UCDisplayFrame.h"
#include "UCScreenBottomMenu.h"
#include "UCTimeTableGraphicsTextItem.h"
#include "UCTimeTableGraphicsView.h"
#include "Vantor.h"
#include "VantorResources.h"
#include "ui_Vantor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGraphicsScene>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolButton>

#include <map>
#include <memory>

namespace {

using Readable::areaIn;

struct Look {
    const char* suffix; // of the sheet's name
    int oemCode;        // the branding that chooses that sheet
    int skin;
};

void PrintTo(const Look& look, std::ostream* out)
{
    *out << "style" << look.suffix << ".css (branding " << look.oemCode << ", skin " << look.skin << ")";
}

// Each sheet with the branding or skin that makes the start-up choose it.
const Look kLooks[] = {
    {"", 0, 0}, {"_vorn", 250, 0}, {"_lumis", 210, 0}, {"_solvane", 840, 0}, {"_light", 0, 1}, {"_gray", 0, 2},
};

// Marks (icons, handles) need 3 to 1 against their ground to be seen; text 4.5 to 1 (2.5 disabled).
constexpr double kMarkNeed = 3.0;

QString fault(const QString& what, const Contrast::Ink& ink)
{
    return QStringLiteral("%1: %2 on %3: %4").arg(what, ink.ink.name(), ink.background.name()).arg(ink.contrast, 0, 'f', 2);
}

// The icons of every shown button, swapped for a clear one of the same size and given back, so
// that a grab without them tells each icon's pixels and the ground under them.
class IconsOut
{
public:
    explicit IconsOut(QWidget* window)
    {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->icon().isNull()) {
                m_icons.emplace(b, b->icon());
                QPixmap clear(b->iconSize());
                clear.fill(Qt::transparent);
                b->setIcon(QIcon(clear));
            }
    }
    ~IconsOut()
    {
        for (auto& [button, icon] : m_icons)
            button->setIcon(icon);
    }
    IconsOut(const IconsOut&) = delete;
    IconsOut& operator=(const IconsOut&) = delete;

private:
    std::map<QAbstractButton*, QIcon> m_icons;
};

// The strongest pixel of a button's mark against the ground under it: the pixels that differ
// between the grab and the grab without icons; a mark the sheet draws (no icon) is the strongest
// pixel of the button against its commonest colour.
Contrast::Ink markOf(const QImage& shot, const QImage& bare, QRect area)
{
    area &= shot.rect();
    Contrast::Ink out;
    bool differs = false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = bare.pixel(x, y);
            if (a == b)
                continue;
            differs = true;
            const double r = Contrast::ratio(QColor::fromRgb(a), QColor::fromRgb(b));
            if (r > out.contrast) {
                out.contrast = r;
                out.ink = QColor::fromRgb(a);
                out.background = QColor::fromRgb(b);
            }
        }
    return differs ? out : Contrast::inkIn(shot, area);
}

QStyleOptionSlider sliderOption(QSlider* s)
{
    QStyleOptionSlider o;
    o.initFrom(s);
    o.subControls = QStyle::SC_All;
    o.orientation = s->orientation();
    o.minimum = s->minimum();
    o.maximum = s->maximum();
    o.sliderPosition = s->sliderPosition();
    o.sliderValue = s->value();
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    o.tickPosition = s->tickPosition();
    o.tickInterval = s->tickInterval();
    o.upsideDown = s->orientation() == Qt::Horizontal ? s->invertedAppearance() != (s->layoutDirection() == Qt::RightToLeft)
                                                      : !s->invertedAppearance();
    return o;
}

class MainWindowSheets : public ::testing::TestWithParam<Look>
{
protected:
    static void SetUpTestSuite() { VantorResources::init(); }

    void SetUp() override
    {
        ASSERT_FALSE(playertest::recording().isEmpty());
        playertest::resetSettings(GetParam().oemCode);
        // The window reads the settings file again while it is built.
        configuration.SKIN = GetParam().skin;
        configuration.saveSettings();
        sheet = SheetFiles::read(SheetFiles::path("style", GetParam().suffix));
        configuration.styleSheetText = sheet;
        window = std::make_unique<Vantor>();
        f = window->form();
        // As the start-up dresses the window.
        window->setFont(CPlayerStartUp::applicationFont());
        {
            StyleWarnings warnings;
            window->setStyleSheet(CPlayerStartUp::firstSection(sheet));
            window->show();
            window->grab();
            firstSectionWarnings = warnings.taken();
        }
    }
    void TearDown() override
    {
        window.reset();
        playertest::resetSettings();
    }

    // The recording in the first tab, the right and bottom bars out (by their toggles, or placed
    // where the layout puts shown bars while the window has no toggles of its own).
    void dress()
    {
        ASSERT_FALSE(window->displayFrames().isEmpty());
        views = playertest::openRecording(window->displayFrames().first());
        ASSERT_EQ(views.size(), 2);
        const int W = window->width();
        const int H = window->height();
        window->slotShowHideRightbar(false);
        window->slotShowHideBottombar(false);
        QWidget* right = f->wgRightBar;
        QWidget* bottom = f->wgBottomBar;
        if (!window->slotRightBarVisible())
            right->move(W - right->width(), right->y());
        if (!window->slotBottomBarVisible())
            bottom->setGeometry(0, H - bottom->height(), W, bottom->height());
        ASSERT_TRUE(playertest::waitUntil([&] {
            return right->x() == W - right->width() && bottom->y() == H - bottom->height();
        }, 10000));
        // The time table's marker texts fade in; they are looked at once drawn whole.
        ASSERT_TRUE(playertest::waitUntil([&] { return !markerTexts().isEmpty(); }, 10000));
    }

    QList<UCTimeTableGraphicsTextItem*> markerTexts(bool whole = true) const
    {
        QList<UCTimeTableGraphicsTextItem*> out;
        QGraphicsScene* scene = f->timetableView->scene();
        if (!scene)
            return out;
        bool fading = false;
        for (QGraphicsItem* item : scene->items()) {
            auto* text = dynamic_cast<UCTimeTableGraphicsTextItem*>(item);
            if (!text || !text->isVisible() || text->toPlainText().trimmed().isEmpty())
                continue;
            fading = fading || text->opacity() < 1.0;
            out << text;
        }
        return whole && fading ? QList<UCTimeTableGraphicsTextItem*>() : out;
    }

    QString name(const QString& what) const { return "main" + QString(GetParam().suffix) + " " + what; }

    QString sheet;
    QStringList firstSectionWarnings;
    std::unique_ptr<Vantor> window;
    Ui::Vantor* f = nullptr;
    QList<IDPWidget*> views;
};

TEST_P(MainWindowSheets, EveryPartReadsAndNoTitleIsCut)
{
    EXPECT_TRUE(firstSectionWarnings.isEmpty()) << firstSectionWarnings.join('\n').toStdString();
    dress();
    if (HasFatalFailure())
        return;
    QWidget* w = window.get();
    const QImage shot = grabOf(w, name("window"));
    QImage bare;
    {
        IconsOut out(w);
        bare = grabOf(w, name("without icons"));
    }
    QStringList faults;

    // Labels and buttons with a text, their icons taken out so that none stands in for its text.
    faults << Readable::unreadableTexts(w, bare, "text");

    // Tab headers: the text beside the close button.
    QTabBar* headers = f->tabbar->tabBar();
    for (int i = 0; i < headers->count(); ++i) {
        QRect area = headers->tabRect(i);
        if (QWidget* close = headers->tabButton(i, QTabBar::RightSide))
            area.setRight(close->geometry().left() - 1);
        const Contrast::Ink ink = Contrast::inkIn(shot, areaIn(w, headers, area.adjusted(2, 2, -2, -2)));
        if (ink.contrast < 4.5)
            faults << fault("tab header \"" + headers->tabText(i) + "\"", ink);
    }

    // Every shown button's mark (its icon, or what the sheet draws), tab close buttons too.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->visibleRegion().isEmpty() || b->width() < 8 || b->height() < 8)
            continue;
        const bool iconShown = !b->icon().isNull()
                               && !(qobject_cast<QToolButton*>(b)
                                    && static_cast<QToolButton*>(b)->toolButtonStyle() == Qt::ToolButtonTextOnly);
        if (!iconShown && !b->text().isEmpty())
            continue;
        const Contrast::Ink ink = markOf(shot, bare, areaIn(w, b, b->rect()));
        if (ink.contrast < kMarkNeed)
            faults << fault("mark of " + b->objectName() + " (" + b->metaObject()->className() + ")", ink);
    }

    // Sliders: the handle against the bar it lies on, away from the groove.
    for (QSlider* s : {f->hsAudio, f->hsPBSpeed}) {
        const QStyleOptionSlider o = sliderOption(s);
        const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, s) & s->rect();
        const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderGroove, s);
        const QColor ground = Contrast::inkIn(shot, areaIn(w, s, s->rect())).background;
        double best = 1.0;
        QColor strongest = ground;
        for (const QRect& part : {QRect(handle.left(), handle.top(), handle.width(), groove.top() - handle.top() - 1),
                                  QRect(handle.left(), groove.bottom() + 2, handle.width(), handle.bottom() - groove.bottom() - 1)}) {
            const QRect a = areaIn(w, s, part) & shot.rect();
            for (int y = a.top(); y <= a.bottom(); ++y)
                for (int x = a.left(); x <= a.right(); ++x) {
                    const QColor c = QColor::fromRgb(shot.pixel(x, y));
                    if (Contrast::ratio(c, ground) > best) {
                        best = Contrast::ratio(c, ground);
                        strongest = c;
                    }
                }
        }
        if (best < kMarkNeed)
            faults << QStringLiteral("handle of %1: %2 on %3: %4").arg(s->objectName(), strongest.name(), ground.name()).arg(best, 0, 'f', 2);
        // The groove on either side of the handle.
        for (int x : {groove.left() + 2, groove.right() - 2}) {
            if (x >= handle.left() - 1 && x <= handle.right() + 1)
                continue;
            const QColor c = QColor::fromRgb(shot.pixel(areaIn(w, s, QRect(x, groove.center().y(), 1, 1)).topLeft()));
            if (Contrast::ratio(c, ground) < 2.5)
                faults << QStringLiteral("groove of %1 at %2: %3 on %4: %5")
                              .arg(s->objectName()).arg(x).arg(c.name(), ground.name()).arg(Contrast::ratio(c, ground), 0, 'f', 2);
        }
    }

    // The time table's marker texts.
    UCTimeTableGraphicsView* table = f->timetableView;
    int markers = 0;
    for (UCTimeTableGraphicsTextItem* text : markerTexts(false)) {
        const QRect local = table->mapFromScene(text->sceneBoundingRect()).boundingRect() & table->viewport()->rect();
        if (local.width() < 6 || local.height() < 6)
            continue;
        ++markers;
        const Contrast::Ink ink = Contrast::inkIn(shot, areaIn(w, table->viewport(), local));
        const double need = text->defaultTextColor().alpha() == 255 ? 4.5 : 2.5;
        if (ink.contrast < need)
            faults << fault("time table \"" + text->toPlainText() + "\"", ink);
    }
    EXPECT_GT(markers, 0) << "no marker text of the time table in sight";

    // The tiles' bottom texts, where no bar lies over them.
    int tileTexts = 0;
    for (IDPWidget* view : views) {
        auto* tile = dynamic_cast<QWidget*>(view);
        ASSERT_NE(tile, nullptr);
        auto* bar = tile->findChild<UCScreenBottomMenu*>();
        ASSERT_NE(bar, nullptr);
        for (UCScreenBottomMenu::POSITION pos : {UCScreenBottomMenu::DATETIME, UCScreenBottomMenu::RESOLUTION}) {
            if (!bar->isVisible(pos) || bar->getText(pos).isEmpty())
                continue;
            const QRect area = areaIn(w, tile, bar->textRect(pos));
            if (area.intersects(f->wgLeftBar->geometry()) || area.intersects(f->wgRightBar->geometry())
                || area.intersects(f->wgBottomBar->geometry()))
                continue;
            ++tileTexts;
            const Contrast::Ink ink = Contrast::inkIn(shot, area);
            if (ink.contrast < 4.5)
                faults << fault("tile text \"" + bar->getText(pos) + "\"", ink);
        }
    }

    EXPECT_GT(tileTexts, 0) << "no bottom text of a tile in sight";

    // Titles and labels whole: a one-line text fits the label's width.
    for (QLabel* label : w->findChildren<QLabel*>()) {
        const QString text = Readable::textOf(label);
        if (text.isEmpty() || !label->isVisible() || label->wordWrap() || text.startsWith('<'))
            continue;
        const int room = label->contentsRect().width() - 2 * std::max(label->margin(), 0);
        const int need = label->fontMetrics().horizontalAdvance(text);
        if (need > room)
            faults << QStringLiteral("%1 \"%2\" cut: %3 wide in %4").arg(label->objectName(), text).arg(need).arg(room);
    }

    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_P(MainWindowSheets, NoSectionDrawsAWordFromQt)
{
    const QStringList sections = sheet.split(QLatin1String(SheetFiles::kSeparator));
    for (int i = 0; i < sections.size(); ++i) {
        StyleWarnings warnings;
        window->setStyleSheet(sections[i]);
        window->grab();
        EXPECT_TRUE(warnings.taken().isEmpty()) << "section " << i << ":\n" << warnings.taken().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLook, MainWindowSheets, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& info) {
                             return SheetFiles::lookName(QString(info.param.suffix));
                         });

} // namespace
