// Stand-ins for what the grid model reaches: views (widgets that record what the grid asks of
// them), sites (record stream and size requests) and busy circles.
#pragma once

#include "IGridCircle.h"
#include "IGridView.h"
#include "NullSite.h"

#include <QMap>
#include <QObject>
#include <QWidget>

#include <vector>

// Requests are appended in call order, so a test can check both how many the grid made and which
// came last. Nothing here clears the lists.
class FakeSite : public NullSite
{
public:
    explicit FakeSite(unsigned long long id = 0) { param.siteId = id; }

    OPENSITEPARAM param;
    // Only calls with stop false are recorded; a request to stop leaves no trace.
    std::vector<int> resumedChannels;
    // (stream, channel) of every changeStreamNum.
    std::vector<std::pair<int, int>> streamChanges;
    // (channel, width, height) of every setResizeDisplay.
    struct Resize { int channel, width, height; };
    std::vector<Resize> resizes;
    QMap<int, int> streams;

    void setStopReadStream(int channel, bool stop) override
    {
        if (!stop)
            resumedChannels.push_back(channel);
    }
    void changeStreamNum(int stream, int channel, int, int) override
    {
        streamChanges.emplace_back(stream, channel);
        streams[channel] = stream;
    }
    // A channel reports stream 1 until changeStreamNum has set another.
    int getStreamNum(int channel) override { return streams.value(channel, 1); }
    void setResizeDisplay(bool, int channel, int width, int height) override
    {
        resizes.push_back({channel, width, height});
    }
    // The pointer is to a member, so it is valid only while this site lives, and a test may change
    // the parameters through param.
    OPENSITEPARAM* getOpenSiteParam() override { return &param; }
};

// Being a real widget, it has a geometry that layouts and animations can move. Most other requests
// are only written down, and the state flags are answers a test sets in advance.
class FakeView : public QWidget, public IGridView
{
public:
    explicit FakeView(QWidget* parent, ISite* site = nullptr, int channel = 0)
        : QWidget(parent)
    {
        // There is one item even when no site is given, so the item count is 1 and getISitePtr(0)
        // returns null.
        items.append({site, channel});
    }

    struct Item { ISite* site; int channel; };
    QList<Item> items;
    // This follows setShow and setHide only; the widget's own visibility is not touched.
    bool shown = false;
    int showCalls = 0;
    int hideCalls = 0;
    bool fullScreen = false;
    bool popScreen = false;
    bool playback = false;
    bool autoStream = true;
    bool large = false;
    bool dragHighlight = false;
    // Restoring is counted but does not move the view, and the rectangles below are kept without
    // being applied.
    int restoreCalls = 0;
    QRect fullRestore;
    QRect popRestore;
    QMap<int, QString> bottomTexts;

    void setGeometry(QRect rect) override { QWidget::setGeometry(rect); }
    QRect geometry() override { return QWidget::geometry(); }
    void setShow() override { shown = true; ++showCalls; }
    void setHide() override { shown = false; ++hideCalls; }
    bool isFullScreen() override { return fullScreen; }
    bool isPopScreen() override { return popScreen; }
    void setFullRestoreGeometry(QRect rect) override { fullRestore = rect; }
    void setPopRestoreGeometry(QRect rect) override { popRestore = rect; }
    void setRestoreGeometry() override { ++restoreCalls; }
    bool isPlaybackMode() override { return playback; }
    int getTextureItemNum() override { return items.size(); }
    // An index outside the list gives a null site here and channel -1 below, so callers may probe
    // past the end.
    ISite* getISitePtr(int item) override { return item >= 0 && item < items.size() ? items[item].site : nullptr; }
    int getChannel(int item) override { return item >= 0 && item < items.size() ? items[item].channel : -1; }
    bool isAutoStream() override { return autoStream; }
    // The argument is ignored; the answer is whatever the test put in large.
    bool checkMainStream(bool) override { return large; }
    void drawDragEnter() override { dragHighlight = true; }
    void drawDragLeave() override { dragHighlight = false; }
    void setBottomText(UCScreenBottomMenu::POSITION position, QString text) override { bottomTexts[position] = text; }
};

// Counts live circles, so a test sees one deleted or kept.
class FakeCircle : public QObject, public IGridCircle
{
public:
    static int live;
    // Holds the circles in order of creation. A deleted one becomes null and keeps its place, so
    // the indexes of the others stay valid.
    static std::vector<FakeCircle*> made;

    explicit FakeCircle(QWidget* parent) : QObject(parent) { ++live; made.push_back(this); }
    ~FakeCircle() override
    {
        --live;
        for (auto& p : made)
            if (p == this)
                p = nullptr;
    }

    ClosedHandler handler;
    // This is the address of a view pointer, not the view, so a change made to that pointer is
    // visible through it.
    IGridView** followed = nullptr;
    bool animating = false;
    bool textMode = false;
    QString text;
    // The value -1 means that no duration has been set.
    int duration = -1;
    bool antialiased = false;
    bool visible = false;
    // Counts setAnimation(true) only; switching a text on also animates but is not counted.
    int starts = 0;

    void setClosedHandler(ClosedHandler h) override { handler = std::move(h); }
    void stop() override
    {
        // State is cleared before the report, so the handler sees a circle that is no longer
        // animating.
        visible = false;
        animating = false;
        textMode = false;
        finish();
    }
    void setRectWidget(IGridView** view) override { followed = view; }
    void setDuration(int ms) override { duration = ms; }
    void setAntialiased(bool on) override { antialiased = on; }
    void setAnimation(bool on) override
    {
        animating = on;
        if (on)
            ++starts;
    }
    void setTextEnable(bool on, QString t) override
    {
        animating = on;
        textMode = on;
        text = t;
    }
    bool isAnimating() override { return animating; }
    bool isTextEnabled() override { return textMode; }
    void showRaised() override { visible = true; }
    // Both bases have this name; forwarding to QObject delays the deletion until the event is
    // delivered, so live does not fall at the call itself.
    void deleteLater() override { QObject::deleteLater(); }

    // What the circle does when its time runs out: it ends and reports it.
    void expire()
    {
        // Unlike stop, running out of time leaves the text mode as it was.
        visible = false;
        animating = false;
        finish();
    }

private:
    void finish()
    {
        // The call goes through a copy, so the handler may replace the stored one or delete the
        // circle while it runs. With no handler set, the end goes unreported.
        ClosedHandler h = handler;
        if (h)
            h(this);
    }
};
