// Scanning of the served site folder.
#include "CRecordingFolder.h"

#include "CRecordingSpan.h"

#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Turns a site folder into a sorted list of recordings and works out where the newest of them
// ends. scan() walks two levels, day folders and then files, and lets the two parse functions
// decide by name what counts; other names are passed over without an error. latestEnd() takes such
// a list and asks CRecordingSpan for last frame times, keeping the answers in m_spans, which it
// changes although it is const. digits() has to pass before number() runs, because std::stoi
// throws on text that doesn't start with a number.
bool digits(const std::string& s, std::size_t from, std::size_t n)
{
    if (s.size() < from + n)
        return false;
    for (std::size_t i = from; i < from + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

int number(const std::string& s, std::size_t from, std::size_t n)
{
    return std::stoi(s.substr(from, n));
}

bool validDate(int y, int m, int d)
{
    // February stands at 29, so only its common years need a case of their own: 2000 and 2024 keep
    // 29 days, 2100 gets 28.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int limit = (m == 2 && !leap) ? 28 : days[m - 1];
    return d <= limit;
}

} // namespace

bool CRecordingFolder::parseDayFolder(const std::string& name, int* date)
{
    if (name.size() != 8 || !digits(name, 0, 8))
        return false;
    const int y = number(name, 0, 4), m = number(name, 4, 2), d = number(name, 6, 2);
    if (!validDate(y, m, d))
        return false;
    *date = y * 10000 + m * 100 + d;
    return true;
}

bool CRecordingFolder::parseFileName(const std::string& name, int* time, int* channel, bool* dFlag)
{
    // hhmmss cc D|S .ssf
    if (name.size() != 13 || !digits(name, 0, 8) || (name[8] != 'D' && name[8] != 'S')
        || name.compare(9, 4, ".ssf") != 0)
        return false;
    const int h = number(name, 0, 2), mi = number(name, 2, 2), s = number(name, 4, 2);
    const int ch = number(name, 6, 2);
    if (h > 23 || mi > 59 || s > 59 || ch > 63)
        return false;
    *time = h * 10000 + mi * 100 + s;
    *channel = ch;
    *dFlag = name[8] == 'D';
    return true;
}

std::vector<CRecordingFolder::Entry> CRecordingFolder::scan() const
{
    std::vector<Entry> out;
    std::error_code ec;
    if (m_root.empty() || !fs::is_directory(m_root, ec))
        return out;
    for (const auto& day : fs::directory_iterator(m_root, ec)) {
        int date = 0;
        if (!day.is_directory(ec) || !parseDayFolder(day.path().filename().string(), &date))
            continue;
        std::error_code inner;
        for (const auto& file : fs::directory_iterator(day.path(), inner)) {
            Entry e;
            e.date = date;
            if (!file.is_regular_file(inner)
                || !parseFileName(file.path().filename().string(), &e.time, &e.channel, &e.dFlag))
                continue;
            // A file that can't be measured, for example one deleted during the scan, is left out
            // instead of being listed with a bogus size.
            const auto size = file.file_size(inner);
            if (inner)
                continue;
            e.size = size;
            e.path = file.path().string();
            out.push_back(std::move(e));
        }
    }
    // Directory iteration has no defined order, hence the sort. Negating dFlag puts D before S
    // when date, time and channel are equal, since false sorts before true.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return std::make_tuple(a.date, a.time, a.channel, !a.dFlag)
             < std::make_tuple(b.date, b.time, b.channel, !b.dFlag);
    });
    return out;
}

bool CRecordingFolder::latestEnd(const std::vector<Entry>& entries, int* date, int* time) const
{
    QDateTime latest;
    for (const Entry& e : entries) {
        std::error_code ec;
        const auto stamp = fs::last_write_time(e.path, ec);
        const long long modified = ec ? 0 : static_cast<long long>(stamp.time_since_epoch().count());
        auto it = m_spans.find(e.path);
        // A recording that grew or was rewritten since the last call is walked again; otherwise
        // its cached time serves.
        if (it == m_spans.end() || it->second.size != e.size || it->second.modified != modified)
            it = m_spans.insert_or_assign(e.path, Span{e.size, modified, CRecordingSpan::lastFrameOffsetMs(e.path)}).first;
        const QDateTime start(QDate(e.date / 10000, e.date / 100 % 100, e.date % 100),
                              QTime(e.time / 10000, e.time / 100 % 100, e.time % 100), Qt::UTC);
        // An unreadable file reports -1, which the clamp turns into its start time. The sum may
        // cross midnight: 20240105 at 235930 plus 45333 ms gives date 20240106 and time 15.
        const QDateTime end = start.addMSecs(std::max(0LL, it->second.lastFrameMs));
        if (!latest.isValid() || end > latest)
            latest = end;
    }
    if (!latest.isValid())
        return false;
    *date = latest.date().year() * 10000 + latest.date().month() * 100 + latest.date().day();
    *time = latest.time().hour() * 10000 + latest.time().minute() * 100 + latest.time().second();
    return true;
}
