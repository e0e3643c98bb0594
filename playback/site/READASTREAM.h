// One block of coded sound as a media source delivers it. It lives only for the audio callback;
// a receiver that keeps it takes a copy.
#pragma once

struct READASTREAM
{
    int bitsPerSample = 0;
    int sampleRate = 0;
    int channels = 0;
    unsigned char* data = nullptr; // owned, array new
    unsigned int length = 0;
    int channel = 0;               // the video channel the sound belongs to
    int codecType = -1;            // IACodec::CODECTYPE: 3 IMA ADPCM, 4 A-law, 5 mu-law; -1 none
    int date = 0;                  // yyyymmdd
    int time = 0;                  // hhmmss
    int millisecond = 0;

    READASTREAM() = default;
    // A deep copy with its own payload.
    READASTREAM(const READASTREAM& other);
    READASTREAM& operator=(const READASTREAM& other);
    virtual ~READASTREAM();

    void setData(const unsigned char* bytes, unsigned int size);
};
