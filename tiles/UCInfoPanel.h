// The panel over the left part of a tile that shows what the tile plays: the channel block, live
// sensor rows and, under the tovak branding, a device block; or, as a smart event pop-up, the
// latest event with buttons to play from the first one or to close the tile. Values arrive as
// finished texts; a label is touched only when its text changes.
#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class UCInfoPanel;
}
class QLabel;

class UCInfoPanel : public QWidget
{
    Q_OBJECT
public:
    enum INFO_WINDOW_TYPE : int {
        INFO_WINDOW_INFORMATION = 0,
        INFO_WINDOW_SMART_EVENT_POPUP = 1,
    };
    enum INFO_TEXT_TYPE : int {
        INFO_SITE_NAME = 0,
        INFO_SITE_IP = 1,
        INFO_CHANNEL_NUMBER = 2,
        INFO_CHANNEL_NAME = 3,
        INFO_EVENT_TYPE = 4,
        INFO_EVENT_TIME = 5,
        INFO_LPR_PLATE = 6,
        INFO_LPR_TYPE = 7,
        INFO_THERMAL_AVG = 8,
        INFO_THERMAL_MIN = 9,
        INFO_THERMAL_MAX = 10,
        INFO_ENV_TEMPERATURE = 11,
        INFO_ENV_HUMIDITY = 12,
        INFO_ENV_TVOC = 13,
        INFO_ENV_CO2 = 14,
        INFO_ENV_PM2_5 = 15,
        INFO_ENV_PM10 = 16,
        INFO_GPS_LATITUDE = 17,
        INFO_GPS_LONGITUDE = 18,
        INFO_DEVICE_IP = 19,
        INFO_DEVICE_CPU = 20,
        INFO_DEVICE_MEMORY = 21,
        INFO_DEVICE_DISK = 22,
        INFO_NETWORK_BPS = 23,
        INFO_NETWORK_CPS = 24,
        INFO_NETWORK_PPS = 25,
        INFO_NETWORK_RTT = 26,
        INFO_NETWORK_CONNECTED = 27,
    };
    static constexpr int INFO_TEXT_COUNT = 28;

    // parent is the tile: "End Event" and the close button call its slots.
    explicit UCInfoPanel(QWidget* parent);
    ~UCInfoPanel() override;

    void setInfoType(INFO_WINDOW_TYPE type);
    // Re-applies the current mode, then shows or hides the panel.
    void setVisibleInfo(bool visible);
    void setTextInfo(INFO_TEXT_TYPE type, QString text);
    // An empty text keeps the event type, a value of -1 the event value.
    void setSmartEventPopup(QDateTime time, QString text, int value);
    // The latest event; true in pop-up mode.
    bool getSmartEventPopup(QDateTime& time, QString& text, int& value);
    void setTovakDeviceStatus(bool visible);
    // kind: 3 plate, 4 thermal, 5 environment sensor, 6 GPS rows. Safe from any thread.
    void setLiveStreamInfoPanelOpen(int kind);

    // The text last set for a slot (empty for a slot outside 0 to 27).
    QString textInfo(INFO_TEXT_TYPE type) const;
    bool isSmartEventPopup() const { return mIsSmartEventPopup; }

public slots:
    void slotGotoPlay();
    void slotExpandInfo(bool checked);
    void slotDeviceDetailOpen();
    void slotLiveStreamInfoPanel(int kind);

signals:
    void signalMousePress();
    void signalGotoPlay(QDateTime time);
    void signalTovakDeviceDetailOpen(QString address);
    void signalLiveStreamInfoPanel(int kind);
    // The panel's end-event and close buttons; the tile connects them to its close and info slots.
    void signalEndEventClicked();
    void signalCloseClicked(bool checked);

protected:
    // Both leave the event to the tile underneath.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* valueLabel(int type) const;
    void setBrandedIcons();

    std::unique_ptr<Ui::UCInfoPanel> ui;
    QString mTexts[INFO_TEXT_COUNT];
    QDateTime mFirstEventTime;
    QDateTime mLastEventTime;
    int mEventValue = 0;
    bool mFirstEventPending = true;
    bool mIsSmartEventPopup = false;
};
