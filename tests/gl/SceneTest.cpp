#include "app/Application.h"
#include "app/Controls.h"
#include "app/RenderSettings.h"
#include "app/SceneSetup.h"
#include "app/SceneUpdate.h"
#include "effects/ParticleSystem.h"
#include "render/FrameComposition.h"
#include "render/SceneDrawing.h"
#include "render/SceneUniforms.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "support/GlContext.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The whole scene on the hidden test window, built once per test process.
class SceneTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sharedGlWindow();
        resetRenderSettings();
        testing::internal::CaptureStdout();
        initScene();
        setupOutput = testing::internal::GetCapturedStdout();
        timerAfterSetup = glfwGetTime();
    }

    static void TearDownTestSuite() { cleanupScene(); }

    void SetUp() override { resetRenderSettings(); }

    static std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
    {
        std::vector<std::string> found;
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return found;
    }

    static std::string setupOutput;
    static double timerAfterSetup;
};

std::string SceneTest::setupOutput;
double SceneTest::timerAfterSetup = -1.0;

TEST_F(SceneTest, SetupLoadsTheModelsInOrderAndStartsTheClock)
{
    const std::vector<std::string> expected = {
        "LOADING MODEL data/models/sphere.dae",          "LOADING MODEL data/models/island/island.dae",
        "LOADING MODEL data/models/campfire/campfire.dae", "LOADING MODEL data/models/water/water.dae",
        "LOADING MODEL data/models/eagle/eagle.dae",
    };
    EXPECT_EQ(linesStartingWith(setupOutput, "LOADING MODEL "), expected);
    const size_t lastModel = setupOutput.find("LOADING MODEL data/models/eagle/eagle.dae");
    EXPECT_NE(setupOutput.find("FINISHED MODEL LOADING\n", lastModel), std::string::npos);
    EXPECT_LT(timerAfterSetup, 0.5);
    EXPECT_EQ(currentShader, sceneShader);
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(SceneTest, UniformBlockCarriesThisFramesCameraAndLight)
{
    camera->setModelMatrix(cameraStartTransform);
    sun->color = glm::vec3(1.0f, 0.5f, 0.0f);
    writeSceneUniforms(*camera, *sun);

    float block[128];
    glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
    GLint size = 0;
    glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    EXPECT_EQ(size, 512);

    const glm::mat4 view = glm::make_mat4(block);
    EXPECT_EQ(glm::vec4(view[3]), glm::vec4(0.0f, -10.0f, -50.0f, 1.0f));
    const glm::mat4 projection = glm::make_mat4(block + 16);
    const float t = static_cast<float>(std::tan(static_cast<double>(camera->fieldOfView) / 2.0));
    const float n = camera->nearPlane;
    const float r = camera->farPlane;
    EXPECT_FLOAT_EQ(projection[0][0], 1.0f / (camera->aspectRatio * t));
    EXPECT_FLOAT_EQ(projection[1][1], 1.0f / t);
    EXPECT_FLOAT_EQ(projection[2][2], -(r + n) / (r - n));
    EXPECT_FLOAT_EQ(projection[2][3], -1.0f);
    EXPECT_FLOAT_EQ(projection[3][2], -(2.0f * r * n) / (r - n));

    const auto vec4At = [&](int byteOffset) { return glm::make_vec4(block + byteOffset / 4); };
    EXPECT_EQ(vec4At(256), glm::vec4(sun->worldPosition(), 1.0f));
    EXPECT_EQ(vec4At(272), glm::vec4(0.3f, 0.15f, 0.0f, 1.0f));
    EXPECT_EQ(vec4At(288), glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(vec4At(304), glm::vec4(0.8f, 0.4f, 0.0f, 1.0f));
    EXPECT_EQ(vec4At(320), glm::vec4(0.0f, 10.0f, 50.0f, 1.0f));

    // The two ranges stay bound where the shaders look for them.
    GLint buffer = 0;
    GLint64 offset = -1;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &buffer);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 1, &offset);
    EXPECT_EQ(static_cast<GLuint>(buffer), sceneUniformBuffer);
    EXPECT_EQ(offset, 256);
}

TEST_F(SceneTest, SceneDrawingLeavesItsStateAndCountsSurfaces)
{
    updateScene(1.0f / 60.0f);
    currentShader = sceneShader;
    glUseProgram(sceneShader->programHandle);

    drawWireframe = true;
    drawSceneGeometry();
    const int everySurface = drawnSurfaceCount;
    EXPECT_EQ(everySurface, static_cast<int>(islandModel->surfaces.size() + campfireModel->surfaces.size() +
                                             eagle->surfaces.size()));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    float shininess = 0.0f;
    glGetUniformfv(sceneShader->programHandle, sceneShader->getUniformLocation("material.shininess"), &shininess);
    EXPECT_EQ(shininess, 32.0f);

    // Looking straight up, frustum culling leaves out what lies below the camera.
    camera->setModelMatrix(cameraStartTransform);
    camera->rotateLocalX(1.5f);
    frustumCulling = true;
    drawSceneGeometry();
    EXPECT_LT(drawnSurfaceCount, everySurface);

    drawMainPass();
    EXPECT_EQ(currentShader, flatColorShader);
    EXPECT_EQ(takeGlError(), 0u);
    camera->setModelMatrix(cameraStartTransform);
}

