// Index building: the day indexes of a folder built on a thread of the window's own, started when
// a listed folder lacks some or by "Create Timetable", with its progress, its cancel and the
// listing of what it built.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "BackupFileStatusPack.h"
#include "CThreadLedger.h"
#include "ReadFileThread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

namespace {

// Names beyond these are counted, so that a large damaged folder keeps the box readable.
constexpr int kNamedProblems = 10;

} // namespace

void Vantor::slotEndCheckBackupFile(int _fileCount)
{
    if (_fileCount < 1)
        return;
    ui->progTTX->setMaximum(_fileCount);
    ui->progTTX->setValue(0);
    slotCreateInxFile(true);
}

void Vantor::slotCreateInxFile(bool _autoFind)
{
    // One build at a time; a request meanwhile is dropped.
    if (mBuildThread)
        return;
    BackupFileStatusPack* pack = mBackupFileStatusPack.get();
    pack->setBuilderType(BackupFileStatusPack::BUILDER_KESWIN);
    pack->setFolder(mSelectedFolder);
    pack->setCancelFlag(&mBuildCancel);
    connect(pack, &BackupFileStatusPack::signalTTXProgress, this, &Vantor::slotProgressTTX, Qt::UniqueConnection);
    connect(this, &Vantor::signalFinishedInxFile, this, &Vantor::slotCancelInxFile, Qt::UniqueConnection);
    mBuildCancel = false;
    mBuildAutoFind = _autoFind;
    mBuildFolder = mSelectedFolder;
    mBuildThread = std::make_unique<std::thread>(
        CThreadLedger::spawn(CThreadLedger::IndexBuild, [this, _autoFind] { threadBackupFile(_autoFind); }));
    ui->pbCreateInxFile->setEnabled(false);
    ui->pbCancelInxFile->setEnabled(true);
}

void Vantor::threadBackupFile(bool)
{
    // Touches no widget and no folder reader: what follows the build runs on the GUI thread
    // once the build is collected (slotCancelInxFile).
    mBackupFileStatusPack->start();
    mBackupFileStatusPack->destroy();
    emit signalFinishedInxFile();
}

void Vantor::slotProgressTTX(int)
{
    ui->progTTX->setValue(ui->progTTX->value() + 1);
}

void Vantor::slotCancelInxFile()
{
    mBuildCancel = true;
    if (mBuildThread) {
        // A build asked to stop ends after the data file in hand.
        mBuildThread->join();
        mBuildThread.reset();
        reportIndexProblems();
        listAfterBuild(mBuildAutoFind, mBackupFileStatusPack->wasCancelled(), mBuildFolder);
    }
    ui->pbCreateInxFile->setEnabled(true);
    ui->pbCancelInxFile->setEnabled(false);
}

void Vantor::listAfterBuild(bool autoFind, bool cancelled, const QString& folder)
{
    ReadFileThread* reader = mFileReader.get();
    // The reader of the built folder lists its indexes now, without counting files again (a
    // cut-short build would only start over).
    if ((autoFind || cancelled) && reader && reader->folder() == folder) {
        QMetaObject::invokeMethod(reader, [reader] { reader->slotReadFile(true); }, Qt::QueuedConnection);
        return;
    }
    // Another folder was listed meanwhile; its own build request met this build and was dropped.
    if (autoFind || cancelled) {
        if (reader)
            emit signalFillFileList(reader->folder(), {reader->nameFilter()});
        return;
    }
    QMetaObject::invokeMethod(this, [this] { slotFolderListClicked(ui->trDriveList->currentIndex()); },
                              Qt::QueuedConnection);
}

void Vantor::reportIndexProblems()
{
    const QList<BackupFileStatus_Keswin::Problem> problems = mBackupFileStatusPack->problems();
    if (problems.isEmpty())
        return;
    QStringList lines{tr("These recordings could not be read:")};
    for (int i = 0; i < problems.size() && i < kNamedProblems; ++i)
        lines << tr("%1: %2").arg(QFileInfo(problems[i].dataPath).fileName(),
                                  QCoreApplication::translate("BackupFileStatus_Keswin",
                                                              BackupFileStatus_Keswin::statusText(problems[i].status)));
    if (problems.size() > kNamedProblems)
        lines << tr("and %1 more").arg(problems.size() - kNamedProblems);
    emit signalAutoCloseMessage(tr("Invalid file"), lines.join(QLatin1Char('\n')), 20, QString());
}

void Vantor::reportUnreadableFolder(const QString& folder, int error)
{
    QString reason;
    if (error == EACCES || error == EPERM)
        reason = tr("permission denied");
    else if (error == ENOENT || error == ENOTDIR)
        reason = tr("no such folder");
    else
        reason = QString::fromLocal8Bit(std::strerror(error));
    emit signalAutoCloseMessage(tr("Player"), tr("cannot read %1: %2").arg(folder, reason), 20, QString());
}
