// The main window's holder of index builders: runs a whole build of one folder on the thread that
// calls start (the window's index build thread) and relays each builder's progress to the GUI
// thread, where the pack lives.
#pragma once

#include "BackupFileStatus_Keswin.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

class BackupFileStatus;

class BackupFileStatusPack : public QObject
{
    Q_OBJECT
public:
    enum BuilderType : int {
        BUILDER_KESWIN = 0,
        BUILDER_NONE = 1,
    };

    explicit BackupFileStatusPack(QObject* parent = nullptr);
    ~BackupFileStatusPack() override;

    void setFolder(const QString& folder) { mFolder = folder; }
    QString folder() const { return mFolder; }
    void setBuilderType(int type) { mBuilderType = type; }
    int builderType() const { return mBuilderType; }
    bool isRunning() const { return mRunning; }
    // Whether the last build stopped on the cancel flag before the end of its folder.
    bool wasCancelled() const { return mCancelled; }
    // The data files the last build could not index, and why; read once the build has returned.
    QList<BackupFileStatus_Keswin::Problem> problems() const { return mProblems; }
    // A flag the owner raises to stop a build before its next data file; null: never stopped.
    void setCancelFlag(const std::atomic<bool>* cancel) { mCancel = cancel; }
    // Run on the building thread after each data file (tests hold a build there).
    void setAfterFileHook(std::function<void()> hook) { mAfterFile = std::move(hook); }

signals:
    void signalTTXProgress(int _value);

public slots:
    void refreshCycle();
    void closeSiteClear();
    void closeSite(quint64 _siteId);
    void destroy();
    void start();

private:
    bool mRunning = false;
    QList<BackupFileStatus*> mStatusList;
    QString mFolder;
    QTimer mRefreshTimer;
    QList<quint64> mPendingSiteIds;
    QMutex mMutex{QMutex::Recursive};
    int mBuilderType = BUILDER_KESWIN;
    const std::atomic<bool>* mCancel = nullptr;
    std::function<void()> mAfterFile;
    bool mCancelled = false;
    QList<BackupFileStatus_Keswin::Problem> mProblems;
};
