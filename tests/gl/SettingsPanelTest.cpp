#include "app/SettingsPanel.h"
#include "app/BookmarkPanel.h"
#include "app/Controls.h"
#include "app/LivePassTimings.h"
#include "app/SceneSetup.h"
#include "app/ShaderReload.h"
#include "core/DayClock.h"
#include "core/RenderSettings.h"
#include "core/Settings.h"
#include "render/FrameComposition.h"
#include "scene/Camera.h"
#include "support/GlContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace {

// The whole scene on the hidden test window; each test sets up the panel itself and the
// fixture takes it down.
class SettingsPanelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { buildSceneOnTestWindow(); }
    static void TearDownTestSuite() { cleanupScene(); }

    void SetUp() override { resetRenderSettings(); }
    void TearDown() override { shutdownSettingsPanel(); }

    // One frame of the scene as it stands (nothing advances), with the panel as the frame step
    // draws it.
    static std::vector<unsigned char> frame()
    {
        composeFrame();
        drawSettingsPanel();
        std::vector<unsigned char> pixels(static_cast<size_t>(windowWidth) * windowHeight * 4);
        // The test window has one sample, so it is read as it stands (a resolving read of the
        // whole hidden window brings zink down).
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static size_t differingBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        size_t count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            count += a[i] != b[i];
        return count;
    }
};

TEST_F(SettingsPanelTest, NeverShownOrHiddenAgainTheFrameIsBitIdentical)
{
    const std::vector<unsigned char> withoutPanel = frame();
    initSettingsPanel(window);
    EXPECT_EQ(differingBytes(frame(), withoutPanel), 0u) << "panel set up, never shown";

    applyKeyAction(GLFW_KEY_F12);
    ASSERT_TRUE(settingsPanelShown());
    EXPECT_GT(differingBytes(frame(), withoutPanel), 10000u) << "the panel draws over the frame";
    applyKeyAction(GLFW_KEY_F12);
    // The panel puts back every state it changed: the next frame is the old one.
    EXPECT_EQ(differingBytes(frame(), withoutPanel), 0u) << "panel shown once, hidden again";
    EXPECT_EQ(takeGlError(), 0u);
}

// Backspace sets GLFW's timer back to 0 while the panel is shown: the panel's next frames still
// see time go forward, and it goes on drawing.
TEST_F(SettingsPanelTest, ARestartWhileShownKeepsThePanelsTimeGoingForward)
{
    const std::vector<unsigned char> withoutPanel = frame();
    initSettingsPanel(window);
    applyKeyAction(GLFW_KEY_F12);
    ASSERT_TRUE(settingsPanelShown());
    // Far from 0, so that the timer surely goes back.
    glfwSetTime(1000.0);
    frame();
    testing::internal::CaptureStdout();
    applyKeyAction(GLFW_KEY_BACKSPACE);
    const std::string restartOutput = testing::internal::GetCapturedStdout();
    EXPECT_NE(restartOutput.find("GAME RESTARTED\n"), std::string::npos) << restartOutput;
    ASSERT_LT(glfwGetTime(), 1000.0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i) + " after the restart");
        EXPECT_GT(differingBytes(frame(), withoutPanel), 10000u);
        EXPECT_GT(ImGui::GetIO().DeltaTime, 0.0f);
        EXPECT_LT(ImGui::GetIO().DeltaTime, 60.0f);
    }
    applyKeyAction(GLFW_KEY_F12);
    EXPECT_EQ(takeGlError(), 0u);
}

// What each control of the shown panel does, at either end of its range, then its buttons: the
// panel draws a frame after each (its widgets show the values as they now stand) and the scene
// draws with them, without a GL error.
TEST_F(SettingsPanelTest, EveryControlAtEitherEndKeepsThePanelDrawing)
{
    const std::vector<unsigned char> withoutPanel = frame();
    initSettingsPanel(window);
    applyKeyAction(GLFW_KEY_F12);
    testing::internal::CaptureStdout();
    for (const bool toMaximum : {false, true}) {
        SCOPED_TRACE(toMaximum ? "every row at its maximum" : "every row at its minimum");
        for (const SettingRow& row : settingsTable()) {
            changeSetting(row, toMaximum ? row.maximum : row.minimum);
            drawSettingsPanel();
        }
        EXPECT_GT(differingBytes(frame(), withoutPanel), 10000u);
        EXPECT_EQ(takeGlError(), 0u);
    }
    resetSettingsToDefaults();
    drawSettingsPanel();
    EXPECT_TRUE(reloadSceneShaders().empty());
    drawSettingsPanel();
    testing::internal::GetCapturedStdout();
    EXPECT_GT(differingBytes(frame(), withoutPanel), 10000u);
    EXPECT_TRUE(settingsPanelShown());
    applyKeyAction(GLFW_KEY_F12);
    EXPECT_EQ(takeGlError(), 0u);
}

