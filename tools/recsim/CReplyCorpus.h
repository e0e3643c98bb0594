// Seed inputs for the fuzzer of the protocol client's replies: what the simulator answers in
// whole sessions (32- and 64-channel recorders), and stream, recorder information and time
// table replies laid out by hand. Each file is one selector byte (the connection's role and
// channels, as the fuzzer reads it) followed by the replies as a client receives them.
#pragma once

#include <string>

class CReplyCorpus
{
public:
    // Writes the seeds into dir (created when missing); false with error set on failure.
    static bool write(const std::string& dir, std::string* error);
};
