// Built-in cipher keys and their overrides in the shared settings file.
#include "CCipherKeys.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

namespace {

// Writes body to a config.ini and returns its path. The file is closed when f goes out of scope,
// so the caller reads the full text. EXPECT is used because ASSERT cannot return from a function
// that has a result.
QString writeIni(const QString& body)
{
    const QString path = TestEnvironment::makeTempDir("keys") + "/config.ini";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body.toUtf8());
    return path;
}

} // namespace

TEST(CipherKeys, DefaultsWithoutOverrides)
{
    // A null body means that no file is written at all, which differs from a file with an empty
    // group.
    const struct { const char* name; QString body; } cases[] = {
        {"no file", QString()},
        {"other groups only", "[APPNAME]\nOEM_CODE=210\n[CIPHER2]\nTEXT_KEY=0x1\n"},
        {"empty group", "[CIPHER]\n"},
    };
    for (const auto& c : cases) {
        const QString path = c.body.isNull() ? TestEnvironment::makeTempDir("keys") + "/missing.ini"
                                             : writeIni(c.body);
        const CCipherKeys keys = CCipherKeys::fromFile(path);
        EXPECT_EQ(keys.textKey(), 0x5E7A0C39u) << c.name;
        EXPECT_EQ(keys.textFallbackKey(), 0x7C4Bu) << c.name;
        EXPECT_EQ(keys.blowfishKey(), QByteArray::fromHex("5de8079a")) << c.name;
    }
    // The process's keys come from the settings file of the temporary home, which has none.
    EXPECT_EQ(CCipherKeys::settingsFilePath(), TestEnvironment::homeDir() + "/dravel/dravel_config.ini");
    EXPECT_EQ(CCipherKeys::instance().textKey(), 0x5E7A0C39u);
}

TEST(CipherKeys, OverridesAreRead)
{
    // Hex is read with or without 0x. The text key here has 48 bits, so it would be cut in a
    // 32-bit type, and the Blowfish key has seven bytes where the default has four.
    const CCipherKeys keys = CCipherKeys::fromFile(
        writeIni("[CIPHER]\nTEXT_KEY=0x11223344AABB\nTEXT_FALLBACK_KEY=beef\nBLOWFISH_KEY=00112233445566\n"));
    EXPECT_EQ(keys.textKey(), 0x11223344AABBull);
    EXPECT_EQ(keys.textFallbackKey(), 0xBEEFull);
    EXPECT_EQ(keys.blowfishKey(), QByteArray::fromHex("00112233445566"));
}

TEST(CipherKeys, UnreadableOverridesKeepTheDefaults)
{
    // The last value has 20 hex digits, or 80 bits, more than a 64-bit key can hold; it must be
    // refused, not cut.
    const char* const bad[] = {"", "zz", "0x", "12 34", "0x1g", "11223344556677889900"};
    for (const char* value : bad) {
        // arg() replaces both places marked %1, so both keys get the same bad value.
        const CCipherKeys keys = CCipherKeys::fromFile(
            writeIni(QString("[CIPHER]\nTEXT_KEY=%1\nTEXT_FALLBACK_KEY=%1\n").arg(value)));
        EXPECT_EQ(keys.textKey(), 0x5E7A0C39u) << value;
        EXPECT_EQ(keys.textFallbackKey(), 0x7C4Bu) << value;
    }
    // Too few bytes, an odd number of digits, foreign characters and a key of 73 bytes are all
    // refused. QByteArray::fromHex skips characters that are not hex digits, so by itself it would
    // make some key out of 5de8079x.
    const char* const badBytes[] = {"", "5de807", "5de8079", "5de8079x", "5d e8 07 9a",
                                    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
                                    "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f"
                                    "4041424344454647ff"};
    for (const char* value : badBytes) {
        const CCipherKeys keys = CCipherKeys::fromFile(writeIni(QString("[CIPHER]\nBLOWFISH_KEY=%1\n").arg(value)));
        EXPECT_EQ(keys.blowfishKey(), QByteArray::fromHex("5de8079a")) << value;
    }
}
