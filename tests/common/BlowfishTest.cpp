// Blowfish against the published test vectors, and the built-in key against vectors computed by
// an independent reference written from the algorithm.
#include "QBlowfish.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// Pins the cipher at two levels: QBlowfish with a key given by the test, and the encode and decode
// functions of UCUtility with the built-in key. Data is handled in independent eight-byte blocks,
// and a short last block is filled with zeros. Keys are filled with zeros to a multiple of four
// bytes, and keys below four bytes are refused. These choices shape the output, so changing one
// makes existing cipher texts unreadable where it applies.
QByteArray hex(const char* digits) { return QByteArray::fromHex(digits); }

} // namespace

TEST(Blowfish, PublishedEightByteKeyVectors)
{
    // Eric Young's set: key, plain text, cipher text.
    const char* const cases[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
        {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
        {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
        {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
        {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
        {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    for (const auto& c : cases) {
        const QBlowfish cipher(hex(c[0]));
        ASSERT_TRUE(cipher.isValid());
        // toHex gives lower-case digits, while the table is in upper case.
        EXPECT_EQ(cipher.encrypt(hex(c[1])).toHex().toUpper(), QByteArray(c[2])) << c[0];
        EXPECT_EQ(cipher.decrypt(hex(c[2])).toHex().toUpper(), QByteArray(c[1])) << c[0];
    }
}

TEST(Blowfish, PublishedKeysOfFourToTwentyFourBytes)
{
    // The cases use the beginning of this one key: length 4 gives F0E1D2C3. The lengths are
    // multiples of four, so no zero fill takes part.
    const QByteArray key = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const struct { int length; const char* cipher; } cases[] = {
        {4, "BE1E639408640F05"}, {8, "E87A244E2CC85E82"}, {12, "9409DA87A90F6BF2"},
        {16, "93142887EE3BE15C"}, {20, "10851C0E3858DA9F"}, {24, "05044B62FA52D080"},
    };
    for (const auto& c : cases) {
        const QBlowfish cipher(key.left(c.length));
        EXPECT_EQ(cipher.encrypt(hex("FEDCBA9876543210")).toHex().toUpper(), QByteArray(c.cipher)) << c.length;
        EXPECT_EQ(cipher.decrypt(hex(c.cipher)), hex("FEDCBA9876543210")) << c.length;
    }
    // A text key gives its Latin-1 bytes.
    const QBlowfish text(QString::fromLatin1("\xF0\xE1\xD2\xC3"));
    // Equals the 4-byte row above because each character becomes one byte. UTF-8 would turn these
    // four characters into eight bytes and so into another key.
    EXPECT_EQ(text.encrypt(hex("FEDCBA9876543210")).toHex().toUpper(), QByteArray("BE1E639408640F05"));
}

TEST(Blowfish, KeysOfOtherLengthsAreZeroFilledNotWrapped)
{
    const QByteArray plain = hex("FEDCBA9876543210");
    // The fill completes the last four-byte word: 5 bytes become 8, 7 become 8 and 10 become 12.
    // For the first key the second word is B4000000, where wrapping would give B4F0E1D2.
    const struct { const char* key; const char* equivalent; } cases[] = {
        {"F0E1D2C3B4", "F0E1D2C3B4000000"},
        {"F0E1D2C3B4A596", "F0E1D2C3B4A59600"},
        {"0102030405060708090A", "0102030405060708090A0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QBlowfish(hex(c.key)).encrypt(plain), QBlowfish(hex(c.equivalent)).encrypt(plain)) << c.key;
    // The published schedule wraps the key; this one does not, so a 5-byte key differs from it.
    EXPECT_NE(QBlowfish(hex("F0E1D2C3B4")).encrypt(plain).toHex().toUpper(), QByteArray("B39E44481BDB1E6E"));
}

TEST(Blowfish, KeysShorterThanFourBytesAreRefused)
{
    for (const char* key : {"", "F0", "F0E1", "F0E1D2"}) {
        QBlowfish cipher(hex(key));
        EXPECT_FALSE(cipher.isValid()) << key;
        // A refused key gives empty output, never the plain text, so callers can notice it by
        // isValid or by the empty result.
        EXPECT_TRUE(cipher.encrypt(QByteArray(8, 'a')).isEmpty()) << key;
        EXPECT_TRUE(cipher.decrypt(QByteArray(8, 'a')).isEmpty()) << key;
    }
    // Re-keying starts from the published tables, so it equals a fresh cipher; a refused key
    // afterwards leaves nothing half-keyed.
    QBlowfish cipher(hex("0000000000000000"));
    cipher.calcSubKey(hex("FEDCBA9876543210"));
    // The same key and plain text stand in the published table above, with this result.
    EXPECT_EQ(cipher.encrypt(hex("0123456789ABCDEF")).toHex().toUpper(), QByteArray("0ACEAB0FC6A0A28D"));
    // The refused key also ends the use of the former valid one; the cipher does not go on with
    // it.
    cipher.calcSubKey(hex("0102"));
    EXPECT_FALSE(cipher.isValid());
    EXPECT_TRUE(cipher.encrypt(hex("0123456789ABCDEF")).isEmpty());
}

TEST(Blowfish, BuiltInKeyVectors)
{
    // The fill shows in the results: "1234" takes one block, and the other three are the cipher of
    // eight zero bytes, as in the last row. In the third row blocks one and three are both
    // "01234567" and encipher alike, while "89ABCDEF" and "89abcdef" differ.
    const struct { QByteArray plain; const char* cipher; } cases[] = {
        {QByteArray("1234").leftJustified(32, '\0'),
         "4c73e2616f9b7d0cf4ca7891a7373ac5f4ca7891a7373ac5f4ca7891a7373ac5"},
        {QByteArray("Admin#2024").leftJustified(32, '\0'),
         "9b9422eed11182ce139971ec52657004f4ca7891a7373ac5f4ca7891a7373ac5"},
        {QByteArray("0123456789ABCDEF0123456789abcdef"),
         "ac2baf407aeb786feeab399f0982aafcac2baf407aeb786f23fe42bba81f9114"},
        {QByteArray(8, '\0'), "f4ca7891a7373ac5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UCUtility::blowfish_encode(c.plain).toHex(), QByteArray(c.cipher)) << c.plain.constData();
        // Decoding keeps the zero fill, so the comparison is with the filled text and not with the
        // bare word.
        EXPECT_EQ(UCUtility::blowfish_decode(hex(c.cipher)), c.plain) << c.plain.constData();
    }
}

TEST(Blowfish, WholeBlocksWithZeroFill)
{
    // Empty input stays empty; no block of fill is added.
    EXPECT_TRUE(UCUtility::blowfish_encode(QByteArray()).isEmpty());
    EXPECT_TRUE(UCUtility::blowfish_decode(QByteArray()).isEmpty());

    // One byte becomes a zero-filled block.
    const QByteArray one = UCUtility::blowfish_encode("A");
    EXPECT_EQ(one.toHex(), QByteArray("19d87f30b338e3ed"));
    // The original length is not stored: the result has 8 bytes for an input of one, and the
    // caller has to drop the zeros.
    EXPECT_EQ(UCUtility::blowfish_decode(one), QByteArray("A").leftJustified(8, '\0'));

    // Deciphering 12 bytes reads the last 4 as a zero-filled block and gives 16.
    const QByteArray twelve = hex("f4ca7891a7373ac5f4ca7891");
    const QByteArray out = UCUtility::blowfish_decode(twelve);
    // Checked first, because left and mid would quietly give shorter pieces of a shorter result.
    ASSERT_EQ(out.size(), 16);
    EXPECT_EQ(out.left(8), QByteArray(8, '\0'));
    // The tail f4ca7891 is read as f4ca789100000000, a different cipher block from the full one,
    // so it does not give zeros again.
    EXPECT_EQ(out.mid(8), UCUtility::blowfish_decode(hex("f4ca789100000000")));

    // No chaining: equal blocks give equal cipher blocks.
    const QByteArray two = UCUtility::blowfish_encode(QByteArray("8 bytes!").repeated(2));
    // "8 bytes!" fills exactly one block, so the repeated text has no fill. A chained mode would
    // make the halves differ.
    EXPECT_EQ(two.left(8), two.mid(8));
}

TEST(Blowfish, WordsOutsideTheDataReadAsZero)
{
    const QByteArray data = hex("0102030405");
    // Four bytes are read from pos with the first one highest; position 2 finds 03 04 05 and adds
    // a zero. The huge positions guard the bounds check against 32-bit overflow: 0xFFFFFFFC plus 4
    // wraps to 0, and 0xFFFFFFFF plus 1 would land on the first data byte.
    const struct { quint32 pos; quint32 word; } cases[] = {
        {0, 0x01020304}, {1, 0x02030405}, {2, 0x03040500}, {4, 0x05000000}, {5, 0}, {1000, 0},
        {0xFFFFFFFB, 0}, {0xFFFFFFFC, 0}, {0xFFFFFFFF, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QBlowfish::get32Batch(data, c.pos), c.word) << c.pos;
    // The way back uses the same byte order, left word first, so a block split into words and
    // joined again is unchanged.
    EXPECT_EQ(QBlowfish::convertToChar(0x01020304, 0xA0B0C0D0), hex("01020304A0B0C0D0"));
}
