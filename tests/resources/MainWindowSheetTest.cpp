// The player's main window under each look as the start-up dresses it (the branding and skin that
// choose the sheet, the first section of the sheet), with every bar out, first with nothing
// playing, then with a recording playing in its first tab: what the grab shows of its tab
// headers, labels, buttons and their icons, sliders, time table and tiles stands out from its
// ground, no title is cut, the tiles' playback bars keep their buttons side by side, and no
// section of the sheet draws a word from Qt when the window takes it. The window's title reads
// under every branding with every skin.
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
#include "UCMsgBox.h"
#include "UCScreenMenuSub.h"
#include "UCTimeTableGraphicsTextItem.h"
#include "UCTimeTableGraphicsView.h"
#include "Vantor.h"
#include "VantorResources.h"
#include "ui_Vantor.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolButton>

#include <map>
#include <memory>
#include <tuple>

namespace {

using Readable::areaIn;

struct Look {
    const char* name;
    const char* suffix; // of the sheet's name
    int oemCode;        // the branding that chooses that sheet, or whose title the sheet carries
    int skin;
};

void PrintTo(const Look& look, std::ostream* out)
{
    *out << "style" << look.suffix << ".css (branding " << look.oemCode << ", skin " << look.skin << ")";
}

// Each sheet with the branding or skin that makes the start-up choose it; and the skins' sheets
// under the brandings whose first run picks them (tarn, ferrox) or whose title and pictures have
// a colour and folder of their own (solvane, lumis).
const Look kLooks[] = {
    {"default", "", 0, 0},           {"vorn", "_vorn", 250, 0},          {"lumis", "_lumis", 210, 0},
    {"solvane", "_solvane", 840, 0}, {"light", "_light", 0, 1},          {"gray", "_gray", 0, 2},
    {"gray_tarn", "_gray", 810, 2},  {"light_ferrox", "_light", 350, 1}, {"light_solvane", "_light", 840, 1},
    {"gray_solvane", "_gray", 840, 2}, {"light_lumis", "_light", 210, 1}, {"gray_lumis", "_gray", 210, 2},
};

// Marks (icons, handles) of enabled controls need 3 to 1 against their ground to be seen.
constexpr double kMarkNeed = 3.0;

double markNeed(const QWidget* w)
{
    return w->isEnabled() ? kMarkNeed : Readable::kDisabledNeed;
}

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

// The main window as the start-up dresses it under a branding, a skin and a sheet.
class DressedWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VantorResources::init(); }

    void open(int oemCode, int skin, const QString& sheetText)
    {
        playertest::resetSettings(oemCode);
        // The window reads the settings file again while it is built.
        configuration.SKIN = skin;
        configuration.saveSettings();
        sheet = sheetText;
        configuration.styleSheetText = sheet;
        // As the start-up dresses the program and the window.
        m_appFont = QApplication::font();
        QApplication::setFont(CPlayerStartUp::applicationFont());
        window = std::make_unique<Vantor>();
        f = window->form();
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
        QApplication::setFont(m_appFont);
        playertest::resetSettings();
    }

    QString sheet;
    QStringList firstSectionWarnings;
    std::unique_ptr<Vantor> window;
    Ui::Vantor* f = nullptr;

private:
    QFont m_appFont;
};