TEST_F(SceneTest, RestartBringsBackTheNightSunAndTheStartCamera)
{
    for (int frame = 0; frame < 30; ++frame)
        updateScene(0.5f);
    camera->translate(glm::vec3(5.0f, 1.0f, 0.0f), false);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(applyKeyAction(GLFW_KEY_BACKSPACE));
    const std::string output = testing::internal::GetCapturedStdout();

    const size_t sphere = output.find("LOADING MODEL data/models/sphere.dae\n");
    const size_t restarted = output.find("GAME RESTARTED\n");
    ASSERT_NE(sphere, std::string::npos) << output;
    EXPECT_GT(restarted, sphere);
    EXPECT_NE(output.find("loaded 1 surfaces.\n", sphere), std::string::npos);
    EXPECT_EQ(sun->worldPosition(), sunStartPosition);
    EXPECT_EQ(sun->color, glm::vec3(0.1f, 0.1f, 0.2f));
    EXPECT_EQ(sun->phase, 3);
    EXPECT_EQ(camera->worldPosition(), glm::vec3(0.0f, 10.0f, 50.0f));
    EXPECT_LT(glfwGetTime(), 0.5);
}

TEST_F(SceneTest, FramesRunWithEverySwitchWithoutGlErrors)
{
    const int keys[] = {GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3, GLFW_KEY_F7, GLFW_KEY_F8,
                        GLFW_KEY_F9, GLFW_KEY_F9, GLFW_KEY_F10, GLFW_KEY_F11, GLFW_KEY_TAB};
    testing::internal::CaptureStdout();
    for (int key : keys) {
        applyKeyAction(key);
        updateScene(1.0f / 30.0f);
        composeFrame();
        EXPECT_EQ(takeGlError(), 0u) << "after key " << key;
        GLint framebuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
    testing::internal::GetCapturedStdout();
}

// A minimised window reports a framebuffer of 0 x 0. Frames drawn at that size (every effect
// on) raise no GL error, and the next real size brings the screen-sized images back silently.
TEST_F(SceneTest, MinimisedWindowAndBackKeepsFramesRunning)
{
    const int width = windowWidth, height = windowHeight;
    ssaoEnabled = true;
    debugShadowMap = true;
    showDebugInfo = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    framebufferSizeCallback(nullptr, 0, 0);
    for (int frame = 0; frame < 2; ++frame) {
        updateScene(1.0f / 30.0f);
        composeFrame();
        EXPECT_EQ(takeGlError(), 0u) << "frame " << frame << " at 0 x 0";
    }
    const std::string minimisedErrors = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    framebufferSizeCallback(nullptr, width, height);
    updateScene(1.0f / 30.0f);
    composeFrame();
    EXPECT_EQ(takeGlError(), 0u) << "after the window came back";
    const std::string restoredErrors = testing::internal::GetCapturedStderr();
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(minimisedErrors, "ERROR in SSAOEffect: ScreenData Framebuffer not complete\n"
                               "ERROR in SSAOEffect: SSAO Framebuffer not complete\n");
    EXPECT_EQ(restoredErrors, "");
    EXPECT_EQ(output, "FRAMEBUFFER RESIZED: 0, 0\nFRAMEBUFFER RESIZED: " + std::to_string(width) + ", " +
                          std::to_string(height) + "\n");
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, width, height}));
}

// The smoke rises between the camera and the water. Additive sprites can only brighten what
// lies behind them: the frame with the smoke is nowhere darker than the same frame without it.
TEST_F(SceneTest, SmokeOverTheWaterOnlyBrightensIt)
{
    for (int frame = 0; frame < 60; ++frame)
        updateScene(1.0f / 30.0f);
    ASSERT_GT(smokeParticles->particles.size(), 20u);
    // The free camera turns with the test window's cursor: placed after the updates.
    camera->setModelMatrix(glm::inverse(glm::lookAt(glm::vec3(-50.0f, 22.0f, 0.0f), glm::vec3(0.0f, 7.3f, 0.0f),
                                                    glm::vec3(0.0f, 1.0f, 0.0f))));
    writeSceneUniforms(*camera, *sun);

    const auto frame = [] {
        composeFrame();
        std::vector<unsigned char> rgba(static_cast<size_t>(windowWidth * windowHeight) * 4);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    // A first frame settles what earlier tests left (a resize renews size-dependent images).
    frame();
    const std::vector<unsigned char> withSmoke = frame();
    const auto particles = smokeParticles->particles;
    smokeParticles->particles.clear();
    const std::vector<unsigned char> withoutSmoke = frame();
    smokeParticles->particles = particles;

    // Rounding moves a few pixels by a level either way.
    int darker = 0;
    int brighter = 0;
    for (size_t i = 0; i < withSmoke.size(); i += 4) {
        bool anyDarker = false;
        bool anyBrighter = false;
        for (size_t channel = 0; channel < 3; ++channel) {
            const int difference = withSmoke[i + channel] - withoutSmoke[i + channel];
            anyDarker = anyDarker || difference < -2;
            anyBrighter = anyBrighter || difference > 2;
        }
        darker += anyDarker ? 1 : 0;
        brighter += anyBrighter ? 1 : 0;
    }
    EXPECT_EQ(darker, 0);
    EXPECT_GT(brighter, 100) << "the smoke shows";
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
