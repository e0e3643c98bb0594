// Loading and saving the shared settings file: every key, defaults, foreign keys, broken files.
#include "SettingsFixture.h"

#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <climits>

using namespace settingstest;

namespace {

// Marks the key whose value is not compared after a save that followed a change to it. Its default
// and a plain value placed in the file are still checked.
bool isSecret(const KeyInfo& key) { return QByteArray(key.name) == "SMTP_PASSWORD"; }

QString fullName(const KeyInfo& key) { return QString("%1/%2").arg(key.group, key.name); }

// The stored form of a value, as the INI format must hold it.
::testing::AssertionResult storedAs(QSettings& s, const KeyInfo& key, const QVariant& expected)
{
    const QString name = fullName(key);
    // Asked separately because value() gives an invalid variant for a missing key. That converts
    // to an empty string and would pass for a stored empty text.
    if (!s.contains(name))
        return ::testing::AssertionFailure() << "missing " << name.toStdString();
    const QVariant stored = s.value(name);
    QString want;
    QString got = stored.toString();
    // Numbers and booleans come back from an INI file as text, so the expected value is turned
    // into the same text. A rectangle is restored as a QRect and is compared as one.
    switch (expected.userType()) {
    case QMetaType::Int:
        want = QString::number(expected.toInt());
        break;
    case QMetaType::Bool:
        want = expected.toBool() ? "true" : "false";
        break;
    case QMetaType::QRect:
        // The type is checked first, because toRect() on text that is no rectangle gives an empty
        // QRect, which would match the default.
        if (stored.userType() != QMetaType::QRect || stored.toRect() != expected.toRect())
            return ::testing::AssertionFailure() << name.toStdString() << " is not the rectangle";
        return ::testing::AssertionSuccess();
    default:
        want = expected.toString();
    }
    if (got != want)
        return ::testing::AssertionFailure() << name.toStdString() << " holds \"" << got.toStdString()
                                             << "\", expected \"" << want.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

// Gives every member a value derived from its key's position in the table and the salt. A test
// that checks the result must pass the same position and salt to otherValue.
void setAllOther(CConfiguration& c, int salt)
{
    const auto& keys = allKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        setField(c, keys[i].field, otherValue(keys[i], int(i), salt));
}

// Writes through QSettings directly, so that tests of loading do not depend on saveSettings. The
// file is complete when the function returns, since the QSettings destructor writes out pending
// changes.
void writeAllOther(int salt)
{
    QSettings s(settingsPath(), QSettings::IniFormat);
    const auto& keys = allKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        s.setValue(fullName(keys[i]), otherValue(keys[i], int(i), salt));
}

// withSecret is false where the password was given a new value before the save; the two objects
// are then compared on all other keys.
void expectSameMembers(const CConfiguration& a, const CConfiguration& b, bool withSecret)
{
    for (const KeyInfo& key : allKeys()) {
        if (withSecret || !isSecret(key)) {
            EXPECT_EQ(fieldValue(a, key.field), fieldValue(b, key.field))
                << fullName(key).toStdString();
        }
    }
}

} // namespace

TEST_F(SettingsTest, KeyTableCoversFifteenGroupsOf207Keys)
{
    QStringList groups;
    // A group is noted whenever it differs from the one before, so the keys of a group must stand
    // together in the table. A stray key further down would list its group twice and fail the
    // comparison.
    for (const KeyInfo& key : allKeys())
        if (groups.isEmpty() || groups.last() != key.group)
            groups << key.group;
    EXPECT_EQ(allKeys().size(), 207u);
    EXPECT_EQ(groups, QStringList({"APPNAME", "PATH", "GENERALS", "NETWORK", "VIDEO", "STATUS",
                                   "EVENT", "APPLICATION", "EVENTSERVER", "DATABASE", "BACKUP",
                                   "SENDEMAIL", "ANALYSIS", "AI_EX", "ETC"}));
}

TEST_F(SettingsTest, ConstructionGivesEveryDefault)
{
    auto c = fresh();
    for (const KeyInfo& key : allKeys())
        EXPECT_EQ(fieldValue(*c, key.field), expectedDefault(key)) << fullName(key).toStdString();
    // From here on come members without a key of their own, which the table loop above cannot
    // reach.
    EXPECT_EQ(c->oemCode, 0);
    EXPECT_EQ(c->permissionMask, 0);
    EXPECT_FALSE(c->adminLogin);
    // The threshold that belongs to sensitivity step 0. It is derived from MOTION_SENSITIVE and
    // not stored in the file.
    EXPECT_EQ(c->motionThreshold, 400);
    EXPECT_EQ(c->personClassIndex, -1);
    EXPECT_EQ(c->faceClassIndex, -1);
    EXPECT_EQ(c->carClassIndex, -1);
    EXPECT_TRUE(c->eventSelectedList.isEmpty());
    EXPECT_TRUE(c->detectNameList.isEmpty());
    EXPECT_TRUE(c->styleSheetText.isEmpty());
    EXPECT_FALSE(QFile::exists(settingsPath())) << "construction must not touch the file";
}

TEST_F(SettingsTest, MissingFileResetsEveryMemberToItsDefault)
{
    auto c = fresh();
    // Starting from changed values shows that loading overwrites members whose keys are missing.
    // On a new object, a load that skipped them would go unnoticed.
    setAllOther(*c, 0);
    c->loadSettings();
    for (const KeyInfo& key : allKeys())
        EXPECT_EQ(fieldValue(*c, key.field), expectedDefault(key)) << fullName(key).toStdString();
    EXPECT_EQ(c->motionThreshold, 400);
    EXPECT_FALSE(QFile::exists(settingsPath())) << "loading must write nothing";
}

TEST_F(SettingsTest, FirstSaveWritesEveryKeyWithItsDefault)
{
    auto c = fresh();
    c->loadSettings();
    c->saveSettings();
    ASSERT_TRUE(QFile::exists(settingsPath()));
    EXPECT_EQ(settingsPath(), QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
                                  + "/dravel/dravel_config.ini");

    // The exact totals rule out additional keys, which the loop over the table would not notice.
    QSettings s(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(s.childGroups().size(), 15);
    EXPECT_EQ(s.allKeys().size(), 207);
    for (const KeyInfo& key : allKeys())
        EXPECT_TRUE(storedAs(s, key, expectedDefault(key)));

    // The text forms of the INI format.
    const QByteArray text = readFile(settingsPath());
    EXPECT_TRUE(text.contains("[GENERALS]"));
    EXPECT_TRUE(text.contains("RECORDING_WIDTH=-1\n"));
    EXPECT_TRUE(text.contains("SHOW_TEXT_SITENAME=true\n"));
    EXPECT_TRUE(text.contains("SHOW_TEXT_PTZ=false\n"));
    EXPECT_TRUE(text.contains("PRE_OSTREL_RECT=@Rect(0 0 0 0)\n"));
    EXPECT_TRUE(text.contains("CRITICAL_EVENT_7=-1\n"));
}

TEST_F(SettingsTest, EveryKeyLoadsIntoItsOwnMember)
{
    // With the same position and salt on both sides, a key that was loaded into another member
    // generally shows up as a wrong value in the loop below.
    writeAllOther(0);
    auto c = fresh();
    c->loadSettings();
    const auto& keys = allKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(fieldValue(*c, keys[i].field), otherValue(keys[i], int(i), 0))
            << fullName(keys[i]).toStdString();
}

TEST_F(SettingsTest, EveryMemberSavesUnderItsOwnKey)
{
    auto c = fresh();
    setAllOther(*c, 1);
    c->saveSettings();
    {
        QSettings s(settingsPath(), QSettings::IniFormat);
        // The password is counted here although its content is skipped in the loop, so its key
        // must still be written.
        EXPECT_EQ(s.allKeys().size(), 207);
        const auto& keys = allKeys();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!isSecret(keys[i])) {
                EXPECT_TRUE(storedAs(s, keys[i], otherValue(keys[i], int(i), 1)));
            }
        }
    }
    // Reading back with a second object shows that loading and saving agree on every name and
    // form, not just that the file looks right.
    auto back = fresh();
    back->loadSettings();
    expectSameMembers(*c, *back, false);
}