class MainWindowSheets : public DressedWindow, public ::testing::WithParamInterface<Look>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(playertest::recording().isEmpty());
        open(GetParam().oemCode, GetParam().skin, SheetFiles::read(SheetFiles::path("style", GetParam().suffix)));
    }

    // The right and bottom bars out (by their toggles, or placed where the layout puts shown bars
    // while the window has no toggles of its own).
    void barsOut()
    {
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
        // The bars overshoot on their way out and the left bar follows: once there, nothing of
        // the window's own still moves.
        ASSERT_TRUE(waitFor([&] {
            for (QAbstractAnimation* a : window->findChildren<QAbstractAnimation*>())
                if (a->state() == QAbstractAnimation::Running)
                    return false;
            return right->x() == W - right->width() && bottom->y() == H - bottom->height();
        }, 10000));
        // The play clock's first tick fills the date and time labels and lays the bar out again:
        // a grab before it would not match the bar's widgets once it came.
        ASSERT_TRUE(waitFor([&] { return !f->lbTime->text().isEmpty(); }, 10000));
    }

    // The recording in the first tab, with the play controls as the play clock's refresh shows
    // a playback.
    void play()
    {
        ASSERT_FALSE(window->displayFrames().isEmpty());
        views = playertest::openRecording(window->displayFrames().first());
        ASSERT_EQ(views.size(), 2);
        // The play clock's next tick moves the time table to the play time and turns the
        // controls on.
        ASSERT_TRUE(waitFor([&] { return window->lastControlMode() == 2; }, 10000));
        // The tiles grow into their cells: looked at once they stay put for a few frames.
        QList<QRect> last;
        QElapsedTimer still;
        still.start();
        ASSERT_TRUE(waitFor([&] {
            QList<QRect> now;
            for (IDPWidget* view : views)
                if (auto* tile = dynamic_cast<QWidget*>(view))
                    now << tile->geometry();
            if (now != last) {
                last = now;
                still.restart();
            }
            return still.elapsed() >= 100;
        }, 10000));
        // The time table's marker texts fade in; they are looked at once drawn whole.
        ASSERT_TRUE(waitFor([&] { return !markerTexts().isEmpty(); }, 10000));
    }

    // The grab of the window and the same grab without the buttons' icons.
    struct Shots {
        QImage shot;
        QImage bare;
    };
    // Which widgets are shown where: a pair of grabs is compared only when this stays the same
    // from before the first to after the second (a timer may show a widget between them, as
    // the time table's resize timer does with its show/hide button).
    QList<QPair<QWidget*, QRect>> shownWidgets() const
    {
        QList<QPair<QWidget*, QRect>> out;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible())
                out << qMakePair(w, w->geometry());
        return out;
    }

    Shots grabBoth(const QString& what)
    {
        Shots out;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const auto before = shownWidgets();
            out.shot = grabOf(window.get(), name(what));
            {
                IconsOut icons(window.get());
                out.bare = grabOf(window.get(), name(what + " without icons"));
            }
            if (shownWidgets() == before)
                break;
        }
        return out;
    }

    // What any state of the window shows: labels and buttons with a text (their icons taken out,
    // so that none stands in for its text), tab headers, marks, sliders, whole titles.
    QStringList windowFaults(const Shots& s) const
    {
        QStringList faults;
        faults << Readable::unreadableTexts(window.get(), s.bare, "text");
        faults << tabHeaderFaults(s.shot) << markFaults(s.shot, s.bare) << sliderFaults(s.shot) << cutLabels();
        return faults;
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

    // The text of each tab header, beside its close button.
    QStringList tabHeaderFaults(const QImage& shot) const
    {
        QStringList faults;
        QTabBar* headers = f->tabbar->tabBar();
        for (int i = 0; i < headers->count(); ++i) {
            QRect area = headers->tabRect(i);
            if (QWidget* close = headers->tabButton(i, QTabBar::RightSide))
                area.setRight(close->geometry().left() - 1);
            const Contrast::Ink ink = Contrast::inkIn(shot, areaIn(window.get(), headers, area.adjusted(2, 2, -2, -2)));
            if (ink.contrast < Readable::kTextNeed)
                faults << fault("tab header \"" + headers->tabText(i) + "\"", ink);
        }
        return faults;
    }

    // Every shown button's mark: its icon, or what the sheet draws on a button without a text
    // (tab close buttons too).
    QStringList markFaults(const QImage& shot, const QImage& bare) const
    {
        QStringList faults;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->visibleRegion().isEmpty() || b->width() < 8 || b->height() < 8
                || b->window() != window.get())
                continue;
            auto* tool = qobject_cast<QToolButton*>(b);
            const bool iconShown = !b->icon().isNull() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly);
            if (!iconShown && !b->text().isEmpty())
                continue;
            const Contrast::Ink ink = markOf(shot, bare, areaIn(window.get(), b, b->rect()));
            if (ink.contrast < markNeed(b))
                faults << fault("mark of " + b->objectName() + " (" + b->metaObject()->className() + ")", ink);
        }
        return faults;
    }

    // The volume and speed sliders: the handle against the bar it lies on (above and below the
    // groove), and the groove on either side of the handle, which only has to be seen.
    QStringList sliderFaults(const QImage& shot) const
    {
        QStringList faults;
        QWidget* w = window.get();
        for (QSlider* s : {f->hsAudio, f->hsPBSpeed}) {
            const QStyleOptionSlider o = sliderOption(s);
            const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, s) & s->rect();
            const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderGroove, s);
            const QColor ground = Contrast::inkIn(shot, areaIn(w, s, s->rect())).background;
            Contrast::Ink strongest;
            strongest.background = strongest.ink = ground;
            for (const QRect& part : {QRect(QPoint(handle.left(), handle.top()), QPoint(handle.right(), groove.top() - 2)),
                                      QRect(QPoint(handle.left(), groove.bottom() + 2), QPoint(handle.right(), handle.bottom()))}) {
                const QRect a = areaIn(w, s, part) & shot.rect();
                for (int y = a.top(); y <= a.bottom(); ++y)
                    for (int x = a.left(); x <= a.right(); ++x) {
                        const QColor c = QColor::fromRgb(shot.pixel(x, y));
                        if (Contrast::ratio(c, ground) > strongest.contrast) {
                            strongest.contrast = Contrast::ratio(c, ground);
                            strongest.ink = c;
                        }
                    }
            }
            if (strongest.contrast < markNeed(s))
                faults << fault("handle of " + s->objectName(), strongest);
            for (int x : {groove.left() + 2, groove.right() - 2}) {
                if (x >= handle.left() - 1 && x <= handle.right() + 1)
                    continue;
                Contrast::Ink line;
                line.background = ground;
                line.ink = QColor::fromRgb(shot.pixel(areaIn(w, s, QRect(x, groove.center().y(), 1, 1)).topLeft()));
                line.contrast = Contrast::ratio(line.ink, ground);
                if (line.contrast < 2.5)
                    faults << fault(QStringLiteral("groove of %1 at %2").arg(s->objectName()).arg(x), line);
            }
        }
        return faults;
    }

    // The time table's marker texts in sight; the dimmed minor ones only have to be seen.
    QStringList timeTableFaults(const QImage& shot, int* checked) const
    {
        QStringList faults;
        UCTimeTableGraphicsView* table = f->timetableView;
        for (UCTimeTableGraphicsTextItem* text : markerTexts(false)) {
            const QRect local = table->mapFromScene(text->sceneBoundingRect()).boundingRect() & table->viewport()->rect();
            if (local.width() < 6 || local.height() < 6)
                continue;
            ++*checked;
            const Contrast::Ink ink = Contrast::inkIn(shot, areaIn(window.get(), table->viewport(), local));
            const double need = text->defaultTextColor().alpha() == 255 ? Readable::kTextNeed : 2.5;
            if (ink.contrast < need)
                faults << fault("time table \"" + text->toPlainText() + "\"", ink);
        }
        return faults;
    }

    // Each tile of the recording with its bar of the kind; a tile without one is a fault.
    template <class Bar>
    QList<QPair<QWidget*, Bar*>> tileBars(QStringList* faults, const char* missing) const
    {
        QList<QPair<QWidget*, Bar*>> out;
        for (IDPWidget* view : views) {
            auto* tile = dynamic_cast<QWidget*>(view);
            if (Bar* bar = tile ? tile->findChild<Bar*>() : nullptr)
                out << qMakePair(tile, bar);
            else
                *faults << missing;
        }
        return out;
    }

    // The date and time and the resolution at the foot of each tile, where no bar lies over them.
    QStringList tileTextFaults(const QImage& shot, int* checked) const
    {
        QStringList faults;
        for (const auto& [tile, bar] : tileBars<UCScreenBottomMenu>(&faults, "a tile without its bottom bar")) {
            for (UCScreenBottomMenu::POSITION pos : {UCScreenBottomMenu::DATETIME, UCScreenBottomMenu::RESOLUTION}) {
                if (!bar->isVisible(pos) || bar->getText(pos).isEmpty())
                    continue;
                const QRect area = areaIn(window.get(), tile, bar->textRect(pos));
                if (area.intersects(f->wgLeftBar->geometry()) || area.intersects(f->wgRightBar->geometry())
                    || area.intersects(f->wgBottomBar->geometry()))
                    continue;
                ++*checked;
                const Contrast::Ink ink = Contrast::inkIn(shot, area);
                if (ink.contrast < Readable::kTextNeed)
                    faults << fault("tile text \"" + bar->getText(pos) + "\"", ink);
            }
        }
        return faults;
    }

    // Titles and labels whole: each line of a text fits its label's width.
    QStringList cutLabels() const
    {
        QStringList faults;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            const QString text = Readable::textOf(label);
            if (text.isEmpty() || !label->isVisible() || label->wordWrap() || text.startsWith('<'))
                continue;
            const int room = label->contentsRect().width() - 2 * std::max(label->margin(), 0);
            int need = 0;
            for (const QString& line : text.split('\n'))
                need = std::max(need, label->fontMetrics().horizontalAdvance(line));
            if (need > room)
                faults << QStringLiteral("%1 \"%2\" cut: %3 wide in %4").arg(label->objectName(), text).arg(need).arg(room);
        }
        return faults;
    }

    // Each tile's playback bar, shown as the pointer over the tile shows it: its buttons side by
    // side inside the tile, each as wide as its icon.
    QStringList playbackBarFaults()
    {
        QStringList faults;
        // The pointer over each tile's lower part brings up its playback bar.
        for (IDPWidget* view : views) {
            auto* tile = dynamic_cast<QWidget*>(view);
            const QPoint low(tile->width() / 2, tile->height() - 5);
            QMouseEvent move(QEvent::MouseMove, low, tile->mapToGlobal(low), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tile, &move);
        }
        for (const auto& [tile, bar] : tileBars<UCScreenMenuSub>(&faults, "a playing tile without its playback bar")) {
            bar->setMenuVisible(true, true);
            QApplication::processEvents();
            bar->setIconSize(QSize(0, 0));
            QApplication::processEvents();
            int right = -1;
            for (QPushButton* b : bar->findChildren<QPushButton*>()) {
                const QRect r(b->mapTo(tile, QPoint(0, 0)), b->size());
                if (r.width() < b->iconSize().width() || r.left() <= right || r.right() >= tile->width())
                    faults << QStringLiteral("playback bar button %1 at %2..%3 (icon %4) on a tile %5 wide")
                                  .arg(b->objectName())
                                  .arg(r.left())
                                  .arg(r.right())
                                  .arg(b->iconSize().width())
                                  .arg(tile->width());
                right = r.right();
            }
            bar->setMenuVisible(false, false);
        }
        return faults;
    }

    QString name(const QString& what) const { return QStringLiteral("main %1 %2").arg(GetParam().name, what); }

    QList<IDPWidget*> views;
};

