#include "BackupFileStatus_Keswin.h"

#include "IndexCache.h"
#include "KESWIN.h"
#include "MappedReadGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QSaveFile>
#include <QtEndian>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace {

using boost::posix_time::ptime;

// Reads the first bytes of records at arbitrary offsets from a device: a small window with one
// positioned read per miss, so that short records next to each other cost one call.
class WindowPeek
{
public:
    static constexpr qint64 WINDOW = 1024;

    explicit WindowPeek(QIODevice* device) : m_device(device)
    {
        if (auto* file = qobject_cast<QFile*>(device))
            m_fd = file->handle();
    }

    // n bytes at offset; null when they are not all there.
    const unsigned char* operator()(qint64 offset, int n)
    {
        if (offset < m_start || offset + n > m_start + m_size) {
            m_start = offset;
            qint64 got = -1;
            if (m_fd >= 0)
                got = ::pread(m_fd, m_window, WINDOW, static_cast<off_t>(offset));
            else if (m_device->seek(offset))
                got = m_device->read(reinterpret_cast<char*>(m_window), WINDOW);
            m_size = std::max<qint64>(0, got);
            if (offset + n > m_start + m_size)
                return nullptr;
        }
        return m_window + (offset - m_start);
    }

private:
    QIODevice* m_device;
    int m_fd = -1;
    unsigned char m_window[WINDOW];
    qint64 m_start = 0;
    qint64 m_size = 0;
};

// The same from a file mapped into memory: skipping a payload costs nothing, only the pages
// that hold record headers are touched. Reads run under MappedReadGuard.
struct MappedPeek {
    const uchar* map;
    qint64 size;
    const unsigned char* operator()(qint64 offset, int n) const
    {
        return offset >= 0 && offset + n <= size ? map + offset : nullptr;
    }
};

// One frame walk: the minutes and the key-frame entries found from the first record on.
struct FrameWalk {
    const KESWIN_STRUCTURE::FILE_PROPERTIES_OBJECT* file = nullptr;
    int videoStream = 0; // the stream number the header's video object names
    qint64 start = 0;   // first record
    qint64 end = 0;     // records past it are not read
    qint64 size = 0;    // the file's size
    char minutes[1440] = {};
    std::vector<quint32> entries; // offset, time of day, in turn
    bool havePrevious = false;
    qint32 previous = 0;

    template <class Peek> void run(Peek& peek)
    {
        const bool wide = file->version >= 30;
        const quint32 minLength = wide ? 11 : 9;
        const int flagsAt = wide ? 4 : 2;
        const int offsetAt = wide ? 5 : 3;
        try {
            for (qint64 s = start; s + 9 <= end;) {
                const unsigned char* b = peek(s, 9);
                if (!b)
                    break;
                const quint32 length = wide ? qFromLittleEndian<quint32>(b) : qFromLittleEndian<quint16>(b);
                if (length == 0 || length == KESWIN::REPLY_DATA::END_MARK)
                    break;
                // An invalid or cut-off record ends the frames: the last good one stays the last.
                if (length < minLength || length > KESWIN::REPLY_DATA::MAX_RECORD_LENGTH || s + length > size)
                    break;
                // A key bit on any other stream is no picture a seek could start from.
                if ((b[flagsAt] & 0x80) && (b[flagsAt] & 0x07) == videoStream) {
                    const qint32 t = qFromLittleEndian<qint32>(b + offsetAt);
                    if (!havePrevious || previous != t)
                        add(s, t);
                }
                s += length;
            }
        } catch (const std::exception&) {
            // An invalid start date: no time can be built, the walk ends here.
        }
    }

    void add(qint64 offset, qint32 t)
    {
        const ptime stamp = BackupFileStatus_Keswin::convPtime(*file, t);
        BackupFileStatus_Keswin::checkTTF(minutes, stamp);
        if (entries.size() / 2 < KESWIN_STRUCTURE::OSTREL_TTXFILE::MAX_ENTRIES) {
            const auto day = stamp.time_of_day();
            entries.push_back(static_cast<quint32>(offset));
            entries.push_back(static_cast<quint32>(day.hours() * 10000 + day.minutes() * 100 + day.seconds()));
        }
        havePrevious = true;
        previous = t;
    }
};

