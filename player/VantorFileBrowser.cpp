// The file browser of the left bar: the drive tree, the folder reader on its own thread that
// lists a folder's recordings, and the open road from a listed recording to a display tab.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CConfiguration.h"
#include "IndexCache.h"
#include "ReadFileThread.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableGraphicsView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QThread>
#include <QTreeView>
#include <QTreeWidgetItem>

#include <algorithm>
#include <memory>

namespace {

// Where a listed item keeps its values.
constexpr int kDateColumn = 0;
constexpr int kFileColumn = 1;
constexpr int kProtectedColumn = 2;

// The first bytes of a day index: date (4), channel (1), name length (1).
constexpr int kIndexHead = 6;

QStringList nameFilters(const QString& format)
{
    return format.toLower().contains(QLatin1String("ssf")) ? QStringList{QStringLiteral("*.ssf")} : QStringList{};
}

// The drive tree's model: folders only, from the root. It does not follow changes on disk: a
// folder being written to (a backup under way, a busy temporary folder) would have the model
// read the folder again and compare every entry on the GUI thread for each change, pausing the
// playing tiles. The tree's "Refresh" reads the disk anew.
QFileSystemModel* newDriveModel(QObject* parent)
{
    auto* model = new QFileSystemModel(parent);
    model->setOption(QFileSystemModel::DontWatchForChanges);
    model->setRootPath(QString());
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    return model;
}

// The folders open in the tree below parent, each before the folders open inside it.
QStringList expandedFolders(const QTreeView* tree, const QFileSystemModel* model, const QModelIndex& parent)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (!tree->isExpanded(child))
            continue;
        out << model->filePath(child);
        out << expandedFolders(tree, model, child);
    }
    return out;
}

// Keeps the folder at the top of the tree's view while a new model reads (and sorts) the folders
// open above it, each of which would move it down: until the user moves the view, picks, opens or
// closes a folder, or the model is replaced.
void keepAtTop(QTreeView* tree, QFileSystemModel* model, const QString& top)
{
    if (top.isEmpty())
        return;
    const auto place = [tree, model, top] {
        const QModelIndex at = model->index(top);
        if (at.isValid())
            tree->scrollTo(at, QAbstractItemView::PositionAtTop);
    };
    place();
    // Every connection has the model as its context, so none outlives it.
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    const auto release = [connections] {
        for (const QMetaObject::Connection& c : qAsConst(*connections))
            QObject::disconnect(c);
        connections->clear();
    };
    *connections << QObject::connect(model, &QFileSystemModel::directoryLoaded, model, place)
                 << QObject::connect(model, &QAbstractItemModel::layoutChanged, model, place)
                 << QObject::connect(tree->verticalScrollBar(), &QAbstractSlider::actionTriggered, model, release)
                 << QObject::connect(tree, &QAbstractItemView::pressed, model, release)
                 << QObject::connect(tree, &QTreeView::expanded, model, release)
                 << QObject::connect(tree, &QTreeView::collapsed, model, release)
                 << QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, model, release);
}

} // namespace

void Vantor::showFileTree()
{
    if (!mFileSystemModel)
        mFileSystemModel = newDriveModel(this);
    QTreeView* tree = ui->trDriveList;
    tree->setModel(mFileSystemModel);
    for (int c = 1; c < mFileSystemModel->columnCount(); ++c)
        tree->hideColumn(c);

    // Opened at the listed folder, with its parents, so that it is in sight.
    const QModelIndex current = mFileSystemModel->index(mCurrentFolder);
    for (QModelIndex i = current; i.isValid(); i = i.parent())
        tree->expand(i);
    const QModelIndex streaming = mFileSystemModel->index(QDir::cleanPath(configuration.STREAMINGPATH));
    if (streaming.isValid()) {
        tree->scrollTo(streaming, QAbstractItemView::EnsureVisible);
        tree->expand(streaming);
        tree->setCurrentIndex(streaming);
    }
    tree->setHeaderHidden(true);
    tree->setAnimated(false);
    tree->setIndentation(20);
    tree->setSortingEnabled(true);
    tree->setColumnWidth(0, 200);
    ui->trFileList->setColumnWidth(0, 150);
}

