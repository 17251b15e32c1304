#include "app/Controls.h"
#include "app/SceneSetup.h"
#include "app/SceneUpdate.h"
#include "core/RenderSettings.h"
#include "core/Settings.h"
#include "core/WindowPassChoice.h"
#include "effects/Skybox.h"
#include "render/FrameComparison.h"
#include "render/FrameComposition.h"
#include "render/SceneUniforms.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "support/GlContext.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<unsigned char>;

// The whole scene on the hidden test window (one sample: what is drawn is read as it stands),
// for looking inside its frames: the A/B comparison, the frame step, the window-pass choice.
class FrameInspectionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { buildSceneOnTestWindow(); }
    static void TearDownTestSuite() { cleanupScene(); }

    void SetUp() override
    {
        testing::internal::CaptureStdout();
        resetSettingsToDefaults();
        testing::internal::GetCapturedStdout();
    }

    static void set(const char* assignment)
    {
        SettingChange change;
        std::string reason;
        ASSERT_TRUE(parseSettingAssignment(assignment, change, reason)) << reason;
        testing::internal::CaptureStdout();
        changeSetting(*change.row, change.value);
        testing::internal::GetCapturedStdout();
    }

    static void lookFrom(const glm::vec3& eye, const glm::vec3& target)
    {
        camera->setModelMatrix(glm::inverse(glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f))));
        writeSceneUniforms(*camera, *sun);
    }

    static Pixels windowPixels()
    {
        Pixels pixels(static_cast<size_t>(windowWidth) * windowHeight * 4);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // As in the program, a frame ends with the swap: zink hands the drawing to the driver only
    // then, and a frame composed before it would be read as the one before.
    static void endFrame() { glfwSwapBuffers(window); }

    // One whole frame as it is presented.
    static Pixels composedFrame()
    {
        composeFrame();
        const Pixels pixels = windowPixels();
        endFrame();
        return pixels;
    }

    // Pixels (not bytes) of the columns [first, last) that differ between the two.
    static size_t differingPixels(const Pixels& a, const Pixels& b, int first = 0, int last = windowWidth)
    {
        size_t count = 0;
        for (int y = 0; y < windowHeight; ++y)
            for (int x = first; x < last; ++x) {
                const size_t at = (static_cast<size_t>(y) * windowWidth + x) * 4;
                count += !std::equal(a.begin() + at, a.begin() + at + 3, b.begin() + at);
            }
        return count;
    }

    static bool black(const Pixels& pixels, size_t pixel)
    {
        return pixels[pixel * 4] == 0 && pixels[pixel * 4 + 1] == 0 && pixels[pixel * 4 + 2] == 0;
    }
};

TEST_F(FrameInspectionTest, WipeShowsFrameALeftOfTheDividerAndTheLiveFrameRightOfIt)
{
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer.rfind("zink", 0) == 0)
        GTEST_SKIP()
            << "zink ends the process at the swap after a blit from the hidden test window (a visible "
               "window is not affected: PictureTest.WipeShowsTheCaseLeftOfItsColumnAndTheChangedCaseRightOfIt)";
    lookFrom({24.0f, 16.0f, -30.0f}, {-6.0f, 4.0f, 6.0f});
    composeFrame();
    const Pixels frameA = windowPixels();
    takeComparisonFrame();
    endFrame();
    ASSERT_TRUE(comparisonFrameFits());
    // Everything the scene draws changes: the two frames differ on either side of the divider.
    set("display.wireframe=on");
    composeFrame();
    const Pixels live = windowPixels();
    const int divider = windowWidth / 3;
    ASSERT_GT(differingPixels(frameA, live, 0, divider), 1000u);
    ASSERT_GT(differingPixels(frameA, live, divider, windowWidth), 1000u);

    drawFrameComparison(ComparisonView::wipe, divider, 1.0f);
    const Pixels wipe = windowPixels();
    endFrame();
    EXPECT_EQ(differingPixels(wipe, frameA, 0, divider), 0u) << "left of the divider: A";
    EXPECT_EQ(differingPixels(wipe, live, divider, windowWidth), 0u) << "from the divider on: the live frame";

    composeFrame();
    const float gain = 4.0f;
    drawFrameComparison(ComparisonView::difference, divider, gain);
    const Pixels difference = windowPixels();
    endFrame();
    int worst = 0;
    for (size_t byte = 0; byte < difference.size(); ++byte) {
        if (byte % 4 == 3)
            continue;
        const int expected = std::min(255, static_cast<int>(gain * std::abs(frameA[byte] - live[byte])));
        worst = std::max(worst, std::abs(difference[byte] - expected));
    }
    EXPECT_LE(worst, 1) << "the difference of A and the live frame times the gain";

    // The comparison leaves the state as it found it: the next frame is the live one again.
    EXPECT_EQ(differingPixels(composedFrame(), live), 0u);
    EXPECT_EQ(takeGlError(), 0u);
}