TEST_F(SettingsTest, LoadSaveLoadIsStableAndASecondSaveWritesTheSameBytes)
{
    writeAllOther(2);
    auto first = fresh();
    first->loadSettings();
    first->saveSettings();
    // The bytes cover the whole file, including the password line that expectSameMembers leaves
    // out. Its stored form must therefore be the same each time the same value is saved.
    const QByteArray once = readFile(settingsPath());

    auto second = fresh();
    second->loadSettings();
    expectSameMembers(*first, *second, false);
    second->saveSettings();
    EXPECT_EQ(readFile(settingsPath()), once);
    // The object that wrote first saves once more over a file that already exists; neither the
    // order of the keys nor their form may change.
    first->saveSettings();
    EXPECT_EQ(readFile(settingsPath()), once);
}

TEST_F(SettingsTest, KeyRemovedFromTheFileReturnsItsMemberToTheDefault)
{
    auto c = fresh();
    setAllOther(*c, 3);
    c->saveSettings();

    // One key of each type, and a whole group.
    const QStringList removed = {"GENERALS/RECORDING_WIDTH", "APPLICATION/FIRST_LOGIN",
                                 "GENERALS/PRE_OSTREL_RECT", "EVENT/EVENT_NOTIFY_IP_1",
                                 "PATH/CAPTUREPATH", "VIDEO"};
    {
        QSettings s(settingsPath(), QSettings::IniFormat);
        // remove() with a group name such as "VIDEO" deletes every key in that group.
        for (const QString& name : removed)
            s.remove(name);
    }
    // The same object loads again while its members still hold the changed values, so each removed
    // key must actively put its default back.
    c->loadSettings();
    const auto& keys = allKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const KeyInfo& key = keys[i];
        if (isSecret(key))
            continue;
        // "VIDEO" has no slash and can match only the group; the other entries match only the full
        // name.
        const bool gone = removed.contains(fullName(key)) || removed.contains(key.group);
        EXPECT_EQ(fieldValue(*c, key.field), gone ? expectedDefault(key) : otherValue(key, int(i), 3))
            << fullName(key).toStdString();
    }
}

