// The text cipher against cipher texts built independently from the format description (a small
// reference script: zlib level 9, CRC-16/X-25, chained XOR), never against its own output.
#include "CUtilCrypt.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <set>
#include <thread>
#include <vector>

namespace {

// The reference forms in EncryptionGivesTheReferenceForm hold for UCUtility::crypt_encode only
// while that wrapper enciphers under this same key. Its low byte, 0x39, is the part
// withZeroRandomByte needs.
constexpr quint64 kFirstKey = 0x5E7A0C39;
// UCUtility::crypt_decode turns to this key when the first one fails the checksum. The "secret"
// row of the reference table is made with it.
constexpr quint64 kFallbackKey = 0x7C4B;

QByteArray bytesOf(const char* base64) { return QByteArray::fromBase64(QByteArray(base64)); }

// Flipping the random byte r flips every chained byte after it by r as well, so a cipher text with
// random byte r maps onto the reference text made with r = 0 by XOR-ing the body with r.
QByteArray withZeroRandomByte(QByteArray cipher, quint64 key)
{
    // A text of fewer than three bytes has no random byte at index 2 to read, so it comes back
    // unchanged.
    if (cipher.size() < 3)
        return cipher;
    // The byte at index 2 is r XOR-ed with the low key byte, so a second XOR with that key byte
    // leaves r. With key byte 0x39, a stored 0x3E gives r = 0x07.
    const char r = char(cipher.at(2) ^ char(key & 0xFF));
    // Starting at 2 leaves version and flags alone, as they are not chained. The random byte
    // itself turns into the plain low key byte, just as in a reference text made with r = 0.
    for (int i = 2; i < cipher.size(); ++i)
        cipher[i] = char(cipher.at(i) ^ r);
    return cipher;
}

} // namespace

// Fixed texts show errors that a round trip hides: a mistake made the same way in encryption and
// decryption would cancel itself out. Two rows hold "admin1234" in different cipher texts, so
// decryption must cope with any random byte rather than expect zero.
TEST(TextCipher, DecryptsReferenceCipherTexts)
{
    const struct {
        const char* cipher;
        quint64 key;
        QByteArray plain;
    } cases[] = {
        {"AwI5NU8=", kFirstKey, QByteArray()},
        {"AwJjJ/PMqMWswsr0vdc=", kFirstKey, "admin1234"},
        {"AwI5famW8p/2mJCu540=", kFirstKey, "admin1234"},
        {"AwI5GxOmH5twwHmeVoBt9U0=", kFirstKey, QByteArray::fromHex("ebb984ebb080ebb288ed98b8")},
        {"AwM5/n8hISG3zyxrXUkHG2dvVqqsy6Y=", kFirstKey, QByteArray("abc").repeated(50)},
        {"AwM++XgmJiawyCtsWk4AHGBoUa2rzKE=", kFirstKey, QByteArray("abc").repeated(50)},
        {"AwI5gAo7XjNsXlZq", kFirstKey, "oem_210"},
        {"AwLxSMLzlvuklp6i", kFirstKey, "oem_210"},
        {"AwCGPbaLU7f+B2D=", kFallbackKey, "secret"},
        // SHA-1 field, no integrity field, both integrity bits (only the checksum is read).
        {"AwQwlhiAnUGEbPch5WVqURk11XekufSc+ZXAow==", kFirstKey, "hello"},
        {"AwAwVEt5FXo=", kFirstKey, "hello"},
        {"AwYwCM/5nPCc8w==", kFirstKey, "hello"},
        // Compressed with SHA-1, compressed without integrity, compressed empty text.
        {"AwU4LyGrsjSPirG3x/hVLd/M/lfc+IyMjIwjV/firuSqtvP3jSNfZgs=", kFirstKey, QByteArray("abc").repeated(50)},
        {"AwE4NE4Qhv4kbxpcaCpWXl6u697J", kFirstKey, QByteArray("abc").repeated(50)},
        {"AwM48eG/v7+/xyQrUQ8PDw4=", kFirstKey, QByteArray()},
        // A key of value 0 is a key like any other.
        {"AwIEZtyszb7N", 0, "pass"},
        {"AwI5mu3SsLDTtw==", kFirstKey, QByteArray("ab\0cd", 5)},
    };
    // A new object for each row keeps an error left by one row from showing up in the next. The
    // wrapper knows only the two constants above, so the row with key 0 must come back empty from
    // crypt_decode although the class itself reads it.
    for (const auto& c : cases) {
        CUtilCrypt crypt(c.key);
        EXPECT_EQ(crypt.decryptToByteArray(QString::fromLatin1(c.cipher)), c.plain) << c.cipher;
        // An empty result alone proves nothing, since empty plain texts and failures both return
        // one. Only the error code tells them apart.
        EXPECT_EQ(crypt.lastError(), CUtilCrypt::ErrorNoError) << c.cipher;
        // The byte form gives the same, and the text form reads the bytes as UTF-8.
        EXPECT_EQ(crypt.decryptToByteArray(bytesOf(c.cipher)), c.plain) << c.cipher;
        EXPECT_EQ(crypt.decryptToString(QString::fromLatin1(c.cipher)),
                  QString::fromUtf8(c.plain.constData(), c.plain.size())) << c.cipher;
        // Both keys are tried by the wrapper.
        EXPECT_EQ(UCUtility::crypt_decode(QString::fromLatin1(c.cipher)),
                  c.key == 0 ? QString() : QString::fromUtf8(c.plain.constData(), c.plain.size())) << c.cipher;
    }
}