TEST_P(MainWindowSheets, EveryPartReadsAndNoTitleIsCut)
{
    EXPECT_TRUE(firstSectionWarnings.isEmpty()) << firstSectionWarnings.join('\n').toStdString();
    // The tiles take the whole sheet.
    StyleWarnings warnings;
    barsOut();
    if (HasFatalFailure())
        return;
    // Nothing plays yet: the play controls that cannot act are disabled, and seen.
    EXPECT_EQ(window->lastControlMode(), 0);
    const QStringList idle = windowFaults(grabBoth("idle"));
    EXPECT_TRUE(idle.isEmpty()) << "nothing playing:\n" << idle.join('\n').toStdString();

    play();
    if (HasFatalFailure())
        return;
    const Shots playing = grabBoth("window");
    QStringList faults = windowFaults(playing);
    int markers = 0;
    faults << timeTableFaults(playing.shot, &markers);
    EXPECT_GT(markers, 0) << "no marker text of the time table in sight";
    int tileTexts = 0;
    faults << tileTextFaults(playing.shot, &tileTexts);
    EXPECT_GT(tileTexts, 0) << "no bottom text of a tile in sight";
    faults << playbackBarFaults();
    EXPECT_TRUE(faults.isEmpty()) << "playing:\n" << faults.join('\n').toStdString();
    EXPECT_TRUE(warnings.taken().isEmpty()) << warnings.taken().join('\n').toStdString();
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

// The window's message box over the display area: a frame that stands out of what lies under it
// (3 to 1, as a control's edge needs), and its text reads on its own ground.
TEST_P(MainWindowSheets, TheMessageBoxStandsOutOfTheDisplayArea)
{
    emit window->signalAutoCloseMessage("Player", "It is an encrypted file. Please enter your password.", -1, QString());
    UCMsgBox* box = window->messageBox();
    ASSERT_TRUE(box->isVisible());
    const QImage shot = grabOf(box, name("message box"));
    const QImage under = grabOf(window.get(), name("under the message box"));
    const QPoint at = window->mapFromGlobal(box->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(under.rect().contains(QRect(at, box->size()))) << "the box lies over the window";
    const int w = shot.width();
    const int h = shot.height();
    const struct {
        const char* side;
        QPoint p;
    } edges[] = {{"left", {0, h / 2}}, {"right", {w - 1, h / 2}}, {"top", {w / 2, 0}}, {"bottom", {w / 2, h - 1}}};
    for (const auto& e : edges) {
        const QColor frame = QColor::fromRgb(shot.pixel(e.p));
        const QColor ground = QColor::fromRgb(under.pixel(at + e.p));
        EXPECT_GE(Contrast::ratio(frame, ground), 3.0)
            << e.side << " edge " << frame.name().toStdString() << " over " << ground.name().toStdString();
    }
    const Contrast::Ink text = Contrast::inkIn(shot, box->lbMsg->geometry());
    EXPECT_GE(text.contrast, Readable::kTextNeed) << fault("message", text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryLook, MainWindowSheets, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

struct Branding {
    int oemCode;
    const char* name;
};

// One code of every branding profile.
const Branding kBrandings[] = {{0, "standard"},   {100, "ruvi"},   {250, "vorn"},   {210, "lumis"},
                               {350, "ferrox"},   {810, "tarn"},   {820, "plovar"}, {830, "nimbrel"},
                               {840, "solvane"},  {850, "zelt"},   {860, "tovak"}};
const char* const kSkinNames[] = {"dark", "light", "gray"};

using TitleCase = std::tuple<Branding, int>;

void PrintTo(const Branding& b, std::ostream* out)
{
    *out << b.name << " (" << b.oemCode << ")";
}

// The title takes its colour from the branding and the skin; the sheet the start-up chooses for
// the pair lays the top bar under it.
class WindowTitle : public DressedWindow, public ::testing::WithParamInterface<TitleCase>
{
protected:
    void SetUp() override
    {
        const auto& [branding, skin] = GetParam();
        configuration.oemCode = branding.oemCode;
        const QString path = CPlayerStartUp::styleSheetPath(VANTOR_SHEET_DIR "/..", configuration.getOEMString(-1), skin);
        open(branding.oemCode, skin, SheetFiles::read(path));
    }
};

TEST_P(WindowTitle, ReadsOnTheTopBar)
{
    QLabel* title = f->labelTopLogo;
    ASSERT_TRUE(title->isVisible());
    const auto& [branding, skin] = GetParam();
    const QImage shot = grabOf(window.get(), QStringLiteral("title %1 %2").arg(branding.name, kSkinNames[skin]));
    const Contrast::Ink ink = Contrast::inkIn(shot, areaIn(window.get(), title, title->contentsRect()));
    EXPECT_GE(ink.contrast, Readable::kTextNeed) << fault("title", ink).toStdString();
    EXPECT_GE(title->contentsRect().width(), title->fontMetrics().horizontalAdvance(title->text())) << "title cut";
}

INSTANTIATE_TEST_SUITE_P(EveryBrandingAndSkin, WindowTitle,
                         ::testing::Combine(::testing::ValuesIn(kBrandings), ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<TitleCase>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + kSkinNames[std::get<1>(info.param)];
                         });

} // namespace