TEST_F(SettingsTest, KeysOfOtherProgramsSurviveASaveUnchanged)
{
    writeFile(settingsPath(),
              "[General]\nTOP_LEVEL=1\n\n"
              "[APPNAME]\nLEGACY_NAME=kept name\nVANTOR_NAME=Vantor\n\n"
              "[PELLOR_PRIVATE]\nWINDOW=@Rect(5 6 7 8)\nLIST=\"1,2,3\"\nFLAG=true\n\n"
              "[EVENTSERVER]\nCRITICAL_EVENT_3=42\nPRE_EVENT_RECT=@Rect(1 2 3 4)\n"
              "EVENT_SERVER_WINDOW_IP=10.1.2.3\n\n"
              "[DATABASE]\nMYSQL_EVENT_PASSWORD=AwE0i8DsjNn9DZOmK1aqoNWfZAQ=\n");
    // Load and save without changing anything in between: whatever differs afterwards was altered
    // by the save itself.
    auto c = fresh();
    c->loadSettings();
    c->saveSettings();

    QSettings s(settingsPath(), QSettings::IniFormat);
    // Keys in the [General] section of an INI file belong to no group in QSettings, so this one is
    // read by its bare name.
    EXPECT_EQ(s.value("TOP_LEVEL").toString(), "1");
    EXPECT_EQ(s.value("APPNAME/LEGACY_NAME").toString(), "kept name");
    EXPECT_EQ(s.value("PELLOR_PRIVATE/WINDOW").toRect(), QRect(5, 6, 7, 8));
    // The quotes make this one string. Written back without them, it would be read as a list, and
    // toString() on a list of three gives an empty string.
    EXPECT_EQ(s.value("PELLOR_PRIVATE/LIST").toString(), "1,2,3");
    EXPECT_EQ(s.value("PELLOR_PRIVATE/FLAG").toString(), "true");
    EXPECT_EQ(s.value("EVENTSERVER/CRITICAL_EVENT_3").toString(), "42");
    EXPECT_EQ(s.value("EVENTSERVER/PRE_EVENT_RECT").toRect(), QRect(1, 2, 3, 4));
    EXPECT_EQ(s.value("EVENTSERVER/EVENT_SERVER_WINDOW_IP").toString(), "10.1.2.3");
    // Stored enciphered by the event server: passed through, never deciphered or re-enciphered.
    EXPECT_EQ(s.value("DATABASE/MYSQL_EVENT_PASSWORD").toString(), "AwE0i8DsjNn9DZOmK1aqoNWfZAQ=");
    // The five additional keys are TOP_LEVEL, LEGACY_NAME and the three in PELLOR_PRIVATE. The
    // other names in the file above belong to the table and are already in the 207.
    EXPECT_EQ(s.allKeys().size(), 207 + 5);
}

