// Information panel: modes, text slots and the smart event pop-up.
#include "UCInfoPanel.h"

#include "ui_UCInfoPanel.h"

#include "TileImages.h"

#include "CConfiguration.h"
#include "VantorResources.h"

#include <QIcon>


namespace {

// Switches one form between an information view and a smart event pop-up and fills its labels.
// setInfoType resets which groups show; setVisibleInfo and setSmartEventPopup both go through it,
// so either call folds away rows that were opened in between. mTexts mirrors the label texts, to
// skip equal updates and to answer textInfo, getSmartEventPopup and the device-detail request.
// Clicks leave the panel as signals.
bool isTovak()
{
    return configuration.getOEMString(-1).contains(QLatin1String("tovak"), Qt::CaseSensitive);
}

} // namespace

UCInfoPanel::UCInfoPanel(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::UCInfoPanel>())
{
    VantorResources::init();
    ui->setupUi(this);
    setStyleSheet(configuration.styleSheetText);

    mEventValue = 0;
    mIsSmartEventPopup = false;
    mFirstEventPending = true;

    connect(ui->pbPlayEvent, &QPushButton::clicked, this, &UCInfoPanel::slotGotoPlay);
    connect(ui->pbExpand, &QPushButton::clicked, this, &UCInfoPanel::slotExpandInfo);
    connect(ui->pbEndEvent, &QPushButton::clicked, this, &UCInfoPanel::signalEndEventClicked);
    connect(ui->pbClose, &QPushButton::clicked, this, &UCInfoPanel::signalCloseClicked);
    connect(ui->pbDeviceDetail, &QPushButton::clicked, this, &UCInfoPanel::slotDeviceDetailOpen);
    // setLiveStreamInfoPanelOpen emits this signal instead of touching widgets. With the automatic
    // connection type, an emit from another thread is queued to the panel's thread, and one from
    // the panel's own thread runs the slot at once.
    connect(this, &UCInfoPanel::signalLiveStreamInfoPanel, this, &UCInfoPanel::slotLiveStreamInfoPanel);

    setInfoType(INFO_WINDOW_INFORMATION);
    setBrandedIcons();
}

UCInfoPanel::~UCInfoPanel() = default;

void UCInfoPanel::setBrandedIcons()
{
    ui->pbClose->setIcon(QIcon(TileImages::path(QStringLiteral("screenmenu/bt_vod_close_p_16.png"))));
    ui->pbPlayEvent->setIcon(QIcon(TileImages::path(QStringLiteral("btn_play/bt_play_p_32.png"))));
    ui->pbEndEvent->setIcon(QIcon(TileImages::path(QStringLiteral("btn_check_p.png"))));
}

// The array must follow the order of INFO_TEXT_TYPE: index 19, INFO_DEVICE_IP, is lbCamIp. A type
// outside 0 to 27 gives null, which setTextInfo relies on as its range check before it indexes
// mTexts.
QLabel* UCInfoPanel::valueLabel(int type) const
{
    QLabel* const labels[INFO_TEXT_COUNT] = {
        ui->lbSiteName,  ui->lbSiteIp,    ui->lbChannelNum, ui->lbChannelName, ui->lbEventType, ui->lbEventTime,
        ui->lbLprPlate,  ui->lbLprType,   ui->lbThmAvg,     ui->lbThmMin,      ui->lbThmMax,    ui->lbEnvTemp,
        ui->lbEnvHum,    ui->lbEnvTvoc,   ui->lbEnvCo2,     ui->lbEnvPm2,      ui->lbEnvPm10,   ui->lbGpsLat,
        ui->lbGpsLng,    ui->lbCamIp,     ui->lbCpu,        ui->lbMemory,      ui->lbDisk,      ui->lbBps,
        ui->lbCps,       ui->lbPps,       ui->lbRtt,        ui->lbConnectUser,
    };
    return type >= 0 && type < INFO_TEXT_COUNT ? labels[type] : nullptr;
}

void UCInfoPanel::setInfoType(INFO_WINDOW_TYPE type)
{
    if (type == INFO_WINDOW_SMART_EVENT_POPUP) {
        mIsSmartEventPopup = true;
        ui->gbChannelInformation->hide();
        ui->gbLiveStreamInformation->hide();
        ui->gbEventInformation->hide();
        ui->gbButtons->show();
        // setChecked emits toggled but not clicked, so slotExpandInfo does not run and the groups
        // have to be hidden by the calls above.
        ui->pbExpand->setChecked(false);
        ui->wgTovak->hide();
        ui->lbEventTitle->setText(tr("Smart Event Popup"));
    } else {
        mIsSmartEventPopup = false;
        ui->gbChannelInformation->show();
        ui->gbLiveStreamInformation->hide();
        ui->gbEventInformation->hide();
        ui->gbButtons->hide();
        ui->pbExpand->setChecked(false);
        ui->wgTovak->hide();
        ui->lbEventTitle->setText(tr("Information"));
        if (isTovak()) {
            if (type == INFO_WINDOW_INFORMATION)
                ui->gbChannelInformation->hide();
            ui->gbLiveStreamInformation->hide();
            ui->gbEventInformation->hide();
            ui->wgTovak->show();
            // Hidden again at each pass, so setTovakDeviceStatus(true) has to follow setInfoType
            // or setVisibleInfo to have a lasting effect.
            ui->wgOnDeviceStatus->hide();
        }
    }
    adjustSize();
}

