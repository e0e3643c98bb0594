// SHA-256, the Base64 digest text, file seals and the XOR cipher.
#include "QHMAC.h"
#include "QXORCipher.h"
#include "TestEnvironment.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <vector>

namespace {

// Hashes the data in pieces of the given size, the last one possibly shorter, so a test can vary
// where the updates split. Empty data makes no update call at all and goes straight from start to
// finish.
QByteArray sha256(const QByteArray& data, int chunk)
{
    tag_t_sha256_ctx ctx;
    QHMAC::sha256_starts(&ctx);
    for (int at = 0; at < data.size(); at += chunk)
        QHMAC::sha256_update(&ctx, reinterpret_cast<const unsigned char*>(data.constData() + at),
                             unsigned(qMin(chunk, data.size() - at)));
    unsigned char digest[32];
    QHMAC::sha256_finish(&ctx, digest);
    return QByteArray(reinterpret_cast<const char*>(digest), 32);
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as empty, so callers check the size or content to notice it.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The results must not depend on how the input is split. Pieces of 63, 64 and 65 bytes fall just
// below, on and just above the 64-byte block. The 56-byte message leaves no room for the length
// field in its block, so padding needs a second one.
TEST(Digest, PublishedSha256Vectors)
{
    const struct { QByteArray data; const char* digest; } cases[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        for (int chunk : {1, 63, 64, 65, 102400})
            EXPECT_EQ(sha256(c.data, chunk).toHex(), QByteArray(c.digest)) << c.data.size() << " by " << chunk;
}

// Compares with Qt's own SHA-256 for lengths 0 to 199. That covers the steps from 55 to 56 and
// from 119 to 120 bytes, where padding spills into another block. ASSERT stops at the first wrong
// length instead of reporting all later ones.
TEST(Digest, EveryLengthAroundTheBlockAndPaddingEdges)
{
    QByteArray data;
    for (int n = 0; n < 200; ++n) {
        for (int chunk : {1, 7, 64})
            ASSERT_EQ(sha256(data, chunk), QCryptographicHash::hash(data, QCryptographicHash::Sha256))
                << n << " by " << chunk;
        // Appended after the check, so round n works on exactly n bytes.
        data.append(char(n * 37 + 11));
    }
}

// The size passed in must count the closing zero. For 32 bytes the text has (32 + 2) / 3 * 4 = 44
// characters, so 44 is refused with null and 45 is enough.
TEST(Digest, Base64TextNeedsRoomForTheZero)
{
    const unsigned char digest[32] = {};
    char out[64];
    EXPECT_EQ(QHMAC::base64_encode(out, 44, digest, 32), nullptr);
    // A known filler makes a write past the end visible: the zero belongs at index 44, and index
    // 45 must keep 0x7F.
    std::memset(out, 0x7F, sizeof(out));
    ASSERT_EQ(QHMAC::base64_encode(out, 45, digest, 32), out);
    EXPECT_EQ(std::strlen(out), 44u);
    // 32 bytes are ten groups of three plus two left over, which gives a single padding sign at
    // the end.
    EXPECT_EQ(out[43], '=');
    EXPECT_EQ(out[45], 0x7F);

    const struct { const char* data; int length; const char* text; } cases[] = {
        {"", 0, ""}, {"f", 1, "Zg=="}, {"fo", 2, "Zm8="}, {"foo", 3, "Zm9v"}, {"foob", 4, "Zm9vYg=="},
    };
    for (const auto& c : cases) {
        char buffer[16];
        // The buffer size given is the exact minimum: 4 bytes need 2 * 4 + 1 = 9, and empty input
        // needs 1 for the zero alone.
        ASSERT_EQ(QHMAC::base64_encode(buffer, (c.length + 2) / 3 * 4 + 1,
                                       reinterpret_cast<const unsigned char*>(c.data), c.length), buffer);
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(QHMAC::base64_encode(out, 64, digest, -1), nullptr);
    EXPECT_EQ(QHMAC::base64_encode(nullptr, 64, digest, 3), nullptr);
}

// Seals a file, checks it, changes it and checks again. The seal lies beside the .csv under the
// same name with .hmac, and holds the Base64 SHA-256 of the content in its first 44 bytes.
TEST(Digest, SealAndCheck)
{
    const QString dir = TestEnvironment::makeTempDir("seal");
    const struct { const char* name; QByteArray content; } cases[] = {
        {"empty", QByteArray()},
        {"small", "date,site,event\n20240101,lobby,motion\n"},
        {"larger than one read", QByteArray(250000, 'q') + "tail"},
    };
    for (const auto& c : cases) {
        const QString path = dir + "/" + c.name + ".csv";
        const QString seal = dir + "/" + c.name + ".hmac";
        writeFile(path, c.content);
        UCUtility::makeHMAC(path);
        const QByteArray stored = readFile(seal);
        // The seal has a fixed size: 44 characters of text and 87 zero bytes make 131.
        ASSERT_EQ(stored.size(), 131) << c.name;
        EXPECT_EQ(stored.left(44),
                  QCryptographicHash::hash(c.content, QCryptographicHash::Sha256).toBase64()) << c.name;
        EXPECT_EQ(stored.mid(44), QByteArray(87, '\0')) << c.name;
        EXPECT_TRUE(UCUtility::compareHMAC(path, seal)) << c.name;

        QByteArray changed = c.content;
        // An empty file has no byte to alter, so it grows by one. Otherwise a single bit in the
        // middle is flipped, the smallest change the seal has to notice.
        if (changed.isEmpty())
            changed = "x";
        else
            changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 1);
        writeFile(path, changed);
        EXPECT_FALSE(UCUtility::compareHMAC(path, seal)) << c.name;
    }
    // A literal digest of empty input, so this check does not lean on Qt's hash as the loop does.
    EXPECT_EQ(readFile(dir + "/empty.hmac").left(44), QByteArray("47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="));

    // Missing seal, missing file, a seal that is not one.
    writeFile(dir + "/plain.csv", "a,b\n");
    EXPECT_FALSE(UCUtility::compareHMAC(dir + "/plain.csv", dir + "/none.hmac"));
    // The seal from the loop exists, so the refusal can only come from the missing file.
    EXPECT_FALSE(UCUtility::compareHMAC(dir + "/none.csv", dir + "/small.hmac"));
    writeFile(dir + "/junk.hmac", QByteArray(400, 'z'));
    EXPECT_FALSE(UCUtility::compareHMAC(dir + "/plain.csv", dir + "/junk.hmac"));
    // A missing file is not sealed.
    UCUtility::makeHMAC(dir + "/none.csv");
    EXPECT_FALSE(QFileInfo::exists(dir + "/none.hmac"));
}

// A path without .csv gives no separate name for the seal, so sealing must leave the file's
// content alone.
TEST(Digest, PathWithoutCsvIsNotSealedOverItself)
{
    const QString path = TestEnvironment::makeTempDir("seal") + "/report.txt";
    writeFile(path, "keep me");
    UCUtility::makeHMAC(path);
    EXPECT_EQ(readFile(path), QByteArray("keep me"));
}

// XOR with zero bytes yields the key itself, so five zeros under the key abc show its repetition
// as abcab. Applying the key again restores the input.
TEST(XorCipher, RepeatsTheKeyAndUndoesItself)
{
    QXORCipher cipher(QString("abc"));
    const QByteArray out = cipher.encrypt(QByteArray(5, '\0'));
    EXPECT_EQ(out, QByteArray("abcab"));
    EXPECT_EQ(cipher.decrypt(out), QByteArray(5, '\0'));
    EXPECT_TRUE(cipher.encrypt(QByteArray()).isEmpty());

    // An empty byte array is ignored and the old key stays, whereas an empty QString further down
    // does clear it.
    cipher.setKey(QByteArray());
    EXPECT_EQ(cipher.key(), QByteArray("abc"));
    cipher.setKey(QByteArray("\x01", 1));
    // With key byte 1 the lowest bit flips: 0x41 becomes 0x40, the @ sign, and 0x42 becomes 0x43,
    // the letter C.
    EXPECT_EQ(cipher.encrypt("AB"), QByteArray("@C"));
    cipher.setKey(QString());
    EXPECT_TRUE(cipher.key().isEmpty());
    // Without a key the data passes through as it is.
    EXPECT_EQ(cipher.encrypt("unchanged"), QByteArray("unchanged"));
    // A text key is taken as UTF-8.
    cipher.setKey(QString::fromUtf8("\xc3\xa9"));
    EXPECT_EQ(cipher.key(), QByteArray("\xc3\xa9"));

    EXPECT_TRUE(UCUtility::xor_encode("anything").isEmpty());
    EXPECT_TRUE(UCUtility::xor_decode("anything").isEmpty());
}
