// IMA ADPCM coder of the 168-byte packet framing: an 8-byte header (00 01 52 00, predictor,
// step index, 0) and 320 four-bit codes, high nibble first.
#pragma once

class ACodecAdpcmHiCore
{
public:
    static constexpr int kPacketBytes = 168;
    static constexpr int kHeaderBytes = 8;
    static constexpr int kPacketSamples = 320;
    static constexpr int kPacketOutputBytes = 2 * kPacketSamples;

    static const short stepsizeTable[89];
    static const signed char indexTable[16];

    ACodecAdpcmHiCore();
    virtual ~ACodecAdpcmHiCore();

    void Init();
    // Whole packets to 16-bit samples. -1 when length is not a multiple of 168 or capacity not one
    // of 640; 0 below one packet; else the bytes written. Packets beyond capacity are not decoded,
    // and a packet whose step index lies outside 0..88 gives silence.
    int Decode(char* in, int length, char* out, int capacity);
    // One packet into 640 bytes; -1 (nothing written) for a step index outside 0..88.
    int Decode2(const char* in, char* out);
    // One header and count codes from the running predictor and index; returns 8 plus the whole
    // code bytes.
    int Encode(short* in, int count, char* out);
    // One packet of 320 samples; returns 168.
    int Encode2(short* in, char* out);

    // One code with the shift-and-add difference of this framing.
    static int decodeCode(int code, int& predictor, int& index);

    int decoderPredictor() const { return m_decPredictor; }
    int decoderIndex() const { return m_decIndex; }

private:
    int encodeCode(int sample);

    int m_decPredictor = 0;
    int m_decIndex = 0;
    int m_encPredictor = 0;
    int m_encIndex = 0;
};