// Written beside and renamed into place: never half an index.
bool saveWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

BackupFileStatus_Keswin::BackupFileStatus_Keswin(QObject* parent) : BackupFileStatus(parent) {}
BackupFileStatus_Keswin::~BackupFileStatus_Keswin() = default;

void BackupFileStatus_Keswin::initialize(BackupFileStatus* owner)
{
    m_siteId = reinterpret_cast<unsigned long long>(owner ? owner : this);
}

void BackupFileStatus_Keswin::stop()
{
    m_stopped = true;
}

void BackupFileStatus_Keswin::start()
{
    m_stopped = false;
    m_scan[0] = m_scan[1] = m_scan[2] = false;
}

unsigned long long BackupFileStatus_Keswin::getSiteId()
{
    return m_siteId;
}

void BackupFileStatus_Keswin::checkScan()
{
    if (m_scan[0] && m_scan[1] && m_scan[2])
        emit signalFinishedCycle(m_siteId);
}

// Empty by design: start() begins each scan cycle afresh, so nothing is rebuilt.
void BackupFileStatus_Keswin::recreateScan() {}

bool BackupFileStatus_Keswin::isDataFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".ssf"), Qt::CaseInsensitive);
}

bool BackupFileStatus_Keswin::isIndexFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".ttx"), Qt::CaseInsensitive);
}

QString BackupFileStatus_Keswin::indexPathFor(const QString& dataPath)
{
    return dataPath.left(dataPath.size() - 3) + QLatin1String("ttx");
}

ptime BackupFileStatus_Keswin::convPtime(const KESWIN_STRUCTURE::FILE_PROPERTIES_OBJECT& f, int ms)
{
    using namespace boost::posix_time;
    // An invalid date throws (std::out_of_range), which ends the caller's work on the file.
    return ptime(boost::gregorian::date(f.year, f.month, f.day),
                 hours(f.hour) + minutes(f.minute) + seconds(f.second))
        + milliseconds(ms);
}

ptime BackupFileStatus_Keswin::convPtime(int date, int time)
{
    using namespace boost::posix_time;
    return ptime(boost::gregorian::date(date / 10000, date / 100 % 100, date % 100),
                 hours(time / 10000) + minutes(time / 100 % 100) + seconds(time % 100));
}

void BackupFileStatus_Keswin::checkTTF(char* minutes, const ptime& t)
{
    const auto day = t.time_of_day();
    const long index = day.hours() * 60 + day.minutes();
    if (index >= 0 && index <= 1439)
        minutes[index] = 1;
}

int BackupFileStatus_Keswin::readProperties(QFile* file, KESWIN_STRUCTURE::HEADERUNIT* header)
{
    if (!file || !header)
        return -1;
    const int size = header->read(file);
    file->seek(0);
    return size;
}

