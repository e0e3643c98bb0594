// The recordings the simulator serves: a site folder of yyyymmdd day folders holding files named
// hhmmss, two-digit channel, D or S and ".ssf".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CRecordingFolder
{
public:
    struct Entry
    {
        int channel = 0;
        int date = 0; // yyyymmdd
        int time = 0; // hhmmss
        bool dFlag = false;
        uint64_t size = 0;
        std::string path;
    };

    explicit CRecordingFolder(std::string root) : m_root(std::move(root)) {}

    // Every recording, ordered by date, time, channel and letter. Read afresh on each call, so
    // files a test adds or removes are seen at once.
    std::vector<Entry> scan() const;

    // Where the newest recording ends, as a recorder tells its last recorded time: the latest
    // start plus the time of its last frame record, over every entry. A file without readable
    // records counts as ending where it starts. False for no entries.
    bool latestEnd(const std::vector<Entry>& entries, int* date, int* time) const;

    static bool parseDayFolder(const std::string& name, int* date);
    static bool parseFileName(const std::string& name, int* time, int* channel, bool* dFlag);

private:
    struct Span
    {
        uint64_t size;
        long long modified;
        long long lastFrameMs;
    };

    std::string m_root;
    mutable std::map<std::string, Span> m_spans; // read once per file version
};
