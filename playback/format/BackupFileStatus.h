// Builder of the day indexes of a backup folder, as the main window's index build thread runs it.
#pragma once

#include <QObject>
#include <QString>

class BackupFileStatus : public QObject
{
    Q_OBJECT
public:
    explicit BackupFileStatus(QObject* parent = nullptr) : QObject(parent) {}
    ~BackupFileStatus() override = default;

    // The owner reported by signalFinishedCycle; null: the builder itself.
    virtual void initialize(BackupFileStatus* owner) = 0;
    virtual void stop() = 0;
    virtual void start() = 0;
    virtual unsigned long long getSiteId() = 0;
    // Builds the index of every data file under folder, sub-folders included; false when the
    // folder does not exist or cannot be read.
    virtual bool makeIndexFromFolder(QString folder) = 0;

signals:
    void signalFinishedCycle(unsigned long long siteId);
    void signalMakeIndexFile();
    // One per data file examined, with the value 1.
    void signalMakeIndexProgressValue(int _value);
};
