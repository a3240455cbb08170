/*
 * Runs the same checks over a table of quiet settings, reaching each one through a member pointer
 * into SettingsStore. The helpers turn switches and numbers alike into a DefaultsValue, so one
 * loop can compare both kinds. The tests either fill the fixture's defaults and look at what a
 * newly made store loads, or write through the store and look at what reaches the defaults once
 * the queue's clock moves on.
 */
#include <gtest/gtest.h>

#include <variant>

#include "StoreFixture.h"

namespace bellwick {
namespace {

// One row per quiet setting: its key, its default and another value it can hold.
struct QuietSetting {
    const char* key;
    std::variant<Setting<bool> SettingsStore::*, Setting<double> SettingsStore::*> field;
    DefaultsValue byDefault;
    // Has to differ from byDefault, or the tests could not tell a loaded or written value from the
    // default.
    DefaultsValue other;
};

const QuietSetting quietSettings[] = {
    {"quietInDoNotDisturb", &SettingsStore::quietInDoNotDisturb, true, false},
    {"doNotDisturbExceptNeedsYou", &SettingsStore::doNotDisturbExceptNeedsYou, false, true},
    {"quietHoursEnabled", &SettingsStore::quietHoursEnabled, false, true},
    {"quietHoursFrom", &SettingsStore::quietHoursFrom, 1320.0, 1380.0},
    {"quietHoursTo", &SettingsStore::quietHoursTo, 420.0, 390.0},
    {"quietHoursExceptNeedsYou", &SettingsStore::quietHoursExceptNeedsYou, false, true},
    {"mutedUntil", &SettingsStore::mutedUntil, 0.0, 1.7e9},
    {"quietWhileAgentInFront", &SettingsStore::quietWhileAgentInFront, false, true},
};

DefaultsValue valueOf(const SettingsStore& store, const QuietSetting& row) {
    // The generic lambda is compiled once for each kind of member pointer, so the setting is read
    // with its own type.
    return std::visit([&](auto field) { return DefaultsValue((store.*field)()); }, row.field);
}

void write(SettingsStore& store, const QuietSetting& row, const DefaultsValue& value) {
    std::visit(
        [&](auto field) {
            using T = std::decay_t<decltype((store.*field)())>;
            // T is bool or double, taken from the field. std::get does not convert: a table row
            // whose value has the other type throws.
            store.*field = std::get<T>(value);
        },
        row.field);
}

// The wrong type for the row: a number for a switch, a switch for a number.
DefaultsValue wrongType(const QuietSetting& row) {
    return std::holds_alternative<bool>(row.byDefault) ? DefaultsValue(1.0) : DefaultsValue(true);
}

class QuietSettings : public ::testing::Test, protected test::StoreFixture {};

TEST_F(QuietSettings, EachHasItsDefaultAndLoadsWhatWasStoredOfItsType) {
    auto& fresh = make();
    for (const auto& row : quietSettings) EXPECT_EQ(valueOf(fresh, row), row.byDefault) << row.key;

    for (const auto& row : quietSettings) defaults.values[row.key] = row.other;
    auto& stored = make();
    for (const auto& row : quietSettings) EXPECT_EQ(valueOf(stored, row), row.other) << row.key;

    for (const auto& row : quietSettings) defaults.values[row.key] = wrongType(row);
    auto& wrong = make();
    for (const auto& row : quietSettings) {
        EXPECT_EQ(valueOf(wrong, row), row.byDefault) << row.key;
        // Falling back to the default happens in memory only; the stored value stays as it was.
        EXPECT_EQ(defaults.values[row.key], wrongType(row)) << "kept as stored: " << row.key;
    }
}

TEST_F(QuietSettings, AWriteIsSavedASecondLaterAndTheResetPutsEachBack) {
    auto& s = make();
    for (const auto& row : quietSettings) {
        SCOPED_TRACE(row.key);
        // Clears any save still waiting, so that the pending save seen below comes from this row's
        // write.
        s.saveNow();
        write(s, row, row.other);
        EXPECT_TRUE(s.hasPendingSave());
        queue.advanceSeconds(1);
        EXPECT_EQ(defaults.values[row.key], row.other);
    }
    // The queue is not advanced after this, so the values checked below were saved by the reset
    // itself.
    s.resetToDefaults();
    for (const auto& row : quietSettings) {
        EXPECT_EQ(valueOf(s, row), row.byDefault) << row.key;
        EXPECT_EQ(defaults.values[row.key], row.byDefault) << "saved at once: " << row.key;
    }
}

}  // namespace
}  // namespace bellwick