BackupFileStatus_Keswin::Result BackupFileStatus_Keswin::buildIndex(QIODevice* data, QByteArray* index,
                                                                     FileStatus* why)
{
    FileStatus unused;
    FileStatus& status = why ? *why : unused;
    const qint64 size = data->size();
    if (size < MIN_DATA_FILE_SIZE) {
        status = FileStatus::TooShort;
        return Result::Unusable;
    }
    KESWIN_STRUCTURE::HEADERUNIT header;
    const int headerSize = header.read(data);
    if (headerSize < 0 || header.tag != KeswinRecords::TAG_HEADER) {
        status = FileStatus::BadHeader;
        return Result::Unusable;
    }

    const auto& file = header.fileProperties;
    try {
        convPtime(file, 0);
    } catch (const std::exception&) {
        status = FileStatus::InvalidDate;
        return Result::NoEntries;
    }
    const auto& auth = header.authProperties;
    FrameWalk walk;
    walk.file = &file;
    walk.videoStream = header.videoProperties.streamNumber;
    walk.start = headerSize;
    walk.size = size;
    // Entry offsets are 32-bit: nothing beyond 4 GiB can be indexed.
    walk.end = std::min<qint64>(size, 0xFFFFFFFFll);

    auto* qfile = qobject_cast<QFile*>(data);
    uchar* map = qfile ? qfile->map(0, walk.end) : nullptr;
    if (map) {
        struct Job {
            FrameWalk* walk;
            MappedPeek peek;
        } job{&walk, MappedPeek{map, walk.end}};
        // A page that cannot be read ends the walk like the end of the file.
        MappedReadGuard::run([](void* j) {
            auto* job = static_cast<Job*>(j);
            job->walk->run(job->peek);
        }, &job);
        qfile->unmap(map);
    } else {
        WindowPeek peek(data);
        walk.run(peek);
    }
    const std::vector<quint32>& entries = walk.entries;
    const char* minutes = walk.minutes;
    if (entries.empty()) {
        status = FileStatus::NoKeyFrames;
        return Result::NoEntries;
    }
    status = FileStatus::Indexed;

    QByteArray out;
    out.reserve(1483 + file.nameLength + static_cast<int>(entries.size()) * 4);
    char word[4];
    auto put32 = [&](quint32 v) {
        qToLittleEndian<quint32>(v, word);
        out.append(word, 4);
    };
    put32(static_cast<quint32>(file.year * 10000 + file.month * 100 + file.day));
    out.append(static_cast<char>(file.channel));
    out.append(static_cast<char>(file.nameLength));
    out.append(file.name, file.nameLength);
    out.append(static_cast<char>(auth.passwordFlag & 0xFF));
    out.append(reinterpret_cast<const char*>(auth.password), 32);
    out.append(minutes, 1440);
    put32(static_cast<quint32>(entries.size() / 2));
    for (quint32 v : entries)
        put32(v);
    *index = out;
    return Result::Index;
}

bool BackupFileStatus_Keswin::makeIndexFile(QString dataPath)
{
    const FileStatus status = indexFile(dataPath);
    return hasIndex(status) || status == FileStatus::NoKeyFrames || status == FileStatus::InvalidDate;
}

const char* BackupFileStatus_Keswin::statusText(FileStatus status)
{
    switch (status) {
    case FileStatus::Indexed: return QT_TRANSLATE_NOOP("BackupFileStatus_Keswin", "indexed");
    case FileStatus::IndexedInCache: return QT_TRANSLATE_NOOP("BackupFileStatus_Keswin", "indexed in the cache");
    case FileStatus::NoKeyFrames: return QT_TRANSLATE_NOOP("BackupFileStatus_Keswin", "no key frame");
    case FileStatus::InvalidDate: return QT_TRANSLATE_NOOP("BackupFileStatus_Keswin", "invalid start date");
    case FileStatus::TooShort: return QT_TRANSLATE_NOOP("BackupFileStatus_Keswin", "file too short");
    case FileStatus::BadHeader: return QT_TRANSLATE_NOOP("BackupFileStatus_Keswin", "invalid file header");
    case FileStatus::CannotOpen: return QT_TRANSLATE_NOOP("BackupFileStatus_Keswin", "cannot be read");
    case FileStatus::IndexNotWritten: return QT_TRANSLATE_NOOP("BackupFileStatus_Keswin", "index cannot be written");
    }
    return "";
}

bool BackupFileStatus_Keswin::writeBeside(const QString& indexPath, const QByteArray& index, const QFileInfo& data)
{
    // An index that cannot be opened for writing is left as it is, not replaced by a rename.
    if (QFileInfo::exists(indexPath)) {
        QFile probe(indexPath);
        if (!probe.open(QIODevice::ReadWrite))
            return false;
    }
    if (!saveWhole(indexPath, index))
        return false;
    // A data file dated ahead of the clock would make the new index look stale at once.
    if (QFileInfo(indexPath).lastModified() < data.lastModified())
        IndexCache::stamp(indexPath, data);
    return true;
}

