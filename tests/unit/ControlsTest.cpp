/*
 * Presses keys through applyKeyAction, without a window, and checks both the global setting each
 * key changes and the exact line it prints. The settings outlive a test, so the fixture resets
 * them before and after, and the cycle tests count on those start values. Most tests go through
 * press, which captures the output of a whole series of keys as one string.
 */
#include "app/Controls.h"
#include "core/RenderSettings.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ControlsTest : public testing::Test {
protected:
    void SetUp() override { resetRenderSettings(); }
    void TearDown() override { resetRenderSettings(); }

    // Applies keys in order and returns what they printed.
    static std::string press(const std::vector<int>& keys)
    {
        testing::internal::CaptureStdout();
        // EXPECT and not ASSERT: a key without an action fails the test, but the loop goes on and
        // the capture is still ended below.
        for (int key : keys)
            EXPECT_TRUE(applyKeyAction(key));
        return testing::internal::GetCapturedStdout();
    }
};

// The cycles further down start from these values: texture filter mode 5, free camera mode 1, and
// shadows on with VSM.
TEST_F(ControlsTest, StartValues)
{
    EXPECT_EQ(freeCameraMode, 1);
    EXPECT_FALSE(showDebugInfo);
    EXPECT_FALSE(drawWireframe);
    EXPECT_EQ(textureFilterMode, 5);
    EXPECT_TRUE(sunColorChange);
    EXPECT_TRUE(drawSkybox);
    EXPECT_FALSE(debugLightbeams);
    EXPECT_TRUE(useShadows);
    EXPECT_TRUE(useVSM);
    EXPECT_FALSE(frustumCulling);
    EXPECT_FALSE(debugShadowMap);
    EXPECT_FALSE(ssaoEnabled);
    EXPECT_FALSE(paused);
}

TEST_F(ControlsTest, TableIsPolledInFixedOrder)
{
    // Comparing whole vectors fixes length as well as order, so a new binding has to be added here
    // at its place in the table.
    const std::vector<int> expected = {GLFW_KEY_TAB, GLFW_KEY_BACKSPACE, GLFW_KEY_F2, GLFW_KEY_F3, GLFW_KEY_F4,
                                       GLFW_KEY_F5,  GLFW_KEY_F6,        GLFW_KEY_F7, GLFW_KEY_F8, GLFW_KEY_F9,
                                       GLFW_KEY_F10, GLFW_KEY_F11,       GLFW_KEY_F1, GLFW_KEY_P,  GLFW_KEY_N,
                                       GLFW_KEY_F12, GLFW_KEY_R};
    std::vector<int> keys;
    for (const KeyBinding& binding : keyBindings())
        keys.push_back(binding.key);
    EXPECT_EQ(keys, expected);
    EXPECT_FALSE(applyKeyAction(GLFW_KEY_ESCAPE));

    // The tools name keys as GLFW does, without its prefix; only bound keys have a name.
    EXPECT_EQ(boundKeyNamed("TAB"), GLFW_KEY_TAB);
    EXPECT_EQ(boundKeyNamed("BACKSPACE"), GLFW_KEY_BACKSPACE);
    EXPECT_EQ(boundKeyNamed("F10"), GLFW_KEY_F10);
    EXPECT_EQ(boundKeyNamed("P"), GLFW_KEY_P);
    EXPECT_EQ(boundKeyNamed("N"), GLFW_KEY_N);
    EXPECT_EQ(boundKeyNamed("F12"), GLFW_KEY_F12);
    // The one name here that is not plain GLFW: R is found with its modifier in front.
    EXPECT_EQ(boundKeyNamed("CTRL+R"), GLFW_KEY_R);
    // Names are matched by case, so "tab" finds nothing although "TAB" does.
    for (const char* unbound : {"ESCAPE", "W", "tab", ""})
        EXPECT_EQ(boundKeyNamed(unbound), -1) << unbound;
}

struct ToggleCase {
    int key;
    // Points at the global itself, so the loop sees the value the key has just changed.
    bool* setting;
    const char* enabled;
    const char* disabled;
};

