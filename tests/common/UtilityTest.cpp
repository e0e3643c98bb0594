// The stateless helpers: Base64, hexadecimal, dates, versions, paths, the text log, account rules,
// screens, images and the codec library's start-up object.
#include "CConfiguration.h"
#include "IUtility.h"
#include "SettingsGuard.h"
#include "TestEnvironment.h"
#include "UCUtility.h"
#include "UCWidgetUtility.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>

#include <vector>

TEST(Base64, EncodeUtf8)
{
    EXPECT_EQ(UCUtility::base64_encode("user:pass"), "dXNlcjpwYXNz");
    EXPECT_EQ(UCUtility::base64_encode("admin:"), "YWRtaW46");
    // This one Korean character is three bytes in UTF-8 and therefore exactly four Base64
    // characters without padding. Another encoding would give a different result.
    EXPECT_EQ(UCUtility::base64_encode(QString::fromUtf8("\xea\xb4\x80")), "6rSA");
    EXPECT_EQ(UCUtility::base64_encode(QString()), "");
}

// Capacity includes the terminating zero, so at most capacity - 1 bytes are stored. The returned
// length stops at the first zero byte of the decoded data.
TEST(Base64, DecodeIsBoundedAndStopsAtZero)
{
    // With capacity 3, "hello" becomes "he" and a zero. "YQBi" decodes to 'a', 0, 'b' and counts
    // as length 1, because the text ends at the zero in the middle.
    const struct { const char* name; const char* in; int capacity; const char* out; int length; } cases[] = {
        {"plain", "aGVsbG8=", 32, "hello", 5},
        {"outside the alphabet skipped", "aGVs\nbG8=!", 32, "hello", 5},
        {"exact room", "aGVsbG8=", 6, "hello", 5},
        {"cut to fit", "aGVsbG8=", 3, "he", 2},
        {"room for the zero only", "aGVsbG8=", 1, "", 0},
        {"zero byte first", "AGE=", 32, "", 0},
        {"zero byte inside", "YQBi", 32, "a", 1},
        {"empty", "", 32, "", 0},
    };
    for (const auto& c : cases) {
        // The buffer is twice the largest capacity in the table, so there is always a filled
        // stretch behind the limit where a stray write would show.
        std::vector<char> buffer(64, char(0x7F));
        EXPECT_EQ(UCUtility::base64_decode(c.in, buffer.data(), c.capacity), c.length) << c.name;
        EXPECT_STREQ(buffer.data(), c.out) << c.name;
        for (size_t i = size_t(c.capacity); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], char(0x7F)) << c.name << " wrote past capacity at " << i;
    }
    // A null input still leaves a terminated empty string when there is room for it. With capacity
    // 0 not even the zero may be written, so 'x' survives.
    char one = 'x';
    EXPECT_EQ(UCUtility::base64_decode(nullptr, &one, 1), 0);
    EXPECT_EQ(one, '\0');
    one = 'x';
    EXPECT_EQ(UCUtility::base64_decode("aGVsbG8=", &one, 0), 0);
    EXPECT_EQ(one, 'x');
    EXPECT_EQ(UCUtility::base64_decode("aGVsbG8=", nullptr, 8), 0);
}

TEST(Hex, BytesToDigits)
{
    // Where char is signed, 0xAB and 0xFF are negative. Converting them without going through an
    // unsigned byte would extend the sign and spoil the digits.
    const char in[] = {0x00, char(0xAB), char(0xFF)};
    std::vector<char> out(16, char(0x7F));
    // Three bytes need six digits, and the seventh place receives the terminator. The return value
    // is the start of the output, unlike str2hex, which returns the end.
    ASSERT_EQ(UCUtility::hex2str(in, 3, out.data(), 7), out.data());
    EXPECT_STREQ(out.data(), "00abff");

    // Exactly the digits: no terminator, nothing after them touched.
    std::fill(out.begin(), out.end(), char(0x7F));
    ASSERT_EQ(UCUtility::hex2str(in, 3, out.data(), 6), out.data());
    EXPECT_EQ(QByteArray(out.data(), 6), QByteArray("00abff"));
    EXPECT_EQ(out[6], char(0x7F));

    // Five places cannot hold six digits, so the call is refused with null rather than cut short.
    EXPECT_EQ(UCUtility::hex2str(in, 3, out.data(), 5), nullptr);
    EXPECT_EQ(UCUtility::hex2str(in, 3, nullptr, 16), nullptr);
    EXPECT_EQ(UCUtility::hex2str(in, -1, out.data(), 16), nullptr);
    EXPECT_EQ(UCUtility::hex2str(nullptr, 3, out.data(), 16), nullptr);
    // Twice 0x40000000 does not fit a 32-bit int. A size check that simply doubles the length
    // could wrap to a negative number and let the call through.
    EXPECT_EQ(UCUtility::hex2str(in, 0x40000000, out.data(), 16), nullptr);

    // The array has exactly two places, so hex2char must not add a terminator.
    char two[2];
    UCUtility::hex2char(two, 0x5C);
    EXPECT_EQ(QByteArray(two, 2), QByteArray("5c"));
}

