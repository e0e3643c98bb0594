// One data file open for reading, with a 3 MiB read-ahead buffer for sequential reads. Every
// operation but getFilePointer takes the object's lock, so a pump thread and a control thread
// may share it; a seek or a new open drops what was buffered.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class SSFile
{
public:
    static constexpr unsigned int BUFFER_SIZE = 0x300000;
    static constexpr unsigned int TOP_UP_BELOW = 0x100000;

    SSFile();
    virtual ~SSFile();

    SSFile(const SSFile&) = delete;
    SSFile& operator=(const SSFile&) = delete;

    // Closes any open file and opens path (UTF-8 on disk) read-only; the buffer is emptied.
    bool open(std::wstring path);
    void close();
    FILE* getFilePointer() const { return m_file; }
    void clearBuffer();

    // Up to len bytes into dst; fewer only at the end of the file or on a read error.
    // buffered: through the read-ahead buffer (sequential reading only).
    unsigned int readBytes(unsigned char* dst, unsigned int len, bool buffered);

    // Positions the file (whence as for fseek) and empties the buffer. The offset is 64-bit so
    // that files past 2 GiB can be reached.
    void seek(long long offset, int whence);

    // Bytes held in the read-ahead buffer.
    unsigned int bufferedCount() const;
    std::wstring path() const;

private:
    mutable std::recursive_mutex m_lock;
    FILE* m_file = nullptr;
    std::unique_ptr<unsigned char[]> m_buffer;
    unsigned int m_count = 0;
    unsigned int m_start = 0; // where the buffered bytes begin
    std::wstring m_path;
};