bool BackupFileStatus_Keswin::writeCached(const QString& cachedPath, const QByteArray& index, const QFileInfo& data)
{
    if (!QDir().mkpath(QFileInfo(cachedPath).absolutePath()))
        return false;
    return saveWhole(cachedPath, index) && IndexCache::stamp(cachedPath, data);
}

BackupFileStatus_Keswin::FileStatus BackupFileStatus_Keswin::indexFile(const QString& dataPath)
{
    // The data file is only read, so files on read-only media are indexed too.
    QFile data(dataPath);
    FileStatus status = FileStatus::CannotOpen;
    QByteArray index;
    Result result = Result::Unusable;
    if (data.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result = buildIndex(&data, &index, &status);
        data.close();
    }
    const QFileInfo dataInfo(dataPath);
    const QString indexPath = indexPathFor(dataPath);
    const QString cachedPath = IndexCache::cachedPathFor(dataPath);
    if (result == Result::NoEntries) {
        // A file without key frames gets no index, and loses a stale one.
        if (QFileInfo::exists(indexPath))
            QFile::remove(indexPath);
        if (QFileInfo::exists(cachedPath))
            QFile::remove(cachedPath);
    } else if (result == Result::Index) {
        if (writeBeside(indexPath, index, dataInfo)) {
            if (QFileInfo::exists(cachedPath))
                QFile::remove(cachedPath);
            return FileStatus::Indexed;
        }
        if (writeCached(cachedPath, index, dataInfo)) {
            qCInfo(lcIndex, "index of %s kept in %s: %s cannot be written", qUtf8Printable(dataPath),
                   qUtf8Printable(cachedPath), qUtf8Printable(dataInfo.absolutePath()));
            return FileStatus::IndexedInCache;
        }
        status = FileStatus::IndexNotWritten;
    }
    qCWarning(lcIndex, "no index for %s: %s", qUtf8Printable(dataPath), statusText(status));
    return status;
}

bool BackupFileStatus_Keswin::walk(const QString& folder, QSet<QString>& visited)
{
    // A folder reached again (a link back up the tree, or two links to one folder) is not
    // walked twice.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return true;
    visited.insert(canonical);

    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        if (m_cancel && m_cancel->load())
            return false;
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!walk(path, visited))
                return false;
        } else if (info.isFile() && isDataFileName(info.fileName())) {
            const FileStatus status = indexFile(path);
            if (!hasIndex(status))
                m_problems.push_back({path, status});
            emit signalMakeIndexProgressValue(1);
        }
    }
    return true;
}

bool BackupFileStatus_Keswin::makeIndexFromFolder(QString folder)
{
    m_problems.clear();
    const QString native = QDir::cleanPath(folder);
    const QFileInfo info(native);
    if (!info.exists())
        return false;
    if (info.isDir()) {
        if (!info.isReadable())
            return false;
        QSet<QString> visited;
        walk(native, visited);
    }
    emit signalFinishedCycle(m_siteId);
    return true;
}

int BackupFileStatus_Keswin::gridSize(int g)
{
    if (g < 2)
        return 0;
    if (g < 5)
        return 4;
    if (g < 10)
        return 9;
    if (g < 17)
        return 16;
    if (g < 37)
        return 36;
    return 64;
}

int BackupFileStatus_Keswin::getTotalChannelFromSSF(QString folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int largest = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (isDataFileName(name))
            largest = std::max(largest, name.mid(6, 2).toInt());
    }
    return gridSize(largest);
}

int BackupFileStatus_Keswin::getTotalChannelFromTTX(QString folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int largest = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        KESWIN_STRUCTURE::OSTREL_TTXFILE index;
        if (isIndexFileName(name) && index.readFile(dir.filePath(name)))
            largest = std::max<int>(largest, index.channel);
    }
    return gridSize(largest);
}
