// Index builders of the main window, run whole on the caller's thread.
#include "BackupFileStatusPack.h"

#include "BackupFileStatus_Keswin.h"

#include <QMutexLocker>

BackupFileStatusPack::BackupFileStatusPack(QObject* parent) : QObject(parent) {}

BackupFileStatusPack::~BackupFileStatusPack()
{
    mRefreshTimer.stop();
    // Builders are freed by destroy; one left by a build that never reached it goes here.
    qDeleteAll(mStatusList);
}

void BackupFileStatusPack::start()
{
    if (mRunning)
        return;
    mCancelled = false;
    mProblems.clear();
    if (mBuilderType == BUILDER_KESWIN) {
        auto* builder = new BackupFileStatus_Keswin;
        builder->initialize(nullptr);
        builder->setCancelFlag(mCancel);
        // The builder lives on the calling thread and the pack on the GUI thread: the relay is
        // queued there.
        connect(builder, &BackupFileStatus::signalMakeIndexProgressValue, this, &BackupFileStatusPack::signalTTXProgress);
        if (mAfterFile)
            connect(builder, &BackupFileStatus::signalMakeIndexProgressValue, builder, [this] { mAfterFile(); },
                    Qt::DirectConnection);
        builder->makeIndexFromFolder(mFolder);
        mProblems = builder->problems();
        mCancelled = mCancel && mCancel->load();
        QMutexLocker lock(&mMutex);
        mStatusList.append(builder);
    }
    mRunning = true;
}

void BackupFileStatusPack::destroy()
{
    mRunning = false;
    mRefreshTimer.stop();
    closeSiteClear();
    QMutexLocker lock(&mMutex);
    for (BackupFileStatus* status : qAsConst(mStatusList)) {
        status->stop();
        delete status;
    }
    mStatusList.clear();
}

void BackupFileStatusPack::closeSiteClear()
{
    QMutexLocker lock(&mMutex);
    for (quint64 id : qAsConst(mPendingSiteIds))
        for (BackupFileStatus* status : qAsConst(mStatusList))
            if (status->getSiteId() == id)
                status->stop();
    mPendingSiteIds.clear();
}

void BackupFileStatusPack::closeSite(quint64 _siteId)
{
    QMutexLocker lock(&mMutex);
    mPendingSiteIds.append(_siteId);
}

void BackupFileStatusPack::refreshCycle()
{
    QMutexLocker lock(&mMutex);
    mPendingSiteIds.clear();
    if (!mRunning)
        return;
    for (BackupFileStatus* status : qAsConst(mStatusList))
        status->start();
}
