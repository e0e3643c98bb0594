// Index lists, detection classes and rules, permissions, administrator checks, character sets.
#include "SettingsFixture.h"

#include <climits>

using namespace settingstest;

TEST_F(SettingsTest, IndexSettingsBecomeListsOfNumbers)
{
    // Each non-empty part gives one number, with order and repeats kept: "0,2,,7" gives 0, 2, 7. A
    // part that is not wholly a number, such as "12x", or that does not fit an int, such as
    // 99999999999, counts as 0 and is not dropped.
    const struct {
        const char* text;
        QList<int> list;
    } cases[] = {
        {"0,2,,7", {0, 2, 7}},
        {"", {}},
        {"a", {0}},
        {",,,", {}},
        {"5,5,1", {5, 5, 1}},
        {"-3,12x,9", {-3, 0, 9}},
        {"99999999999", {0}},
        {"2147483647,-2147483648", {INT_MAX, INT_MIN}},
    };
    for (const auto& t : cases) {
        auto c = fresh();
        // The same text goes into all five settings, so the three reset methods must split it by
        // the same rules.
        c->EVENT_SELECTED_INDEX = c->RISK_EVENT_INDEX = t.text;
        c->DETECT_OBJ_INDEX = c->DETECT_MASKING_INDEX = c->DETECT_POPUP_INDEX = t.text;
        // resetDetectList also reads the class name file from this folder; one without such a file
        // keeps the names out of this test.
        c->DETECT_ANALYSIS_PATH = TestEnvironment::makeTempDir("nonames");
        c->resetEventSelectedList();
        c->resetRiskEventSelectedList();
        c->resetDetectList();
        EXPECT_EQ(c->eventSelectedList, t.list) << t.text;
        EXPECT_EQ(c->riskEventSelectedList, t.list) << t.text;
        EXPECT_EQ(c->detectObjectList, t.list) << t.text;
        EXPECT_EQ(c->detectMaskingList, t.list) << t.text;
        EXPECT_EQ(c->detectNotifyList, t.list) << t.text;
        // Each lookup must find every number of its list, including negative ones and the 0 that
        // stands in for unreadable text.
        for (int n : t.list) {
            EXPECT_TRUE(c->isEventSelected(n));
            EXPECT_TRUE(c->isRiskEventSelected(n));
            EXPECT_TRUE(c->isDetectionRuleObject(n));
            EXPECT_TRUE(c->isDetectionRuleMasking(n));
            EXPECT_TRUE(c->isDetectionRuleNotify(n));
        }
        EXPECT_FALSE(c->isEventSelected(424242));
    }
}

TEST_F(SettingsTest, ClassNameFileGivesNamesAndClassIndexes)
{
    // The text is split at line feeds alone: a final line feed adds an empty name, a carriage
    // return stays part of its name, and even an empty file gives one empty name. A class is found
    // by the first name that contains its word, with case respected: "scarf" before "car" gives
    // car index 0, "surface" gives face index 0, and "Person" matches nothing. The explicit length
    // of 12 carries the zero byte into the file; what follows it there is not read.
    const struct {
        QByteArray content;
        QStringList names;
        int person, face, car; // 77: the value before, kept when no name matches
    } cases[] = {
        {"person\nbicycle\ncar\n", {"person", "bicycle", "car", ""}, 0, 77, 2},
        {"scarf\ncar", {"scarf", "car"}, 77, 77, 0},
        {"dog\r\nperson\r\nface\r\n", {"dog\r", "person\r", "face\r", ""}, 1, 2, 77},
        {QByteArray("person\n\0car\n", 12), {"person", ""}, 0, 77, 77},
        {"", {""}, 77, 77, 77},
        {"Person\nFACE\nCar", {"Person", "FACE", "Car"}, 77, 77, 77},
        {"surface\nchairperson\n", {"surface", "chairperson", ""}, 1, 0, 77},
        {"\xc3\xa9t\xc3\xa9\nperson", {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "person"}, 1, 77, 77},
    };
    for (const auto& t : cases) {
        const QString dir = TestEnvironment::makeTempDir("names");
        writeFile(dir + "/ai_data.names", t.content);
        auto c = fresh();
        // 77 is neither the initial -1 nor an index that these short files could give, so an index
        // that was left alone can be told from one that was reset or found.
        c->personClassIndex = c->faceClassIndex = c->carClassIndex = 77;
        c->DETECT_ANALYSIS_PATH = dir;
        c->resetDetectList();
        EXPECT_EQ(c->detectNameList, t.names) << t.content.constData();
        EXPECT_EQ(c->personClassIndex, t.person) << t.content.constData();
        EXPECT_EQ(c->faceClassIndex, t.face) << t.content.constData();
        EXPECT_EQ(c->carClassIndex, t.car) << t.content.constData();
        QDir(dir).removeRecursively();
    }
}