// Output differs from call to call because of the random byte, so it cannot be compared directly.
// Each result is first mapped to the form with r = 0 and then compared with the fixed text.
TEST(TextCipher, EncryptionGivesTheReferenceForm)
{
    // Flag 0x02 stands for the two-byte checksum and 0x01 for compression. Only the 150 bytes of
    // repeated "abc" shrink when compressed, so that row alone expects 0x03.
    const struct {
        QString plain;
        const char* referenceWithZeroRandomByte;
        int flags;
    } cases[] = {
        {QString(), "AwI5NU8=", 0x02},
        {"admin1234", "AwI5famW8p/2mJCu540=", 0x02},
        {QString::fromUtf8("\xeb\xb9\x84\xeb\xb0\x80\xeb\xb2\x88\xed\x98\xb8"), "AwI5GxOmH5twwHmeVoBt9U0=", 0x02},
        {QString("abc").repeated(50), "AwM5/n8hISG3zyxrXUkHG2dvVqqsy6Y=", 0x03},
        {"oem_210", "AwI5gAo7XjNsXlZq", 0x02},
    };
    for (const auto& c : cases) {
        const QString text = UCUtility::crypt_encode(c.plain);
        // Plain Base64 with padding, no line breaks, in Latin-1.
        EXPECT_EQ(text.size() % 4, 0) << text.toStdString();
        EXPECT_FALSE(text.contains('\n'));
        const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
        // This has to stop the test, because the next lines read bytes 0 and 1 and would run past
        // the end of a shorter array.
        ASSERT_GE(bytes.size(), 3);
        EXPECT_EQ(bytes.at(0), 3);
        EXPECT_EQ(int(quint8(bytes.at(1))), c.flags) << text.toStdString();
        // Going back to Base64 makes a mismatch readable in the test output and directly
        // comparable with the table.
        EXPECT_EQ(QString::fromLatin1(withZeroRandomByte(bytes, kFirstKey).toBase64()),
                  QString::fromLatin1(c.referenceWithZeroRandomByte)) << c.plain.toStdString();
    }
    // The empty text is 5 bytes: version, flags, random byte, checksum.
    EXPECT_EQ(UCUtility::crypt_encode(QString()).size(), 8);
}