TEST_F(SettingsTest, AChangeSavedByOneProgramIsKeptByTheOther)
{
    auto player = fresh();
    auto backup = fresh();
    // Both objects load before the change, so backup holds the old SKIN in memory when player
    // saves the new one.
    player->loadSettings();
    backup->loadSettings();

    player->SKIN = 2;
    player->saveSettings();

    // This second load is what keeps the change. saveSettings writes every member, so saving
    // without it would put the old SKIN back into the file.
    backup->loadSettings();
    backup->OVERWRITE = false;
    backup->saveSettings();

    auto check = fresh();
    check->loadSettings();
    EXPECT_EQ(check->SKIN, 2);
    EXPECT_FALSE(check->OVERWRITE);
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeLoadAsTheLibraryConvertsThem)
{
    // A number that cannot be read becomes 0, not the default of its key. For booleans only an
    // empty text, "0" and "false" in any case are false, so even "no" is true. A rectangle needs
    // all four numbers; otherwise it is empty.
    const struct {
        const char* group;
        const char* key;
        const char* stored; // as written in the file
        QVariant expected;
    } cases[] = {
        {"GENERALS", "RECORDING_FPS", "abc", 0},
        {"GENERALS", "RECORDING_FPS", "12abc", 0},
        {"GENERALS", "RECORDING_FPS", "0x10", 0},
        {"GENERALS", "RECORDING_FPS", "", 0},
        {"GENERALS", "RECORDING_FPS", "-3", -3},
        {"GENERALS", "RECORDING_FPS", "@Rect(1 2 3 4)", 0},
        {"APPLICATION", "FIRST_LOGIN", "0", false},
        {"APPLICATION", "FIRST_LOGIN", "false", false},
        {"APPLICATION", "FIRST_LOGIN", "FALSE", false},
        {"APPLICATION", "FIRST_LOGIN", "False", false},
        {"APPLICATION", "FIRST_LOGIN", "", false},
        {"APPLICATION", "CLOSE_ASK", "yes", true},
        {"APPLICATION", "CLOSE_ASK", "no", true},
        {"APPLICATION", "CLOSE_ASK", "1", true},
        {"APPLICATION", "CLOSE_ASK", "2", true},
        {"GENERALS", "PRE_OSTREL_RECT", "garbage", QRect()},
        {"GENERALS", "PRE_OSTREL_RECT", "@Rect(1 2)", QRect()},
        {"GENERALS", "PRE_OSTREL_RECT", "@Rect(1 2 3 4)", QRect(1, 2, 3, 4)},
        {"GENERALS", "PRE_OSTREL_RECT", "17", QRect()},
        {"EVENT", "EVENT_NOTIFY_IP_2", "12", QString("12")},
        // Written by hand without quotes: the INI format reads it as a list.
        {"EVENT", "EVENT_SELECTED_INDEX", "1,2,3", QString("1,2,3")},
        {"EVENT", "EVENT_SELECTED_INDEX", "\"4,5\"", QString("4,5")},
    };
    for (const auto& c : cases) {
        writeFile(settingsPath(), QByteArray("[") + c.group + "]\n" + c.key + "=" + c.stored + "\n");
        auto config = fresh();
        config->loadSettings();
        // Looks the key up by its bare name and takes the first match, so a row added here must
        // use a name that occurs in a single group.
        const auto it = std::find_if(allKeys().begin(), allKeys().end(), [&](const KeyInfo& k) {
            return QByteArray(k.name) == c.key;
        });
        ASSERT_NE(it, allKeys().end()) << c.key;
        EXPECT_EQ(fieldValue(*config, it->field), c.expected) << c.key << "=" << c.stored;
    }
}

