// The day index the writer expects for a file it wrote, worked out from what it wrote: key
// frames with distinct time offsets, their offsets and times of day, the minutes they fall in.
#pragma once

#include "SsfFileWriter.h"

#include <QByteArray>

#include <vector>

class TtxExpectation
{
public:
    struct Entry {
        quint32 offset;
        quint32 hhmmss;
    };

    explicit TtxExpectation(const WrittenFile& file);

    // False when the file cannot have an index (invalid start date or no key frames).
    bool hasIndex() const { return !m_entries.empty(); }
    const std::vector<Entry>& entries() const { return m_entries; }
    const QByteArray& minutes() const { return m_minutes; }
    int date() const { return m_date; }
    // The index file's bytes; empty without an index.
    QByteArray bytes() const;

private:
    const WrittenFile& m_file;
    std::vector<Entry> m_entries;
    QByteArray m_minutes;
    int m_date = 0;
};