TEST(Hex, DigitsToBytes)
{
    // The value 16 marks a character that is no hex digit. The table includes the direct
    // neighbours of the valid ranges, such as '/' and ':' around the digits, and a byte that is
    // negative where char is signed.
    const struct { char c; int value; } digits[] = {
        {'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', 16}, {'G', 16}, {' ', 16},
        {'/', 16}, {':', 16}, {'@', 16}, {'`', 16}, {'\0', 16}, {char(0xC3), 16},
    };
    for (const auto& d : digits)
        EXPECT_EQ(UCUtility::char2hex(d.c), d.value) << int(d.c);

    std::vector<char> out(8, char(0x7F));
    // Success returns the address just past the last byte written, so the caller gets the count by
    // subtracting the start: here 3.
    char* end = UCUtility::str2hex("00AbfF", 6, out.data(), 3);
    ASSERT_EQ(end, out.data() + 3);
    EXPECT_EQ(QByteArray(out.data(), 3), QByteArray::fromHex("00abff"));
    EXPECT_EQ(out[3], char(0x7F));

    const struct { const char* name; const char* in; int length; int capacity; } refused[] = {
        {"odd length", "00A", 3, 8}, {"no digits", "", 0, 8}, {"beyond f", "0g", 2, 8},
        {"too little room", "00AbfF", 6, 2}, {"negative length", "00", -2, 8}, {"negative room", "00", 2, -1},
    };
    for (const auto& r : refused)
        EXPECT_EQ(UCUtility::str2hex(r.in, r.length, out.data(), r.capacity), nullptr) << r.name;
    EXPECT_EQ(UCUtility::str2hex(nullptr, 2, out.data(), 8), nullptr);
    EXPECT_EQ(UCUtility::str2hex("00", 2, nullptr, 8), nullptr);

    // A bad pair stops the conversion; bytes already written stay.
    std::fill(out.begin(), out.end(), char(0x7F));
    // The first two pairs give 0x00 and 0xAB, and the pair "x1" stops the work with the third byte
    // still 0x7F. After a null result the output may be partly filled.
    EXPECT_EQ(UCUtility::str2hex("00Abx1", 6, out.data(), 3), nullptr);
    EXPECT_EQ(QByteArray(out.data(), 3), QByteArray::fromHex("00ab7f"));
}

TEST(Dates, IntegersToDateTimes)
{
    // Dates are read as yyyymmdd and times as hhmmss. An integer has no leading zeros, so 93005
    // means 09:30:05 and 0 means midnight. Impossible values such as 30 February or minute 60 give
    // an invalid QDateTime instead of rolling over to the next day or hour.
    const struct { int date; int time; QDateTime expected; } cases[] = {
        {20240229, 235959, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::LocalTime)},
        {20240131, 93005, QDateTime(QDate(2024, 1, 31), QTime(9, 30, 5), Qt::LocalTime)},
        {20240101, 0, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime)},
        {20230230, 120000, QDateTime()},
        {20231301, 120000, QDateTime()},
        {20240101, 246000, QDateTime()},
        {20240101, 126000, QDateTime()},
        {0, 0, QDateTime()},
        {-20240101, 0, QDateTime()},
    };
    for (const auto& c : cases) {
        const QDateTime got = UCUtility::getDateTimeFromInt(c.date, c.time);
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.date << " " << c.time;
        // Value and time zone kind are compared only for valid rows; for the others, being invalid
        // is the whole result.
        if (c.expected.isValid()) {
            EXPECT_EQ(got, c.expected) << c.date << " " << c.time;
            EXPECT_EQ(got.timeSpec(), Qt::LocalTime);
        }
    }
    // The way back is year * 10000 + month * 100 + day: 2024, 3 and 5 give 20240305.
    EXPECT_EQ(UCUtility::getRecordDateByIntFromData(QDate(2024, 3, 5)), 20240305);
    EXPECT_EQ(UCUtility::getRecordDateByIntFromData(QDate(1999, 12, 31)), 19991231);
}

