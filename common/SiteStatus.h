// Status codes and source kinds that sites and recorder connections hand to their owners'
// error callbacks (site id, channels, code, text, source kind, owner). Recorder, backup-file
// source, display grid and backup tool all read the same numbers, so they are named here once.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

namespace SiteStatus {

// Source kinds: who sent the notice.
constexpr int SOURCE_NETWORK = 1;
constexpr int SOURCE_FILE = 16; // a backup-file source

// Codes, one name each and one meaning each whichever source tells them. A network source reports
// 1 to 5, 10 and 12 for a link that is to be rebuilt.
constexpr int PUBLIC_INFO_REFUSED = 0; // the recorder refused its public information
constexpr int LINK_FIRST = 1;
constexpr int LINK_LAST = 5;
constexpr int BAD_PASSWORD = 6;  // wrong user name or password; a file's password did not match
constexpr int NO_PERMISSION = 7;
constexpr int USER_LIMIT = 8;    // the recorder has as many users as it takes
constexpr int LOGIN_FAILED = 9;  // any other refused login
constexpr int NETWORK_ERROR = 10;
constexpr int INDEX_MISSING = 11; // a file source found no usable day index
constexpr int LINK_DROPPED = 12;  // from a network source
constexpr int REOPEN_CHANNEL = 13; // a stream frame came before its header: reopen that channel
// The recorder's device information was refused or not readable, so no login was sent.
constexpr int DEVICE_INFO_REFUSED = 14;
constexpr int UNREADABLE = 15;    // from a file source: no frame of a data file could be read
// From a file site: the channels' recording has ended in the play direction, their last
// picture is shown.
constexpr int END_OF_DATA = 16;
constexpr int LAST = 16;

// The codes the recorder sends for a login it refused.
constexpr bool isLoginRefused(int code)
{
    return code == BAD_PASSWORD || code == NO_PERMISSION || code == LOGIN_FAILED;
}

// Codes after which a network site is replaced by a new one.
constexpr bool isLinkLost(int code)
{
    return (code >= LINK_FIRST && code <= LINK_LAST) || code == NETWORK_ERROR || code == LINK_DROPPED;
}

// A file site's notice names its channel in the text ("Ch.40"): the callback's mask holds only
// channels below 32.
inline std::string channelText(int channel)
{
    return "Ch." + std::to_string(channel);
}

// The channel a notice's text names, or -1.
inline int channelOfText(const char* text)
{
    if (!text || std::strncmp(text, "Ch.", 3) != 0)
        return -1;
    char* end = nullptr;
    const long channel = std::strtol(text + 3, &end, 10);
    return end != text + 3 && *end == '\0' && channel >= 0 && channel < 64 ? int(channel) : -1;
}

} // namespace SiteStatus
