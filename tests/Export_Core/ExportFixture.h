// Shared pieces of the export tests: writing frames through a writer, files, and a limit on the
// size of written files that stands in for a full disk.
#pragma once

#include "H264Clip.h"
#include "IExport.h"
#include "MediaCheck.h"
#include "FileSizeLimit.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace exporttest {

// Turns coded clips into the frames an export writer takes, and carries a writer from creation to
// destruction. mp4Input pairs the bytes of each coded frame with a size and a duration,
// exportFrame wraps one such frame as a view for IExport::write, and writeAll feeds a list in
// order, keeping one answer per frame. makeWriter returns an opened writer whose deleter closes
// and destroys it, while the other helpers prepare and examine files on disk. The bytes belong to
// InputFrame, so the list must outlive the write calls that use it.
struct InputFrame {
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    int duration = 0; // milliseconds since the previous frame
};

// The frames of a clip as the decode item hands them: the first with no duration, then the
// time between frames, 33 and 34 ms in turn (30 pictures per second in milliseconds).
inline std::vector<InputFrame> mp4Input(const std::vector<CodedFrame>& clip, int width, int height,
                                        StartCodes codes = StartCodes::AsEncoded)
{
    std::vector<InputFrame> out;
    // Holds the SPS (type 7) and PPS (type 8) of the latest key frame across loop passes. The key
    // frame already contains them and gets no extra copy; the frames after it do.
    std::vector<std::vector<uint8_t>> parameterSets;
    for (size_t i = 0; i < clip.size(); ++i) {
        std::vector<std::vector<uint8_t>> extra;
        if (codes == StartCodes::ParameterSetsEverywhere) {
            if (clip[i].key) {
                parameterSets.clear();
                for (const auto& nal : clip[i].nals)
                    if ((nal[0] & 0x1f) == 7 || (nal[0] & 0x1f) == 8)
                        parameterSets.push_back(nal);
            } else {
                extra = parameterSets;
            }
        }
        // Frame 0 gets 0, frames 1 and 2 get 33 and frame 3 gets 34, so three steps add up to
        // exactly 100 ms.
        out.push_back({H264Clip::annexB(clip[i], codes, extra), width, height,
                       i == 0 ? 0 : (i % 3 == 0 ? 34 : 33)});
    }
    return out;
}

inline std::vector<std::vector<uint8_t>> payloads(const std::vector<InputFrame>& frames,
                                                  size_t from = 0, size_t to = SIZE_MAX)
{
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = from; i < frames.size() && i < to; ++i)
        out.push_back(frames[i].bytes);
    return out;
}

inline EXPORTFRAME exportFrame(const InputFrame& f)
{
    EXPORTFRAME e;
    e.width = f.width;
    e.height = f.height;
    e.length = int(f.bytes.size());
    e.duration = f.duration;
    // Borrowed, not copied: the result is valid only while f and its byte vector stay unchanged.
    e.data = f.bytes.data();
    return e;
}

struct WriterDeleter {
    void operator()(IExport* p) const
    {
        // Closing comes first because the object is gone after DestroyExport. p is the deleter's
        // own copy of the pointer.
        if (p)
            p->close();
        DestroyExport(&p);
    }
};
using Writer = std::unique_ptr<IExport, WriterDeleter>;

inline Writer makeWriter(IExport::FILE_TYPE type, const std::string& path, int frameRate = 30,
                         int recordingWidth = -1, int recordingHeight = -1)
{
    IExport* p = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(CreateExport(&p, type));
    Writer w(p);
    EXPORTPARAM param;
    param.path = path;
    param.frameRate = frameRate;
    param.recordingWidth = recordingWidth;
    param.recordingHeight = recordingHeight;
    EXPECT_TRUE(w->open(param));
    return w;
}

// Hands every frame to the writer; the answers, one per frame.
inline std::vector<bool> writeAll(IExport& writer, const std::vector<InputFrame>& frames)
{
    std::vector<bool> answers;
    for (const auto& f : frames)
        answers.push_back(writer.write(exportFrame(f)));
    return answers;
}

inline std::string tempDir()
{
    av_log_set_level(AV_LOG_ERROR);
    return TestEnvironment::makeTempDir(QStringLiteral("export")).toStdString();
}

inline bool exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

inline int64_t fileSize(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).size();
}

inline QByteArray readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const std::string& path, const QByteArray& bytes)
{
    QFile f(QString::fromStdString(path));
    // A failure here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> out;
    for (const QString& name : QDir(QString::fromStdString(dir)).entryList(QDir::Files, QDir::Name))
        out.push_back(name.toStdString());
    return out;
}

} // namespace exporttest
