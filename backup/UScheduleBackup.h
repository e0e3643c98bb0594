// The page "Schedule Backup": picks a site in the site tree and edits its schedule row (dates,
// channels, the weekday-by-hour grid of recordings to copy, the hours in which the schedule
// runs); Save writes the row and shows the schedule list. Also sets the schedule backup folder.
#pragma once

#include "CDBManager.h"
#include "GROUP_DB_ITEM.h"
#include "SCHEDULE_DB_ITEM.h"
#include "ui_UScheduleBackup.h"

#include <QVector>
#include <QWidget>

#include <functional>

class QCheckBox;
class QShowEvent;
class QTableWidget;
class QTreeWidgetItem;

class UScheduleBackup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CHANNEL_COUNT = 64;
    // Model group of devices that the backup pages refuse.
    static constexpr int UNSUPPORTED_MODEL_GROUP = 200;

    // The window that owns the page connects signalSetTabBar to its tab switch.
    explicit UScheduleBackup(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~UScheduleBackup() override;

    void loadSiteList();
    // Shows a site of the site database with its schedule; a site that cannot be read empties
    // the editor.
    void selectSiteid(int siteId);
    void selectSiteid(SITE_DB_ITEM* site);
    void clearSchedultSetting();
    // Channels 1 to 32 (high false; also refreshes ALL Channel) or 33 to 64 among the site's.
    uint32_t channelMaskCheck(bool high);
    void enableAllCheck(int count);
    void checkChildTreeWigetItem(QTreeWidgetItem* item, int siteId);

    // The folder dialog of slotExportPath: true when the user accepted, with the chosen folder
    // (empty when none). Tests put their own answer here.
    using FolderChooser = std::function<bool(QWidget* parent, const QString& start, QString* chosen)>;
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

    // What the page shows, for the main window and tests.
    int getCurrentSiteId() const { return currentSiteId; }
    int getMaxChannel() const { return maxChannel; }
    QCheckBox* channelBox(int k) const; // k from 1 to 64
    Ui_UScheduleBackup& form() { return ui; }
    // The row the page would save now.
    SCHEDULE_DB_ITEM scheduleFromPage();

public slots:
    void slotTreeItemSelected(QTreeWidgetItem* _item, QTreeWidgetItem* _pre_item);
    void slotSaveScheduleData();
    void slotExportPath();
    void slotAllCheck(bool _entire);
    void slotChannelClick(int _id);

signals:
    void signalSetTabBar(int _tab, int _siteId);
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration, QString _funcName);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupGrids();
    void fitGrids();
    static void selectMaskCells(QTableWidget* grid, int row, uint32_t mask);

    Ui_UScheduleBackup ui;
    QVector<GROUP_DB_ITEM*> siteGroups;
    int currentSiteId = 0;
    int maxChannel = 0;
    CDBManager dbManager;
    QCheckBox* m_channelBoxes[CHANNEL_COUNT] = {};
    FolderChooser m_folderChooser;
};