TEST_F(SettingsTest, MissingClassNameFileEmptiesTheNamesAndKeepsTheIndexes)
{
    const QString dir = TestEnvironment::makeTempDir("names");
    writeFile(dir + "/ai_data.names", "person\nface\ncar");
    auto c = fresh();
    c->DETECT_ANALYSIS_PATH = dir;
    c->resetDetectList();
    // Proves that the first read succeeded; otherwise the empty list further down could simply be
    // one that was never filled.
    ASSERT_EQ(c->detectNameList.size(), 3);

    QFile::remove(dir + "/ai_data.names");
    QDir().mkpath(dir + "/ai_data.names"); // a folder cannot be read either
    c->resetDetectList();
    // Names and indexes part ways here: the list is emptied, but person, face and car keep 0, 1
    // and 2 from the last file that could be read. Code that holds an index must therefore expect
    // getDetectName to return an empty string for it.
    EXPECT_TRUE(c->detectNameList.isEmpty());
    EXPECT_EQ(c->personClassIndex, 0);
    EXPECT_EQ(c->faceClassIndex, 1);
    EXPECT_EQ(c->carClassIndex, 2);
    EXPECT_EQ(c->getDetectName(0), "");
}

TEST_F(SettingsTest, ClassNameFileIsReadFromTheAnalysisFolderAtLoad)
{
    const QString dir = TestEnvironment::makeTempDir("names");
    writeFile(dir + "/ai_data.names", "bicycle\nperson\n");
    // loadSettings has to take the folder from the file before it reads the names; in the opposite
    // order it would look in the previous folder. No separate call of resetDetectList is needed.
    writeFile(settingsPath(), "[ANALYSIS]\nDETECT_ANALYSIS_PATH=" + dir.toUtf8() + "\n");
    auto c = fresh();
    c->loadSettings();
    EXPECT_EQ(c->detectNameList, QStringList({"bicycle", "person", ""}));
    EXPECT_EQ(c->personClassIndex, 1);
    EXPECT_EQ(c->getDetectName(0), "bicycle");
}

TEST_F(SettingsTest, DetectNameIsEmptyOutsideTheList)
{
    auto c = fresh();
    c->detectNameList = QStringList({"person", "car"});
    // Index 2 equals the size of the list and is the first one past its end. The extreme values
    // show that both bounds are checked.
    const struct { int index; const char* name; } cases[] = {
        {-1, ""}, {0, "person"}, {1, "car"}, {2, ""}, {INT_MIN, ""}, {INT_MAX, ""},
    };
    for (const auto& t : cases)
        EXPECT_EQ(c->getDetectName(t.index), t.name) << t.index;
}

// The switches are asked in the order all, person, selected, and the first one that is on decides
// alone. With "person" on, class 2 is refused although it is in the object list. Masking
// additionally needs its own switch in every mode, and with no mode switch on it does nothing.
TEST_F(SettingsTest, DetectionRulesTakeTheFirstSwitchThatIsOn)
{
    struct Flags { bool all, person, selected, masking; };
    const struct {
        Flags flags;
        int classIndex, count;
        bool object, mask, notify;
    } cases[] = {
        // class 0 is the person class; 2 is selected for objects, 3 for masking, 4 for notices
        {{false, false, false, false}, 0, 9, false, false, false},
        {{false, false, false, true}, 2, 9, false, false, false},
        {{true, false, false, false}, 7, 0, true, false, true},
        {{true, false, false, true}, 7, 0, true, true, true},
        {{true, true, true, true}, 7, 0, true, true, true},
        {{false, true, false, false}, 0, 2, true, false, true},
        {{false, true, false, false}, 0, 1, false, false, true},
        {{false, true, false, false}, 2, 9, false, false, false},
        {{false, true, false, true}, 0, 0, false, true, true},
        {{false, true, false, true}, 3, 0, false, false, false},
        {{false, true, true, true}, 2, 9, false, false, false}, // the person switch decides
        {{false, false, true, false}, 2, 0, true, false, false},
        {{false, false, true, true}, 3, 0, false, true, false},
        {{false, false, true, false}, 4, 0, false, false, true},
        {{false, false, true, false}, 3, 0, false, false, false},
    };
    auto c = fresh();
    c->personClassIndex = 0;
    // Filled directly, with a different class in each list, so that a rule consulting the wrong
    // list gives a wrong answer in the rows for "selected".
    c->detectObjectList = {2};
    c->detectMaskingList = {3};
    c->detectNotifyList = {4};
    // The minimum number of persons for the object rule: a count of 2 passes and 1 does not.
    // Notices and masking take no count, so a single person still raises a notice.
    c->AI_EX_DETECT_PERSON_NUM = 2;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& t = cases[i];
        // One object serves all rows, so all four switches are set on each pass and nothing
        // carries over from the row before.
        c->DETECT_ALL = t.flags.all;
        c->DETECT_PERSON = t.flags.person;
        c->DETECT_SELECTED = t.flags.selected;
        c->DETECT_AUTO_MASKING = t.flags.masking;
        EXPECT_EQ(c->isDetectObject(t.classIndex, t.count), t.object) << "case " << i;
        EXPECT_EQ(c->isDetectMasking(t.classIndex), t.mask) << "case " << i;
        EXPECT_EQ(c->isDetectNotify(t.classIndex), t.notify) << "case " << i;
    }
    EXPECT_TRUE(c->isDetectPerson(0));
    EXPECT_FALSE(c->isDetectPerson(1));
    c->personClassIndex = -1;
    EXPECT_TRUE(c->isDetectPerson(-1)) << "no person class: only -1 matches";
}