TEST_F(SettingsTest, DamagedFilesLoadWithoutACrashAndASaveRepairsThem)
{
    QByteArray binary;
    // 131 is odd, so each run of 256 steps passes through every byte value once: 7, 138, 13 and so
    // on. The 4096 bytes hold 16 such runs, with zero bytes and line breaks among them.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 131 + 7) & 0xff));
    // The explicit length of 50 keeps the zero bytes, at which a plain C string would end, and
    // stops inside the last key name. The third case is a number of about a million digits.
    const QByteArray cases[] = {
        binary,
        QByteArray("[APPNAME\nVANTOR_NAME=x\n[GENERALS]]]\n=\n==\n\0\0\0RECORDING_FPS", 50),
        QByteArray("[GENERALS]\nRECORDING_FPS=") + QByteArray(1 << 20, '9') + "\n",
        "[GENERALS]\nPRE_OSTREL_RECT=@Variant(\\0\\0\\0\\x7f)\nRECORDING_FPS=@ByteArray(\\xff)\n",
        "[GENERALS]\nRECORDING_FPS=\"unterminated\n[VIDEO]\nTOP_SPACE=\\\n",
        "[\xff\xfe]\n\xc3\x28=\xe2\x82\n",
    };
    for (const QByteArray& bytes : cases) {
        writeFile(settingsPath(), bytes);
        auto c = fresh();
        c->loadSettings();
        // No damaged text names CELL_SPACE or SKIN, so both must have their defaults whatever the
        // parser makes of the rest.
        EXPECT_EQ(c->CELL_SPACE, 8);
        EXPECT_EQ(c->SKIN, 0);
        c->saveSettings();

        auto back = fresh();
        back->loadSettings();
        // Whatever was made of the damaged text has to survive the save and a new load unchanged.
        // The password is compared too, as this test never gives it a new value.
        expectSameMembers(*c, *back, true);
        QSettings s(settingsPath(), QSettings::IniFormat);
        for (const KeyInfo& key : allKeys())
            EXPECT_TRUE(s.contains(fullName(key))) << fullName(key).toStdString();
        // Looks at the raw bytes, as QSettings might still find its way through a half-damaged
        // file; the line breaks on both sides show that the key has a line of its own.
        EXPECT_TRUE(readFile(settingsPath()).contains("\nCELL_SPACE=8\n"));
    }
}