TEST(TextCipher, RandomByteVariesTheCipherText)
{
    std::set<QString> seen;
    for (int i = 0; i < 32; ++i) {
        const QString text = UCUtility::crypt_encode("same text");
        EXPECT_EQ(UCUtility::crypt_decode(text), "same text");
        seen.insert(text);
    }
    // Only two different texts are asked for, because 32 draws from 256 possible bytes will often
    // contain repeats. All 32 being equal is practically impossible with an evenly spread byte.
    EXPECT_GT(seen.size(), 1u);
}

// The expected flags, field size and total length are worked out here from the modes and the plain
// text. A change of layout therefore fails even if both directions still agree with each other.
TEST(TextCipher, EveryModeCombinationRoundTrips)
{
    // Empty and very short texts do not gain from compression, while the 400 digits and the 300
    // zero bytes do. The zero bytes also show that lengths are not taken from a terminator.
    const QByteArray plains[] = {QByteArray(), "x", "p@ss w0rd", QByteArray("0123456789").repeated(40),
                                 QByteArray(300, '\0')};
    // Mode 0 decides by size, 1 compresses and 2 does not. The unknown value 7 must behave like 2.
    for (int compression : {0, 1, 2, 7}) {
        // Mode 1 adds a two-byte checksum and mode 2 a 20-byte SHA-1 field. Mode 0 and the unknown
        // value 5 add nothing.
        for (int integrity : {0, 1, 2, 5}) {
            for (const QByteArray& plain : plains) {
                CUtilCrypt crypt(kFirstKey);
                crypt.setCompressionMode(compression);
                crypt.setIntegrityProtectionMode(integrity);
                const QByteArray cipher = crypt.encryptToByteArray(plain);
                ASSERT_EQ(crypt.lastError(), CUtilCrypt::ErrorNoError);
                const int flags = quint8(cipher.at(1));
                // Automatic mode compresses only if the result is strictly smaller, counting the
                // four length bytes qCompress puts in front. The single byte "x" would grow, so it
                // stays as it is.
                const bool compressed = compression == 1
                    || (compression == 0 && qCompress(plain, 9).size() < plain.size());
                EXPECT_EQ(flags & 0x01, compressed ? 0x01 : 0) << compression << " " << integrity;
                EXPECT_EQ(flags & 0x06, integrity == 1 ? 0x02 : integrity == 2 ? 0x04 : 0);
                const int field = integrity == 1 ? 2 : integrity == 2 ? 20 : 0;
                const int payload = compressed ? qCompress(plain, 9).size() : plain.size();
                // Three bytes of version, flags and random byte come first, then the integrity
                // field, then the payload. "p@ss w0rd" uncompressed with a checksum takes 3 + 2 +
                // 9 = 14 bytes.
                EXPECT_EQ(cipher.size(), 3 + field + payload);

                // No modes are set on the reader, so it has to learn compression and integrity
                // from the flags byte alone.
                CUtilCrypt reader(kFirstKey);
                EXPECT_EQ(reader.decryptToByteArray(cipher), plain) << compression << " " << integrity;
                EXPECT_EQ(reader.lastError(), CUtilCrypt::ErrorNoError);
            }
        }
    }
}

