// Reading the branding file beside the executable: codes, the missing and corrupt cases, and
// the lenient reading that the site database manager uses.
#include "BrandingFileFixture.h"

#include "CConfiguration.h"
#include "CUtilCrypt.h"
#include "SettingsGuard.h"
#include "UCUtility.h"

#include <QCoreApplication>

namespace {

using Status = CBrandingFile::Status;
using Mode = CBrandingFile::Mode;

// The cipher text is base64, as damaged() relies on, so toLatin1 loses no character.
QByteArray enciphered(const QString& plain) { return UCUtility::crypt_encode(plain).toLatin1(); }

// A checksummed cipher text with one body byte changed.
QByteArray damaged(const QString& plain)
{
    // The text is decoded first so that the change hits a cipher byte and the result is still
    // well-formed base64. A change to the text itself could fail in the decoding and never reach
    // the checksum.
    QByteArray bytes = QByteArray::fromBase64(enciphered(plain));
    // XOR with a value other than zero changes the byte whatever it was. The last byte is part of
    // the enciphered body, so the leading bytes stay as they were.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5a);
    return bytes.toBase64();
}

} // namespace

TEST_F(BrandingFileTest, LivesBesideTheExecutable)
{
    EXPECT_EQ(CBrandingFile::defaultPath(), QCoreApplication::applicationDirPath() + "/ostrel.dat");
}

TEST_F(BrandingFileTest, EveryCodeOfTheTableGivesItsProfile)
{
    // Codes that share a profile are listed one by one: 200 and 250 both give vorn, while 210
    // between them has its own, vorn_lumis. Codes without a profile, such as 999 and -5, fall to
    // standard.
    const struct { int code; const char* profile; } cases[] = {
        {0, "standard"}, {5, "standard"}, {10, "standard"}, {15, "standard"}, {20, "standard"},
        {40, "standard"}, {41, "standard"}, {50, "standard"}, {90, "standard"}, {91, "standard"},
        {100, "ruvi"}, {200, "vorn"}, {210, "vorn_lumis"}, {250, "vorn"}, {300, "ferrox"},
        {350, "ferrox"}, {810, "tarn"}, {820, "plovar"}, {830, "nimbrel"}, {840, "solvane"},
        {850, "zelt"}, {860, "tovak"}, {999, "standard"}, {-5, "standard"},
    };
    for (const auto& t : cases) {
        writeBrandingFile(enciphered(QString("oem_%1").arg(t.code)));
        // The two modes may differ only on faulty files, so a well-formed one must give the same
        // code in both.
        for (Mode mode : {Mode::StartUp, Mode::Lenient}) {
            const CBrandingFile::Result r = CBrandingFile::read(mode);
            ASSERT_EQ(r.status, Status::Ok) << t.code;
            EXPECT_EQ(r.code, t.code);
            EXPECT_EQ(configuration.getOEMString(r.code), t.profile) << t.code;
        }
    }
}

TEST_F(BrandingFileTest, ProfileKeysAreFoundBySubstring)
{
    // A key may match anywhere in the profile name: for 210 the name is vorn_lumis, so vorn is
    // found at 0 and lumis at 5. Case counts, which is why Vorn misses.
    const struct { int code; const char* key; bool hit; } cases[] = {
        {200, "vorn", true}, {210, "vorn", true}, {250, "vorn", true}, {210, "lumis", true},
        {200, "lumis", false}, {840, "vorn", false}, {840, "solvane", true}, {0, "tarn", false},
        {810, "tarn", true}, {820, "plovar", true}, {210, "Vorn", false},
    };
    SettingsGuard settings;
    // configuration is shared by the whole process, so oemCode is put under the guard before the
    // loop overwrites it.
    settings.keep(configuration.oemCode);
    for (const auto& t : cases) {
        writeBrandingFile(enciphered(QString("oem_%1").arg(t.code)));
        // getOEMString(-1) takes its code from here, so the value read from the file has to be
        // stored before the lookup.
        configuration.oemCode = CBrandingFile::read().code;
        EXPECT_EQ(configuration.getOEMString(-1).indexOf(t.key, 0, Qt::CaseSensitive) != -1, t.hit)
            << t.code << " " << t.key;
    }
}

