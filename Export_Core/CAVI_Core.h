// AVI export writer: re-encodes the decoded RGBA pictures, one picture per frame at the export's
// frame rate, and starts a numbered file when the picture size changes.
#pragma once

#include "IExport.h"

#include <memory>

class CAviFile;

class CAVI_Core : public IExport
{
public:
    CAVI_Core();
    ~CAVI_Core() override;

    bool open(const EXPORTPARAM& param) override;
    void close() override;
    bool write(const EXPORTFRAME& frame) override;
    bool isOpen() const override { return !m_closed; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int64_t writtenSize() const override;
    int fileType() const override { return m_fileType; }
    bool hasError() const override { return m_failed; }
    QString errorText() const override { return m_errorText; }

private:
    bool createFile();
    // Finishes the current file; false when it failed.
    bool finishFile();
    void fail(const QString& text);

    int m_fileType = AVI;
    bool m_closed = true;
    bool m_started = false;
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
    int m_recordingWidth = -1;
    int m_recordingHeight = -1;
    int m_rollCount = 0;
    int m_frameRate = 30;
    std::unique_ptr<CAviFile> m_aviFile;

    bool m_failed = false;
    QString m_errorText;
};
