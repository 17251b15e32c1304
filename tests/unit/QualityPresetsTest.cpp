/*
 * Applies the quality presets through their row in the settings table, reads the affected rows
 * back and compares the presets' values with one another. The settings are global state, so the
 * fixture puts them at their defaults before and after each test.
 */
#include "core/QualityPresets.h"
#include "core/Settings.h"
#include "core/Tunables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class QualityPresetsTest : public testing::Test {
protected:
    void SetUp() override { quietly(resetSettingsToDefaults); }
    void TearDown() override { quietly(resetSettingsToDefaults); }

    // Returns what the action printed; the hooks above drop it. Googletest allows one stdout
    // capture at a time, so the action must not start its own.
    static std::string quietly(void (*action)())
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    static const SettingRow& presetRow() { return *findSetting("quality.preset"); }
};

// Choosing a preset sets each of its rows to its value and nothing else; "default" is every row
// at its default, so choosing it after another preset takes every row back.
TEST_F(QualityPresetsTest, EachPresetSetsItsRowsAndDefaultTakesThemBack)
{
    // The row's value is an index into the presets, so choices and presets must match in number.
    ASSERT_EQ(presetRow().choices.size(), qualityPresets().size());
    EXPECT_EQ(std::string(presetRow().choices[static_cast<size_t>(presetRow().defaultValue)]), "default");
    for (size_t index = 0; index < qualityPresets().size(); ++index) {
        const QualityPreset& preset = qualityPresets()[index];
        SCOPED_TRACE(preset.name);
        // Captured by hand because quietly takes a plain function pointer, which a lambda
        // capturing the index cannot become.
        testing::internal::CaptureStdout();
        changeSetting(presetRow(), static_cast<double>(index));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(presetRow().read(), static_cast<double>(index));
        for (const auto& [name, text] : preset.settings) {
            const SettingRow* row = findSetting(name);
            ASSERT_NE(row, nullptr) << name;
            double value = 0.0;
            std::string reason;
            ASSERT_TRUE(parseSettingValue(*row, text, value, reason)) << name << ": " << reason;
            // The comparison is exact, so the parsed double first goes through float as the stored
            // value does: 0.1 as a float, widened again, is not the double 0.1.
            EXPECT_EQ(row->read(), static_cast<double>(static_cast<float>(value))) << name;
        }
        changeSetting(presetRow(), presetRow().defaultValue);
        for (const SettingRow& row : settingsTable())
            EXPECT_EQ(row.read(), row.defaultValue) << row.name;
    }
}

// From low to high every number a preset sets grows or stays: each step costs more than the one
// before it.
TEST_F(QualityPresetsTest, PresetsRunFromTheCheapestToTheCostliest)
{
    const auto valueOf = [](const QualityPreset& preset, const std::string& name) {
        for (const auto& [setting, text] : preset.settings)
            if (setting == name) {
                double value = 0.0;
                std::string reason;
                parseSettingValue(*findSetting(setting), text, value, reason);
                return value;
            }
        // Googletest's ASSERT macros need a function returning void, so a missing setting is
        // recorded as a failure and 0 is returned.
        ADD_FAILURE() << preset.name << " does not set " << name;
        return 0.0;
    };
    const QualityPreset& low = qualityPresets().front();
    for (size_t index = 1; index < qualityPresets().size(); ++index) {
        const QualityPreset& cheaper = qualityPresets()[index - 1];
        const QualityPreset& costlier = qualityPresets()[index];
        SCOPED_TRACE(costlier.name);
        // Equal counts, together with looking up each of low's names in both neighbours, keep a
        // preset from setting more or fewer rows than the others.
        ASSERT_EQ(costlier.settings.size(), low.settings.size());
        for (const auto& [name, text] : low.settings)
            EXPECT_LE(valueOf(cheaper, name), valueOf(costlier, name)) << name;
    }
}

} // namespace
