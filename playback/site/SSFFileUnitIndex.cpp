// The reader's use of day indexes: pairing, order of the file list, start and end times.
#include "SSFFileUnit.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <numeric>

using namespace boost::posix_time;
using KESWIN_STRUCTURE::OSTREL_TTXFILE;

namespace {

// Boost's date constructor throws for years outside 1400 to 9999 and for days a month lacks, so
// both conversions below ask here first.
bool validDate(int year, int month, int day)
{
    return year >= 1400 && year <= 9999 && QDate::isValid(year, month, day);
}

} // namespace

// Splits decimal-packed numbers: date 20240315 gives 2024, 3 and 15, and time 93005 gives 9:30:05.
// A part out of range gives not_a_date_time, which the callers test for, instead of an exception.
SSFFileUnit::Time SSFFileUnit::convTime(int date, int time)
{
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    const int hour = time / 10000, minute = time / 100 % 100, second = time % 100;
    if (date <= 0 || !validDate(year, month, day) || time < 0 || hour > 23 || minute > 59 || second > 59)
        return Time();
    return Time(boost::gregorian::date(year, month, day), hours(hour) + minutes(minute) + seconds(second));
}

SSFFileUnit::Time SSFFileUnit::convTime(const KESWIN_STRUCTURE::FILE_PROPERTIES_OBJECT& file, int milliseconds)
{
    // Only the day is checked: hour 24 on 15 March becomes 0:00 on 16 March.
    if (!validDate(file.year, file.month, file.day))
        return Time();
    // Hours, minutes and seconds are added to the day as they stand.
    return Time(boost::gregorian::date(file.year, file.month, file.day),
                hours(file.hour) + minutes(file.minute) + seconds(file.second))
        + boost::posix_time::milliseconds(milliseconds);
}

bool SSFFileUnit::openFile(FILE** file, std::wstring path)
{
    if (!file)
        return false;
    *file = std::fopen(QString::fromStdWString(path).toUtf8().constData(), "rb");
    return *file != nullptr;
}

bool SSFFileUnit::readTtxInfo(FILE* file, OSTREL_TTXFILE* out)
{
    if (!file || !out)
        return false;
    std::vector<char> bytes;
    char chunk[64 * 1024];
    size_t got;
    // The size is tested before each chunk, so reading stops at the limit or less than one chunk
    // past it, and parse gets whatever was read by then.
    while (bytes.size() < static_cast<size_t>(OSTREL_TTXFILE::MAX_FILE_SIZE)
           && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    out->parse(bytes.data(), bytes.size());
    return out->readable();
}

bool SSFFileUnit::readTtxInfo(std::wstring path, OSTREL_TTXFILE* out)
{
    FILE* file = nullptr;
    // A null out is refused before the open, so no handle is left behind. When the file does not
    // open, out is reset so that the index of an earlier read is not taken for this one.
    if (!out || !openFile(&file, path)) {
        if (out)
            *out = OSTREL_TTXFILE();
        return false;
    }
    const bool readable = readTtxInfo(file, out);
    closeFile(file);
    return readable;
}

std::wstring SSFFileUnit::indexPathFor(const std::wstring& dataPath)
{
    // performSortFileList gets here with m_lock already held, so the mutex has to be recursive.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto paired = m_indexOf.find(dataPath);
    if (paired != m_indexOf.end())
        return paired->second;

    std::wstring path = dataPath;
    size_t at = path.find(L".ssf");
    if (at == std::wstring::npos)
        at = path.find(L".SSF");
    if (at == std::wstring::npos)
        return path;
    path.replace(at, 4, L".ttx");
    const QString candidate = QString::fromStdWString(path);
    if (QFileInfo::exists(candidate))
        return path;
    // The builder and the recorder may differ in the case of the names.
    const QFileInfo info(candidate);
    // The folder is listed only when the exact name is absent; DAY.TTX is then found for day.ttx.
    const QStringList names = info.dir().entryList(QDir::Files);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name).toStdWString();
    // Returned although nothing exists there: the open in readTtxInfo then fails, and the data
    // file counts as one without a readable index.
    return path;
}

bool SSFFileUnit::readIndex(const std::wstring& dataPath, OSTREL_TTXFILE* out)
{
    return readTtxInfo(indexPathFor(dataPath), out);
}

