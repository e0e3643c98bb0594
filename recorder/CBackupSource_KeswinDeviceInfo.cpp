// Reading of the device information text: KEY=value lines under a "[DEVICE_INFO]" line. It sets
// the recorder's capabilities, the 64-channel mode and the multi-sync version, then logs in.
#include "CBackupSource_Keswin.h"

#include <QStringList>

namespace {

// The text from position on, read as a decimal number; anything else reads as 0.
int numberFrom(const QString& line, int position)
{
    // The caller passes the key's length plus one, to step over the separator.
    // "VOD_MULTI_SYNC_VER=2" is read from 19, since the key has 18 characters. A line that ends
    // before the position gives an empty text and so 0.
    return line.mid(position).toInt();
}

bool endsTrue(const QString& line)
{
    return line.right(4) == QLatin1String("TRUE");
}

bool lastDigitSet(const QString& line)
{
    return line.right(1).toInt() != 0;
}

} // namespace

// Works on a copy of the stored capabilities and publishes it in one step, so deviceCapabilities()
// does not show a half-read text. Keys missing from this text keep the values of an earlier one.
void CBackupSource_Keswin::bypassParse(const QString& text)
{
    DEVICE_CAPABILITIES caps = deviceCapabilities();
    bool header = false;
    bool wide = false;

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The whole line has to match. Without this line the keys are still stored, but no login
        // is sent.
        if (line == QLatin1String("[DEVICE_INFO]"))
            header = true;

        if (line.startsWith(QLatin1String("DUAL_STREAM")))
            caps.dualStream = endsTrue(line);
        if (line.startsWith(QLatin1String("VOD_DUAL_STREAM")))
            caps.vodDualStream = endsTrue(line);
        if (line.startsWith(QLatin1String("VOD_EX_CTL")))
            caps.vodExCtl = endsTrue(line);
        if (line.startsWith(QLatin1String("VOD_SYNC")))
            caps.vodSync = endsTrue(line);
        if (line.startsWith(QLatin1String("VOD_MULTI_SYNC_VER")))
            caps.vodMultiSyncVer = numberFrom(line, 19);

        // From here on a line matches at most one key, because none of these prefixes begins
        // another. A new key that extends an existing one has to be tested before it.
        if (line.startsWith(QLatin1String("AUDIO_2WAY_VER"))) {
            caps.audio2WayVer = numberFrom(line, 15);
        } else if (line.startsWith(QLatin1String("CAM_MAX"))) {
            caps.camMax = numberFrom(line, 8);
            // CAM_MAX=32 stays with the narrow login layout; CAM_MAX=64 selects the wide one.
            if (caps.camMax > 32)
                wide = true;
        } else if (line.startsWith(QLatin1String("RECMODE"))) {
            const QStringList items = line.mid(12).split(QLatin1Char(','));
            // The table holds 64 channels; further items are ignored.
            for (int i = 0; i < items.size() && i < CHANNELS; ++i) {
                const QString& v = items[i];
                // Items are compared whole, so an unknown or empty code overwrites the channel's
                // mode with 0.
                caps.recMode[i] = v == QLatin1String("C")    ? 1
                                : v == QLatin1String("M")    ? 2
                                : v == QLatin1String("S")    ? 3
                                : v == QLatin1String("CM")   ? 4
                                : v == QLatin1String("CS")   ? 5
                                : v == QLatin1String("MS")   ? 6
                                                             : 0;
            }
            caps.hasRecMode = true;
        } else if (line.startsWith(QLatin1String("EMG_MODE"))) {
            caps.emgMode = lastDigitSet(line);
        } else if (line.startsWith(QLatin1String("DISK_FAIL"))) {
            caps.diskFail = lastDigitSet(line);
        } else if (line.startsWith(QLatin1String("VLOSS_CAM"))) {
            const QStringList items = line.mid(10).split(QLatin1Char(','));
            // An empty item keeps the channel's earlier value: "1,,1" sets channels 0 and 2 and
            // leaves channel 1 as it was.
            for (int i = 0; i < items.size() && i < CHANNELS; ++i)
                if (!items[i].isEmpty())
                    caps.vlossCam[i] = items[i].toInt();
            caps.hasVlossCam = true;
        } else if (line.startsWith(QLatin1String("SENSOR_"))) {
            caps.hasSensor = true;
        } else if (line.startsWith(QLatin1String("MOTION_BMCAM"))) {
            // This key carries the mask as one decimal number of at most 32 bits; MOTION_ARCAM
            // lists one item per channel. Both write motionMask, so the later line in the text
            // wins.
            caps.motionMask = line.mid(13).toUInt();
            caps.hasMotion = true;
        } else if (line.startsWith(QLatin1String("REC_ONOFF"))) {
            const QStringList items = line.mid(10).split(QLatin1Char(','));
            // Any item other than R, OFF or F leaves the channel's flag unchanged.
            for (int i = 0; i < items.size() && i < CHANNELS; ++i) {
                if (items[i] == QLatin1String("R"))
                    caps.recOnOff[i] = true;
                else if (items[i] == QLatin1String("OFF") || items[i] == QLatin1String("F"))
                    caps.recOnOff[i] = false;
            }
            caps.hasRecOnOff = true;
        } else if (line.startsWith(QLatin1String("MOTION_ARCAM"))) {
            const QStringList items = line.mid(13).split(QLatin1Char(','));
            uint64_t mask = 0;
            // Item i becomes bit i: "1,0,1" gives mask 5. The 64-bit one is needed because
            // shifting an int by 32 or more is undefined.
            for (int i = 0; i < items.size() && i < CHANNELS; ++i)
                if (items[i].toInt() == 1)
                    mask |= uint64_t(1) << i;
            caps.motionMask = mask;
            caps.hasMotion = true;
        }
    }

    {
        std::lock_guard<std::mutex> lock(m_capsLock);
        m_caps = caps;
    }
    m_multiSyncVer = caps.vodMultiSyncVer;
    // Has to be set before requestLogin() below, because handleLogin() picks the layout of the
    // answer by this mode.
    if (wide)
        m_mode64 = true; // never cleared

    // A text that arrives after the login only refreshes the capabilities; it must not start a
    // second login.
    if (m_loggedIn)
        return;
    if (header)
        requestLogin();
    else
        deviceInfoRefused("Error  Device information unreadable");
}