TEST(TextCipher, BrokenCipherTextsGiveEmptyAndAnError)
{
    // In "not Base64 at all" the space and the exclamation mark are dropped, and the letters left
    // decode to a first byte of 133 instead of 3. The "wrong key" text is the one that reads as
    // "pass" under key 0. A compressed payload of 3 bytes cannot even hold the four-byte length
    // that qCompress writes first.
    const struct {
        const char* name;
        const char* cipher;
        int error;
    } cases[] = {
        {"version 4", "BAIwCM/5nPCc8w==", CUtilCrypt::ErrorUnknownVersion},
        {"not Base64 at all", "hello world!", CUtilCrypt::ErrorUnknownVersion},
        {"truncated", "AwI5famW8p/2mJCu", CUtilCrypt::ErrorIntegrityFailed},
        {"truncated to the random byte", "AwI5", CUtilCrypt::ErrorIntegrityFailed},
        {"wrong key", "AwIEZtyszb7N", CUtilCrypt::ErrorIntegrityFailed},
        {"claims 2 GiB", "AwM43vLTLNMsVLcQajQ0TU00", CUtilCrypt::ErrorBadPayload},
        {"inflates past its claim",
         "AwM4mKD+/v70jG+ONVpbW1tboAyDkv/y/V1kaBJMTExMTHV5A11dXV1dZGgSTExMTEx1eQNdXV1dXWRoEkxMTExMdXkDXV1dXV1k"
         "aBJMTExMTHV5A11dXV1dZGgSTExMTEx1eQNdXV1dXWRoEkxMTExMdXkDXV1dXV3kv8YesbGw",
         CUtilCrypt::ErrorBadPayload},
        {"inflates short of its claim", "AwM4IMeZmZpyCunOeuzD6ejo11IqRQ==", CUtilCrypt::ErrorBadPayload},
        {"not a zlib stream", "AwM46MiWlpaTkqmm2IOF", CUtilCrypt::ErrorBadPayload},
        {"compressed payload of 3 bytes", "AwM4pb7g4OU=", CUtilCrypt::ErrorBadPayload},
    };
    for (const auto& c : cases) {
        CUtilCrypt crypt(kFirstKey);
        EXPECT_TRUE(crypt.decryptToByteArray(QString::fromLatin1(c.cipher)).isEmpty()) << c.name;
        EXPECT_EQ(crypt.lastError(), c.error) << c.name;
        // After a checksum failure the wrapper also tries the fallback key, so these texts must
        // fail under both keys.
        EXPECT_TRUE(UCUtility::crypt_decode(QString::fromLatin1(c.cipher)).isEmpty()) << c.name;
    }
}

// In a chained XOR one changed cipher byte alters the decoded byte at its place and the one after
// it. Within the data that is a burst of at most 16 bits, which a 16-bit CRC detects.
TEST(TextCipher, EveryDamagedByteIsCaught)
{
    const QByteArray good = bytesOf("AwI5famW8p/2mJCu540=");
    // Version and flags are left out because damage there leads elsewhere: another version gives
    // ErrorUnknownVersion, and other flags change how the rest is read.
    for (int i = 2; i < good.size(); ++i) {
        for (char delta : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray bad = good;
            bad[i] = char(bad.at(i) ^ delta);
            CUtilCrypt crypt(kFirstKey);
            EXPECT_TRUE(crypt.decryptToByteArray(bad).isEmpty()) << i;
            EXPECT_EQ(crypt.lastError(), CUtilCrypt::ErrorIntegrityFailed) << i;
        }
    }
}

TEST(TextCipher, ShortTextsLeaveTheLastErrorAlone)
{
    CUtilCrypt crypt(kFirstKey);
    // This plants an error that is neither "no error" nor a checksum failure, so both a reset and
    // a newly set code would be noticed below.
    crypt.decryptToByteArray(QString("BAIwCM/5nPCc8w=="));
    ASSERT_EQ(crypt.lastError(), CUtilCrypt::ErrorUnknownVersion);
    // These decode to zero, two, one and zero bytes, all below the three-byte minimum. They return
    // empty without touching lastError, so a caller who reads the error afterwards sees that of an
    // earlier call.
    for (const char* shortText : {"", "AwI=", "Aw==", "****"}) {
        EXPECT_TRUE(crypt.decryptToByteArray(QString(shortText)).isEmpty()) << shortText;
        EXPECT_EQ(crypt.lastError(), CUtilCrypt::ErrorUnknownVersion) << shortText;
    }
}