TEST_F(ControlsTest, TogglesPrintTheirNewState)
{
    const ToggleCase cases[] = {
        {GLFW_KEY_F2, &showDebugInfo, "DEBUG INFO ENABLED", "DEBUG INFO DISABLED"},
        {GLFW_KEY_F3, &drawWireframe, "DRAW WIREFRAME ENABLED", "DRAW WIREFRAME DISABLED"},
        {GLFW_KEY_F6, &sunColorChange, "SUN DAYTIME COLOR CHANGE ENABLED", "SUN DAYTIME COLOR CHANGE DISABLED"},
        {GLFW_KEY_F7, &drawSkybox, "DRAW SKYBOX ENABLED", "DRAW SKYBOX DISABLED"},
        {GLFW_KEY_F8, &debugLightbeams, "DRAW LIGHTBEAMS DEBUG ENABLED", "DRAW LIGHTBEAMS DEBUG DISABLED"},
        {GLFW_KEY_F10, &frustumCulling, "VIEW FRUSTUM CULLING ENABLED", "VIEW FRUSTUM CULLING DISABLED"},
        {GLFW_KEY_F11, &debugShadowMap, "DEBUG DRAW SHADOW MAP ENABLED", "DEBUG DRAW SHADOW MAP DISABLED"},
        {GLFW_KEY_F1, &ssaoEnabled, "SSAO ENABLED", "SSAO DISABLED"},
        {GLFW_KEY_P, &paused, "GAME PAUSED", "GAME RESUMED"},
    };
    for (const ToggleCase& toggle : cases) {
        SCOPED_TRACE(toggle.enabled);
        // Read from the setting, so the table need not say which way a toggle starts.
        const bool before = *toggle.setting;
        const std::string first = press({toggle.key});
        EXPECT_EQ(*toggle.setting, !before);
        const std::string second = press({toggle.key});
        EXPECT_EQ(*toggle.setting, before);
        const std::string on = std::string(toggle.enabled) + "\n";
        const std::string off = std::string(toggle.disabled) + "\n";
        // The order of the lines depends on the start: ssaoEnabled starts false and prints ENABLED
        // then DISABLED, while drawSkybox starts true and prints them the other way round.
        EXPECT_EQ(first + second, before ? off + on : on + off);
    }
}

TEST_F(ControlsTest, SsaoAndItsBlurSwitchTogether)
{
    press({GLFW_KEY_F1});
    // One key drives two flags; both are checked after each press, so neither can lag behind the
    // other.
    EXPECT_TRUE(ssaoEnabled && ssaoBlurEnabled);
    press({GLFW_KEY_F1});
    EXPECT_FALSE(ssaoEnabled || ssaoBlurEnabled);
}

TEST_F(ControlsTest, TabSwapsOnlyZeroAndOne)
{
    EXPECT_EQ(press({GLFW_KEY_TAB}), "");
    EXPECT_EQ(freeCameraMode, 0);
    press({GLFW_KEY_TAB});
    EXPECT_EQ(freeCameraMode, 1);
    // A mode that is neither 0 nor 1 must survive the key unchanged, which a plain negation would
    // not do.
    freeCameraMode = 7;
    press({GLFW_KEY_TAB});
    EXPECT_EQ(freeCameraMode, 7);
}

// Modes 2 and 5 are the same mipmap choice under the two texel filters, so F4 goes from 5 to 2 and
// back to 5.
TEST_F(ControlsTest, TexelFilterKeepsMipmapChoice)
{
    EXPECT_EQ(press({GLFW_KEY_F4}), "TEXTURE FILTER NEAREST\n");
    EXPECT_EQ(textureFilterMode, 2);
    EXPECT_EQ(press({GLFW_KEY_F4}), "TEXTURE FILTER LINEAR\n");
    EXPECT_EQ(textureFilterMode, 5);
}

TEST_F(ControlsTest, MipmapFilterCyclesWithinTexelFilter)
{
    // Three presses make a full round: from 5 through off and nearest back to linear, which is 5
    // again.
    EXPECT_EQ(press({GLFW_KEY_F5, GLFW_KEY_F5, GLFW_KEY_F5}),
              "MIPMAP OFF\nMIPMAP FILTER NEAREST\nMIPMAP FILTER LINEAR\n");
    EXPECT_EQ(textureFilterMode, 5);
    // Set directly to start at the nearest texel filter's linear mipmaps. The next step is off,
    // mode 0, and not a mode of the linear filter.
    textureFilterMode = 2;
    EXPECT_EQ(press({GLFW_KEY_F5}), "MIPMAP OFF\n");
    EXPECT_EQ(textureFilterMode, 0);
}

// Two flags hold three states. Switching shadows off leaves useVSM true, so that flag alone does
// not tell whether shadows are drawn; the next press clears it for PCF, and the third returns to
// the start.
TEST_F(ControlsTest, ShadowCycleFromStart)
{
    EXPECT_EQ(press({GLFW_KEY_F9}), "SHADOWS DISABLED\n");
    EXPECT_FALSE(useShadows);
    EXPECT_TRUE(useVSM);
    EXPECT_EQ(press({GLFW_KEY_F9}), "PCF SHADOWS ENABLED\n");
    EXPECT_TRUE(useShadows);
    EXPECT_FALSE(useVSM);
    EXPECT_EQ(press({GLFW_KEY_F9}), "VSM SHADOWS ENABLED\n");
    EXPECT_TRUE(useShadows);
    EXPECT_TRUE(useVSM);
}

} // namespace