// A step while paused runs one frame of the capture tool's fixed length: the day, the sun and
// the eagle move exactly as an unpaused frame of that length moves them, once per request.
TEST_F(FrameInspectionTest, StepWhilePausedAdvancesByOneFixedFrameTime)
{
    testing::internal::CaptureStdout();
    countDayInFrames(true);
    restartGame();
    advanceScene(fixedFrameTime);
    const double runningStep = dayClock();
    const float sunStep = sun->phaseTime;
    const glm::vec3 eagleAfterOneFrame = eagle->worldPosition();
    restartGame();
    applyKeyAction(GLFW_KEY_P);
    advanceScene(0.5);
    const double beforeStep = dayClock();
    applyKeyAction(GLFW_KEY_N);
    advanceScene(0.5);
    const double afterStep = dayClock();
    const float sunAfterStep = sun->phaseTime;
    const glm::vec3 eagleAfterStep = eagle->worldPosition();
    advanceScene(0.5);
    const double afterHeldFrame = dayClock();
    stepOneFrame();
    stepOneFrame();
    advanceScene(0.5);
    advanceScene(0.5);
    const double afterTwoSteps = dayClock();
    applyKeyAction(GLFW_KEY_P);
    stepOneFrame();
    const std::string output = testing::internal::GetCapturedStdout();
    countDayInFrames(false);

    EXPECT_EQ(beforeStep, 0.0);
    EXPECT_EQ(afterStep, runningStep);
    EXPECT_EQ(sunAfterStep, sunStep);
    EXPECT_EQ(eagleAfterStep, eagleAfterOneFrame);
    EXPECT_EQ(afterHeldFrame, afterStep) << "one step a request";
    EXPECT_EQ(afterTwoSteps, 3.0 * runningStep);
    EXPECT_NE(output.find("GAME PAUSED\nSTEPPED ONE FRAME\nSTEPPED ONE FRAME\nSTEPPED ONE FRAME\nGAME RESUMED\n"
                          "FRAME STEP ONLY WHILE PAUSED\n"),
              std::string::npos)
        << output;
}

TEST_F(FrameInspectionTest, StopAfterTheSkyIsTheSkyAlone)
{
    lookFrom({-30.0f, 4.0f, 40.0f}, {10.0f, 12.0f, -60.0f});
    const Pixels whole = composedFrame();
    set("debug.stop_after=sky");
    const Pixels stopped = composedFrame();

    clearToSunColor();
    skybox->draw(camera->getViewMatrix(), camera->getProjectionMatrix());
    const Pixels sky = windowPixels();
    endFrame();
    EXPECT_EQ(differingPixels(stopped, sky), 0u);
    EXPECT_GT(differingPixels(stopped, whole), static_cast<size_t>(windowWidth) * windowHeight / 10);
    EXPECT_EQ(takeGlError(), 0u);
}

struct PassAloneCase {
    const char* pass;     // the choice of debug.stop_after
    const char* previous; // the window pass drawn before it
    double time;
    glm::vec3 eye;
    glm::vec3 target;
};

class PassAloneTest : public FrameInspectionTest, public testing::WithParamInterface<PassAloneCase> {};

// Over black, a window pass shows what it adds: wherever it changes the frame it draws (the
// one drawn until it, against the one drawn until the pass before it), and elsewhere it leaves
// black, the scene before it hiding what lies behind.
TEST_P(PassAloneTest, ShowsWhatThePassAddsOverBlack)
{
    const PassAloneCase& row = GetParam();
    // The smoke needs a few seconds to rise.
    for (int frame = 0; frame < 60; ++frame)
        updateScene(0.05f);
    set(("day.time=" + std::to_string(row.time)).c_str());
    lookFrom(row.eye, row.target);
    set((std::string("debug.stop_after=") + row.previous).c_str());
    const Pixels before = composedFrame();
    set((std::string("debug.stop_after=") + row.pass).c_str());
    const Pixels after = composedFrame();
    set("debug.pass_alone=on");
    const Pixels alone = composedFrame();

    const size_t pixelCount = static_cast<size_t>(windowWidth) * windowHeight;
    size_t drawn = 0;
    size_t changedButBlack = 0;
    size_t unchangedButDrawn = 0;
    for (size_t pixel = 0; pixel < pixelCount; ++pixel) {
        const bool changed =
            !std::equal(before.begin() + pixel * 4, before.begin() + pixel * 4 + 3, after.begin() + pixel * 4);
        drawn += !black(alone, pixel);
        changedButBlack += changed && black(alone, pixel);
        unchangedButDrawn += !changed && !black(alone, pixel);
    }
    EXPECT_GT(drawn, pixelCount / 200) << "the pass draws";
    EXPECT_LT(drawn, pixelCount * 9 / 10) << "the rest stays black";
    EXPECT_LE(changedButBlack, drawn / 100);
    EXPECT_LE(unchangedButDrawn, drawn / 20);
    EXPECT_EQ(takeGlError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    WindowPasses, PassAloneTest,
    testing::Values(PassAloneCase{"water surface", "main pass", 25.0, {-30.0f, 3.0f, 45.0f}, {-10.0f, 0.0f, 0.0f}},
                    PassAloneCase{"smoke", "water surface", 25.0, {3.0f, 9.5f, 6.0f}, {0.0f, 7.2f, 0.0f}},
                    PassAloneCase{"beam composite", "smoke", 44.0, {-30.0f, 4.0f, 40.0f}, {10.0f, 12.0f, -60.0f}}),
    [](const testing::TestParamInfo<PassAloneCase>& info) {
        std::string name = info.param.pass;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