TEST_F(BrandingFileTest, PlainTextsOfOtherShapesStillGiveACode)
{
    // Each "oem_" is dropped wherever it stands, and the rest is read as a number: oem_8oem_40
    // becomes 840. Text that is no number, or one too big for an int such as 99999999999, gives 0
    // and the status is still Ok.
    const struct { const char* plain; int code; } cases[] = {
        {"oem_840", 840}, {"840", 840}, {"oem_oem_5", 5}, {"oem_abc", 0}, {"OEM_840", 0},
        {"o\xc3\xa9m", 0}, {"oem_8oem_40", 840}, {"oem_-3", -3}, {"oem_99999999999", 0},
    };
    for (const auto& t : cases) {
        writeBrandingFile(enciphered(QString::fromUtf8(t.plain)));
        const CBrandingFile::Result r = CBrandingFile::read();
        EXPECT_EQ(r.status, Status::Ok) << t.plain;
        EXPECT_EQ(r.code, t.code) << t.plain;
    }
}

TEST_F(BrandingFileTest, FilesMadeElsewhereAreRead)
{
    // Worked out by hand from the cipher's definition: "oem_840" under the first key, random
    // byte 0x11, with the checksum.
    writeBrandingFile("AwIonNTlgO2yioe7");
    EXPECT_EQ(CBrandingFile::read().code, 840);

    // Bytes after a zero byte and line ends around the text do not matter.
    writeBrandingFile(QByteArray("AwIonNTlgO2yioe7\0trailing junk", 30));
    // The 30 bytes are 16 of cipher text, the zero and 13 of junk. The length is passed because a
    // QByteArray made from the bare literal would end at the zero.
    EXPECT_EQ(CBrandingFile::read().code, 840);
    writeBrandingFile("AwIonNTlgO2yioe7\r\n");
    EXPECT_EQ(CBrandingFile::read().code, 840);

    // Enciphered under the fallback key.
    CUtilCrypt fallback(0x7C4B);
    // read() is not told which key was used, so it must come to the fallback by itself once the
    // first key does not fit.
    writeBrandingFile(fallback.encryptToString(QStringLiteral("oem_210")).toLatin1());
    EXPECT_EQ(CBrandingFile::read().code, 210);
}

TEST_F(BrandingFileTest, MissingAndCorruptFiles)
{
    // The modes part in two rows, the enciphered empty text and the damaged body: start-up refuses
    // them, while the lenient reading accepts them with code 0.
    const struct {
        const char* name;
        QByteArray bytes;
        bool asFolder;
        Status startUp;
        Status lenient;
        // Compared only when the lenient reading is Ok; in the other rows the 0 is a filler.
        int lenientCode;
    } cases[] = {
        {"empty file", "", false, Status::Corrupt, Status::Corrupt, 0},
        {"zero bytes only", QByteArray(16, '\0'), false, Status::Corrupt, Status::Corrupt, 0},
        {"plain text", "oem_840", false, Status::Corrupt, Status::Corrupt, 0},
        {"wrong version", QByteArray("\x04\x02\x10\x20\x30\x40", 6).toBase64(), false,
         Status::Corrupt, Status::Corrupt, 0},
        {"two bytes", QByteArray("\x03\x02", 2).toBase64(), false, Status::Corrupt, Status::Corrupt, 0},
        {"enciphered empty text", enciphered(""), false, Status::Corrupt, Status::Ok, 0},
        {"damaged body", damaged("oem_840"), false, Status::Corrupt, Status::Ok, 0},
        {"folder", "", true, Status::Corrupt, Status::Corrupt, 0},
    };
    for (const auto& t : cases) {
        if (t.asFolder) {
            removeBrandingFile();
            // Something does exist at the path, so a folder counts as Corrupt and not as Missing.
            QDir().mkpath(CBrandingFile::defaultPath());
        } else {
            writeBrandingFile(t.bytes);
        }
        const CBrandingFile::Result start = CBrandingFile::read(Mode::StartUp);
        EXPECT_EQ(start.status, t.startUp) << t.name;
        EXPECT_FALSE(start.ok()) << t.name;
        const CBrandingFile::Result lenient = CBrandingFile::read(Mode::Lenient);
        EXPECT_EQ(lenient.status, t.lenient) << t.name;
        if (lenient.ok()) {
            EXPECT_EQ(lenient.code, t.lenientCode) << t.name;
        }
    }

    // The last case leaves a folder at the path, which has to go before the missing file can be
    // tested.
    removeBrandingFile();
    EXPECT_EQ(CBrandingFile::read(Mode::StartUp).status, Status::Missing);
    EXPECT_EQ(CBrandingFile::read(Mode::Lenient).status, Status::Missing);
}

TEST_F(BrandingFileTest, AnyPathCanBeRead)
{
    const QString path = QCoreApplication::applicationDirPath() + "/ostrel.dat";
    writeBrandingFile(enciphered("oem_820"));
    const CBrandingFile::Result r = CBrandingFile::read(path);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.code, 820);
    // The neighbouring name does not exist, so this shows that the path passed in is the one
    // opened, even while the default file is there.
    EXPECT_EQ(CBrandingFile::read(path + ".none").status, Status::Missing);
}
