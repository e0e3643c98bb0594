// A view as the display grid sees it: the few operations of a video tile that the grid model
// calls. Every tile is one (IDPWidget derives from it), so the grid model can be tested with small
// stand-ins. The grid places views and never owns them. A view that is also a QWidget is moved
// with geometry animations, otherwise it is placed at once.
#pragma once

#include "UCScreenBottomMenu.h"

#include <QRect>
#include <QSize>
#include <QString>

class ISite;

class IGridView
{
public:
    virtual ~IGridView() = default;

    virtual void setGeometry(QRect rect) = 0;
    virtual QRect geometry() = 0;
    virtual void setShow() = 0;
    virtual void setHide() = 0;

    virtual bool isFullScreen() = 0;
    virtual bool isPopScreen() = 0;
    // Where the view returns to when it leaves full screen or pop-up enlargement.
    virtual void setFullRestoreGeometry(QRect rect) = 0;
    virtual void setPopRestoreGeometry(QRect rect) = 0;
    // Ends full screen and pop-up at once and stops the view's own geometry animation.
    virtual void setRestoreGeometry() = 0;
    virtual bool isPlaybackMode() = 0;

    // The (site, channel) pairs the view shows; item 0 is its main item.
    virtual int getTextureItemNum() = 0;
    virtual ISite* getISitePtr(int item) = 0;
    virtual int getChannel(int item) = 0;
    virtual bool isAutoStream() = 0;
    // With false: whether the view is wider and higher than its main-stream size.
    virtual bool checkMainStream(bool onlyVisible) = 0;
    // The stream an auto-stream view asks its site for: 1 (main) when it is larger than the main
    // stream's size, else 2.
    int wantedStreamNum(bool onlyVisible = true) { return checkMainStream(onlyVisible) ? 1 : 2; }
    // Tells the site the view's present size for the channel, or the size it is about to take: its
    // decoder scales to it (unless atViewSize is false, which decodes at the frame's own size).
    void pushSizeToSite(ISite* site, int channel, bool atViewSize = true, QSize size = QSize());

    // The view's own drop highlight.
    virtual void drawDragEnter() = 0;
    virtual void drawDragLeave() = 0;

    virtual void setBottomText(UCScreenBottomMenu::POSITION pos, QString text) = 0;
};
