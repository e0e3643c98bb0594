// The decode threads of the whole play shared out over its open channels: about as many as
// there are cores in all, so that sixteen channels do not each start a codec's worth of threads
// (and hold a codec's worth of buffers), while one channel alone may take them all.
#pragma once

class DecodeThreadShare
{
public:
    // A codec gains nothing beyond this (a WPP-coded HEVC stream decodes faster with eight slice
    // threads than with sixteen).
    static constexpr int MAX_PER_CHANNEL = 8;
    // Frame threads hold a picture each: at most this many bytes of pictures in flight.
    static constexpr long long FRAME_THREAD_BYTES = 128ll << 20;

    // Decoder threads of each channel's codec with `channels` open on `cores`: the cores shared
    // out evenly, at least one, at most MAX_PER_CHANNEL.
    static int perChannel(int channels, int cores);
    // The same share for a codec on frame threads, whose pictures of width x height in flight
    // stay within FRAME_THREAD_BYTES.
    static int perFrameThreadChannel(int share, int width, int height);

    // A channel's decoder joins or leaves the play; the share of the ones that open next follows.
    static void join();
    static void leave();
    static int openChannels();
    // perChannel of the open channels and the cores.
    static int current();
    // The cores shared out; 0 (the default) takes the machine's.
    static void setCores(int cores);
    static int cores();
};
