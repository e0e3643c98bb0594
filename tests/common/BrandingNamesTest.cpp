// Program names and titles of the settings follow the branding of the running program.
#include "SettingsFixture.h"

using namespace settingstest;

namespace {

// One row for each setting under test. The pointer to member lets the same loop read that setting
// from whichever CConfiguration object it is given.
struct ProgramName {
    QString CConfiguration::*member;
    const char* def;
    // It must also be the start of def, since the test cuts it off by its length to get the part
    // that stays.
    const char* word; // the word a branding replaces
};

// The order matters: the masks in the test below refer to rows by position. Bits 0 to 3 are the
// names and bits 4 to 7 the titles of the same four programs, so inserting or moving a row means
// new masks.
const ProgramName programs[] = {
    {&CConfiguration::VANTOR_NAME, "Vantor", "Vantor"},
    {&CConfiguration::PELLOR_NAME, "Pellor", "Pellor"},
    {&CConfiguration::DASTRIM_NAME, "Dastrim", "Dastrim"},
    {&CConfiguration::CORVITH_NAME, "Corvith", "Corvith"},
    {&CConfiguration::VANTOR_TITLE, "OSTREL Player", "OSTREL"},
    {&CConfiguration::PELLOR_TITLE, "OSTREL Event Server", "OSTREL"},
    {&CConfiguration::DASTRIM_TITLE, "OSTREL Backup", "OSTREL"},
    {&CConfiguration::CORVITH_TITLE, "OSTREL LogViewer", "OSTREL"},
};

// The order must match familyDefaults in the test below, as the two lists are compared as a whole.
QStringList familyNames(const CConfiguration& c)
{
    return {c.OSTREL_NAME, c.OSTREL_TITLE, c.OSTREL_EVENT_NAME, c.OSTREL_EVENT_TITLE,
            c.OSTREL_MULTI_NAME, c.OSTREL_MULTI_TITLE, c.OSTREL_MAP_NAME, c.OSTREL_MAP_TITLE};
}

} // namespace

TEST_F(SettingsTest, BrandingRewritesTheProgramWordsOfItsPrograms)
{
    const QStringList familyDefaults = {"DRAVEL", "DRAVEL", "DRAVEL_EVENT", "DRAVEL Event Popup",
                                        "DRAVEL_MULTI", "DRAVEL Multi Window", "DRAVEL_MAP",
                                        "DRAVEL Map"};
    // For 810 the mask is 0x11 | 0x44 = 0x55, bits 0, 2, 4 and 6: the name and title of VANTOR and
    // of DASTRIM. The other four must keep their defaults.
    const struct {
        int code;
        unsigned rewritten; // bit i: programs[i] carries the branding's word
    } cases[] = {
        {0, 0x00},   {100, 0x00}, {820, 0x00}, {850, 0x00}, {860, 0x00}, // no branding words
        {200, 0xff}, {210, 0xff}, {250, 0xff},                           // vorn
        {840, 0xff},                                                     // solvane
        {810, 0x11 | 0x44},                                              // tarn: player and backup
        {300, 0xff}, {350, 0xff},                                        // ferrox
    };
    for (const auto& t : cases) {
        // Each code ends by saving its rewritten names. Without a new home the next code would
        // load those and find no default word to replace.
        useFreshHome();
        auto c = fresh();
        // The code has to be set before loadSettings, because the names are rewritten during the
        // load.
        c->oemCode = t.code;
        c->loadSettings();
        EXPECT_EQ(familyNames(*c), familyDefaults) << t.code;
        for (size_t i = 0; i < std::size(programs); ++i) {
            const ProgramName& p = programs[i];
            const QString value = (*c).*p.member;
            if (t.rewritten & (1u << i)) {
                EXPECT_FALSE(value.contains(p.word)) << t.code << " " << value.toStdString();
                // Only the word changes: the rest of the title stays.
                const QString rest = QString(p.def).mid(int(strlen(p.word)));
                // "OSTREL Player" must still end in " Player" with something in front of it. For a
                // plain name such as "Vantor" the rest is empty, so this only asks that the value
                // is not empty.
                EXPECT_TRUE(value.endsWith(rest) && value.size() > rest.size())
                    << t.code << " " << value.toStdString();
            } else {
                EXPECT_EQ(value, p.def) << t.code;
            }
        }

        // Rewritten names reach the file; later loads find nothing more to replace.
        QStringList once;
        for (const ProgramName& p : programs)
            once << (*c).*p.member;
        c->saveSettings();
        c->loadSettings();
        c->saveSettings();
        // A second object shows what the file holds, not what the first one kept in memory.
        auto again = fresh();
        again->oemCode = t.code;
        again->loadSettings();
        for (size_t i = 0; i < std::size(programs); ++i)
            EXPECT_EQ((*again).*programs[i].member, once.at(int(i))) << t.code;
    }
}

TEST_F(SettingsTest, VornTitlesCarryTheFamilyWord)
{
    // The word put in for these codes equals the family title, so "OSTREL Player" turns into
    // "DRAVEL Player".
    for (int code : {200, 210, 250}) {
        useFreshHome();
        auto c = fresh();
        c->oemCode = code;
        c->loadSettings();
        EXPECT_EQ(c->VANTOR_TITLE, "DRAVEL Player") << code;
        EXPECT_EQ(c->DASTRIM_TITLE, "DRAVEL Backup") << code;
    }
}

TEST_F(SettingsTest, NamesStoredWithoutAProgramWordAreLeftAlone)
{
    writeFile(settingsPath(), "[APPNAME]\nVANTOR_NAME=Site Viewer\nVANTOR_TITLE=Night Desk Player\n"
                              "DASTRIM_NAME=Vantor Archive Vantor\n");
    auto c = fresh();
    // With this code all eight default names are rewritten, so values that stay the same here do
    // so because their word is not found.
    c->oemCode = 840;
    c->loadSettings();
    EXPECT_EQ(c->VANTOR_NAME, "Site Viewer");
    EXPECT_EQ(c->VANTOR_TITLE, "Night Desk Player");
    // Each member is searched only for its own program's word.
    EXPECT_EQ(c->DASTRIM_NAME, "Vantor Archive Vantor");
}
