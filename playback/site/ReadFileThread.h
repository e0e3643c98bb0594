// Lists the recordings of a backup folder off the GUI thread: asks for an index build when data
// and index files differ in number or an index is older than its data file or cannot be read,
// brings index password fields into step with their data files, and reports one item per
// readable index file (beside the data files or in the user's index cache). Moved to a QThread
// of its own.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class ReadFileThread : public QObject
{
    Q_OBJECT
public:
    explicit ReadFileThread(QObject* parent = nullptr);
    ~ReadFileThread() override;

    // Set before the thread starts.
    void setFolder(const QString& folder) { m_folder = folder; }
    void setNameFilter(const QString& filter) { m_nameFilter = filter; }
    // Pause after each index file, so the listing does not monopolise the disk and the GUI queue.
    void setPauseMs(int ms) { m_pauseMs = ms; }
    // Written by the owner's thread, read before each index file.
    void setStop(bool stop) { m_stop.store(stop); }
    bool isStopped() const { return m_stop.load(); }

    QString folder() const { return m_folder; }
    QString nameFilter() const { return m_nameFilter; }

signals:
    void signalEndCheckFile(int dataFileCount);
    // The folder cannot be listed; error is the system's error number (EACCES, ENOENT, ...).
    void signalCannotReadFolder(QString folder, int error);
    void signalEndOfReadFileList();
    // Label, index file name, date yyyymmdd, protected.
    void signalAddItem(QString label, QString fileName, int date, bool isProtected);

public slots:
    void slotReadFile(bool _createTTXfile);
    void slotCheckBackupFile();

private:
    void syncPassword(const QString& indexPath, const QString& dataPath);

    QString m_folder;
    QString m_nameFilter;
    int m_pauseMs = 1;
    std::atomic<bool> m_stop{false};
};