TEST_F(SettingsTest, UnusableFileLocationGivesDefaultsAndKeepsMembers)
{
    // A folder where the file should be, then a file where its folder should be.
    for (int round = 0; round < 2; ++round) {
        // Worked out anew in each round, because useFreshHome at the end of the first round
        // changes the place.
        const QString folder = QFileInfo(settingsPath()).absolutePath();
        if (round == 0)
            QDir().mkpath(settingsPath());
        else
            writeFile(folder, "not a folder");
        auto c = fresh();
        // Not the default, so the 0 expected after the load shows that an unreadable file resets
        // members just as a missing one does.
        c->SKIN = 2;
        c->loadSettings();
        EXPECT_EQ(c->SKIN, 0) << round;
        c->SKIN = 1;
        // The save cannot succeed in either round. It must return normally, leave the member at 1
        // and not remove or replace what stands in its way.
        c->saveSettings();
        EXPECT_EQ(c->SKIN, 1) << round;
        EXPECT_EQ(QFileInfo(round == 0 ? settingsPath() : folder).isDir(), round == 0);
        if (round == 1) {
            EXPECT_EQ(readFile(folder), "not a folder");
        }
        // Gives the next round a home without this round's obstacle, and leaves none behind after
        // the last one.
        useFreshHome();
    }
}

TEST_F(SettingsTest, EmptyPathsBecomeStandardFoldersAndOtherPathsStay)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Two spellings of an empty path, nothing and a pair of quotes, are treated alike. The other
    // two paths show that neither a missing folder nor a relative path counts as empty.
    writeFile(settingsPath(), "[PATH]\nCAPTUREPATH=\nSTREAMINGPATH=/no/such/folder\nSCHEDULEPATH=\n"
                              "FASTPATH=\"\"\nLIVESTORAGEPATH=relative/place\n");
    auto c = fresh();
    c->loadSettings();
    EXPECT_EQ(c->CAPTUREPATH, documents);
    EXPECT_EQ(c->STREAMINGPATH, "/no/such/folder");
    EXPECT_EQ(c->SCHEDULEPATH, desktop);
    EXPECT_EQ(c->FASTPATH, desktop);
    EXPECT_EQ(c->LIVESTORAGEPATH, "relative/place");
    // Guards the checks above: if both standard folders were the same, a path that got the wrong
    // one could not be noticed.
    EXPECT_NE(documents, desktop);

    // The save stores the folder that was filled in, so later loads find a path there and no
    // longer an empty value.
    c->saveSettings();
    QSettings s(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(s.value("PATH/CAPTUREPATH").toString(), documents);
    EXPECT_EQ(s.value("PATH/SCHEDULEPATH").toString(), desktop);
}

TEST_F(SettingsTest, MotionThresholdFollowsTheSensitivityStep)
{
    // Steps 0 to 4 give 400 times the step plus one, so step 3 gives 1600. Any other number gets
    // 1200, the same as step 2.
    const struct { int step; int threshold; } cases[] = {
        {0, 400}, {1, 800}, {2, 1200}, {3, 1600}, {4, 2000}, {5, 1200}, {100, 1200},
        {-1, 1200}, {INT_MIN, 1200}, {INT_MAX, 1200},
    };
    for (const auto& t : cases) {
        writeFile(settingsPath(), "[ANALYSIS]\nMOTION_SENSITIVE=" + QByteArray::number(t.step) + "\n");
        auto c = fresh();
        c->loadSettings();
        // Only the threshold falls back; the step itself stays as read, so a later save does not
        // correct it in the file.
        EXPECT_EQ(c->MOTION_SENSITIVE, t.step);
        EXPECT_EQ(c->motionThreshold, t.threshold) << t.step;
    }

    // A save derives it again at once.
    auto c = fresh();
    c->MOTION_SENSITIVE = 4;
    // Assigning the member does not move the threshold, which still belongs to step 0 until the
    // save below.
    EXPECT_EQ(c->motionThreshold, 400);
    c->saveSettings();
    EXPECT_EQ(c->motionThreshold, 2000);
}