TEST(Versions, Compare)
{
    // A result of 1 means the second version is newer and -1 that the first one is. With equal
    // leading parts, -2 tells that the first version has fewer parts and -3 that the second has. A
    // nonzero result alone therefore does not mean an update. Parts compare as numbers, so 10 is
    // above 9, " Update " counts as a dot in either case, and an empty or non-numeric part counts
    // as 0.
    const struct { const char* current; const char* other; int result; } cases[] = {
        {"1.2.10", "1.2.9", -1},
        {"1.2.9", "1.2.10", 1},
        {"1.2", "1.2.0", -2},
        {"1.2.0", "1.2", -3},
        {"2.0 Update 1", "2.0.1", 0},
        {"2.0 UPDATE 1", "2.0.2", 1},
        {"1.2.3", "1.2.3", 0},
        {"1.x.3", "1.0.3", 0},
        {"1..3", "1.0.3", 0},
        {"", "", 0},
        {"1 . 2", "1.3", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UCUtility::compVersion(c.current, c.other), c.result) << c.current << " vs " << c.other;
}

TEST(Paths, SlashesExtensionsAndNumbers)
{
    EXPECT_EQ(UCUtility::addLastSlash("/tmp"), "/tmp/");
    EXPECT_EQ(UCUtility::addLastSlash("/tmp/"), "/tmp/");
    // An empty path stays empty, since a slash added to it would turn it into the root folder.
    EXPECT_EQ(UCUtility::addLastSlash(""), "");
    EXPECT_EQ(UCUtility::addLastExt("Viewer"), "Viewer.app");
    EXPECT_EQ(UCUtility::addLastExt("Viewer.app"), "Viewer.app");
    EXPECT_EQ(UCUtility::addLastExt(""), "");

    // Only the file name after the last slash is examined, so "cam(1)" and the dot in "v1.2" are
    // left alone. A number in brackets before the extension goes up by one, and a name without one
    // gets (2). Bracketed text that is no number counts as 0, hence "clip(1)". Percent signs must
    // come through unchanged, which would fail if the name served as a QString::arg pattern.
    const struct { const char* name; const char* next; } cases[] = {
        {"video.avi", "video(2).avi"},
        {"video(2).avi", "video(3).avi"},
        {"clip(9).mp4", "clip(10).mp4"},
        {"a(b.avi", "a(2).avi"},
        {"clip(x).mp4", "clip(1).mp4"},
        {"noext", "noext(2)"},
        {"/exports/cam(1)/video.avi", "/exports/cam(1)/video(2).avi"},
        {"/exports/v1.2/clip", "/exports/v1.2/clip(2)"},
        {"/exports/clip(4).mp4", "/exports/clip(5).mp4"},
        {"%1 and %2.avi", "%1 and %2(2).avi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UCUtility::addFileNumber(c.name), c.next) << c.name;
}

TEST(TextLog, AppendsLinesToTodaysFile)
{
    const QString folder = TestEnvironment::homeDir() + "/" + appName + "/log";
    // The day is taken before the first write. If midnight passes in between, the lines may land
    // in another file, and the check further down skips the test.
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    const QString path = folder + "/" + appName + "_log_" + day + ".txt";

    // A fresh home has no log folder yet: the first line makes it.
    QDir(folder).removeRecursively();
    UCUtility::writeLog("first line");
    UCUtility::writeLog(QString::fromUtf8("\xeb\x91\x98\xec\xa7\xb8"));
    if (QDate::currentDate().toString("yyyyMMdd") != day)
        GTEST_SKIP() << "the day changed while writing";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(f.readAll());
    // The pattern is anchored at both ends, so the file must hold these two lines and nothing
    // else. Lines logged earlier the same day would break it, which is another reason for removing
    // the folder first. The file is opened without text mode, so the \r\n endings stay visible.
    const QRegularExpression pattern("^\\[\\d\\d:\\d\\d:\\d\\d\\] first line\r\n\\[\\d\\d:\\d\\d:\\d\\d\\] (.+)\r\n$");
    EXPECT_TRUE(pattern.match(text).hasMatch()) << text.toStdString();
    QDir(folder).removeRecursively();
}

namespace {

struct BrandingScope {
    // Members are built before the constructor body runs, so the guard already exists when the
    // branding code is changed.
    explicit BrandingScope(int code) { settings.set(configuration.oemCode, code); }
    SettingsGuard settings;
};

} // namespace

TEST(AccountRules, FirstFailedRuleIsReported)
{
    // The rules depend on the branding code, so it is fixed at 0 here. Codes such as 200 would
    // accept every row.
    BrandingScope standard(0);
    // Four rising characters such as "1234" or "abcd" give 12, while the falling "dcba" passes.
    // Passwords of 7 and 13 characters are refused with 9. At 8 characters, letters with only
    // digits or only a symbol are too few kinds and give 14, but at 11 characters letters and
    // digits are enough. Letters alone still fail there with 13.
    const struct { const char* id; const char* password; int code; } cases[] = {
        {"admin", "Abc1@xyz", 0},
        {"admin", "Ab@x1234", 12},
        {"admin", "ABCD@x9z", 12},
        {"admin", "abcd@X9z", 12},
        {"admin", "dcba@X9z", 0},
        {"admin", "aaaaB1@x", 11},
        {"admin", "Kx7mQ2pz", 14},
        {"admin", "Kxam@Qpz", 14},
        {"admin", "Kx7mQ2pzR4w", 0},
        {"admin", "Kxamqbpzrcw", 13},
        {"admin", "Kx7m@Q2%", 15},
        {"admin", "Kx7m@Q2~", 15},
        {"admin", "xadminx1@", 8},
        {"admin", "Kx7m Q2@", 10},
        {"admin", "short1@", 9},
        {"admin", "Kx7m@Q2pzR4wq", 9},
        {"admin", "", 6},
        {"", "Abc1@xyz", 1},
        {"abc", "Abc1@xyz", 3},
        {"abcdefghijklmnopq", "Abc1@xyz", 3},
        {"ad min", "Abc1@xyz", 4},
        {"12345", "Abc1@xyz", 5},
        {"ad_min", "Abc1@xyz", 5},
        {"user1", "Abc1@xyz", 0},
        {"user1", "Kx7m@Q2\xc3\xbc", 0},
    };
    // Both texts are read as UTF-8 so that lengths count characters: the row ending in \xc3\xbc
    // has 8 characters but 9 bytes.
    for (const auto& c : cases)
        EXPECT_EQ(UCUtility::checkAccountLaw(QString::fromUtf8(c.id), QString::fromUtf8(c.password)), c.code)
            << c.id << " / " << c.password;
    // An id of letters outside A to Z has no letter in the sense of the rules.
    EXPECT_EQ(UCUtility::checkAccountLaw(QString::fromUtf8("\xea\xb4\x80\xeb\xa6\xac\xec\x9e\x90\xea\xb4\x80\xeb\xa6\xac"),
                                         "Abc1@xyz"), 5);
}

TEST(AccountRules, VornBrandingAcceptsEverything)
{
    for (int code : {200, 210, 250}) {
        // The scope sits inside the loop, so each code gets its own guard, which is destroyed
        // before the next code is set.
        BrandingScope vorn(code);
        EXPECT_EQ(UCUtility::checkAccountLaw("", ""), 0) << code;
        EXPECT_EQ(UCUtility::checkAccountLaw("admin", "1234"), 0) << code;
    }
}

TEST(Screens, RectanglesOfTheScreenUnderAWidgetOrPoint)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The calls to first() and last() below need a non-empty list, so the test must stop here
    // without a screen.
    ASSERT_FALSE(screens.isEmpty());
    const QRect full = screens.first()->geometry();
    const QRect available = screens.first()->availableGeometry();

    EXPECT_EQ(UCWidgetUtility::getCurrentScreenRect(static_cast<QWidget*>(nullptr), true), QRect());
    // An empty QRect has its right edge at left + width - 1, which is -1. Code that computes with
    // this edge has to expect that value.
    EXPECT_EQ(UCWidgetUtility::getCurrentScreenRect(static_cast<QWidget*>(nullptr), true).right(), -1);

    QWidget on;
    on.setGeometry(available.left() + 10, available.top() + 10, 100, 80);
    EXPECT_EQ(UCWidgetUtility::getCurrentScreenRect(&on, true), full);
    EXPECT_EQ(UCWidgetUtility::getCurrentScreenRect(&on, false), available);

    QWidget partly;   // only its top-right corner is on a screen
    partly.setGeometry(full.left() - 50, full.top() + 10, 100, 80);
    EXPECT_EQ(UCWidgetUtility::getCurrentScreenRect(&partly, true), full);

    QWidget off;
    // A widget that touches no screen gets its own geometry back rather than that of some screen.
    off.setGeometry(-5000, -5000, 100, 80);
    EXPECT_EQ(UCWidgetUtility::getCurrentScreenRect(&off, true), off.geometry());

    EXPECT_EQ(UCWidgetUtility::getCurrentScreenRect(full.center(), true), full);
    // A point outside the screens falls back to the last one in the list, unlike a widget, which
    // falls back to itself.
    EXPECT_EQ(UCWidgetUtility::getCurrentScreenRect(QPoint(-5000, -5000), false), screens.last()->availableGeometry());

    // Overlapping a screen in part is enough. The first rectangle shares the height of the screen
    // but lies far to its left, and the second sticks out by 50 pixels and still counts.
    EXPECT_FALSE(UCWidgetUtility::isScreenRect(QRect(-5000, available.top(), 100, 100)));
    EXPECT_TRUE(UCWidgetUtility::isScreenRect(QRect(available.left() - 50, available.top() + 10, 100, 100)));
    EXPECT_TRUE(UCWidgetUtility::isScreenRect(QRect(available.topLeft(), QSize(10, 10))));
}

TEST(Images, LabelGetsThePictureOrAnEmptyPixmap)
{
    const QString path = TestEnvironment::makeTempDir("img") + "/logo.png";
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));

    QLabel label;
    UCWidgetUtility::addImgToQLable(&label, path);
    EXPECT_EQ(label.pixmap(Qt::ReturnByValue).size(), QSize(24, 16));

    // A file that cannot be loaded replaces the earlier 24 x 16 picture with a null pixmap, so no
    // outdated image stays on the label.
    UCWidgetUtility::addImgToQLable(&label, path + ".missing");
    EXPECT_TRUE(label.pixmap(Qt::ReturnByValue).isNull());
    UCWidgetUtility::addImgToQLable(nullptr, path);
}