// The panel lists the program's bookmarks; going to one puts every setting at its default but
// the bookmark's, the clock at its time and the free camera at its eye, looking at its target,
// and the panel's print of that state names the same spot.
TEST_F(SettingsPanelTest, ABookmarkTakesTheSceneToItsViewTimeAndSettings)
{
    initSettingsPanel(window);
    std::vector<Bookmark> fileBookmarks;
    std::string problem;
    ASSERT_TRUE(readBookmarks(bookmarksPath, fileBookmarks, problem)) << problem;
    EXPECT_EQ(panelBookmarks().size(), fileBookmarks.size());

    testing::internal::CaptureStdout();
    changeSetting(*findSetting("beams.samples"), 20.0);
    Bookmark bookmark;
    bookmark.hasView = true;
    bookmark.eye = glm::vec3(-30.0f, 4.0f, 40.0f);
    bookmark.target = glm::vec3(10.0f, 12.0f, -60.0f);
    bookmark.hasTime = true;
    bookmark.time = 104.0; // past the day's end: 44 s into the next
    bookmark.settings = {{findSetting("ssao.enabled"), 1.0}, {findSetting("shadows.depth_bias"), 1.5}};
    goToBookmark(bookmark);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SSAO ENABLED\n");

    EXPECT_EQ(findSetting("beams.samples")->read(), findSetting("beams.samples")->defaultValue);
    EXPECT_EQ(findSetting("ssao.enabled")->read(), 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(findSetting("shadows.depth_bias")->read()), 1.5f);
    // The clock runs on in real time from there.
    EXPECT_NEAR(dayClock(), 44.0, 0.5);
    const glm::vec3 eye = camera->worldPosition();
    EXPECT_LT(glm::length(eye - bookmark.eye), 1e-4f);
    const glm::vec3 looking = -glm::vec3(camera->modelMatrix[2]);
    EXPECT_GT(glm::dot(looking, glm::normalize(bookmark.target - bookmark.eye)), 0.99999f);

    const std::string printed = currentStateBookmark(*camera);
    EXPECT_NE(printed.find("\"time\": 44"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\"ssao.enabled\": true"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\"view\": \"-30,4,40,"), std::string::npos) << printed;
    testing::internal::CaptureStdout();
    resetSettingsToDefaults();
    testing::internal::GetCapturedStdout();
}

TEST_F(SettingsPanelTest, F12FreesTheCursorAndCapturesItAgainWithoutAViewJump)
{
    // GLFW moves the cursor of a focused window only, as the program's is: the test window is
    // shown and focused.
    glfwShowWindow(window);
    glfwFocusWindow(window);
    for (int wait = 0; wait < 100 && !glfwGetWindowAttrib(window, GLFW_FOCUSED); ++wait)
        glfwWaitEventsTimeout(0.05);
    ASSERT_TRUE(glfwGetWindowAttrib(window, GLFW_FOCUSED));
    // As the program opens its window: cursor captured, free flight reads it from (0, 0).
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPos(window, 0.0, 0.0);
    initSettingsPanel(window);
    camera->setModelMatrix(cameraStartTransform);
    camera->fieldOfView = 1.0f;
    const glm::mat4 startPose = camera->modelMatrix;
    const float startFieldOfView = camera->fieldOfView;
    // The wheel as GLFW delivers it: through the installed callback, which passes it on to the
    // camera's.
    const GLFWscrollfun scroll = glfwSetScrollCallback(window, nullptr);
    glfwSetScrollCallback(window, scroll);
    const auto flyFrames = [] {
        for (int i = 0; i < 3; ++i)
            camera->update(1.0f / 60.0f, 0.3f);
    };

    applyKeyAction(GLFW_KEY_F12);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    glfwSetCursorPos(window, 300.0, 200.0);
    scroll(window, 0.0, 3.0);
    flyFrames();
    EXPECT_EQ(camera->modelMatrix, startPose) << "no mouse look while the panel is shown";
    EXPECT_EQ(camera->fieldOfView, startFieldOfView) << "no zoom while the panel is shown";

    glfwSetCursorPos(window, 450.0, 100.0);
    scroll(window, 0.0, -2.0);
    applyKeyAction(GLFW_KEY_F12);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    flyFrames();
    EXPECT_EQ(camera->modelMatrix, startPose) << "the movement made while shown is dropped";
    EXPECT_EQ(camera->fieldOfView, startFieldOfView) << "the wheel turned while shown is dropped";

    // Captured again, the mouse and the wheel steer as before.
    glfwSetCursorPos(window, 30.0, 0.0);
    scroll(window, 0.0, 1.0);
    flyFrames();
    EXPECT_NE(camera->modelMatrix, startPose);
    EXPECT_LT(camera->fieldOfView, startFieldOfView);
    camera->setModelMatrix(cameraStartTransform);
    camera->fieldOfView = startFieldOfView;
    // The later tests of the process find the test window as it was.
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    glfwHideWindow(window);
}

// Offscreen passes get a GPU time read back a few frames later; on a driver that runs the
// window's draws at the swap, the passes into the window get none; a pass that is off has no
// figures.
TEST_F(SettingsPanelTest, LiveTimingsReadQueriesBackWithoutWaiting)
{
    LivePassTimings timings(driverTimesWindowPasses(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    framePassObserver = &timings;
    for (int i = 0; i < TimerQueryRing::ringSize + 2; ++i) {
        composeFrame();
        timings.endFrame();
        // As in the program: the swap hands the frame to the driver (zink submits only then).
        glfwSwapBuffers(window);
    }
    framePassObserver = nullptr;

    EXPECT_TRUE(timings.ranLastFrame(FramePass::ShadowMap));
    EXPECT_FALSE(timings.driverMs(FramePass::ShadowMap).empty());
    EXPECT_GT(timings.driverMs(FramePass::ShadowMap).mean(), 0.0f);
    EXPECT_TRUE(timings.ranLastFrame(FramePass::MainPass));
    EXPECT_GT(timings.processorMs(FramePass::MainPass).mean(), 0.0f);
    EXPECT_EQ(timings.timesOnDriver(FramePass::MainPass), !timings.driverMs(FramePass::MainPass).empty());
    EXPECT_FALSE(timings.ranLastFrame(FramePass::ShadowDebug));
    EXPECT_TRUE(timings.processorMs(FramePass::ShadowDebug).empty());
    // The first frame closed has no frame before it to be timed from.
    EXPECT_EQ(timings.frameMs().size(), TimerQueryRing::ringSize + 1);
    EXPECT_GE(timings.frameMs().minimum(), timings.processorMs(FramePass::MainPass).minimum());
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
