// AVI export writer over CAviFile.
#include "CAVI_Core.h"

#include "CAviFile.h"
#include "CExportFileIO.h"

#include <QCoreApplication>

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace {
// Limit for one createFile() call; its counter starts again for the next file, while m_rollCount
// runs on.
constexpr int kMaxNumberedNames = 10000;
}

CAVI_Core::CAVI_Core() = default;

CAVI_Core::~CAVI_Core()
{
    close();
}

// Stores the settings and prepares an empty CAviFile. The file on disk is created by the first
// write(), which brings the picture size, so a bad path shows up there and not here.
bool CAVI_Core::open(const EXPORTPARAM& param)
{
    if (!m_closed)
        close();
    m_closed = false;
    m_started = false;
    m_path = param.path;
    m_width = param.width;
    m_height = param.height;
    m_recordingWidth = param.recordingWidth;
    m_recordingHeight = param.recordingHeight;
    // A rate outside 1 to 120 falls back to 30: 25 stays 25, while 0 or 240 becomes 30.
    m_frameRate = param.frameRate >= 1 && param.frameRate <= 120 ? param.frameRate : 30;
    m_rollCount = 0;
    m_failed = false;
    m_errorText.clear();
    m_aviFile = std::make_unique<CAviFile>();
    m_aviFile->initialize(1);
    return true;
}

void CAVI_Core::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_started = false;
    finishFile();
    m_aviFile.reset();
}

int64_t CAVI_Core::writtenSize() const
{
    return m_aviFile ? m_aviFile->getAviFileSize() : 0;
}

// A false result has two meanings: a picture was refused or dropped and the export can go on, or
// the export has failed. hasError() tells them apart.
bool CAVI_Core::write(const EXPORTFRAME& frame)
{
    if (m_closed || m_failed || !frame.data || frame.width <= 0 || frame.height <= 0)
        return false;
    // Never read beyond the picture handed in.
    if (frame.length < 0 || int64_t(frame.length) < int64_t(frame.width) * frame.height * 4)
        return false;

    if (!m_started) {
        m_started = true;
        m_width = frame.width;
        m_height = frame.height;
        if (!createFile())
            return false;
    } else if (frame.width != m_width || frame.height != m_height) {
        // The new size must be stored before createFile(), which reads it for the next file.
        m_width = frame.width;
        m_height = frame.height;
        if (!finishFile())
            return false;
        m_aviFile = std::make_unique<CAviFile>();
        m_aviFile->initialize(1);
        ++m_rollCount;
        if (!createFile())
            return false;
    }

    if (m_aviFile->AppendFrame(m_width, m_height, frame.data, 32) == 1)
        return true;
    if (m_aviFile->hasError())
        fail(m_aviFile->errorText());
    return false; // the encoder dropped this picture
}

// Tries names until one is free. With the first two taken, name.avi and name(1).avi are skipped
// and name(2).avi is created; m_rollCount stays at 2, so the next size change starts at 3.
bool CAVI_Core::createFile()
{
    for (int tries = 0;; ++tries) {
        const std::string name = CExportFileIO::numberedPath(m_path, m_rollCount);
        const int r = m_aviFile->createAviFile(name.c_str(), m_width, m_height, m_frameRate,
                                                  m_recordingWidth, m_recordingHeight);
        if (r >= 0)
            return true;
        if (r != AVERROR(EEXIST)) {
            QString text = m_aviFile->errorText();
            if (text.isEmpty())
                text = CExportFileIO::errorString(r);
            fail(text);
            return false;
        }
        if (tries >= kMaxNumberedNames) {
            fail(QCoreApplication::translate("CAVI_Core", "No free name for the export file."));
            return false;
        }
        // A file of that name exists: it stays, and the export takes the next number.
        m_aviFile = std::make_unique<CAviFile>();
        m_aviFile->initialize(1);
        ++m_rollCount;
    }
}

// ReleaseMemory() may run a second time through fail(); by then nothing is open and it just
// reports the error again.
bool CAVI_Core::finishFile()
{
    if (!m_aviFile)
        return !m_failed;
    const bool ok = m_aviFile->ReleaseMemory();
    if (!ok) {
        const QString text = m_aviFile->errorText();
        fail(text);
    }
    return ok;
}

// Ends the export until the next open(). The file must be released here, because close() returns
// at once when m_closed is set.
void CAVI_Core::fail(const QString& text)
{
    m_failed = true;
    m_errorText = text.isEmpty()
        ? QCoreApplication::translate("CAVI_Core", "The export file could not be written.")
        : text;
    // Closing keeps what was complete before the error.
    if (m_aviFile) {
        m_aviFile->ReleaseMemory();
        m_aviFile.reset();
    }
    m_closed = true;
    m_started = false;
}