bool Vantor::showFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!mFileSystemModel || !info.isDir())
        return false;
    const QModelIndex index = mFileSystemModel->index(info.absoluteFilePath());
    if (!index.isValid())
        return false;
    QTreeView* tree = ui->trDriveList;
    tree->expand(index);
    tree->setCurrentIndex(index);
    tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Its recordings are listed as a double click lists them: the user sees what the folder holds.
    slotFolderListClicked(index);
    // The model reads folders on a thread of its own: once the folder's parent is read the rows
    // above it may have moved, so it is brought into sight again.
    const QString parent = info.absolutePath();
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(mFileSystemModel, &QFileSystemModel::directoryLoaded, this, [this, parent, once](const QString& path) {
        if (path != parent)
            return;
        disconnect(*once);
        const QModelIndex i = ui->trDriveList->currentIndex();
        if (i.isValid())
            ui->trDriveList->scrollTo(i, QAbstractItemView::PositionAtCenter);
    });
    return true;
}

void Vantor::slotDriveRefreshClicked()
{
    QTreeView* tree = ui->trDriveList;
    // The user's place in the tree outlives the model: the opened folders and the chosen one.
    QStringList expanded;
    QString current;
    QString top;
    if (mFileSystemModel) {
        expanded = expandedFolders(tree, mFileSystemModel, QModelIndex());
        current = mFileSystemModel->filePath(tree->currentIndex());
        top = mFileSystemModel->filePath(tree->indexAt(QPoint(0, 0)));
    }
    tree->setModel(nullptr);
    if (mFileSystemModel)
        mFileSystemModel->deleteLater();
    // The window frees the model with itself when no later refresh replaces it.
    mFileSystemModel = newDriveModel(this);
    tree->setModel(mFileSystemModel);
    for (int c = 1; c < mFileSystemModel->columnCount(); ++c)
        tree->hideColumn(c);
    // Parents come before their children in the list, so each is opened in order.
    for (const QString& folder : qAsConst(expanded)) {
        const QModelIndex index = mFileSystemModel->index(folder);
        if (index.isValid())
            tree->expand(index);
    }
    const QModelIndex chosen = current.isEmpty() ? QModelIndex() : mFileSystemModel->index(current);
    if (chosen.isValid())
        tree->setCurrentIndex(chosen);
    // The view stays where the user had it.
    keepAtTop(tree, mFileSystemModel, top);
}

// Empty by design: the folder tree shows every drive already.
void Vantor::slotSelectDrive() {}

void Vantor::slotFolderListClicked(QModelIndex index)
{
    if (!mFileSystemModel || !index.isValid() || index.model() != mFileSystemModel)
        return;
    const QString folder = mFileSystemModel->fileInfo(index).absoluteFilePath();
    mSelectedFolder = folder;
    emit signalFillFileList(folder, nameFilters(ui->cbFileFormat->currentText()));
    mCurrentFolder = folder;
}

void Vantor::endFileReader()
{
    if (mFileReader)
        mFileReader->setStop(true);
    if (mFileReaderThread) {
        mFileReaderThread->quit();
        mFileReaderThread->wait();
        mFileReaderThread.reset();
    }
    mFileReader.reset();
}

