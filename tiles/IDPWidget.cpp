// The tile factory and the interface's few own bodies.
#include "IDPWidget.h"

#include "NDWidget.h"
#include "OPGLWidget.h"
#include "TNWidget.h"
#include "TileImages.h"
#include "UCScreenBottomMenu.h"
#include "UCScreenMenu.h"
#include "UCScreenMenuSub.h"

IDPWidget::~IDPWidget() = default;

// Empty default for tiles without a zoom of their own.
void IDPWidget::setZoom(float, float, float, float) {}

bool CreateDPWidget(IDPWidget** out, IDPWidget::DISPLAY_TYPE type, QMainWindow* mainWindow,
                    IDPWidget::WIDGET_TYPE widgetType, QWidget* parent, bool largeScreen,
                    IDPWidget::PANORAMA_TYPE panorama, int count)
{
    if (!out)
        return false;
    IDPWidget* tile = nullptr;
    switch (type) {
    case IDPWidget::DISPLAY_PAINTER:
        tile = new NDWidget(mainWindow, type, widgetType, parent, panorama, count);
        break;
    case IDPWidget::DISPLAY_OPENGL:
        tile = new OPGLWidget(mainWindow, type, widgetType, parent, panorama, count);
        break;
    case IDPWidget::DISPLAY_REDUCED:
        tile = new TNWidget(mainWindow, type, widgetType, parent, panorama, count);
        break;
    default:
        return false;
    }
    tile->mDisplayType = type;
    if (largeScreen) {
        tile->mMainStreamWidth = IDPWidget::LARGE_MAIN_STREAM_WIDTH;
        tile->mMainStreamHeight = IDPWidget::LARGE_MAIN_STREAM_HEIGHT;
    }
    *out = tile;
    return true;
}

void PrepareDPWidgets()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    TileImages::rgbaPicture(TileImages::blankPath());
    // Bars that are never shown: made once, they leave their icons in the shared cache and their
    // fonts matched.
    UCScreenMenu top(nullptr);
    UCScreenBottomMenu bottom(nullptr);
    UCScreenMenuSub playback(nullptr);
    playback.setPlayback(true);
    // The tab fits the bars' texts into narrow tiles with smaller fonts: those are loaded here
    // too, not by the open of many channels.
    for (int size = 0; size < 6; ++size) {
        top.setFontSize(size);
        bottom.setFontSize(size);
    }
}

bool DestroyDPWidget(IDPWidget** p)
{
    if (!p)
        return true;
    delete *p;
    *p = nullptr;
    return true;
}
