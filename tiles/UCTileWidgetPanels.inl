// Tile core: the information panel and the PTZ panel, and the texts and commands they carry.
#include "TileConnections.h"
#include "UCInfoPanel.h"
#include "UCPTZPanel.h"

#include "IDP_DATA.h"
#include "ISite.h"
#include "OPENSITEPARAM.h"
#include "TOVDATA.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

UC_TILE_TEMPLATE
void UC_TILE::resizePanels()
{
    if (mPTZPanel)
        mPTZPanel->setIconSize(QSize(0, 0));
}

// Information panel.

UC_TILE_TEMPLATE
void UC_TILE::deleteInfoPanel()
{
    if (!mInfoPanel)
        return;
    // Deferred: the panel's own close button may be what asked for this.
    UCInfoPanel* panel = mInfoPanel;
    mInfoPanel = nullptr;
    if (mLayout)
        mLayout->removeWidget(panel);
    panel->hide();
    panel->deleteLater();
}

UC_TILE_TEMPLATE
void UC_TILE::connectInfoPanel()
{
    QObject::connect(mInfoPanel, &UCInfoPanel::signalEndEventClicked, self(), &Tile::slotCloseClicked);
    QObject::connect(mInfoPanel, &UCInfoPanel::signalCloseClicked, self(), &Tile::slotInfoClicked);
}

UC_TILE_TEMPLATE
void UC_TILE::createInfoPanel(QVBoxLayout* layout)
{
    deleteInfoPanel();
    mInfoPanel = new UCInfoPanel(this);
    mInfoPanel->setAttribute(Qt::WA_DeleteOnClose);
    mInfoPanel->setVisibleInfo(false);
    connectInfoPanel();
    TileConnections::connectIfDeclared(mInfoPanel, SIGNAL(signalGotoPlay(QDateTime)), mMainWindow, SLOT(slotPBGotoPlay(QDateTime)));
    QObject::connect(mInfoPanel, &UCInfoPanel::signalMousePress, this, [this] { self()->slotPanelClicked(); });
    TileConnections::connectIfDeclared(mInfoPanel, SIGNAL(signalTovakDeviceDetailOpen(QString)), mMainWindow,
                      SLOT(slotTovakDeviceDetailOpen(QString)));
    if (layout)
        layout->addWidget(mInfoPanel, 0, Qt::AlignVCenter);
}

UC_TILE_TEMPLATE
void UC_TILE::slotInfoClicked(bool on)
{
    if (mInfoPanel && on)
        return;
    if (mTopMenu)
        mTopMenu->setInfoChecked(on);
    if (!on) {
        deleteInfoPanel();
        return;
    }
    createInfoPanel(mLayout);
    mInfoPanel->setTextInfo(UCInfoPanel::INFO_CHANNEL_NUMBER, QString::number(getChannel(0) + 1));
    CHANNEL_DB_ITEM row;
    QString name;
    if (getChannelDbItem(&row, 0))
        name = QString::fromUtf8(row.name, int(qstrnlen(row.name, sizeof row.name)));
    mInfoPanel->setTextInfo(UCInfoPanel::INFO_CHANNEL_NAME, name);
    if (ISite* site = getISitePtr(0)) {
        if (const OPENSITEPARAM* param = site->getOpenSiteParam()) {
            mInfoPanel->setTextInfo(UCInfoPanel::INFO_SITE_NAME, QString::fromStdString(param->siteName));
            mInfoPanel->setTextInfo(UCInfoPanel::INFO_SITE_IP, QString::fromStdString(param->siteUrl));
        }
    }
    mInfoPanel->setVisibleInfo(true);
}

UC_TILE_TEMPLATE
void UC_TILE::setSmartEventPopup(QDateTime time, QString text, int value)
{
    if (!mInfoPanel)
        slotInfoClicked(true);
    if (mInfoPanel)
        mInfoPanel->setSmartEventPopup(time, text, value);
}

UC_TILE_TEMPLATE
bool UC_TILE::getSmartEventPopup(QDateTime& time, QString& text, int& value)
{
    return mInfoPanel && mInfoPanel->getSmartEventPopup(time, text, value);
}