TEST_F(SettingsTest, PermissionNeedsEveryBitOfTheRight)
{
    using P = CConfiguration::PERM;
    // A right is granted only if all its bits are in the mask. Mask 1 covers just part of LIVE and
    // PLAYBACK together and is refused, where a test for a nonzero overlap would have let it
    // through. -1 has every bit set and grants everything.
    const struct { int mask; int perm; bool granted; } cases[] = {
        {65535, P::PERM_LIVE, true}, {65535, P::PERM_PLAYBACK, true}, {65535, P::PERM_FAVORITE, true},
        {0, P::PERM_LIVE, false}, {0, P::PERM_PLAYBACK, false}, {0, P::PERM_FAVORITE, false},
        {3, P::PERM_LIVE, true}, {3, P::PERM_PLAYBACK, true}, {3, P::PERM_FAVORITE, false},
        {32, P::PERM_FAVORITE, true}, {32, P::PERM_LIVE, false},
        {1, P::PERM_LIVE | P::PERM_PLAYBACK, false}, {-1, P::PERM_FAVORITE, true},
    };
    auto c = fresh();
    // Must come before the loop: a new object has mask 0, which holds no right.
    EXPECT_FALSE(c->checkPermission(CConfiguration::PERM_LIVE)) << "nobody logged in";
    for (const auto& t : cases) {
        c->permissionMask = t.mask;
        EXPECT_EQ(c->checkPermission(static_cast<CConfiguration::PERM>(t.perm)), t.granted)
            << t.mask << " " << t.perm;
    }
}

TEST_F(SettingsTest, CharacterSetFollowsTheLanguageOnlyWhenAsked)
{
    // Only LANGUAGE 2 combined with useLanguage gives BIG5. Other languages, including the unknown
    // 7, fall back to EUC-KR, and EVENT_LANGUAGE has no influence: with 2 in it the answer is
    // still EUC-KR.
    const struct { bool useLanguage; int language; int eventLanguage; const char* charset; } cases[] = {
        {true, 2, 0, "BIG5"}, {true, 1, 2, "EUC-KR"}, {true, 0, 2, "EUC-KR"}, {true, 7, 0, "EUC-KR"},
        {false, 2, 2, "EUC-KR"}, {false, 0, 0, "EUC-KR"},
    };
    auto c = fresh();
    for (const auto& t : cases) {
        c->LANGUAGE = t.language;
        c->EVENT_LANGUAGE = t.eventLanguage;
        EXPECT_EQ(c->getCharacterSet(t.useLanguage), t.charset) << t.useLanguage << t.language;
    }
}

TEST_F(SettingsTest, AdministratorIsTheRememberedAdminUserOrTheFlagForPlovar)
{
    // For codes 0 and 200 the remembered user decides and must be exactly "admin"; the flag is
    // ignored. For code 820 it is the reverse: "admin" with the flag off is refused, and
    // "operator" with it on is accepted.
    const struct { int code; const char* user; bool flag; bool admin; } cases[] = {
        {0, "admin", false, true},
        {0, "Admin", true, false},
        {0, "administrator", true, false},
        {0, "", true, false},
        {200, "admin", false, true},
        {820, "admin", false, false},
        {820, "operator", true, true},
    };
    for (const auto& t : cases) {
        auto c = fresh();
        // Code and user are set before setAdmin, since the outcome depends on both as well as on
        // the flag.
        c->oemCode = t.code;
        c->LAST_EL1 = t.user;
        c->setAdmin(t.flag);
        EXPECT_EQ(c->isAdmin(), t.admin) << t.code << " " << t.user;
        EXPECT_EQ(c->adminLogin, t.admin) << t.code << " " << t.user;
    }
}

TEST_F(SettingsTest, ReportSitesSplitIntoAddressesAndMacs)
{
    const struct {
        const char* text;
        QStringList ips, macs;
    } cases[] = {
        {"10.0.0.1/00:11:22:33:44:55|10.0.0.2/66:77:88:99:aa:bb|",
         {"10.0.0.1", "10.0.0.2"}, {"00:11:22:33:44:55", "66:77:88:99:aa:bb"}},
        {"10.0.0.1/00:11:22:33:44:55|10.0.0.2/66:77:88:99:aa:bb",
         {"10.0.0.1"}, {"00:11:22:33:44:55"}},
        {"", {}, {}},
        {"10.0.0.9|", {"10.0.0.9"}, {""}},
        {"|", {""}, {""}},
        {"1/2/3|", {"1"}, {"2"}},
    };
    // Shared by all rows on purpose: parseIpMac has to clear both lists first, or the empty text
    // in the third row would still show the pair from the second.
    auto c = fresh();
    for (const auto& t : cases) {
        c->REPORT_SELECT_SITE = t.text;
        c->parseIpMac();
        EXPECT_EQ(c->reportSiteIpList, t.ips) << t.text;
        EXPECT_EQ(c->reportSiteMacList, t.macs) << t.text;
    }
}
