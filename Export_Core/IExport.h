// Writers that store the video of one playing channel in an MP4 or AVI file, and their factory.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

// How a decode item opens a writer.
struct EXPORTPARAM {
    std::string path; // file name as bytes, handed to the file system unchanged
    int frameRate = 30;
    int width = 0;
    int height = 0;
    // AVI frame size the user set; 0 or below: the picture's own.
    int recordingWidth = -1;
    int recordingHeight = -1;
};

// One frame handed to a writer; the data stays the caller's.
struct EXPORTFRAME {
    int width = 0;  // of the decoded picture
    int height = 0;
    int length = 0; // bytes at data
    int duration = 0; // milliseconds since the previous written frame (MP4 only)
    // MP4: the coded H.264 payload (Annex B); AVI: the decoded RGBA picture, width * height * 4 bytes.
    const unsigned char* data = nullptr;
};

class IExport
{
public:
    enum FILE_TYPE { MP4 = 0, AVI = 1 };

    virtual ~IExport() = default;

    virtual bool open(const EXPORTPARAM& param) = 0;
    virtual void close() = 0;
    // False when the frame was not taken (MP4: no key frame yet) or the file could not be written.
    virtual bool write(const EXPORTFRAME& frame) = 0;
    virtual bool isOpen() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Bytes of the file being written so far, 0 without a file.
    virtual int64_t writtenSize() const = 0;
    virtual int fileType() const = 0;
    // Set when a file could not be created, written or finished. The writer has then closed
    // itself, keeping what was complete before the error, and takes no further frames.
    virtual bool hasError() const = 0;
    virtual QString errorText() const = 0;
};

// Builds the writer of the given type into *out; false, with *out untouched, for an unknown type.
bool CreateExport(IExport** out, IExport::FILE_TYPE type);
// Deletes *p (when not null); the caller clears its pointer.
bool DestroyExport(IExport** p);
