// Helpers of the tile tests: settings restored after each test, solid pictures, stand-ins for the
// display tab and the main window that record what the tiles send them.
#pragma once

#include "IDPWidget.h"
#include "IDP_AI_DATA.h"

#include "CConfiguration.h"
#include "PUSHVIDEO.h"
#include "SettingsGuard.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QWidget>

#include <vector>

class ISite;

namespace TileTest {

// Saves the settings the tiles read and puts them back when the test ends.
struct ConfigGuard : SettingsGuard
{
    ConfigGuard()
        : SettingsGuard(configuration.oemCode, configuration.FILL_THE_IMAGE, configuration.ENABLEEVENTALARM,
                        configuration.EVENTALARM_COLOR, configuration.EVENTALARM_DURATION, configuration.MOTION_ON,
                        configuration.AI_EX_ALL_DISPLAY_OFF, configuration.STREAM_TYPE, configuration.SKIN,
                        configuration.FONTSIZE, configuration.SHOW_TEXT_BACKGROUND, configuration.SHOW_TEXT_MODE,
                        configuration.SHOW_TEXT_RESOLUTION, configuration.SHOW_TEXT_DZOOM, configuration.SHOW_TEXT_PTZ,
                        configuration.SHOW_TEXT_DATETIME, configuration.SHOW_TEXT_SITENAME,
                        configuration.SHOW_TEXT_CHANNEL_TITLE, configuration.ENABLE_EVENT_NOTIFY,
                        configuration.LEFT_SPACE, configuration.TOP_SPACE, configuration.RIGHT_SPACE,
                        configuration.BOTTOM_SPACE)
    {
    }
};

// Opaque site keys: tiles only compare site pointers, they never call into them here.
inline ISite* siteKey(int n)
{
    static char keys[8];
    return reinterpret_cast<ISite*>(&keys[n]);
}

// width x height RGBA bytes of one colour.
inline std::vector<unsigned char> solid(int width, int height, QColor color)
{
    std::vector<unsigned char> bytes(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = static_cast<unsigned char>(color.red());
        bytes[i + 1] = static_cast<unsigned char>(color.green());
        bytes[i + 2] = static_cast<unsigned char>(color.blue());
        bytes[i + 3] = static_cast<unsigned char>(color.alpha());
    }
    return bytes;
}

// A decoded frame record over the given RGBA bytes; kind 1 makes it an overlay picture.
inline PUSHVIDEO frameOf(ISite* site, int channel, std::vector<unsigned char>& rgba, int width, int height,
                         int kind = 0)
{
    PUSHVIDEO frame;
    frame.site = site;
    frame.channel = channel;
    frame.image = rgba.data();
    frame.width = width;
    frame.height = height;
    frame.thermal = kind;
    return frame;
}

// The slots of a display tab that a tile connects to, recording each call.
class FakeTab : public QWidget
{
    Q_OBJECT
public:
    struct Call {
        QString slot;
        IDPWidget* tile = nullptr;
        bool flag = false;
        QPoint point;
    };
    QList<Call> calls;

    int count(const QString& slot) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.slot == slot;
        return n;
    }

public slots:
    void slotDPWidgetResized(QPoint point, IDPWidget* tile) { calls.append({"resized", tile, false, point}); }
    void slotDPWidgetShowHide(bool shown, IDPWidget* tile) { calls.append({"showHide", tile, shown, {}}); }
    void slotDoubleClickOnView(IDPWidget* tile) { calls.append({"doubleClick", tile, false, {}}); }
    void slotWidgetMousePress(IDPWidget* tile, bool control, bool) { calls.append({"press", tile, control, {}}); }
    void slotWidgetMouseRelease(IDPWidget* tile, bool control) { calls.append({"release", tile, control, {}}); }
    void slotWidgetEnterEvent(IDPWidget* tile, QEvent*) { calls.append({"enter", tile, false, {}}); }
    void slotWidgetLeaveEvent(IDPWidget* tile, QEvent*) { calls.append({"leave", tile, false, {}}); }
    void slotWidgetEndOfData(IDPWidget* tile, bool on) { calls.append({"endOfData", tile, on, {}}); }
    void slotDPWidgetEvent(IDP_AI_DATA) { calls.append({"event", nullptr, false, {}}); }
    void slotChangeChannelDB(IDPWidget* tile, int) { calls.append({"channelDB", tile, false, {}}); }
    void slotCloseClicked(IDPWidget* tile) { calls.append({"close", tile, false, {}}); }
};

// The main window's slots that a tile's relays reach.
class FakeMain : public QMainWindow
{
    Q_OBJECT
public:
    QStringList calls;
    QWidget* lastTab = nullptr;
    IDPWidget* lastTile = nullptr;

public slots:
    void slotPBRW() { calls << "RW"; }
    void slotPBFW() { calls << "FW"; }
    void slotPBFFrame() { calls << "FFrame"; }
    void slotPBBFrame() { calls << "BFrame"; }
    void slotPBBack10Sec() { calls << "Back10"; }
    void slotPBFwd10Sec() { calls << "Fwd10"; }
    void slotPBPauseContinue() { calls << "PauseContinue"; }
    void slotChannelExport() { calls << "Export"; }
    void slotCaptureClicked(QWidget* tab, IDPWidget* tile)
    {
        calls << "Capture";
        lastTab = tab;
        lastTile = tile;
    }
    void slotPrintClicked(QWidget* tab, IDPWidget* tile)
    {
        calls << "Print";
        lastTab = tab;
        lastTile = tile;
    }
};

// The object above a display tab, with the relay slots the reduced tile looks for there.
class TabHolder : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void slotPlaybackRW() { calls << "RW"; }
    void slotPlaybackPlay() { calls << "Play"; }
    void slotPlaybackFF() { calls << "FF"; }
    void slotChannelExport() { calls << "Export"; }
};

// The idle count of a playback tile that holds a picture and shows "PLAY": while its site holds
// (paused or stepping) no idle text comes however long; playing on, "No Data" on the 301st tick.
inline void expectNoIdleTextWhileHeld(IDPWidget& tile)
{
    struct Case {
        bool held;
        int ticks;
        const char* mode;
    };
    const Case cases[] = {{true, 700, "PLAY"}, {false, 300, "PLAY"}, {false, 1, "No Data"}};
    for (const Case& c : cases) {
        tile.mSiteHeld = c.held;
        for (int i = 0; i < c.ticks; ++i)
            tile.checkUploadImage();
        EXPECT_EQ(tile.getBottomText(UCScreenBottomMenu::MODE), c.mode) << c.held << " " << c.ticks;
    }
}

} // namespace TileTest