void Vantor::slotFillFileList(QString path, QStringList filters)
{
    endFileReader();
    QTreeWidget* list = ui->trFileList;
    while (list->topLevelItemCount() > 0)
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    mListedTexts.clear();
    ui->progTTX->setMaximum(1);
    ui->progTTX->setValue(0);

    mFileReader = std::make_unique<ReadFileThread>();
    mFileReaderThread = std::make_unique<QThread>();
    ReadFileThread* reader = mFileReader.get();
    reader->moveToThread(mFileReaderThread.get());
    // Reports of a reader already replaced may still be queued: only the current one counts.
    const int generation = ++mReaderGeneration;
    connect(mFileReaderThread.get(), &QThread::started, reader, &ReadFileThread::slotCheckBackupFile);
    connect(reader, &ReadFileThread::signalEndCheckFile, this, [this, generation](int count) {
        if (generation == mReaderGeneration)
            slotEndCheckBackupFile(count);
    });
    connect(reader, &ReadFileThread::signalCannotReadFolder, this, [this, generation](QString folder, int error) {
        if (generation == mReaderGeneration)
            reportUnreadableFolder(folder, error);
    });
    connect(reader, &ReadFileThread::signalEndOfReadFileList, this, [this, generation] {
        if (generation == mReaderGeneration)
            slotEndReadInxFile();
    });
    connect(reader, &ReadFileThread::signalAddItem, this,
            [this, generation](QString text, QString fileName, int date, bool isProtected) {
                if (generation == mReaderGeneration)
                    slotAddFileItem(text, fileName, date, isProtected);
            });
    reader->setFolder(path);
    // Without a format that names data files, nothing matches and the list stays empty.
    reader->setNameFilter(filters.value(0));
    reader->setPauseMs(mListingPauseMs);
    mFileReaderThread->start();
}

void Vantor::slotAddFileItem(QString text, QString fileName, qint32 date, bool isProtected)
{
    // Texts are compared without regard to case: one item per text.
    const QString key = text.toCaseFolded();
    if (mListedTexts.contains(key))
        return;
    mListedTexts.insert(key);
    auto* item = new QTreeWidgetItem(0);
    item->setText(0, text);
    static const QIcon locked(QStringLiteral(":/OSTREL/images/ic_pb_lock_16.png"));
    static const QIcon open(QStringLiteral(":/OSTREL/images/ic_pb_nor_24.png"));
    item->setIcon(0, isProtected ? locked : open);
    item->setData(kDateColumn, Qt::UserRole, date);
    item->setData(kFileColumn, Qt::UserRole, fileName);
    item->setData(kProtectedColumn, Qt::UserRole, isProtected);
    ui->trFileList->addTopLevelItem(item);
    ui->trFileList->update();
}

// Empty by design: each item is added as it is read.
void Vantor::slotEndReadInxFile() {}

void Vantor::slotFileListClicked(QModelIndex)
{
    const QList<QTreeWidgetItem*> selected = ui->trFileList->selectedItems();
    if (selected.isEmpty())
        return;
    if (selected.first()->data(kProtectedColumn, Qt::UserRole).toBool() && !ui->pbSSFPassword->isChecked())
        askForPassword();
}

void Vantor::askForPassword()
{
    emit signalLoadingDialogClose();
    emit signalAutoCloseMessage(tr("Player"),
                                tr("It is an encrypted file. Please type its password in the \"File Password\" field."),
                                5, QString());
    ui->leSSFPassword->setFocus(Qt::OtherFocusReason);
}

QString Vantor::dataFileOf(const QString& lowered) const
{
    // The index name is lowered on the way; on a file system that keeps letter case the data
    // file is found by its own name.
    if (QFileInfo(mCurrentFolder + "/" + lowered).isFile())
        return lowered;
    for (const QString& name : QDir(mCurrentFolder).entryList(QDir::Files))
        if (name.toLower() == lowered)
            return name;
    return lowered;
}

