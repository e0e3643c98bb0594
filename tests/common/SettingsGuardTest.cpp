// The guard the tests keep their settings with: what a test changed is back after its scope,
// whatever way the scope is left.
#include "CConfiguration.h"
#include "SettingsGuard.h"

#include <gtest/gtest.h>

TEST(SettingsGuard, PutsBackWhatTheScopeChanged)
{
    configuration.oemCode = 840;
    configuration.CAPTUREPATH = QStringLiteral("/srv/before");
    configuration.SHOW_TEXT_FPS = true;
    {
        SettingsGuard settings(configuration.oemCode, configuration.SHOW_TEXT_FPS);
        settings.set(configuration.CAPTUREPATH, QStringLiteral("/srv/during"));
        configuration.oemCode = 210;
        configuration.SHOW_TEXT_FPS = false;
        // Kept twice: the value from before the first keep is the one that comes back.
        settings.set(configuration.oemCode, 810);
        EXPECT_EQ(configuration.oemCode, 810);
        EXPECT_EQ(configuration.CAPTUREPATH, QStringLiteral("/srv/during"));
    }
    EXPECT_EQ(configuration.oemCode, 840);
    EXPECT_EQ(configuration.CAPTUREPATH, QStringLiteral("/srv/before"));
    EXPECT_TRUE(configuration.SHOW_TEXT_FPS);
}

TEST(SettingsGuard, RestoredEarlyItLeavesLaterChangesAlone)
{
    configuration.oemCode = 840;
    {
        SettingsGuard settings;
        settings.set(configuration.oemCode, 210);
        settings.restore();
        EXPECT_EQ(configuration.oemCode, 840);
        // What the test does after the restore is its own: the end of the scope does not undo it.
        configuration.oemCode = 0;
    }
    EXPECT_EQ(configuration.oemCode, 0);
}
