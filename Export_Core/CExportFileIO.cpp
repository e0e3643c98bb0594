// Export file output: exclusive creation, a counting write callback, and cut-back after errors.
#include "CExportFileIO.h"

#include <QCoreApplication>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kBufferSize = 256 * 1024;
}

CExportFileIO::CExportFileIO() = default;

CExportFileIO::~CExportFileIO()
{
    finish();
}

// Opens the file and puts an FFmpeg write context on top of it. On failure no descriptor, buffer
// or new file is left behind.
int CExportFileIO::create(const std::string& path)
{
    if (m_fd >= 0)
        return AVERROR(EBUSY);
    m_error.clear();
    m_writeErrno = 0;
    m_position = m_end = m_complete = 0;
    if (path.empty()) {
        setSystemError("create", ENOENT);
        return AVERROR(ENOENT);
    }
    // O_EXCL: an export never replaces a file that is already there.
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        // A taken name is not recorded as an error, since the callers go on to the next number.
        if (err != EEXIST)
            setSystemError("create", err);
        return AVERROR(err);
    }
    // Has to come from av_malloc(), because FFmpeg may free or replace the buffer itself.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    m_context = buffer ? avio_alloc_context(buffer, kBufferSize, 1, this, nullptr,
                                            &CExportFileIO::writePacket, &CExportFileIO::seek)
                       : nullptr;
    if (!m_context) {
        // Without a context the buffer still belongs to this method. The file can be unlinked
        // because O_EXCL proves that it was created here.
        av_free(buffer);
        ::close(fd);
        ::unlink(path.c_str());
        setSystemError("create", ENOMEM);
        return AVERROR(ENOMEM);
    }
    // Set last, so isOpen() implies that the context exists too.
    m_fd = fd;
    m_path = path;
    return 0;
}

// Called by FFmpeg when its buffer is flushed. It loops over short writes, and after the first
// failure it refuses all further data, so nothing lands behind a hole.
int CExportFileIO::writePacket(void* opaque, uint8_t* buf, int size)
{
    auto* self = static_cast<CExportFileIO*>(opaque);
    if (self->m_writeErrno)
        return AVERROR(self->m_writeErrno);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(self->m_fd, buf + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no bytes sets no errno; it is reported as a full disk, which also
            // keeps the loop from spinning.
            const int err = n < 0 ? errno : ENOSPC;
            self->m_writeErrno = err;
            self->setSystemError("write", err);
            return AVERROR(err);
        }
        done += static_cast<int>(n);
        self->m_position += n;
        // Muxers seek back to fill in sizes, and that must not shrink the end: with m_end at 5000,
        // four bytes written at 40 move m_position to 44 and leave m_end alone.
        self->m_end = std::max(self->m_end, self->m_position);
    }
    return size;
}

int64_t CExportFileIO::seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<CExportFileIO*>(opaque);
    // A question about the size, answered without moving the file position.
    if (whence & AVSEEK_SIZE)
        return self->m_end;
    const off_t at = ::lseek(self->m_fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    if (at < 0)
        return AVERROR(errno);
    self->m_position = at;
    return at;
}

bool CExportFileIO::markComplete()
{
    if (!m_context)
        return false;
    // Without the flush, m_end would lack the bytes still in FFmpeg's buffer and the mark would
    // fall short.
    avio_flush(m_context);
    if (m_context->error < 0 || m_writeErrno) {
        if (m_error.isEmpty())
            setError(errorString(m_context->error < 0 ? m_context->error : AVERROR(m_writeErrno)));
        return false;
    }
    m_complete = m_end;
    return true;
}

// Settles what stays on disk: a good file is kept whole, an empty one is removed, and a failed one
// is cut back or removed.
bool CExportFileIO::finish()
{
    if (m_fd < 0)
        return !hasError();
    if (m_context) {
        if (!hasError())
            markComplete();
        // avio_context_free() does not free the buffer, so it goes first, through the context's
        // own pointer, which may differ from the one allocated in create().
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
    bool removed = false;
    if (!hasError() && m_end == 0) {
        removed = ::unlink(m_path.c_str()) == 0; // nothing was written: no empty file is left
    } else if (hasError()) {
        // With m_complete at 4000 and m_end at 5000 the last 1000 bytes are cut off; with
        // m_complete at 0 nothing is worth keeping.
        if (m_complete == 0) {
            removed = ::unlink(m_path.c_str()) == 0;
        } else if (m_end > m_complete && ::ftruncate(m_fd, static_cast<off_t>(m_complete)) != 0) {
            setSystemError("finish", errno);
        }
    }
    // A folder removed while the file was written leaves writes that cannot be seen.
    struct stat st;
    // The method's own unlink() also brings the link count to 0, hence the test of removed.
    if (!removed && ::fstat(m_fd, &st) == 0 && st.st_nlink == 0 && !hasError())
        setError(QCoreApplication::translate("CExportFileIO",
                                             "The export file was removed while it was written."));
    // close() can report a delayed write error. After EINTR it is not called again, as the
    // descriptor may already be released.
    if (::close(m_fd) != 0 && errno != EINTR)
        setSystemError("close", errno);
    m_fd = -1;
    return !hasError();
}

int64_t CExportFileIO::size() const
{
    if (!m_context)
        return m_end;
    // avio_tell() includes bytes still buffered, but falls below m_end after a seek back, so the
    // larger value counts.
    return std::max<int64_t>(m_end, avio_tell(m_context));
}

void CExportFileIO::setError(const QString& text)
{
    if (m_error.isEmpty())
        m_error = text;
}

// The action just selects the message: "create" has its own, the others share the one for writing.
void CExportFileIO::setSystemError(const char* action, int err)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(err));
    if (std::strcmp(action, "create") == 0)
        setError(QCoreApplication::translate("CExportFileIO", "Cannot create the export file: %1")
                     .arg(reason));
    else
        setError(QCoreApplication::translate("CExportFileIO", "Cannot write the export file: %1")
                     .arg(reason));
}

std::string CExportFileIO::numberedPath(const std::string& path, int number)
{
    if (number <= 0)
        return path;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot in a folder name or at the start of the file name is no extension: "/a.b/name" with 2
    // gives "/a.b/name(2)", and "/x/.avi" with 1 gives "/x/.avi(1)".
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return path.substr(0, dot) + "(" + std::to_string(number) + ")" + path.substr(dot);
}

QString CExportFileIO::errorString(int averror)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return QString::fromLocal8Bit(text);
}
