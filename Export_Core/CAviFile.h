// One AVI file written with libavformat, its pictures encoded with the container's default video
// encoder from RGBA (or bottom-up BGRA) input.
#pragma once

#include "CExportFileIO.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct AVOutputFormat;
struct AVFormatContext;
struct AVStream;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class CAviFile
{
public:
    // Bit rate of the encoder, bits per second.
    static constexpr int64_t BIT_RATE = 0x500000;

    CAviFile();
    ~CAviFile();
    CAviFile(const CAviFile&) = delete;
    CAviFile& operator=(const CAviFile&) = delete;

    // 1: the input is RGBA; otherwise BGRA with the bottom row first.
    void initialize(int sourceFormat);
    // 0 or greater on success; a negative AVERROR code otherwise (AVERROR(EEXIST) when the name
    // is taken: nothing is replaced). The frame size is recordingWidth x recordingHeight where
    // those are above 0, else width x height.
    int createAviFile(const char* path, int width, int height, int fps, int recordingWidth = -1,
                      int recordingHeight = -1);
    // 1 when the picture was taken by the encoder and what it gave was written, 0 otherwise.
    int AppendFrame(int width, int height, const void* data, int bitsPerPixel);
    int64_t getAviFileSize() const;
    // Drains the encoder, finishes the file and frees everything; false when the file failed.
    bool ReleaseMemory();

    int frameWidth() const { return m_frameWidth; }
    int frameHeight() const { return m_frameHeight; }
    bool hasError() const { return !m_error.isEmpty() || m_io.hasError(); }
    QString errorText() const { return m_error.isEmpty() ? m_io.errorText() : m_error; }

private:
    bool openConversion(int width, int height);
    bool allocatePicture(AVFrame* picture) const;
    bool encode(AVFrame* picture);
    int fail(int averror, const QString& text);

    std::string m_fileName;
    const AVOutputFormat* m_outputFormat = nullptr;
    AVFormatContext* m_formatContext = nullptr;
    AVStream* m_videoStream = nullptr;
    AVCodecContext* m_codecContext = nullptr;
    std::vector<AVFrame*> m_pictures; // converted pictures handed to the encoder
    AVFrame* m_source = nullptr;  // the caller's picture, borrowed for one conversion
    AVPacket* m_packet = nullptr;
    SwsContext* m_convertContext = nullptr;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_sourceFormat = 1;
    int64_t m_frameCount = 0;
    bool m_headerWritten = false;
    CExportFileIO m_io;
    QString m_error;
};
