// The schedule editor page.
#include "UScheduleBackup.h"

#include "CConfiguration.h"
#include "CScheduleDB.h"
#include "CSiteTree.h"
#include "UCWidgetUtility.h"
#include "WeekendColours.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <memory>

namespace {

// Moves one site's schedule between a stored row and the widgets. Picking a tree item clears the
// editor, then selectSiteid fills it from the site record and its row; scheduleFromPage reads the
// widgets back for saving. The selected grid cells and ticked boxes are themselves the edited
// data, with no second copy. currentSiteId and maxChannel link the steps: maxChannel has to be set
// before channelMaskCheck runs, because it limits which boxes count.
constexpr int HOURS = 24;
constexpr int WEEKDAYS = 7;

// Packs a date into decimal digits, so 9 March 2024 becomes 20240309 and later dates compare
// greater. An invalid QDate gives 0.
int dateToInt(const QDate& date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// Undoes dateToInt: 20240309 / 10000 is 2024, 202403 % 100 is 3 and 20240309 % 100 is 9. A stored
// 0 yields an invalid date, so callers check isValid.
QDate intToDate(int value)
{
    return QDate(value / 10000, (value / 100) % 100, value % 100);
}

// Default folder chooser. It writes chosen only on acceptance, and value(0) gives an empty string
// if the dialog returns no selection.
bool openFolderDialog(QWidget* parent, const QString& start, QString* chosen)
{
    QFileDialog dialog(parent, QCoreApplication::translate("UScheduleBackup", "Path"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.selectedFiles().value(0);
    return true;
}

} // namespace

UScheduleBackup::UScheduleBackup(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_folderChooser(openFolderDialog)
{
    ui.setupUi(this);
    configuration.loadSettings();
    // Boxes are found by object name, cbCH1 to cbCH64, and channel k sits at index k - 1. Later
    // loops use the pointers unchecked, so the form must keep all these names.
    for (int k = 1; k <= CHANNEL_COUNT; ++k)
        m_channelBoxes[k - 1] = findChild<QCheckBox*>(QStringLiteral("cbCH%1").arg(k));

    setupGrids();
    // Both ends of the range read alike; a continuing schedule has no end to edit.
    ui.deEndDate->setDisplayFormat(ui.deStartDate->displayFormat());
    connect(ui.cbContinue, &QCheckBox::toggled, ui.deEndDate, &QWidget::setDisabled);

    connect(ui.pbSave, &QPushButton::clicked, this, &UScheduleBackup::slotSaveScheduleData);
    connect(ui.pbPath, &QPushButton::clicked, this, &UScheduleBackup::slotExportPath);
    connect(ui.cbAllCH, &QCheckBox::toggled, this, &UScheduleBackup::slotAllCheck);
    connect(ui.siteListDB, &QTreeWidget::currentItemChanged, this, &UScheduleBackup::slotTreeItemSelected);
    // idClicked reports user clicks but not setChecked, so code that ticks boxes itself has to
    // call channelMaskCheck(false) afterwards to refresh ALL Channel.
    connect(ui.groupCh, &QButtonGroup::idClicked, this, &UScheduleBackup::slotChannelClick);

    loadSiteList();
    maxChannel = 0;
}

UScheduleBackup::~UScheduleBackup()
{
    // The tree items point into the records.
    ui.siteListDB->clear();
    CSiteTree::clearGroupItemList(&siteGroups);
}

void UScheduleBackup::setupGrids()
{
    for (QTableWidget* grid : {ui.twServerSchedule, ui.twRuntime}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // With multi-selection a click toggles one cell and leaves the others alone, which lets
        // the selection serve as the hour mask.
        grid->setSelectionMode(QAbstractItemView::MultiSelection);
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setFocusPolicy(Qt::NoFocus);
        // The 24 hours share the grid's width: fixed sections of their text's width left hour 23
        // a sliver, and a click on it scrolled the grid sideways with no scroll bar to come back.
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        grid->horizontalHeader()->setMinimumSectionSize(20);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->setAutoScroll(false);
        grid->horizontalHeader()->setHighlightSections(false);
        grid->verticalHeader()->setHighlightSections(false);
        grid->verticalHeader()->setMinimumWidth(35);
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* header = grid->horizontalHeaderItem(c))
                header->setForeground(Qt::white);
    }
    for (int r = 0; r < ui.twServerSchedule->rowCount(); ++r) {
        QTableWidgetItem* header = ui.twServerSchedule->verticalHeaderItem(r);
        if (!header)
            continue;
        header->setTextAlignment(Qt::AlignCenter);
        // Rows 5 and 6 are Saturday and Sunday, so the week starts with Monday in row 0.
        header->setForeground(r == 5   ? WeekendColours::SATURDAY
                              : r == 6 ? WeekendColours::SUNDAY
                                       : QColor(Qt::white));
    }
    if (QTableWidgetItem* header = ui.twRuntime->verticalHeaderItem(0)) {
        header->setTextAlignment(Qt::AlignCenter);
        header->setForeground(QColor(0, 255, 0));
    }
}

void UScheduleBackup::fitGrids()
{
    // Sized from their headers as the style shows them: sizes set beforehand cut hour 23 and
    // the Sunday row under larger fonts.
    for (QTableWidget* grid : {ui.twServerSchedule, ui.twRuntime}) {
        QHeaderView* hours = grid->horizontalHeader();
        QHeaderView* rows = grid->verticalHeader();
        // Polishing applies the style's fonts first; measuring before it could use the wrong text
        // widths.
        grid->ensurePolished();
        hours->ensurePolished();
        rows->ensurePolished();
        // Each hour wide enough for "23" with a few pixels beside it, each row as the form has it.
        const int column = std::max(hours->minimumSectionSize(),
                                    QFontMetrics(hours->font()).horizontalAdvance(QStringLiteral("23")) + 6);
        const int row = rows->defaultSectionSize();
        const int frame = 2 * grid->frameWidth();
        const int rowHeader = std::max(rows->minimumWidth(), rows->sizeHint().width());
        // The stretched columns divide exactly this width, so each gets the computed size. With
        // 20-pixel columns, 24 hours take 480 pixels beside the row header and frame.
        grid->setFixedSize(frame + rowHeader + column * grid->columnCount(),
                           frame + hours->sizeHint().height() + row * grid->rowCount());
    }
}

void UScheduleBackup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        fitGrids();
}

void UScheduleBackup::loadSiteList()
{
    // The database has to be open before the tree is read from it. siteGroups keeps the records
    // that the tree items point to until the destructor releases them.
    CSiteTree::openHomeDatabase(&dbManager);
    CSiteTree::loadSiteTree(&dbManager.db, ui.siteListDB, &siteGroups);
}

QCheckBox* UScheduleBackup::channelBox(int k) const
{
    return k >= 1 && k <= CHANNEL_COUNT ? m_channelBoxes[k - 1] : nullptr;
}

void UScheduleBackup::slotTreeItemSelected(QTreeWidgetItem*, QTreeWidgetItem*)
{
    // Clearing comes first, so nothing of the previous site stays visible when a group or a
    // refused device is picked.
    clearSchedultSetting();
    QTreeWidgetItem* item = ui.siteListDB->currentItem();
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    if (SITE_DB_ITEM* site = CSiteTree::siteOf(item))
        selectSiteid(site);
    else
        ui.pbSave->setEnabled(false);
}

void UScheduleBackup::clearSchedultSetting()
{
    maxChannel = 0;
    ui.leDeviceName->clear();
    ui.leIPAddress->clear();
    ui.leMaxCH->clear();
    ui.lePath->clear();
    ui.cbContinue->setChecked(false);
    ui.deStartDate->setDate(QDate::currentDate());
    ui.deEndDate->setDate(QDate::currentDate());
    // Reaches only enabled boxes; enableAllCheck later unticks the rest when a site is shown.
    slotAllCheck(false);
    ui.twServerSchedule->clearSelection();
    ui.twRuntime->clearSelection();
}

void UScheduleBackup::selectSiteid(int siteId)
{
    SITE_DB_ITEM site;
    if (!dbManager.getSiteItem(static_cast<unsigned long long>(static_cast<long long>(siteId)), &site)) {
        // A site that is gone is not offered for editing.
        clearSchedultSetting();
        ui.pbSave->setEnabled(false);
        return;
    }
    // A local record is enough here: the overload copies out the id, texts and channel count and
    // does not keep the pointer.
    selectSiteid(&site);
}

void UScheduleBackup::selectSiteid(SITE_DB_ITEM* site)
{
    if (!site)
        return;
    // Tested before currentSiteId and maxChannel change, so a refused device never becomes the
    // site being edited.
    if (site->modelgroup == UNSUPPORTED_MODEL_GROUP) {
        emit signalAutoCloseMessage(tr("Schedule Backup"),
                                    tr("The selected device does not support the current function."), 180,
                                    QString());
        ui.pbSave->setEnabled(false);
        return;
    }
    ui.pbSave->setEnabled(true);
    currentSiteId = static_cast<int>(site->id);
    UCWidgetUtility::setTextFromStart(ui.leDeviceName, QString::fromUtf8(site->name));
    UCWidgetUtility::setTextFromStart(ui.leIPAddress, QString::fromUtf8(site->ip));
    ui.leMaxCH->setText(QStringLiteral("1 ~ %1").arg(site->totalcamera));
    ui.lePath->setText(configuration.SCHEDULEPATH);

    // Must precede enableAllCheck, which ends by computing the mask from maxChannel.
    maxChannel = site->totalcamera;
    enableAllCheck(site->totalcamera);

    SCHEDULE_DB_ITEM row;
    // A site without a schedule row keeps the dates and grid cells already shown; selection
    // through the tree has just reset them.
    if (!CScheduleDB::getScheduleItem(&dbManager.db, site->id, &row))
        return;

    ui.cbContinue->setChecked(row.timecontinue > 0);
    const QDate start = intToDate(row.startdate);
    // An unusable stored date, such as 0, leaves the date already in the field.
    if (start.isValid())
        ui.deStartDate->setDate(start);
    const QDate end = intToDate(row.enddate);
    if (end.isValid())
        ui.deEndDate->setDate(end);

    ui.cbAllCH->setChecked(true);
    for (int k = 1; k <= CHANNEL_COUNT; ++k) {
        QCheckBox* box = m_channelBoxes[k - 1];
        box->setChecked(false);
        if (row.hasChannel(k - 1))
            box->setChecked(true);
    }
    // The loop above set the boxes in code, which sends no idClicked, so ALL Channel is brought
    // into line here.
    channelMaskCheck(false);

    for (int r = 0; r < WEEKDAYS; ++r)
        selectMaskCells(ui.twServerSchedule, r, row.mask(r));
    selectMaskCells(ui.twRuntime, 0, row.runtimemask);

    // Marks the site in the tree too. setSelected does not move the current item, so this does not
    // start slotTreeItemSelected again.
    for (int i = 0; i < ui.siteListDB->topLevelItemCount(); ++i)
        checkChildTreeWigetItem(ui.siteListDB->topLevelItem(i), currentSiteId);
}

void UScheduleBackup::selectMaskCells(QTableWidget* grid, int row, uint32_t mask)
{
    QItemSelectionModel* selection = grid->selectionModel();
    if (!selection || row >= grid->rowCount())
        return;
    for (int h = 0; h < HOURS && h < grid->columnCount(); ++h) {
        const QModelIndex index = grid->model()->index(row, h);
        // Bit h stands for hour h: mask 5 selects hours 0 and 2. The other hours are deselected
        // explicitly, so the row's earlier selection does not survive.
        selection->select(index, (mask >> h) & 1u ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }
}

void UScheduleBackup::checkChildTreeWigetItem(QTreeWidgetItem* item, int siteId)
{
    if (!item)
        return;
    // Every visited item is deselected first, leaving only the matching site selected after the
    // walk through all levels.
    item->setSelected(false);
    if (SITE_DB_ITEM* site = CSiteTree::siteOf(item))
        if (static_cast<int>(site->id) == siteId)
            item->setSelected(true);
    for (int i = 0; i < item->childCount(); ++i)
        checkChildTreeWigetItem(item->child(i), siteId);
}

void UScheduleBackup::enableAllCheck(int count)
{
    for (QCheckBox* box : m_channelBoxes) {
        box->setChecked(false);
        box->setEnabled(false);
        box->hide();
    }
    // A count of 16 shows channels 1 to 16, 100 is cut to 64, and a negative count shows none.
    const int shown = std::clamp(count, 0, CHANNEL_COUNT);
    for (int k = 0; k < shown; ++k) {
        m_channelBoxes[k]->show();
        m_channelBoxes[k]->setEnabled(true);
    }
    channelMaskCheck(false);
}

void UScheduleBackup::slotAllCheck(bool _entire)
{
    // Disabled boxes belong to channels the site lacks and are left alone.
    for (QCheckBox* box : m_channelBoxes)
        if (box->isEnabled())
            box->setChecked(_entire);
    channelMaskCheck(false);
}

void UScheduleBackup::slotChannelClick(int)
{
    channelMaskCheck(false);
}

// Returns one half of the channel mask. The low half also updates ALL Channel, so calling it with
// false has a visible effect even when the result is ignored.
uint32_t UScheduleBackup::channelMaskCheck(bool high)
{
    const int n = std::clamp(maxChannel, 0, CHANNEL_COUNT);
    uint32_t mask = 0;
    if (!high) {
        for (int k = 1; k <= std::min(n, 32); ++k)
            if (m_channelBoxes[k - 1]->isChecked())
                mask |= 1u << (k - 1);
        bool all = true;
        // Runs to n rather than 32, so ALL Channel also depends on channels 33 and up. With no
        // channels the loop is empty and the box becomes checked.
        for (int k = 1; k <= n; ++k)
            all = all && m_channelBoxes[k - 1]->isChecked();
        // Without the blocker, unticking one channel would untick ALL Channel, whose toggled
        // signal runs slotAllCheck(false) and clears every other channel.
        const QSignalBlocker blocker(ui.cbAllCH);
        ui.cbAllCH->setChecked(all);
    } else {
        // The high half starts again at bit 0: channel 33 is bit 0 and channel 40 is bit 7.
        for (int k = 33; k <= n; ++k)
            if (m_channelBoxes[k - 1]->isChecked())
                mask |= 1u << (k - 33);
    }
    return mask;
}

SCHEDULE_DB_ITEM UScheduleBackup::scheduleFromPage()
{
    SCHEDULE_DB_ITEM row;
    row.siteid = currentSiteId;
    // The row is built afresh, not from the stored one: fields without a widget get fixed values,
    // enabled and with no last backup.
    row.enable = 1;
    row.lastbackupdate = 0;
    row.lastbackuptime = 0;
    row.lastfilename[0] = 0;
    row.startdate = dateToInt(ui.deStartDate->date());
    row.enddate = dateToInt(ui.deEndDate->date());
    row.timecontinue = ui.cbContinue->isChecked() ? 1 : 0;
    row.cammask32 = channelMaskCheck(false);
    row.cammask64 = channelMaskCheck(true);
    // Each selected cell adds its bit, in whatever order the cells come: row 1, column 3 adds 8 to
    // that weekday's mask. The masks therefore have to start at zero.
    for (const QModelIndex& index : ui.twServerSchedule->selectionModel()->selectedIndexes())
        if (index.row() >= 0 && index.row() < WEEKDAYS && index.column() >= 0 && index.column() < HOURS)
            row.setMask(index.row(), row.mask(index.row()) | (1u << index.column()));
    for (const QModelIndex& index : ui.twRuntime->selectionModel()->selectedIndexes())
        if (index.row() == 0 && index.column() >= 0 && index.column() < HOURS)
            row.runtimemask |= 1u << index.column();
    return row;
}

void UScheduleBackup::slotSaveScheduleData()
{
    const SCHEDULE_DB_ITEM row = scheduleFromPage();
    // A false result from the update is taken to mean that the site has no row yet, so one is
    // inserted.
    if (!CScheduleDB::updateScheduleItem(&dbManager.db, &row))
        CScheduleDB::insertScheduleItem(&dbManager.db, &row);
    emit signalSetTabBar(2, currentSiteId);
}

void UScheduleBackup::slotExportPath()
{
    QString chosen;
    // A cancelled dialog changes nothing: storing what the field shows would, after a group was
    // picked (empty field), move every scheduled backup to the desktop folder.
    if (!m_folderChooser || !m_folderChooser(this, configuration.SCHEDULEPATH, &chosen))
        return;
    ui.lePath->setText(chosen);
    // Reloading first keeps settings saved elsewhere in the meantime; only the folder is then
    // replaced before everything is written back.
    configuration.loadSettings();
    configuration.SCHEDULEPATH = ui.lePath->text();
    configuration.saveSettings();
}

void UScheduleBackup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fitted at each showing, when the style and fonts are in effect; changeEvent covers changes
    // after that.
    fitGrids();
    // Picks up a folder changed elsewhere while the page was hidden.
    configuration.loadSettings();
    ui.lePath->setText(configuration.SCHEDULEPATH);
}
