// Builds the day index (.ttx) of every recording data file (.ssf) under a folder. The frame walk
// reads only the first bytes of each record; a new index is written beside the old one and
// renamed into place, so an interrupted or failed build never leaves a broken index. Where the
// data file's folder cannot be written, the index goes to the user's index cache (IndexCache).
#pragma once

#include "BackupFileStatus.h"
#include "KESWIN_STRUCTURE.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <atomic>

#include <boost/date_time/posix_time/posix_time_types.hpp>

class QFile;
class QFileInfo;
class QIODevice;

class BackupFileStatus_Keswin : public BackupFileStatus
{
    Q_OBJECT
public:
    // The builder's key-frame table; an index holds at most the readers' limit of entries.
    static constexpr int TABLE_ENTRIES = 131072;
    static constexpr int MIN_DATA_FILE_SIZE = 305;

    explicit BackupFileStatus_Keswin(QObject* parent = nullptr);
    ~BackupFileStatus_Keswin() override;

    void initialize(BackupFileStatus* owner) override;
    void stop() override;
    void start() override;
    unsigned long long getSiteId() override;
    bool makeIndexFromFolder(QString folder) override;
    // A flag the owner may raise from another thread: the folder walk then stops before its
    // next data file (indexes already written stay whole). Null: the walk always runs to its end.
    void setCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    // Builds the index of one data file; true when the data file was usable, with or without
    // an index written (a file without key frames gets none, and loses a stale one).
    bool makeIndexFile(QString dataPath);

    // What the build of one data file came to. Only the first two give the file an index.
    enum class FileStatus {
        Indexed,         // beside the data file
        IndexedInCache,  // the data file's folder cannot be written
        NoKeyFrames,
        InvalidDate,     // the header's start date is no date
        TooShort,        // shorter than a header and a record
        BadHeader,       // no header tag, or a header that does not fit
        CannotOpen,      // the data file cannot be read
        IndexNotWritten, // neither beside the data file nor in the cache
    };
    FileStatus indexFile(const QString& dataPath);
    static bool hasIndex(FileStatus status)
    {
        return status == FileStatus::Indexed || status == FileStatus::IndexedInCache;
    }
    // The untranslated reason of a status, in the translation context "BackupFileStatus_Keswin".
    static const char* statusText(FileStatus status);

    // The data files of the last folder walk that got no index, in walk order.
    struct Problem {
        QString dataPath;
        FileStatus status;
    };
    QList<Problem> problems() const { return m_problems; }

    // Reads and parses the header from offset 0 and seeks back to 0; 40 + N, or -1.
    int readProperties(QFile* file, KESWIN_STRUCTURE::HEADERUNIT* header);

    // The index bytes for an open data file, without touching any file: Index with the bytes,
    // NoEntries when it has no key frames (or no valid start date), Unusable otherwise.
    enum class Result { Unusable, NoEntries, Index };
    // why (when given) gets the reason of Unusable and NoEntries, or Indexed.
    static Result buildIndex(QIODevice* data, QByteArray* index, FileStatus* why = nullptr);

    static boost::posix_time::ptime convPtime(const KESWIN_STRUCTURE::FILE_PROPERTIES_OBJECT& file, int ms);
    static boost::posix_time::ptime convPtime(int date, int time);
    static void checkTTF(char* minutes, const boost::posix_time::ptime& t);

    int getTotalChannelFromSSF(QString folder);
    int getTotalChannelFromTTX(QString folder);
    void checkScan();
    void recreateScan();

    // Index path of a data file: its name without the last three characters, then "ttx".
    static QString indexPathFor(const QString& dataPath);
    static bool isDataFileName(const QString& name);
    static bool isIndexFileName(const QString& name);

private:
    bool walk(const QString& folder, QSet<QString>& visited);
    static bool writeBeside(const QString& indexPath, const QByteArray& index, const QFileInfo& data);
    static bool writeCached(const QString& cachedPath, const QByteArray& index, const QFileInfo& data);
    static int gridSize(int largestChannel);

    bool m_stopped = true;
    bool m_scan[3] = {false, false, false};
    unsigned long long m_siteId = 0;
    const std::atomic<bool>* m_cancel = nullptr;
    QList<Problem> m_problems;
};