void UCInfoPanel::setVisibleInfo(bool visible)
{
    // Closes what slotExpandInfo or slotLiveStreamInfoPanel opened, even if the panel is visible
    // already.
    setInfoType(mIsSmartEventPopup ? INFO_WINDOW_SMART_EVENT_POPUP : INFO_WINDOW_INFORMATION);
    setVisible(visible);
}

void UCInfoPanel::setTextInfo(INFO_TEXT_TYPE type, QString text)
{
    QLabel* label = valueLabel(type);
    // An empty text for a slot not yet set equals the stored null string, so the label keeps the
    // text the form gave it.
    if (!label || mTexts[type] == text)
        return;
    mTexts[type] = text;
    label->setText(text);
    // Device and network figures turn yellow once they are live.
    if (type >= INFO_DEVICE_IP)
        label->setStyleSheet(QStringLiteral("color:yellow;font-size:20px;"));
}

QString UCInfoPanel::textInfo(INFO_TEXT_TYPE type) const
{
    return type >= 0 && type < INFO_TEXT_COUNT ? mTexts[type] : QString();
}

void UCInfoPanel::setSmartEventPopup(QDateTime time, QString text, int value)
{
    if (!text.isEmpty() && text != mTexts[INFO_EVENT_TYPE]) {
        mTexts[INFO_EVENT_TYPE] = text;
        ui->lbEventType->setText(text);
    }
    if (value != -1)
        mEventValue = value;
    // Times are compared as formatted text, so a second event within the same second leaves the
    // label alone.
    const QString when = time.toString(QStringLiteral("MM/dd/yyyy (hh:mm:ss)"));
    if (when != mTexts[INFO_EVENT_TIME]) {
        mTexts[INFO_EVENT_TIME] = when;
        ui->lbEventTime->setText(when);
    }
    // The first call stores this time and later calls move mLastEventTime alone. After events at
    // 10:00 and 10:05 the pop-up's play button asks for 10:00, while getSmartEventPopup returns
    // 10:05.
    if (mFirstEventPending) {
        mFirstEventTime = time;
        mFirstEventPending = false;
    }
    mIsSmartEventPopup = true;
    mLastEventTime = time;
    setInfoType(INFO_WINDOW_SMART_EVENT_POPUP);
}

// The outputs are written in either mode, so the result has to be checked before they are taken
// for a current pop-up. Before the first event the time is invalid and the value 0.
bool UCInfoPanel::getSmartEventPopup(QDateTime& time, QString& text, int& value)
{
    time = mLastEventTime;
    text = mTexts[INFO_EVENT_TYPE];
    value = mEventValue;
    return mIsSmartEventPopup;
}

void UCInfoPanel::setTovakDeviceStatus(bool visible)
{
    ui->wgOnDeviceStatus->setVisible(visible);
}

void UCInfoPanel::setLiveStreamInfoPanelOpen(int kind)
{
    emit signalLiveStreamInfoPanel(kind);
}

void UCInfoPanel::slotGotoPlay()
{
    // Outside pop-up mode no event sets the start, so playback is requested from one minute before
    // now.
    if (!mIsSmartEventPopup)
        mFirstEventTime = QDateTime::currentDateTime().addSecs(-60);
    emit signalMousePress();
    emit signalGotoPlay(mFirstEventTime);
}

void UCInfoPanel::slotExpandInfo(bool checked)
{
    ui->gbLiveStreamInformation->setVisible(checked);
    ui->gbEventInformation->setVisible(checked);
    emit signalMousePress();
    adjustSize();
}

void UCInfoPanel::slotLiveStreamInfoPanel(int kind)
{
    // A kind outside 3 to 6 leaves the rows as they are and just opens the group. Kind 4 shows
    // wgThmInfo and hides the other three.
    if (kind >= 3 && kind <= 6) {
        ui->wgLprInfo->setVisible(kind == 3);
        ui->wgThmInfo->setVisible(kind == 4);
        ui->wgEnvInfo->setVisible(kind == 5);
        ui->wgGpsInfo->setVisible(kind == 6);
    }
    ui->gbLiveStreamInformation->show();
}

// Sends the address last stored by setTextInfo for INFO_DEVICE_IP, which is empty until one
// arrives.
void UCInfoPanel::slotDeviceDetailOpen()
{
    emit signalTovakDeviceDetailOpen(mTexts[INFO_DEVICE_IP]);
}

// The base handler ignores the press, and Qt then offers an ignored mouse event to the parent
// widget; accepting it here would keep it from the tile.
void UCInfoPanel::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
}

void UCInfoPanel::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}