TEST(CodecLibrary, FactoryMakesAndDestroysTheUtility)
{
    IUtility* utility = nullptr;
    EXPECT_TRUE(CreateUtility(&utility, IUtility::FFMPEG));
    ASSERT_NE(utility, nullptr);
    // A second initialize must be harmless, and one uninitialize is enough before the object is
    // destroyed.
    utility->initialize(0);
    utility->initialize(0);
    utility->uninitialize();
    EXPECT_TRUE(DestroyUtility(&utility));
    EXPECT_EQ(utility, nullptr);

    // The address 0x10 is only a marker and is never dereferenced. For an unknown type the factory
    // still returns true but leaves the pointer as it was, so callers should start from null and
    // test the pointer, not the result.
    IUtility* untouched = reinterpret_cast<IUtility*>(0x10);
    EXPECT_TRUE(CreateUtility(&untouched, static_cast<IUtility::TYPE>(7)));
    EXPECT_EQ(untouched, reinterpret_cast<IUtility*>(0x10));

    IUtility* none = nullptr;
    // Null is accepted at both levels, as an empty pointer and as a missing address, and the
    // answer is still true.
    EXPECT_TRUE(DestroyUtility(&none));
    EXPECT_TRUE(DestroyUtility(nullptr));
    EXPECT_TRUE(CreateUtility(nullptr, IUtility::FFMPEG));
}
