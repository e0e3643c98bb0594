// The relay and sensor bar follows the states a device reports.
#include "UCScreenControlMenu.h"

#include <gtest/gtest.h>

#include <QPushButton>

// Reports a state to a fresh bar for each pair of kind and index and counts the checked buttons:
// kinds 2 and 3 reach the sensor row, 29 and 30 the relay row, and a report that fits neither
// leaves all eight buttons alone.
TEST(ScreenControlMenu, StatusKindsCheckTheirButtons)
{
    struct Case {
        int kind, index;
        bool relay; // which row should change
        bool changes;
    };
    // Indexes run from 0 to 3, so 4 and -1 change nothing, like the kinds 4 and 28.
    const Case cases[] = {
        {2, 0, false, true}, {3, 3, false, true}, {29, 1, true, true}, {30, 2, true, true},
        {4, 0, false, false}, {2, 4, false, false}, {29, -1, true, false}, {28, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.index);
        UCScreenControlMenu bar;
        bar.setSensorStatusChange(c.kind, c.index, true);
        int checked = 0;
        for (int i = 0; i < 4; ++i) {
            checked += bar.relayButton(i)->isChecked() + bar.sensorButton(i)->isChecked();
            if (c.changes && i == c.index) {
                EXPECT_TRUE((c.relay ? bar.relayButton(i) : bar.sensorButton(i))->isChecked());
            }
        }
        EXPECT_EQ(checked, c.changes ? 1 : 0);
        if (c.changes) {
            bar.setSensorStatusChange(c.kind, c.index, false);
            EXPECT_FALSE((c.relay ? bar.relayButton(c.index) : bar.sensorButton(c.index))->isChecked());
        }
    }
}
