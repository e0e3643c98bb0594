// The scan thread: pairs data files with their day indexes, checks file passwords, gives each
// file to the reader of its channel and reports what it had to leave out.
#include "MediaSource_SSFFile.h"

#include "BackupFileStatus_Keswin.h"
#include "IndexCache.h"
#include "SSFPassword.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;
using KESWIN_STRUCTURE::OSTREL_TTXFILE;

namespace {

struct Entry {
    std::string name;      // as stored (UTF-8)
    std::string path;      // folder + "/" + name
    bool regular = false;
};

// The folder's entries, one level, by name; lines for what is skipped go to standard output.
std::vector<Entry> listFolder(const std::string& folder, bool report)
{
    std::vector<Entry> out;
    std::error_code ec;
    fs::directory_iterator it(fs::u8path(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        Entry e;
        e.name = it->path().filename().u8string();
        e.path = folder + "/" + e.name;
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);
        if (statusError) {
            if (report)
                std::printf("\"%s\" %s\n", e.name.c_str(), statusError.message().c_str());
            continue;
        }
        if (fs::is_directory(status)) {
            if (report)
                std::printf("\"%s\" [directory]\n", e.name.c_str());
            continue;
        }
        if (!fs::is_regular_file(status)) {
            if (report)
                std::printf("\"%s\" [other]\n", e.name.c_str());
            continue;
        }
        e.regular = true;
        out.push_back(std::move(e));
    }
    if (ec && report)
        std::printf("\"%s\" %s\n", folder.c_str(), ec.message().c_str());
    std::fflush(stdout);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

QString lowered(const std::string& name)
{
    return QString::fromUtf8(name.c_str()).toLower();
}

bool isDataName(const std::string& name)
{
    return lowered(name).contains(QLatin1String(".ssf"));
}

// Lower-cased names of the folder's files, to find an index whatever the case of its name.
std::map<QString, std::string> byLowerName(const std::vector<Entry>& entries)
{
    std::map<QString, std::string> out;
    for (const Entry& e : entries)
        out.emplace(lowered(e.name), e.name);
    return out;
}

// The index of a data file: the one beside it (its lower-cased name with ".ssf" made ".ttx",
// matched regardless of case) when it is current, else a current one of the user's index cache,
// else the one beside. Empty when there is none.
std::string indexPathOf(const std::string& folder, const std::string& dataName,
                        const std::map<QString, std::string>& names)
{
    QString wanted = lowered(dataName);
    wanted.replace(QLatin1String(".ssf"), QLatin1String(".ttx"));
    const auto found = names.find(wanted);
    const std::string beside = found == names.end() ? std::string() : folder + "/" + found->second;
    return IndexCache::indexFor(QString::fromUtf8((folder + "/" + dataName).c_str()), QString::fromUtf8(beside.c_str()))
        .toUtf8()
        .toStdString();
}

// Whether a data file without a usable index could get one. A damaged file could not: the
// listing named it already, and "Create Timetable" would not help it.
bool indexable(const std::string& dataPath)
{
    QFile data(QString::fromUtf8(dataPath.c_str()));
    if (!data.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray index;
    return BackupFileStatus_Keswin::buildIndex(&data, &index) == BackupFileStatus_Keswin::Result::Index;
}

// Reads an index whole. False when it is missing, cannot be read, or is shorter than its
// declared content; true also for an index without entries.
bool readIndexFile(const std::string& path, OSTREL_TTXFILE* out)
{
    *out = OSTREL_TTXFILE();
    if (path.empty())
        return false;
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes;
    bytes.reserve(4096);
    char chunk[64 * 1024];
    while (in && bytes.size() < static_cast<size_t>(OSTREL_TTXFILE::MAX_FILE_SIZE)) {
        in.read(chunk, sizeof chunk);
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    }
    return out->parse(bytes.data(), bytes.size()) != OSTREL_TTXFILE::REJECTED;
}

void appendEntry(std::string* text, const std::string& entry)
{
    if (!text->empty())
        text->append(" / ");
    text->append(entry);
}

std::string channelEntry(int indexChannel)
{
    return SSFPassword::channelText(indexChannel + 1).toStdString();
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::wstring wide(const std::string& utf8)
{
    return QString::fromUtf8(utf8.c_str()).toStdWString();
}

} // namespace

void MediaSource_SSFFile::fillFileListThreadFnc()
{
    fillFileList(m_param.address);
}

void MediaSource_SSFFile::fillFileList(const std::string& path)
{
    std::error_code ec;
    const fs::path p = fs::u8path(path);
    if (path.empty() || !fs::exists(p, ec))
        return;

    std::string passwordText, indexText;
    if (fs::is_directory(p, ec))
        scanFolder(path, &passwordText, &indexText);
    else
        scanSingleFile(path, &passwordText, &indexText);

    if (!passwordText.empty())
        reportStatus(SiteStatus::BAD_PASSWORD, passwordText);
    if (!indexText.empty())
        reportStatus(SiteStatus::INDEX_MISSING, indexText);

    for (auto& reader : m_readers) {
        if (!m_scanAllowed.load())
            break;
        reader->performSortFileList();
        reader->calcFirstAndLastTime();
    }
    startPump();
}

void MediaSource_SSFFile::scanFolder(const std::string& folder, std::string* passwordText, std::string* indexText)
{
    const std::vector<Entry> entries = listFolder(folder, true);
    const auto names = byLowerName(entries);
    const QString password = QString::fromUtf8(m_param.password.c_str());
    for (const Entry& e : entries) {
        if (!m_scanAllowed.load())
            return;
        if (!isDataName(e.name))
            continue;
        OSTREL_TTXFILE index;
        const std::string indexPath = indexPathOf(folder, e.name, names);
        if (!readIndexFile(indexPath, &index)) {
            // Without its index a file cannot be placed in time: say so once.
            if (indexText->find(NO_INDEX_TEXT) == std::string::npos && indexable(e.path))
                appendEntry(indexText, NO_INDEX_TEXT);
            continue;
        }
        if (static_cast<qint8>(index.passwordFlag) > 0 && !SSFPassword::matches(index.password, password)) {
            appendEntry(passwordText, channelEntry(index.channel));
            continue;
        }
        SSFFileUnit* reader = getUnitByCh(index.channel);
        if (!reader)
            continue;
        if (index.count > 0) {
            reader->addFileList(wide(e.path));
            reader->addTtxList(wide(indexPath));
        } else {
            appendEntry(indexText, channelEntry(index.channel));
        }
    }
}

void MediaSource_SSFFile::scanSingleFile(const std::string& path, std::string* passwordText, std::string* indexText)
{
    const std::string folder = parentOf(path);
    std::error_code ec;
    if (!fs::is_directory(fs::u8path(folder), ec))
        return;
    const std::vector<Entry> entries = listFolder(folder, false);
    const auto names = byLowerName(entries);

    int chosen = -1;
    const std::string ownName = nameOf(path);
    if (isDataName(ownName)) {
        OSTREL_TTXFILE own;
        if (readIndexFile(indexPathOf(folder, ownName, names), &own))
            chosen = own.channel;
    }

    const QString password = QString::fromUtf8(m_param.password.c_str());
    for (const Entry& e : entries) {
        if (!m_scanAllowed.load())
            return;
        if (!isDataName(e.name))
            continue;
        OSTREL_TTXFILE index;
        const std::string indexPath = indexPathOf(folder, e.name, names);
        if (!readIndexFile(indexPath, &index)) {
            if (*indexText != NO_INDEX_TEXT && indexable(e.path))
                *indexText = NO_INDEX_TEXT;
            continue;
        }
        if (index.channel != chosen)
            continue;
        if (static_cast<qint8>(index.passwordFlag) > 0 && !SSFPassword::matches(index.password, password)) {
            appendEntry(passwordText, channelEntry(index.channel));
            continue;
        }
        if (index.count > 0) {
            if (!m_readers.empty()) {
                m_readers.front()->addFileList(wide(e.path));
                m_readers.front()->addTtxList(wide(indexPath));
            }
        } else {
            appendEntry(indexText, channelEntry(index.channel));
        }
    }
}

void MediaSource_SSFFile::reportStatus(int code, const std::string& text)
{
    if (!m_param.statusCallback)
        return;
    std::string copy = text;
    m_param.statusCallback(m_param.siteId, static_cast<int>(m_param.channelMask & 0xFFFFFFFFu), code, copy.data(),
                           m_type, static_cast<unsigned long long>(reinterpret_cast<quintptr>(m_param.owner)));
}
