#include "SSFile.h"

#include <QString>

#include <cstring>

SSFile::SSFile() : m_buffer(new unsigned char[BUFFER_SIZE]) {}

SSFile::~SSFile()
{
    close();
}

bool SSFile::open(std::wstring path)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    close();
    m_path = std::move(path);
    m_file = std::fopen(QString::fromStdWString(m_path).toUtf8().constData(), "rb");
    m_count = 0;
    m_start = 0;
    return m_file != nullptr;
}

void SSFile::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_count = 0;
    m_start = 0;
}

void SSFile::clearBuffer()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_count = 0;
    m_start = 0;
}

unsigned int SSFile::bufferedCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_count;
}

std::wstring SSFile::path() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_path;
}

void SSFile::seek(long long offset, int whence)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_file)
        return;
    fseeko(m_file, static_cast<off_t>(offset), whence);
    m_count = 0;
    m_start = 0;
}

unsigned int SSFile::readBytes(unsigned char* dst, unsigned int len, bool buffered)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_file || !dst || len == 0)
        return 0;
    if (!buffered) {
        // Bytes still buffered lie before the file position: step back over them, so that a
        // direct read after buffered ones goes on from the logical position.
        if (m_count) {
            fseeko(m_file, -static_cast<off_t>(m_count), SEEK_CUR);
            m_count = 0;
            m_start = 0;
        }
        return static_cast<unsigned int>(std::fread(dst, 1, len, m_file));
    }

    // What is left moves to the start only when the buffer is topped up, and a file that has
    // been read to its end is not topped up again: moving the bytes after every delivery would
    // copy up to megabytes for each small record.
    if (m_count < TOP_UP_BELOW && !std::feof(m_file)) {
        if (m_start && m_count)
            std::memmove(m_buffer.get(), m_buffer.get() + m_start, m_count);
        m_start = 0;
        const size_t got = std::fread(m_buffer.get() + m_count, 1, BUFFER_SIZE - m_count, m_file);
        if (got == 0 && std::ferror(m_file)) {
            std::clearerr(m_file);
            return 0;
        }
        m_count += static_cast<unsigned int>(got);
    }

    const unsigned int delivered = std::min(len, m_count);
    std::memcpy(dst, m_buffer.get() + m_start, delivered);
    m_count -= delivered;
    m_start = m_count ? m_start + delivered : 0;

    // The buffer is empty now, so the file stands at the logical position: the rest of a large
    // request goes straight into the destination.
    unsigned int total = delivered;
    if (total < len && !std::feof(m_file))
        total += static_cast<unsigned int>(std::fread(dst + total, 1, len - total, m_file));
    return total;
}
