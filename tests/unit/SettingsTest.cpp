/*
 * Checks the settings table from the sides that use it: keys, panel changes, resets and NAME=VALUE
 * texts. The rows read and write global switches, the tunables and the day clock, so the tests
 * compare both the row's value and the variable behind it. Lines printed to stdout are part of the
 * expected behaviour and are captured and compared word for word. The fixture resets the settings
 * around each test, because most expected lines hold only when starting from the defaults.
 */
#include "core/Settings.h"
#include "app/Controls.h"
#include "core/DayClock.h"
#include "core/RenderSettings.h"
#include "core/Tunables.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

class SettingsTest : public testing::Test {
protected:
    void SetUp() override { quietly(resetSettingsToDefaults); }
    void TearDown() override { quietly(resetSettingsToDefaults); }

    // Takes a std::function so that lambdas with captures fit. Captures cannot be nested, so an
    // action must not call quietly itself.
    static std::string quietly(const std::function<void()>& action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    // An unknown name fails the test but still yields a valid row, the table's first, since ASSERT
    // cannot be used in a function that returns a value. The result refers to the table's own row,
    // which lets callers compare addresses.
    static const SettingRow& row(const char* name)
    {
        const SettingRow* found = findSetting(name);
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : settingsTable().front();
    }
};

TEST_F(SettingsTest, RowsAreNamedOnceAndStartAtTheirDefaults)
{
    std::set<std::string> names;
    for (const SettingRow& setting : settingsTable()) {
        SCOPED_TRACE(setting.name);
        EXPECT_TRUE(names.insert(setting.name).second);
        EXPECT_EQ(setting.read(), setting.defaultValue);
        EXPECT_LE(setting.minimum, setting.defaultValue);
        EXPECT_LE(setting.defaultValue, setting.maximum);
        // A choice's value is its index from 0: shadows.mode has off, pcf and vsm, so its maximum
        // is 2 for 3 choices.
        if (setting.kind == SettingKind::Choice) {
            EXPECT_EQ(setting.maximum + 1.0, static_cast<double>(setting.choices.size()));
        }
        // Rows that print have one line per value, indexed the same way, hence one more line than
        // the maximum.
        if (!setting.lines.empty()) {
            EXPECT_EQ(static_cast<double>(setting.lines.size()), setting.maximum + 1.0);
        }
    }
    // The defaults are the program's start values.
    EXPECT_EQ(textureFilterMode, 5);
    EXPECT_TRUE(useShadows && useVSM);
    EXPECT_EQ(tunables.camera.flight, 10.0f);
}

// The switches start as specified, and the rows' defaults are those start values: every keyed row
// moved away, resetRenderSettings puts each back, silently.
TEST_F(SettingsTest, SwitchesStartAsSpecifiedAndResetPutsEveryKeyedRowBack)
{
    EXPECT_EQ(freeCameraMode, 1);
    EXPECT_EQ(textureFilterMode, 5);
    EXPECT_TRUE(sunColorChange && drawSkybox && useShadows && useVSM);
    EXPECT_FALSE(showDebugInfo || drawWireframe || debugLightbeams || frustumCulling || debugShadowMap || ssaoEnabled ||
                 ssaoBlurEnabled || paused);

    // One step per key is enough to leave the default, also for the two rows that share
    // textureFilterMode: each step must change its own part and keep the other's.
    quietly([] {
        for (const SettingRow& setting : settingsTable())
            if (setting.keyName)
                stepSettingByKey(setting);
    });
    for (const SettingRow& setting : settingsTable()) {
        if (setting.keyName) {
            EXPECT_NE(setting.read(), setting.defaultValue) << setting.name;
        }
    }
    // Must print nothing, unlike resetSettingsToDefaults, which prints a line for each key whose
    // state changes.
    EXPECT_EQ(quietly(resetRenderSettings), "");
    for (const SettingRow& setting : settingsTable()) {
        if (setting.keyName) {
            EXPECT_EQ(setting.read(), setting.defaultValue) << setting.name;
        }
    }
    EXPECT_EQ(textureFilterMode, 5);
}

struct KeyRowCase {
    const char* key;
    const char* setting;
    double valueAfterKey; // from the start values
    // Empty for TAB, whose row changes without printing.
    const char* lineAfterKey;
    const char* lineBackAtDefault;
};

// Each key from the start state moves its row and prints today's line; the row set back to
// its default from the panel's side prints the key's line for that state.
TEST_F(SettingsTest, EachKeyStepsItsRowAndPrintsItsLine)
{
    // A step past the last value wraps to the first: shadows.mode starts at 2 and F9 takes it to
    // 0. Each case ends with its row back at the default, so the next one begins from the start
    // state without a reset.
    const KeyRowCase cases[] = {
        {"TAB", "camera.mode", 0, "", ""},
        {"F2", "display.overlay", 1, "DEBUG INFO ENABLED\n", "DEBUG INFO DISABLED\n"},
        {"F3", "display.wireframe", 1, "DRAW WIREFRAME ENABLED\n", "DRAW WIREFRAME DISABLED\n"},
        {"F4", "textures.filter", 0, "TEXTURE FILTER NEAREST\n", "TEXTURE FILTER LINEAR\n"},
        {"F5", "textures.mipmap", 0, "MIPMAP OFF\n", "MIPMAP FILTER LINEAR\n"},
        {"F6", "day.sun_color", 0, "SUN DAYTIME COLOR CHANGE DISABLED\n", "SUN DAYTIME COLOR CHANGE ENABLED\n"},
        {"F7", "display.sky", 0, "DRAW SKYBOX DISABLED\n", "DRAW SKYBOX ENABLED\n"},
        {"F8", "beams.debug", 1, "DRAW LIGHTBEAMS DEBUG ENABLED\n", "DRAW LIGHTBEAMS DEBUG DISABLED\n"},
        {"F9", "shadows.mode", 0, "SHADOWS DISABLED\n", "VSM SHADOWS ENABLED\n"},
        {"F10", "display.culling", 1, "VIEW FRUSTUM CULLING ENABLED\n", "VIEW FRUSTUM CULLING DISABLED\n"},
        {"F11", "shadows.debug", 1, "DEBUG DRAW SHADOW MAP ENABLED\n", "DEBUG DRAW SHADOW MAP DISABLED\n"},
        {"F1", "ssao.enabled", 1, "SSAO ENABLED\n", "SSAO DISABLED\n"},
        {"P", "day.paused", 1, "GAME PAUSED\n", "GAME RESUMED\n"},
    };
    // Counts the bindings that drive a setting; those without a row add 0. A newly bound setting
    // therefore fails here until it has a case above.
    size_t settingKeys = 0;
    for (const KeyBinding& binding : keyBindings())
        settingKeys += findSettingOfKey(binding.name) ? 1 : 0;
    EXPECT_EQ(settingKeys, std::size(cases));

    for (const KeyRowCase& keyCase : cases) {
        SCOPED_TRACE(keyCase.key);
        const SettingRow& setting = row(keyCase.setting);
        // Compares addresses: the key must lead to the very row of the table that the name finds.
        EXPECT_EQ(findSettingOfKey(keyCase.key), &setting);
        // Goes by way of the key binding and its action rather than stepping the row directly, so
        // the binding is tested along with the row.
        EXPECT_EQ(quietly([&keyCase] { applyKeyAction(boundKeyNamed(keyCase.key)); }), keyCase.lineAfterKey);
        EXPECT_EQ(setting.read(), keyCase.valueAfterKey);
        EXPECT_EQ(quietly([&setting] { changeSetting(setting, setting.defaultValue); }), keyCase.lineBackAtDefault);
        EXPECT_EQ(setting.read(), setting.defaultValue);
    }
}

struct PanelChangeCase {
    const char* setting;
    double value;
    const char* printed;
    // Reads the variables behind the row, as one row can drive several: ssao.enabled must switch
    // on the blur as well.
    std::function<bool()> stored;
};

// Changes from the panel's side print one line for each key whose part of the state changed.
TEST_F(SettingsTest, PanelChangesPrintTheLinesOfTheKeysWhosePartChanged)
{
    // The expected filter modes fit 3 * filter + mipmap. The start value 5 is filter 1 and mipmap
    // 2; filter 0 leaves 2, and mipmap 1 gives 3 + 1 = 4.
    const PanelChangeCase cases[] = {
        // F4 and F5 share the filter mode: each keeps the other's part.
        {"textures.filter", 0, "TEXTURE FILTER NEAREST\n", [] { return textureFilterMode == 2; }},
        {"textures.mipmap", 1, "MIPMAP FILTER NEAREST\n", [] { return textureFilterMode == 4; }},
        // F9 drives two switches; off keeps the variance choice, as the key does.
        {"shadows.mode", 1, "PCF SHADOWS ENABLED\n", [] { return useShadows && !useVSM; }},
        {"shadows.mode", 0, "SHADOWS DISABLED\n", [] { return !useShadows && useVSM; }},
        {"shadows.mode", 2, "", [] { return useShadows && useVSM; }}, // the start value: no change
        {"ssao.enabled", 1, "SSAO ENABLED\n", [] { return ssaoEnabled && ssaoBlurEnabled; }},
        // Tab prints nothing; rows without a key print nothing.
        {"camera.mode", 0, "", [] { return freeCameraMode == 0; }},
        {"camera.speed", 25, "", [] { return tunables.camera.flight == 25.0f; }},
        {"camera.mouse_turn", 0.02, "", [] { return tunables.camera.mouseTurn == 0.02f; }},
    };
    for (const PanelChangeCase& change : cases) {
        SCOPED_TRACE(std::string(change.setting) + "=" + std::to_string(change.value));
        // Each expected line is counted from the defaults, so the previous case must be undone
        // first. Without this, setting shadows.mode to 2 after the "off" case would be a change
        // and would print.
        quietly(resetSettingsToDefaults);
        EXPECT_EQ(quietly([&change] { changeSetting(row(change.setting), change.value); }), change.printed);
        EXPECT_TRUE(change.stored());
    }
}

// The sky is changed before the shadows but its line comes second, which shows that the order is
// the table's and not that of the changes. camera.speed has no key, so it is reset without a line.
TEST_F(SettingsTest, ResetPrintsEachChangedKeyOnceInTableOrder)
{
    quietly([] {
        changeSetting(row("display.sky"), 0);
        changeSetting(row("shadows.mode"), 1);
        changeSetting(row("camera.speed"), 40);
    });
    EXPECT_EQ(quietly(resetSettingsToDefaults), "VSM SHADOWS ENABLED\nDRAW SKYBOX ENABLED\n");
    EXPECT_EQ(tunables.camera.flight, 10.0f);
    // With everything at its default already, a second reset has nothing to print.
    EXPECT_EQ(quietly(resetSettingsToDefaults), "");
}

TEST_F(SettingsTest, TimeOfDaySetsTheClockWhichRunsOnFromThere)
{
    // The checks that follow are EXPECTs, so a mismatch still reaches the closing call that turns
    // this global mode off again.
    countDayInFrames(true);
    changeSetting(row("day.time"), 42.5);
    EXPECT_DOUBLE_EQ(dayClock(), 42.5);
    // 42.5 + 20 = 62.5 runs past the 60 of one day. The clock keeps the whole count, while the row
    // takes off the full day and reads 2.5.
    advanceDayClock(20.0);
    EXPECT_DOUBLE_EQ(dayClock(), 62.5);
    // The row reads the time within the day.
    EXPECT_DOUBLE_EQ(row("day.time").read(), 2.5);
    countDayInFrames(false);
}

struct ParseCase {
    const char* assignment;
    double value;       // when accepted
    const char* reason; // empty when accepted
};

TEST_F(SettingsTest, AssignmentsParseByKindOrSayWhyNot)
{
    // A choice takes a name or a whole index, so "1.5" is refused although it lies between 0 and
    // 2. Numbers must be used up to their last character, which refuses "5x", and range errors
    // quote the text as it was typed.
    const ParseCase cases[] = {
        {"shadows.mode=pcf", 1, ""},
        {"shadows.mode=0", 0, ""},
        {"display.sky=off", 0, ""},
        {"display.sky=true", 1, ""},
        {"day.time=30.5", 30.5, ""},
        {"camera.speed=1e1", 10, ""},
        {"nosuch=1", 0, "unknown setting \"nosuch\""},
        {"camera.speed", 0, "\"camera.speed\" is not NAME=VALUE"},
        {"camera.speed=", 0, "camera.speed: \"\" is not a number"},
        {"camera.speed=5x", 0, "camera.speed: \"5x\" is not a number"},
        {"camera.speed=nan", 0, "camera.speed: \"nan\" is not a number"},
        {"camera.speed=1000", 0, "camera.speed: \"1000\" is outside 1 to 100"},
        {"day.time=-1", 0, "day.time: \"-1\" is outside 0 to 60"},
        {"shadows.mode=soft", 0, "shadows.mode: \"soft\" is not one of off, pcf, vsm (or 0 to 2)"},
        {"shadows.mode=3", 0, "shadows.mode: \"3\" is not one of off, pcf, vsm (or 0 to 2)"},
        {"shadows.mode=1.5", 0, "shadows.mode: \"1.5\" is not one of off, pcf, vsm (or 0 to 2)"},
        {"display.sky=yes", 0, "display.sky: \"yes\" is not one of on, off, true, false, 1, 0"},
    };
    for (const ParseCase& parse : cases) {
        SCOPED_TRACE(parse.assignment);
        SettingChange change;
        std::string reason;
        const bool accepted = parseSettingAssignment(parse.assignment, change, reason);
        EXPECT_EQ(reason, parse.reason);
        // The reason starts out empty and must stay so on success, so callers can rely on either
        // the result or the reason.
        EXPECT_EQ(accepted, reason.empty());
        // A refused assignment promises nothing about the change, so its value is compared only
        // here.
        if (accepted) {
            EXPECT_EQ(change.value, parse.value);
        }
    }
}

} // namespace