TEST(TextCipher, NoKeyRefusesBothWays)
{
    // An object built without a key differs from one built with key 0, which decrypts normally in
    // the reference table.
    CUtilCrypt crypt;
    EXPECT_FALSE(crypt.hasKey());
    EXPECT_TRUE(crypt.encryptToString(QString("text")).isEmpty());
    EXPECT_EQ(crypt.lastError(), CUtilCrypt::ErrorNoKeySet);
    // The failure on this object must not leak into the next one, which has to report its own
    // missing key.
    CUtilCrypt other(kFirstKey);
    other.decryptToByteArray(QString("BAIwCM/5nPCc8w=="));
    CUtilCrypt none;
    EXPECT_TRUE(none.decryptToString(QString("AwI5famW8p/2mJCu540=")).isEmpty());
    EXPECT_EQ(none.lastError(), CUtilCrypt::ErrorNoKeySet);
}

// The form check agrees with two conditions: at least three decoded bytes, and a first byte of 3.
// Neither key nor checksum takes part, so true does not mean that the text will decrypt.
TEST(TextCipher, FormCheck)
{
    const struct {
        const char* text;
        bool enciphered;
    } cases[] = {
        {"", false},
        {"AwI5NU8=", true},
        {"AwI5famW8p/2mJCu540=", true},
        {"AwI5famW8p/2mJCu540", true},     // damaged but still of the form
        {"AwIEZtyszb7N", true},             // under another key
        {"AwI=", false},
        {"Aw==", false},
        {"BAIwCM/5nPCc8w==", false},
        {"admin", false},
        {"password", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UCUtility::is_crypt_decode(c.text), c.enciphered) << c.text;
        CUtilCrypt crypt(kFirstKey);
        EXPECT_EQ(crypt.isDecryptToString(QString(c.text)), c.enciphered) << c.text;
        EXPECT_EQ(crypt.isDecryptToByteArray(bytesOf(c.text)), c.enciphered) << c.text;
        // Checking the form must not record an error, even for the rows that are refused.
        EXPECT_EQ(crypt.lastError(), CUtilCrypt::ErrorNoError);
    }
}

TEST(TextCipher, FallbackKeyIsTriedOnlyAfterAChecksumFailure)
{
    CUtilCrypt first(kFirstKey);
    EXPECT_TRUE(first.decryptToString(QString("AwCGPbaLU7f+B2D=")).isEmpty());
    EXPECT_EQ(first.lastError(), CUtilCrypt::ErrorIntegrityFailed);
    EXPECT_EQ(UCUtility::crypt_decode("AwCGPbaLU7f+B2D="), "secret");
    // Without an integrity field a wrong key cannot be noticed: the fallback is never tried.
    CUtilCrypt fallback(kFallbackKey);
    // With no field to verify, decryption under the first key yields wrong text but reports no
    // error, and the wrapper returns that text.
    fallback.setIntegrityProtectionMode(CUtilCrypt::ProtectionNone);
    const QString unchecked = fallback.encryptToString(QString("secret"));
    EXPECT_NE(UCUtility::crypt_decode(unchecked), "secret");
}

