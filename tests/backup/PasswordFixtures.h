// Recordings for the file password tests: real .ssf files from the recording writer (one small
// H.264 clip, encoded once per run), and what a test needs to look into them afterwards.
#pragma once

#include "FileBytes.h"
#include "KESWIN_STRUCTURE.h"
#include "KeswinRecords.h"
#include "RecVideoClip.h"
#include "SsfFileWriter.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <functional>
#include <memory>
#include <vector>

namespace PasswordFixtures {

inline const RecVideoClip& clip()
{
    static std::unique_ptr<RecVideoClip> clip;
    if (!clip) {
        clip = std::make_unique<RecVideoClip>();
        RecVideoClip::Params p;
        p.width = 160;
        p.height = 96;
        p.gop = 5;
        p.frames = 10;
        p.bitrateKbps = 150;
        if (!clip->encode(p))
            ADD_FAILURE() << clip->error().toStdString();
    }
    return *clip;
}

// The header the writer puts down by default: every record, with an AUTH record holding no
// password. tweak changes it before the file is written.
inline SsfHeaderFields header(const std::function<void(SsfHeaderFields&)>& tweak = {})
{
    SsfHeaderFields h;
    h.width = 160;
    h.height = 96;
    h.iframeBlock = QByteArray("\x01\x02\x03key", 6);
    h.eventBlock = "ev";
    if (tweak)
        tweak(h);
    return h;
}

inline void withoutAuth(SsfHeaderFields& h)
{
    h.objects.removeAll(SsfHeaderFields::Auth);
}

inline WrittenFile write(const QString& path, const SsfHeaderFields& fields)
{
    RecordingPlan plan;
    plan.header = fields;
    plan.video = &clip();
    plan.durationMs = 2000;
    SsfFileWriter writer;
    EXPECT_TRUE(writer.writeRecording(path, plan)) << writer.error().toStdString();
    return writer.result();
}

using FileBytes::readAll;
using FileBytes::writeAll;

inline quint32 headerLength(const QByteArray& file)
{
    return file.size() >= 40 ? qFromLittleEndian<quint32>(file.constData() + 36) : 0;
}

// The header of a file's bytes as the player reads it.
struct Header {
    KESWIN_STRUCTURE::HEADERUNIT unit;
    int size = -1; // 40 + N

    explicit Header(const QByteArray& file)
    {
        if (file.size() < 40)
            return;
        const quint32 n = headerLength(file);
        if (n > static_cast<quint32>(KeswinRecords::MAX_HEADER_LENGTH) || file.size() < 40 + qint64(n))
            return;
        size = 40 + static_cast<int>(n);
        unit.parse(file.constData(), static_cast<size_t>(size));
    }
};

// Tags of the header records in file order, the data unit included.
inline std::vector<quint32> recordTags(const QByteArray& file)
{
    std::vector<quint32> tags;
    const qint64 end = 40 + qint64(headerLength(file));
    qint64 p = 40;
    while (p + 8 <= end && p + 8 <= file.size()) {
        const quint32 tag = qFromLittleEndian<quint32>(file.constData() + p);
        tags.push_back(tag);
        if (tag == KeswinRecords::TAG_DATAUNIT)
            break;
        const quint32 length = qFromLittleEndian<quint32>(file.constData() + p + 4);
        if (length < 8)
            break;
        p += length;
    }
    return tags;
}

inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace PasswordFixtures
