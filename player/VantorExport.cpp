// Export of what a view plays to MP4 or AVI: the same command starts and stops it, the engine
// writes the files, and the window tells the user how each export ended, failures with the
// writer's reason, also when a file fails while nobody is looking (disk full, folder gone).
#include "Vantor.h"

#include "CConfiguration.h"
#include "IDPWidget.h"
#include "ISite.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

QString kindName(int fileType)
{
    return fileType == 1 ? QStringLiteral("Avi") : QStringLiteral("Mp4");
}

// The export's file name: date and time of the view's last picture, channel counted from 1.
QString exportFileName(int date, int time, int channel, int fileType)
{
    QString file = QString::asprintf("%s/%d_%d_ch%02d.mp4", configuration.CAPTUREPATH.toUtf8().constData(), date, time,
                                     channel + 1);
    if (fileType == 1)
        file.replace(QStringLiteral(".mp4"), QStringLiteral(".avi"));
    return file;
}

QString siteError(ISite* site, int channel)
{
    return site ? QString::fromStdWString(site->exportErrorText(channel)) : QString();
}

} // namespace

void Vantor::slotMp4ExportClicked(QWidget*, IDPWidget* view, int _fileType)
{
    if (!view)
        return;
    auto* widget = dynamic_cast<QWidget*>(view);
    // A view this window is recording: the command stops it, also when a channel has already
    // ended by itself (its failure is reported, the export is not started again).
    auto run = std::find_if(mExports.begin(), mExports.end(), [&](const ExportRun& r) { return r.view == widget; });
    const bool stopping = run != mExports.end();
    QList<int> watched;
    // A stop names the format that ran, whichever command stopped it.
    int fileType = _fileType;
    bool wrote = false;
    if (stopping) {
        watched = run->channels;
        fileType = run->fileType;
        wrote = run->wrote;
        mExports.erase(run);
    }

    QDir().mkdir(configuration.CAPTUREPATH);
    const bool folderThere = QFileInfo(configuration.CAPTUREPATH).isDir();
    QList<int> started;
    QStringList failures;
    for (int i = 0; i < view->getTextureItemNum(); ++i) {
        ISite* site = view->getISitePtr(i);
        const int channel = view->getChannel(i);
        int date = 0;
        int time = 0;
        view->getDateTime(date, time, i);
        const QString file = exportFileName(date, time, channel, fileType);
        if (!site)
            continue;
        if (site->isStartExport(channel)) {
            site->stopExport(channel);
            wrote = wrote || site->exportWroteFile(channel);
            // Finishing the file can fail too (its last part does not fit).
            const QString error = siteError(site, channel);
            if (!error.isEmpty())
                failures << error;
        } else if (stopping) {
            const QString error = watched.contains(channel) ? siteError(site, channel) : QString();
            if (!error.isEmpty())
                failures << error;
        } else if (!folderThere) {
            failures << tr("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(configuration.CAPTUREPATH));
        } else {
            site->startExport(file.toStdWString(), channel, fileType, false);
            if (site->isStartExport(channel)) {
                started << channel;
            } else {
                const QString error = siteError(site, channel);
                failures << (error.isEmpty() ? tr("Channel %1 is not playing.").arg(channel + 1) : error);
            }
        }
    }
    failures.removeDuplicates();

    view->setBottomTextVisible(UCScreenBottomMenu::POSITION(2), !started.isEmpty());
    if (!started.isEmpty()) {
        view->setBottomText(UCScreenBottomMenu::POSITION(2), tr("Recording"));
        watchExport(view, fileType, started);
        if (!failures.isEmpty())
            reportExportEnd(view, fileType, failures, true);
        return;
    }
    reportExportEnd(view, fileType, failures, wrote);
}

void Vantor::reportExportEnd(IDPWidget* view, int fileType, const QStringList& failures, bool wrote)
{
    const bool stillRecording = std::any_of(mExports.begin(), mExports.end(), [&](const ExportRun& r) {
        return r.view == dynamic_cast<QWidget*>(view);
    });
    if (!stillRecording)
        view->setBottomTextVisible(UCScreenBottomMenu::POSITION(2), false);
    if (failures.isEmpty() && wrote)
        emit signalAutoCloseMessage(tr("Export"), tr("%1 export success").arg(kindName(fileType)), 3, QString());
    else if (failures.isEmpty())
        emit signalAutoCloseMessage(
            tr("Export"),
            tr("%1 export: no picture was played while recording, so no file was written.").arg(kindName(fileType)), 5,
            QString());
    else
        emit signalAutoCloseMessage(tr("Export"),
                                    tr("%1 export failed.\r\n%2").arg(kindName(fileType), failures.join(QStringLiteral("\r\n"))),
                                    10, QString());
}

void Vantor::watchExport(IDPWidget* view, int fileType, const QList<int>& channels)
{
    mExports.append({dynamic_cast<QWidget*>(view), fileType, channels});
    if (!mExportWatch) {
        mExportWatch = new QTimer(this);
        mExportWatch->setInterval(EXPORT_WATCH_MS);
        connect(mExportWatch, &QTimer::timeout, this, &Vantor::slotExportWatch);
    }
    mExportWatch->start();
}

void Vantor::slotExportWatch()
{
    // Reports may run a message box; the list is walked on a copy.
    const QList<ExportRun> runs = mExports;
    for (const ExportRun& r : runs) {
        auto* view = dynamic_cast<IDPWidget*>(r.view.data());
        auto current = std::find_if(mExports.begin(), mExports.end(), [&](const ExportRun& e) { return e.view == r.view; });
        if (current == mExports.end())
            continue;
        if (!view) {
            // The view was closed: its site finished the files.
            mExports.erase(current);
            continue;
        }
        QStringList failures;
        QList<int> running;
        for (int channel : r.channels) {
            ISite* site = nullptr;
            for (int i = 0; i < view->getTextureItemNum() && !site; ++i)
                if (view->getChannel(i) == channel)
                    site = view->getISitePtr(i);
            if (site && site->isStartExport(channel)) {
                running << channel;
                continue;
            }
            current->wrote = current->wrote || (site && site->exportWroteFile(channel));
            const QString error = siteError(site, channel);
            if (!error.isEmpty())
                failures << error;
        }
        if (running == r.channels)
            continue;
        const int fileType = r.fileType;
        const bool wrote = current->wrote;
        if (running.isEmpty())
            mExports.erase(current);
        else
            current->channels = running;
        // A channel that ended without a failure is told at the end, with the others.
        if (!failures.isEmpty() || running.isEmpty()) {
            failures.removeDuplicates();
            reportExportEnd(view, fileType, failures, wrote || !running.isEmpty());
        }
    }
    if (mExports.isEmpty() && mExportWatch)
        mExportWatch->stop();
}
