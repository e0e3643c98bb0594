// ADPCM at 24 kbit/s with 3-bit codes (ITU-T G.726, earlier G.723): the adaptive predictor and
// quantiser state and one coding step each way, in the standard's integer arithmetic.
#pragma once

struct g72x_state
{
    int yl;    // slow quantiser scale factor (19 bits, 15 fractional)
    int yu;    // fast quantiser scale factor (13 bits, 9 fractional)
    int dms;   // short-term average of the code magnitude
    int dml;   // long-term average of the code magnitude
    int ap;    // speed control
    int a[2];  // pole predictor coefficients
    int b[6];  // zero predictor coefficients
    int pk[2]; // signs of the last two partial reconstructions (1 negative)
    int dq[6]; // last six quantised differences, floating format
    int sr[2]; // last two reconstructed signals, floating format
    int td;    // tone detected
};

void g72x_init_state(g72x_state* state);
// One code to a sample; outCoding 3 gives 16-bit linear output, anything else -1.
int g723_24_decoder(int code, int outCoding, g72x_state* state);
// One sample to a code; inCoding 3 takes a 16-bit linear sample, anything else -1.
int g723_24_encoder(int sample, int inCoding, g72x_state* state);
