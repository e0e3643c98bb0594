/*
 * Checks how getOEMString turns a branding code into a profile name, without a branding file: a
 * code passed in is looked up directly, while -1 means the code stored in the shared
 * configuration.
 */
#include "CConfiguration.h"
#include "SettingsGuard.h"

#include <gtest/gtest.h>

TEST(BrandingProfile, CodesMapToProfiles)
{
    const struct { int code; const char* profile; } cases[] = {
        {0, "standard"}, {5, "standard"}, {91, "standard"}, {100, "ruvi"}, {200, "vorn"},
        {210, "vorn_lumis"}, {250, "vorn"}, {300, "ferrox"}, {350, "ferrox"}, {810, "tarn"},
        {820, "plovar"}, {830, "nimbrel"}, {840, "solvane"}, {850, "zelt"}, {860, "tovak"},
        {999, "standard"}, {-5, "standard"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(configuration.getOEMString(c.code).toStdString(), c.profile) << c.code;
}

TEST(BrandingProfile, MinusOneUsesTheStoredCode)
{
    SettingsGuard settings;
    settings.set(configuration.oemCode, 210);
    EXPECT_NE(configuration.getOEMString(-1).indexOf("vorn"), -1);
    EXPECT_NE(configuration.getOEMString(-1).indexOf("lumis"), -1);
    // Here the stored code is -1 as well, so the lookup must end at standard and not look for yet
    // another code.
    configuration.oemCode = -1;
    EXPECT_EQ(configuration.getOEMString(-1), "standard");
}