TEST(TextCipher, DecodeIntoFieldCutsAtWholeCharacters)
{
    // The field holds 127 bytes and a terminating zero. In the row with 126 bytes of 'y' the next
    // character needs at least two bytes where one is left, so it is dropped and the field ends at
    // 126. A text that cannot be decoded leaves an empty string in the field.
    const struct {
        const char* name;
        const char* cipher;
        QByteArray expected;
    } cases[] = {
        {"empty", "AwI5NU8=", QByteArray()},
        {"fits", "AwI5GxOmH5twwHmeVoBt9U0=", QByteArray::fromHex("ebb984ebb080ebb288ed98b8")},
        {"127 bytes fill the field", "AwI5HisPdQ91D0w6Oh5kHmQeXSsrD3UPdQ9MOjoeZB5kHl0rKw91D3UPTDo6HmQeZB5dKysPdQ91D0w6Oh5kHmQeXSsrD3UPdQ9MOjoeZB5kHl0rKw91D3UPTDo6HmQeZB5dKysPdQ91D0w6Oh5kHmQeXSsrD3UPdQ9MOjoeZB5kHl0r",
         QByteArray(127, 'z')},
        {"128 bytes are cut", "AwI5o6SA+oD6gMO1tZHrkeuR0qSkgPqA+oDDtbWR65HrkdKkpID6gPqAw7W1keuR65HSpKSA+oD6gMO1tZHrkeuR0qSkgPqA+oDDtbWR65HrkdKkpID6gPqAw7W1keuR65HSpKSA+oD6gMO1tZHrkeuR0qSkgPqA+oDDtbWR65HrkdKkpA==",
         QByteArray(127, 'z')},
        {"200 bytes are cut", "AwI52pG3z7fPt/aCgKbept6m55ORt8+3z7f2goCm3qbepueTkbfPt8+39oKApt6m3qbnk5G3z7fPt/aCgKbept6m55ORt8+3z7f2goCm3qbepueTkbfPt8+39oKApt6m3qbnk5G3z7fPt/aCgKbept6m55ORt8+3z7f2goCm3qbepueTkbfPt8+39oKApt6m3qbnk5G3z7fPt/aCgKbept6m55ORt8+3z7f2goCm3qbepueTkbfPt8+39oKApt6m3qbnk5G3z7fPt/aCgA==",
         QByteArray(127, 'x')},
        {"a character across the end is dropped whole", "AwI5js3qk+qT6qrf3PuC+4L7u87N6pPqk+qq39z7gvuC+7vOzeqT6pPqqt/c+4L7gvu7zs3qk+qT6qrf3PuC+4L7u87N6pPqk+qq39z7gvuC+7vOzeqT6pPqqt/c+4L7gvu7zs3qk+qT6qrf3PuC+4L7u87N6pPqk+qq39z7gvuC+7tatXc=",
         QByteArray(126, 'y')},
        {"broken", "BAIwCM/5nPCc8w==", QByteArray()},
    };
    for (const auto& c : cases) {
        // A guard zone behind the field shows any write past it.
        std::vector<char> buffer(UCUtility::CRYPT_FIELD_SIZE + 64, char(0x7F));
        const QString plain = UCUtility::crypt_decode(QString::fromLatin1(c.cipher), buffer.data());
        EXPECT_EQ(QByteArray(buffer.data()), c.expected) << c.name;
        for (size_t i = UCUtility::CRYPT_FIELD_SIZE; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], char(0x7F)) << c.name << " wrote past the field at " << i;
        // The returned text is not cut.
        EXPECT_TRUE(plain.toUtf8().startsWith(c.expected)) << c.name;
    }
    // A null field is allowed and means that only the returned text is wanted.
    EXPECT_EQ(UCUtility::crypt_decode(QString("AwI5famW8p/2mJCu540="), nullptr), "admin1234");
    // Zero bytes inside a value are kept in the returned text; the field ends at the first.
    char field[UCUtility::CRYPT_FIELD_SIZE];
    EXPECT_EQ(UCUtility::crypt_decode(QString("AwI5mu3SsLDTtw=="), field), QString::fromUtf8("ab\0cd", 5));
    EXPECT_STREQ(field, "ab");
}

TEST(TextCipher, WrappersWorkFromManyThreads)
{
    std::vector<std::thread> threads;
    // The slots exist before any thread starts and each thread writes only its own, so neither a
    // lock nor a reallocation is involved.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The vector
        // can be taken by reference, as it outlives the joined threads.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 100; ++i) {
                const QString plain = QString("user%1-%2").arg(t).arg(i);
                if (UCUtility::crypt_decode(UCUtility::crypt_encode(plain)) != plain)
                    ++failures[size_t(t)];
                // Padding to 32 bytes gives four whole Blowfish blocks of 8, so the decoded bytes
                // can be compared without thinking about a partial block.
                const QByteArray field = plain.toUtf8().leftJustified(32, '\0');
                if (UCUtility::blowfish_decode(UCUtility::blowfish_encode(field)) != field)
                    ++failures[size_t(t)];
            }
        });
    }
    // The counters may be read only after all threads are joined. Before that, the reads would
    // race with the increments.
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}