// Gives one time for each index entry, at the same position. The index holds a single date, so
// passing midnight has to be worked out from the times of day. A bad date gives an empty list.
std::vector<SSFFileUnit::Time> SSFFileUnit::entryTimes(const OSTREL_TTXFILE& index)
{
    std::vector<Time> out;
    const Time midnight = convTime(index.date, 0);
    if (midnight.is_not_a_date_time())
        return out;
    out.reserve(index.times.size());
    Time day = midnight;
    time_duration previous = not_a_date_time;
    for (quint32 t : index.times) {
        const Time at = convTime(index.date, static_cast<int>(t));
        if (at.is_not_a_date_time()) {
            // A placeholder keeps the positions in step with index.times; previous stays at the
            // last valid entry, so the next comparison skips this one.
            out.push_back(Time());
            continue;
        }
        const time_duration ofDay = at - midnight;
        // A drop of more than twelve hours means a new day: after 23:59:58, an entry at 0:00:01
        // lands on the next date. A smaller step back, such as 10:00:05 to 10:00:03, is taken as a
        // clock correction and keeps the day.
        if (!previous.is_not_a_date_time() && ofDay + hours(12) < previous)
            day += boost::gregorian::days(1);
        out.push_back(day + ofDay);
        previous = ofDay;
    }
    return out;
}

// Start and end are the first and last entries in index order, not the smallest and largest.
// Either is not_a_date_time when its entry is invalid.
SSFFileUnit::IndexTimes SSFFileUnit::fileTimes(const std::wstring& dataPath)
{
    OSTREL_TTXFILE index;
    if (!readIndex(dataPath, &index))
        return {};
    const std::vector<Time> times = entryTimes(index);
    if (times.empty())
        return {};
    return {times.front(), times.back()};
}

SSFFileUnit::Time SSFFileUnit::getStartTime(std::wstring path)
{
    return fileTimes(path).start;
}

SSFFileUnit::Time SSFFileUnit::getEndTime(std::wstring path)
{
    return fileTimes(path).end;
}

std::optional<unsigned long long> SSFFileUnit::indexStartKey(const std::wstring& path)
{
    OSTREL_TTXFILE index;
    if (!readIndex(path, &index))
        return std::nullopt;
    // Date and time are joined as decimal digits: 20240315 and 93005 give 20240315093005, so
    // comparing keys compares moments. The product needs 64 bits.
    return static_cast<unsigned long long>(static_cast<quint32>(index.date)) * 1000000ull + index.times.front();
}

namespace {

using Key = std::optional<unsigned long long>;

// Readable indexes by start key, unreadable ones after them; ties by path.
bool keyedLess(const Key& ka, const std::wstring& a, const Key& kb, const std::wstring& b)
{
    // std::sort needs a strict ordering: this test settles the mixed case, so below it the keys
    // are both present or both missing, and two missing ones go straight to the paths.
    if (ka.has_value() != kb.has_value())
        return ka.has_value();
    if (ka && *ka != *kb)
        return *ka < *kb;
    return a < b;
}

} // namespace

bool SSFFileUnit::lessByIndexStart(const std::wstring& a, const std::wstring& b)
{
    // Reads both index files on every call, which makes it costly as a sort predicate.
    return keyedLess(indexStartKey(a), a, indexStartKey(b), b);
}

void SSFFileUnit::performSortFileList()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Each index is read once, not once per comparison.
    std::vector<Key> keys;
    keys.reserve(m_fileList.size());
    for (const std::wstring& path : m_fileList)
        keys.push_back(indexStartKey(path));
    // Positions are sorted instead of paths, so that each key still belongs to its path while the
    // order changes.
    std::vector<size_t> order(m_fileList.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return keyedLess(keys[x], m_fileList[x], keys[y], m_fileList[y]);
    });
    std::vector<std::wstring> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(m_fileList[i]);
    m_fileList.swap(sorted);
}

// Relies on the order performSortFileList leaves: the front file gives the first time, and the
// search for the last runs from the back. An empty list leaves both times as they were.
void SSFFileUnit::calcFirstAndLastTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_fileList.empty())
        return;
    m_firstTime = getStartTime(m_fileList.front());
    // Files without a readable index sort last; the last time is that of the last one with one.
    m_lastTime = Time();
    for (auto it = m_fileList.rbegin(); it != m_fileList.rend() && m_lastTime.is_not_a_date_time(); ++it)
        m_lastTime = getEndTime(*it);
}

int SSFFileUnit::getDateFromPath(std::wstring path)
{
    const size_t last = path.rfind(L'/');
    // A slash at position 0 has no folder name before it, and last - 1 would wrap around to a
    // search of the whole path.
    if (last == std::wstring::npos || last == 0)
        return -1;
    const size_t previous = path.rfind(L'/', last - 1);
    if (previous == std::wstring::npos)
        return -1;
    // For /rec/20240315/093000.ssf this takes 20240315. A folder name shorter than eight
    // characters brings the slash along, so toInt gives 0 and the result is -1.
    const int value = QString::fromStdWString(path.substr(previous + 1, 8)).toInt();
    return value == 0 ? -1 : value;
}

int SSFFileUnit::getTimeFromPath(std::wstring path)
{
    const size_t last = path.rfind(L'/');
    if (last == std::wstring::npos)
        return -1;
    // 093000.ssf gives 93000. Midnight is a valid 0, so 0 is not turned into -1 as it is for the
    // date; text that is no number gives 0 too.
    return QString::fromStdWString(path.substr(last + 1, 6)).toInt();
}