UC_TILE_TEMPLATE
void UC_TILE::setIDPData(IDP_DATA* data)
{
    if (!mInfoPanel || !data)
        return;
    UCInfoPanel* panel = mInfoPanel;
    panel->setLiveStreamInfoPanelOpen(data->type);
    const auto fixed1 = [](double v) { return QString::asprintf("%.1f", v); };
    switch (data->type) {
    case IDP_DATA::PLATE:
        panel->setTextInfo(UCInfoPanel::INFO_LPR_PLATE, data->plateText);
        panel->setTextInfo(UCInfoPanel::INFO_LPR_TYPE, data->plateTypeText);
        break;
    case IDP_DATA::THERMAL:
        panel->setTextInfo(UCInfoPanel::INFO_THERMAL_AVG, fixed1(data->thermalAvg) + QStringLiteral(" 'C"));
        panel->setTextInfo(UCInfoPanel::INFO_THERMAL_MIN, fixed1(data->thermalMin) + QStringLiteral(" 'C"));
        panel->setTextInfo(UCInfoPanel::INFO_THERMAL_MAX, fixed1(data->thermalMax) + QStringLiteral(" 'C"));
        break;
    case IDP_DATA::ENV_SENSOR:
        panel->setTextInfo(UCInfoPanel::INFO_ENV_TEMPERATURE, fixed1(data->temperature) + QStringLiteral("'C"));
        panel->setTextInfo(UCInfoPanel::INFO_ENV_HUMIDITY, fixed1(data->humidity) + QStringLiteral(" %"));
        panel->setTextInfo(UCInfoPanel::INFO_ENV_TVOC, fixed1(data->tvoc) + QStringLiteral(" ppb"));
        panel->setTextInfo(UCInfoPanel::INFO_ENV_CO2, fixed1(data->co2) + QStringLiteral(" ppm"));
        panel->setTextInfo(UCInfoPanel::INFO_ENV_PM2_5, fixed1(data->pm2_5) + QStringLiteral(" ug/m3"));
        panel->setTextInfo(UCInfoPanel::INFO_ENV_PM10, fixed1(data->pm10) + QStringLiteral(" ug/m3"));
        break;
    case IDP_DATA::GPS:
        panel->setTextInfo(UCInfoPanel::INFO_GPS_LATITUDE, data->latitude);
        panel->setTextInfo(UCInfoPanel::INFO_GPS_LONGITUDE, data->longitude);
        break;
    default:
        break;
    }
}

UC_TILE_TEMPLATE
void UC_TILE::setTovInfo(TOVDATA* data)
{
    if (!mInfoPanel || !data)
        return;
    UCInfoPanel* panel = mInfoPanel;
    const QString mb = QStringLiteral("%1MB / %2MB");
    if (data->kind == TOVDATA::RESOURCES) {
        if (data->cpuTotal == 0)
            return;
        const double cpu = double(data->cpuUsed) / double(data->cpuTotal) * 100.0;
        panel->setTextInfo(UCInfoPanel::INFO_DEVICE_CPU, self()->cpuText(cpu));
        panel->setTovakDeviceStatus(true);
        panel->setTextInfo(UCInfoPanel::INFO_DEVICE_MEMORY,
                           mb.arg((data->memoryTotal - data->memoryFree) / 1024).arg(data->memoryTotal / 1024));
        panel->setTextInfo(UCInfoPanel::INFO_DEVICE_DISK, mb.arg(data->diskUsed / 1024).arg(data->diskTotal / 1024));
    } else if (data->kind == TOVDATA::NETWORK) {
        panel->setTextInfo(UCInfoPanel::INFO_DEVICE_IP, data->address);
        const long long b = data->bitRate;
        QString bps;
        if (b < 1024)
            bps = QString::number(b) + QStringLiteral(" bps");
        else if (b < 1048576)
            bps = QString::asprintf("%.2f Kbps", double(b) / 1024.0);
        else
            bps = QString::asprintf("%.2f Mbps", double(b) / 1048576.0);
        panel->setTextInfo(UCInfoPanel::INFO_NETWORK_BPS, bps);
        panel->setTextInfo(UCInfoPanel::INFO_NETWORK_CPS, QString::number(data->connectionsPerSecond) + " cps");
        panel->setTextInfo(UCInfoPanel::INFO_NETWORK_PPS, QString::number(data->packetsPerSecond) + " pps");
        panel->setTextInfo(UCInfoPanel::INFO_NETWORK_RTT, QString::number(data->roundTrip) + " us");
        panel->setTextInfo(UCInfoPanel::INFO_NETWORK_CONNECTED, QString::number(data->connectedUsers));
    }
}

// PTZ panel.

UC_TILE_TEMPLATE
void UC_TILE::deletePTZPanel()
{
    if (mPTZPanel) {
        // Deferred: a receiver of the panel's own press may switch PTZ off.
        UCPTZPanel* panel = mPTZPanel;
        mPTZPanel = nullptr;
        panel->hide();
        panel->deleteLater();
    }
    // A sub-layout takes itself out of its parent layout when deleted.
    delete mPTZRow;
    mPTZRow = nullptr;
}

UC_TILE_TEMPLATE
QHBoxLayout* UC_TILE::buildPTZRow(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->setContentsMargins(2, 2, 2, 2);
    mPTZPanel = new UCPTZPanel(this);
    QObject::connect(mPTZPanel, &UCPTZPanel::signalPtzSignal, this,
                     [this](int direction, int speed, bool pressed) { self()->slotPtzSignal(direction, speed, pressed); });
    mPTZPanel->setAttribute(Qt::WA_DeleteOnClose);
    row->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addWidget(mPTZPanel);
    row->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mPTZPanel->hide();
    if (!layout)
        layout = mLayout;
    if (layout)
        layout->addLayout(row);
    return row;
}