TEST_F(SettingsTest, SelectionListsAreRebuiltByLoadAndSave)
{
    // Texts with commas stand in quotes so that they are read as one string. The "x" becomes 0 and
    // the blank part vanishes: "3,,5,x" gives 3, 5, 0.
    writeFile(settingsPath(), "[EVENT]\nEVENT_SELECTED_INDEX=\"3,,5,x\"\n"
                              "[EVENTSERVER]\nRISK_EVENT_INDEX=7\n"
                              "[ANALYSIS]\nDETECT_OBJ_INDEX=\"0,2,,7\"\nDETECT_MASKING_INDEX=1\n"
                              "DETECT_POPUP_INDEX=\"9,9\"\n");
    auto c = fresh();
    c->loadSettings();
    EXPECT_EQ(c->eventSelectedList, QList<int>({3, 5, 0}));
    EXPECT_EQ(c->riskEventSelectedList, QList<int>({7}));
    EXPECT_EQ(c->detectObjectList, QList<int>({0, 2, 7}));
    EXPECT_EQ(c->detectMaskingList, QList<int>({1}));
    EXPECT_EQ(c->detectNotifyList, QList<int>({9, 9}));

    // Setting these texts leaves the lists as they were; saveSettings rebuilds them. An empty text
    // must clear its list, not keep the 7 from the load.
    c->EVENT_SELECTED_INDEX = "8";
    c->RISK_EVENT_INDEX = "";
    c->DETECT_OBJ_INDEX = "4,1";
    c->saveSettings();
    EXPECT_EQ(c->eventSelectedList, QList<int>({8}));
    EXPECT_TRUE(c->riskEventSelectedList.isEmpty());
    EXPECT_EQ(c->detectObjectList, QList<int>({4, 1}));
}

TEST_F(SettingsTest, SchedulePathCopyFollowsLoadAndSave)
{
    writeFile(settingsPath(), "[PATH]\nSCHEDULEPATH=/backup/one\n");
    auto c = fresh();
    c->loadSettings();
    EXPECT_EQ(c->schedulePathSnapshot(), "/backup/one");
    // The snapshot is a copy kept apart from the public member, so a plain assignment on one
    // thread does not reach those who read the snapshot on another.
    c->SCHEDULEPATH = "/backup/two";
    EXPECT_EQ(c->schedulePathSnapshot(), "/backup/one") << "changed only by a load or save";
    c->saveSettings();
    EXPECT_EQ(c->schedulePathSnapshot(), "/backup/two");
}

TEST_F(SettingsTest, WorkerThreadReadsTheSchedulePathWhileTheGuiThreadLoads)
{
    writeFile(settingsPath(), "[PATH]\nSCHEDULEPATH=/backup/one\n");
    auto c = fresh();
    c->loadSettings();
    std::atomic<bool> stop{false};
    // The worker only counts; the check itself is made on the main thread once the worker has
    // ended.
    std::atomic<int> wrong{0};
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop) {
            const QString path = c->schedulePathSnapshot();
            // These are the only two paths ever stored. A half-changed text, or an empty path
            // showing for a moment while loading resets the members, would be counted as wrong.
            if (path != "/backup/one" && path != "/backup/two")
                ++wrong;
        }
    }));
    reader->start();
    for (int i = 0; i < 50; ++i) {
        // Even passes store "/backup/two" and odd ones "/backup/one", so each save really changes
        // the copy. Only this thread touches SCHEDULEPATH itself.
        c->SCHEDULEPATH = i % 2 ? "/backup/one" : "/backup/two";
        c->saveSettings();
        c->loadSettings();
    }
    // Must come before wait(), or the worker's loop would never end. The wait is needed because
    // the worker uses c, stop and wrong by reference, and they vanish when the test returns.
    stop = true;
    reader->wait();
    EXPECT_EQ(wrong, 0);
}
