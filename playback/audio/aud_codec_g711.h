// G.711 A-law and mu-law coding around a state of one int, the law: 0 A-law, any other mu-law.
#pragma once

int* aud_codec_g711_init(int* state, int law);
int aud_codec_g711_release(void* state);
// n codes to n samples; returns n (0 without a state or input).
int aud_codec_g711_decode(int* state, short* out, const unsigned char* in, unsigned n);
// n samples to n codes; returns n.
int aud_codec_g711_encode(int* state, char* out, const short* in, unsigned n);
// n codes of the state's law to the other law; returns n.
int aud_codec_g711_transcode(int* state, char* out, const unsigned char* in, unsigned n);
unsigned char aud_codec_alaw_to_ulaw(unsigned code);
unsigned char aud_codec_ulaw_to_alaw(unsigned code);

namespace g711 {
// The laws of ITU-T G.711 on 16-bit linear samples.
short alawToLinear(unsigned char code);
short ulawToLinear(unsigned char code);
unsigned char linearToAlaw(int sample);
unsigned char linearToUlaw(int sample);
} // namespace g711
