// Seed inputs for the fuzzers, made by the writer: headers, single frame records, index files
// and small whole data files, each in a sub-folder of its own.
#pragma once

#include <QString>

class RecFuzzCorpus
{
public:
    // Writes dir/header, dir/record, dir/ttx and dir/ssf; false with error set on failure.
    static bool write(const QString& dir, QString* error);
};
