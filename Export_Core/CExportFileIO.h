// The file an export writer fills through an FFmpeg I/O context. It is created only when the name
// is free, counts the bytes written, and after a failed write is cut back to the end of the last
// complete unit (header, fragment, picture) so that what was written before stays playable.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

struct AVIOContext;

class CExportFileIO
{
public:
    CExportFileIO();
    ~CExportFileIO();
    CExportFileIO(const CExportFileIO&) = delete;
    CExportFileIO& operator=(const CExportFileIO&) = delete;

    // 0, or a negative AVERROR code: AVERROR(EEXIST) when a file or folder of that name exists.
    int create(const std::string& path);
    AVIOContext* context() const { return m_context; }
    bool isOpen() const { return m_fd >= 0; }

    // Flushes; when that works, everything in the file so far is a complete unit to keep.
    bool markComplete();
    // Flushes and closes. After a failed write the file is cut back to its last complete unit
    // (and removed when nothing was complete). False when anything failed, now or before.
    bool finish();

    // Bytes handed to the context so far.
    int64_t size() const;

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    // Records a failure found by the owner (a muxer error); the first one is kept.
    void setError(const QString& text);

    // The path with " (number)" before its extension: name.mp4, name(1).mp4, name(2).mp4...
    static std::string numberedPath(const std::string& path, int number);
    // Readable text of an FFmpeg error code.
    static QString errorString(int averror);

private:
    static int writePacket(void* opaque, uint8_t* buf, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);
    void setSystemError(const char* action, int err);

    std::string m_path;
    int m_fd = -1;
    AVIOContext* m_context = nullptr;
    int64_t m_position = 0;
    int64_t m_end = 0;      // bytes in the file
    int64_t m_complete = 0; // end of the last complete unit
    int m_writeErrno = 0;
    QString m_error;
};