UC_TILE_TEMPLATE
void UC_TILE::createPTZController(QVBoxLayout* layout)
{
    deletePTZPanel();
    mPTZRow = buildPTZRow(layout);
}

UC_TILE_TEMPLATE
void UC_TILE::slotPTZClicked(bool on)
{
    mPTZMode = on;
    if (mTopMenu)
        mTopMenu->setPtzChecked(on);
    if (on) {
        self()->createPTZController(mLayout);
        mPTZPanel->show();
        mPTZPanel->setIconSize(QSize(0, 0));
    } else {
        deletePTZPanel();
    }
    if (mBottomMenu) {
        mBottomMenu->setVisible(UCScreenBottomMenu::PTZ, on);
        mBottomMenu->setText(UCScreenBottomMenu::PTZ, QCoreApplication::translate("UCTileWidget", "PTZ"));
    }
}

UC_TILE_TEMPLATE
int UC_TILE::getPtzPos(QRect area, QPoint point, int& speed, int mode)
{
    const int w = area.width();
    const int h = area.height();
    const int cx = area.x() + w / 2;
    const int cy = area.y() + h / 2;
    if (mode == 2 || h / 2 <= 0 || w / 2 <= 0)
        return 0;
    const double dx = cx - point.x();
    const double dy = std::abs(cy - point.y());
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d / (h / 2) <= (mode == 1 ? 0.09 : 0.1))
        return 0;

    const bool above = point.y() <= cy;
    const bool right = point.x() > cx;
    const double s = dy / d;
    int direction;
    if (s >= 0.923879532683006)
        direction = above ? UCPTZPanel::PTZ_UP : UCPTZPanel::PTZ_DOWN;
    else if (s < 0.3826834336087908)
        direction = right ? UCPTZPanel::PTZ_RIGHT : UCPTZPanel::PTZ_LEFT;
    else if (above)
        direction = right ? UCPTZPanel::PTZ_RIGHT_UP : UCPTZPanel::PTZ_LEFT_UP;
    else
        direction = right ? UCPTZPanel::PTZ_RIGHT_DOWN : UCPTZPanel::PTZ_LEFT_DOWN;

    if (speed != 0) {
        const bool vertical = direction == UCPTZPanel::PTZ_UP || direction == UCPTZPanel::PTZ_DOWN;
        const int span = vertical ? h : w;
        speed = std::min(int(d / (span / 2) * 5) + 1, 5);
    }
    return direction;
}

UC_TILE_TEMPLATE
int UC_TILE::ptzCommand(int direction, bool pressed, int knownDirections) const
{
    static const int commands[UCPTZPanel::BUTTON_COUNT] = {
        PTZCMD::UP,   PTZCMD::RIGHT_UP,  PTZCMD::RIGHT,   PTZCMD::RIGHT_DOWN, PTZCMD::DOWN,
        PTZCMD::LEFT_DOWN, PTZCMD::LEFT, PTZCMD::LEFT_UP, PTZCMD::ZOOM_IN,    PTZCMD::ZOOM_OUT,
    };
    const int command = direction >= 1 && direction <= knownDirections ? commands[direction - 1]
                                                                        : int(PTZCMD::NO_COMMAND);
    return pressed ? command : command + 1;
}

UC_TILE_TEMPLATE
void UC_TILE::slotPtzSignal(int direction, int, bool pressed)
{
    emit self()->signalPtzControl(getChannel(0), PTZCMD::CMD(ptzCommand(direction, pressed, UCPTZPanel::BUTTON_COUNT)));
}

UC_TILE_TEMPLATE
void UC_TILE::sendPtzFromPointer(QMouseEvent* event, bool pressed)
{
    int speed = 1;
    const int direction = getPtzPos(QRect(0, 0, width(), height()), event->localPos().toPoint(), speed, 1);
    self()->slotPtzSignal(direction, speed, pressed);
}

UC_TILE_TEMPLATE
void UC_TILE::placePTZPanel(int w, int h, int divisorW, int divisorH)
{
    // A centred box of w / divisorW by h / divisorH.
    mPTZPanel->setGeometry((w - 1) / 2 - w / (2 * divisorW), (h - 1) / 2 - h / (2 * divisorH), w / divisorW,
                           h / divisorH);
}

UC_TILE_TEMPLATE
void UC_TILE::setOverlayIcon(int)
{
    if (!mPTZPanel)
        return;
    mPTZPanel->show();
    const int w = width();
    const int h = height();
    mLarge = mMainStreamWidth < w && mMainStreamHeight < h;
    if (mLarge)
        placePTZPanel(w, h, 6, 6);
    else
        placePTZPanel(w, h, 3, 3);
}

UC_TILE_TEMPLATE
QString UC_TILE::cpuText(double percent) const
{
    return QString::asprintf("%.2f %%", percent);
}
