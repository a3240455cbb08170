#include <gtest/gtest.h>

#include <set>

#include "settings/TriggerTable.h"

namespace bellwick {

TEST(TriggerTable, HasThirteenRowsWithDistinctKeysAndSettings) {
    auto rows = triggerTable();
    ASSERT_EQ(rows.size(), 13u);
    std::set<std::string_view> keys;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        keys.insert(rows[i].defaultSoundKey);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(rows[i].paths, rows[j].paths);
    }
    EXPECT_EQ(keys.size(), 13u);
    EXPECT_EQ(trigger("cpu_throttle").ownSwitch, nullptr);
    EXPECT_EQ(trigger("usb_plug").category, "USB");
}

}  // namespace bellwick