void Vantor::slotFileListDbClicked(QModelIndex)
{
    const QList<QTreeWidgetItem*> selected = ui->trFileList->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* item = selected.first();
    const int date = item->data(kDateColumn, Qt::UserRole).toInt();
    const QString fileName =
        item->data(kFileColumn, Qt::UserRole).toString().toLower().replace(QLatin1String(".ttx"), QLatin1String(".ssf"));
    const bool isProtected = item->data(kProtectedColumn, Qt::UserRole).toBool();
    if (isProtected && !ui->pbSSFPassword->isChecked()) {
        askForPassword();
        return;
    }

    const QString text = item->text(0);
    const QString clock = text.mid(text.indexOf(QLatin1Char('(')) + 1, 8);
    const QDateTime start(QDate(date / 10000, date % 10000 / 100, date % 100),
                          QTime(clock.mid(0, 2).toInt(nullptr, 10), clock.mid(3, 2).toInt(nullptr, 10),
                                clock.mid(6, 2).toInt(nullptr, 10), 0),
                          Qt::LocalTime);
    const bool oneChannel = ui->pbFileOneChannel->isChecked();
    int channel = 0;
    if (oneChannel) {
        const QString head = text.left(text.indexOf(QLatin1Char(']')));
        channel = head.mid(head.indexOf(QLatin1Char(':')) + 1).toInt() - 1;
    }
    const int viewCount = getChannelFromTTX(mCurrentFolder);
    const QString password = ui->pbSSFPassword->isChecked() ? ui->leSSFPassword->text() : QString();

    UCDisplayFrame* tab = mCurrentDisplay;
    if (!tab) {
        emit signalLoadingDialogClose();
        return;
    }
    const int n = tab->getChannelCount();
    int focusedChannel = -1;
    if (!tab->getFocusedChannel(focusedChannel))
        focusedChannel = -1;
    // A site keeps the password it was opened with: another password opens the recording anew.
    const bool otherPassword = n > 0 && password != mOpenedPassword;
    const bool closeFirst = (!mOpenedFolder.isEmpty() && mOpenedFolder != mCurrentFolder) || (n >= 2 && !mWholeFolder)
                            || (n < 2 && mWholeFolder) || (n < 2 && !mWholeFolder && focusedChannel != channel)
                            || otherPassword;
    if (closeFirst) {
        tab->closeAll();
        ui->timetableView->clear();
        emit signalLoadingDialogClose();
    }

    mOpenedFolder = mCurrentFolder;
    mOpenedPassword = password;
    emit signalLoadingDialogOpen();
    if (oneChannel)
        tab->openFileItem(1, QPoint(-1, -1), mCurrentFolder + "/" + dataFileOf(fileName), start, channel, password);
    else
        tab->openFolderItem(1, QPoint(-1, -1), mCurrentFolder, start, viewCount, password);
    emit signalLoadingDialogClose();
}

int Vantor::getChannelFromTTX(QString folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return 0;
    if (!info.isDir())
        return 4;
    QStringList paths;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files))
        if (entry.fileName().toLower().contains(QLatin1String(".ttx")))
            paths << entry.filePath();
    // Indexes of a folder that cannot be written are in the user's index cache.
    paths << IndexCache::cachedIndexesOf(folder);
    int channels = 0;
    for (const QString& path : qAsConst(paths)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = file.read(kIndexHead);
        if (head.size() < kIndexHead)
            continue;
        channels = std::max(channels, static_cast<quint8>(head[4]) + 1);
    }
    if (channels <= 4)
        return 4;
    if (channels <= 9)
        return 9;
    if (channels <= 16)
        return 16;
    if (channels <= 36)
        return 36;
    return 64;
}

void Vantor::slotFileFormatSelected(int index)
{
    if (index == 0)
        ui->pbCreateInxFile->setEnabled(true);
}

void Vantor::slotFileChannelSelectClicked()
{
    if (sender() == ui->pbFileOneChannel) {
        mWholeFolder = false;
        ui->pbFileMultiChannel->setChecked(false);
        ui->pbFileOneChannel->setChecked(true);
    } else if (sender() == ui->pbFileMultiChannel) {
        mWholeFolder = true;
        ui->pbFileMultiChannel->setChecked(true);
        ui->pbFileOneChannel->setChecked(false);
    }
}

void Vantor::slotSSFPasswordClick(bool on)
{
    // The field stays editable either way; off, its text is not used.
    if (on)
        ui->leSSFPassword->setFocus(Qt::OtherFocusReason);
}

// Empty by design: no menu shows the action.
void Vantor::slotClickConvert() {}
