#include "app/Application.h"
#include "app/Controls.h"
#include "app/SceneSetup.h"
#include "app/SceneUpdate.h"
#include "app/ShaderReload.h"
#include "app/WindowResize.h"
#include "core/Bindings.h"
#include "core/DrawChecks.h"
#include "core/LoadTimes.h"
#include "core/RenderSettings.h"
#include "core/Settings.h"
#include "effects/ParticleSystem.h"
#include "render/FrameComposition.h"
#include "render/MainPass.h"
#include "render/SceneUniforms.h"
#include "render/ShadowMapping.h"
#include "render/TunableUniforms.h"
#include "resources/Shader.h"
#include "resources/TextRenderer.h"
#include "resources/Texture.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "scene/SkyLight.h"
#include "scene/Surface.h"
#include "support/GlContext.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The whole scene on the hidden test window, built once per test process.
class SceneTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setupOutput = buildSceneOnTestWindow();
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
        "LOADING MODEL data/models/sphere.dae",
        "LOADING MODEL data/models/island/island.dae",
        "LOADING MODEL data/models/campfire/campfire.dae",
        "LOADING MODEL data/models/water/water.dae",
        "LOADING MODEL data/models/eagle/eagle.dae",
    };
    EXPECT_EQ(linesStartingWith(setupOutput, "LOADING MODEL "), expected);
    const size_t lastModel = setupOutput.find("LOADING MODEL data/models/eagle/eagle.dae");
    EXPECT_NE(setupOutput.find("FINISHED MODEL LOADING\n", lastModel), std::string::npos);
    EXPECT_LT(timerAfterSetup, 0.5);
    EXPECT_EQ(currentShader, sceneShader);
    // The smoke is made with its numbers: capacity, emission, lifetime, gravity.
    EXPECT_EQ(smokeParticles->maxParticles, 30000);
    EXPECT_EQ(smokeParticles->emissionRate, 20.0f);
    EXPECT_EQ(smokeParticles->lifetime, 3.0f);
    EXPECT_EQ(smokeParticles->gravityFactor, -0.1f);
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
    // The sky's light at this hour, worked out once for the frame.
    const SkyLight sky = skyLightOf(sun->color);
    const auto lightMember = [](size_t offset) {
        return static_cast<int>(SceneUniformLayout::rangeSize) + static_cast<int>(offset);
    };
    EXPECT_EQ(vec4At(lightMember(offsetof(LightBlock, skyTint))), glm::vec4(sky.tint, 1.0f));
    EXPECT_EQ(vec4At(lightMember(offsetof(LightBlock, sunHue))), glm::vec4(sky.sunHue, 1.0f));
    EXPECT_EQ(vec4At(lightMember(offsetof(LightBlock, eyeToSun))),
              glm::vec4(glm::normalize(sun->worldPosition() - glm::vec3(0.0f, 10.0f, 50.0f)), 0.0f));
    EXPECT_EQ(vec4At(lightMember(offsetof(LightBlock, sunDisc))), glm::vec4(sky.sunDisc, 1.0f));
    EXPECT_EQ(block[lightMember(offsetof(LightBlock, daylight)) / 4], sky.daylight);
    EXPECT_EQ(block[lightMember(offsetof(LightBlock, twilight)) / 4], sky.twilight);

    // The two ranges stay bound where the shaders look for them.
    GLint buffer = 0;
    GLint64 offset = -1;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &buffer);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 1, &offset);
    EXPECT_EQ(static_cast<GLuint>(buffer), sceneUniformBuffer);
    EXPECT_EQ(offset, 256);
}

// Counts the writes into the tunables' buffer.
int tunableWrites = 0;
PFNGLNAMEDBUFFERSUBDATAPROC realNamedBufferSubData = nullptr;
void GLAPIENTRY countingNamedBufferSubData(GLuint buffer, GLintptr offset, GLsizeiptr size, const void* data)
{
    if (buffer == tunableUniformBuffer)
        ++tunableWrites;
    realNamedBufferSubData(buffer, offset, size, data);
}

// The frame's drawing writes the tunables' block once, so a setting changed while the update
// does not run (paused) shows in the next frame all the same.
TEST_F(SceneTest, EachComposedFrameWritesTheTunablesOnce)
{
    const SettingRow& flatness = *findSetting("water.ripple_flatness");
    changeSetting(flatness, 7.5);
    realNamedBufferSubData = __glewNamedBufferSubData;
    __glewNamedBufferSubData = countingNamedBufferSubData;
    tunableWrites = 0;
    composeFrame();
    __glewNamedBufferSubData = realNamedBufferSubData;
    EXPECT_EQ(tunableWrites, 1);

    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, UniformBlockBinding::tunableValues, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), tunableUniformBuffer);
    TunablesBlock written{};
    glGetNamedBufferSubData(tunableUniformBuffer, 0, sizeof written, &written);
    EXPECT_EQ(written.rippleFlatness, 7.5f);
    EXPECT_EQ(written.shadowDepthBias, static_cast<float>(findSetting("shadows.depth_bias")->defaultValue));
    changeSetting(flatness, flatness.defaultValue);
    EXPECT_EQ(takeGlError(), 0u);
}

// The uniform-buffer writes GL receives, with the buffer bound at each and the bytes it was given.
struct UniformBufferWrite {
    GLint buffer;
    GLintptr offset;
    GLsizeiptr size;
    std::vector<unsigned char> bytes;
};
std::vector<UniformBufferWrite> uniformBufferWrites;
PFNGLBUFFERSUBDATAPROC realBufferSubData = nullptr;
void GLAPIENTRY recordingBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    if (target == GL_UNIFORM_BUFFER) {
        GLint buffer = 0;
        glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &buffer);
        const auto* bytes = static_cast<const unsigned char*>(data);
        uniformBufferWrites.push_back({buffer, offset, size, std::vector<unsigned char>(bytes, bytes + size)});
    }
    realBufferSubData(target, offset, size, data);
}

// One frame's update and drawing write the block in the order of its members: the two matrices,
// the five light vectors one by one, then the sky's light in one piece; the buffer then holds
// what each write gave it.
TEST_F(SceneTest, OneFrameWritesTheBlockMemberByMemberInOrder)
{
    uniformBufferWrites.clear();
    realBufferSubData = __glewBufferSubData;
    __glewBufferSubData = recordingBufferSubData;
    updateScene(1.0f / 60.0f);
    composeFrame();
    __glewBufferSubData = realBufferSubData;

    using namespace SceneUniformLayout;
    const std::vector<std::pair<GLintptr, GLsizeiptr>> expected = {
        {viewMatrix, 64},     {projectionMatrix, 64},
        {lightPosition, 16},  {lightAmbient, 16},
        {lightDiffuse, 16},   {lightSpecular, 16},
        {cameraPosition, 16}, {skyLight, static_cast<GLsizeiptr>(sizeof(LightBlock) - offsetof(LightBlock, skyTint))}};
    std::vector<std::pair<GLintptr, GLsizeiptr>> written;
    for (const UniformBufferWrite& write : uniformBufferWrites) {
        written.emplace_back(write.offset, write.size);
        EXPECT_EQ(static_cast<GLuint>(write.buffer), sceneUniformBuffer) << "at " << write.offset;
    }
    EXPECT_EQ(written, expected);

    std::vector<unsigned char> contents(bufferSize);
    glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, bufferSize, contents.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    for (const UniformBufferWrite& write : uniformBufferWrites)
        EXPECT_TRUE(std::equal(write.bytes.begin(), write.bytes.end(), contents.begin() + write.offset))
            << "at " << write.offset;
    const glm::mat4 view = camera->getViewMatrix();
    EXPECT_EQ(std::memcmp(contents.data() + viewMatrix, glm::value_ptr(view), sizeof view), 0);
    const glm::vec4 eye(camera->worldPosition(), 1.0f);
    EXPECT_EQ(std::memcmp(contents.data() + cameraPosition, glm::value_ptr(eye), sizeof eye), 0);
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(SceneTest, SceneDrawingLeavesItsStateAndCountsSurfaces)
{
    updateScene(1.0f / 60.0f);
    currentShader = sceneShader;
    glUseProgram(sceneShader->programHandle);

    drawWireframe = true;
    drawSceneGeometry(cameraViewProjection());
    const int everySurface = drawnSurfaceCount;
    EXPECT_EQ(everySurface,
              static_cast<int>(islandModel->surfaces.size() + campfireModel->surfaces.size() + eagle->surfaces.size()));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    float shininess = 0.0f;
    glGetUniformfv(sceneShader->programHandle, sceneShader->getUniformLocation("material.shininess"), &shininess);
    EXPECT_EQ(shininess, 32.0f);

    // A clipping plane leaves out the surfaces it cuts away whole, with frustum culling off too:
    // the plane (0, 1, 0, -h) keeps what lies below the height h.
    drawWireframe = false;
    const struct {
        const char* description;
        glm::vec4 plane;
        int fewest;
        int most;
    } planes[] = {{"keeping everything, far below", {0.0f, -1.0f, 0.0f, -1000.0f}, everySurface, everySurface},
                  {"keeping nothing, far below", {0.0f, 1.0f, 0.0f, 1000.0f}, 0, 0},
                  {"keeping what lies below the water", {0.0f, 1.0f, 0.0f, 0.0f}, 1, everySurface - 1}};
    for (const auto& clip : planes) {
        drawSceneGeometry(cameraViewProjection(), &clip.plane);
        EXPECT_GE(drawnSurfaceCount, clip.fewest) << clip.description;
        EXPECT_LE(drawnSurfaceCount, clip.most) << clip.description;
    }

    // Looking straight up, frustum culling leaves out what lies below the camera.
    camera->setModelMatrix(cameraStartTransform);
    camera->rotateLocalX(1.5f);
    frustumCulling = true;
    drawSceneGeometry(cameraViewProjection());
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

// A pause holds the day: the clock behind the overlay's countdown stops with the sun, and
// goes on from there on resume. The GLFW timer runs on throughout.
TEST_F(SceneTest, PauseHoldsTheDayClockWithTheSun)
{
    double clock = 0.0;
    const auto runFrames = [&clock](int count) {
        for (int frame = 0; frame < count; ++frame) {
            clock += 0.5;
            glfwSetTime(clock);
            advanceScene(0.5);
        }
    };
    testing::internal::CaptureStdout();
    restartGame();
    runFrames(10);
    applyKeyAction(GLFW_KEY_P);
    runFrames(40);
    applyKeyAction(GLFW_KEY_P);
    runFrames(4);
    const double timer = glfwGetTime();
    const double day = dayClock();
    const float sunTime = sun->phaseTime;
    // A restart during a pause starts the new day at 0.
    applyKeyAction(GLFW_KEY_P);
    runFrames(6);
    restartGame();
    const double dayAfterRestart = dayClock();
    testing::internal::GetCapturedStdout();

    // 27 s since the restart, 20 s of them paused.
    EXPECT_NEAR(timer, 27.0, 0.25);
    EXPECT_NEAR(day, 7.0, 0.25);
    EXPECT_FLOAT_EQ(sunTime, 7.0f);
    EXPECT_FALSE(paused);
    EXPECT_NEAR(dayAfterRestart, 0.0, 0.25);
}

// The tools count the day in their fixed frames: the clock is the time the scene advanced by,
// whatever the timer says after frames that take long to draw; a pause holds it, a restart
// sets it to 0.
TEST_F(SceneTest, DayCountedInFramesIgnoresTheTimer)
{
    testing::internal::CaptureStdout();
    countDayInFrames(true);
    restartGame();
    for (int frame = 0; frame < 10; ++frame) {
        advanceScene(0.5);
        glfwSetTime(100.0 + frame);
    }
    applyKeyAction(GLFW_KEY_P);
    advanceScene(0.5);
    applyKeyAction(GLFW_KEY_P);
    const double day = dayClock();
    restartGame();
    const double dayAfterRestart = dayClock();
    countDayInFrames(false);
    testing::internal::GetCapturedStdout();

    EXPECT_DOUBLE_EQ(day, 5.0);
    EXPECT_EQ(dayAfterRestart, 0.0);
}

// A time of day set from the settings puts the sun where its own frames would have brought it
// (within the frame a phase change costs each time) and its light into the uniform block at
// once, and sets the overlay's clock, which runs on.
TEST_F(SceneTest, TimeOfDayPlacesTheSunAtOnceAndTheClockRunsOn)
{
    const float frameTime = 1.0f / 64.0f;
    for (const double seconds : {7.5, 22.5, 37.5, 52.5, 59.0}) {
        SCOPED_TRACE(seconds);
        testing::internal::CaptureStdout();
        restartGame();
        Light* const framed = createSun();
        testing::internal::GetCapturedStdout();
        for (int frame = 0; frame < static_cast<int>(seconds / frameTime); ++frame)
            framed->update(frameTime, true);

        glfwSetTime(100.0);
        changeSetting(*findSetting("day.time"), seconds);
        glm::vec4 lightValues[4];
        glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
        glGetBufferSubData(GL_UNIFORM_BUFFER, 256, sizeof lightValues, lightValues);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        EXPECT_EQ(lightValues[0], glm::vec4(sun->worldPosition(), 1.0f));
        EXPECT_EQ(lightValues[2], glm::vec4(sun->color, 1.0f));
        EXPECT_EQ(sun->phase, framed->phase);
        EXPECT_NEAR(sun->phaseTime, framed->phaseTime, 3.5f * frameTime);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(sun->worldPosition()[axis], framed->worldPosition()[axis], 0.01f);
            EXPECT_NEAR(sun->color[axis], framed->color[axis], 0.01f);
        }
        glfwSetTime(101.0);
        EXPECT_NEAR(dayClock(), seconds + 1.0, 0.05); // the timer ran on meanwhile
        delete framed;
    }
    testing::internal::CaptureStdout();
    restartGame();
    testing::internal::GetCapturedStdout();
}

// Setup times each kind of its loading work for the benchmark's account of start-up.
TEST_F(SceneTest, SetupTimesItsLoadingWork)
{
    for (const LoadWork work : {LoadWork::modelImport, LoadWork::imageDecoding, LoadWork::shaderCompilation}) {
        SCOPED_TRACE(static_cast<int>(work));
        EXPECT_GT(loadMilliseconds(work), 0.0);
    }
}

TEST_F(SceneTest, FramesRunWithEverySwitchWithoutGlErrors)
{
    const int keys[] = {GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3,  GLFW_KEY_F7,  GLFW_KEY_F8,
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

// Frames drawn while keys are pressed between them, at a small window size, with the draw
// checks on: every fault they find and, at the end of each pass that draws with the scene
// program, the mode switches that program last drew with.
class SwitchedFrames : public FramePassObserver {
public:
    SwitchedFrames()
    {
        savedWidth = windowWidth;
        savedHeight = windowHeight;
        quietly([] { framebufferSizeCallback(nullptr, 320, 200); });
        framePassObserver = this;
        drawChecksEnabled = true;
        drawCheckFailed = [this](const std::string& fault) { faults.insert(fault); };
    }
    ~SwitchedFrames() override
    {
        framePassObserver = nullptr;
        drawCheckFailed = savedHandler;
        drawChecksEnabled = savedChecksEnabled;
        quietly([this] { framebufferSizeCallback(nullptr, savedWidth, savedHeight); });
    }

    void press(const std::vector<int>& keys)
    {
        quietly([&keys] {
            for (int key : keys)
                applyKeyAction(key);
        });
    }

    // One frame; then every scene-program pass must have drawn with the user's shadow and
    // variance modes, and with occlusion only in the main pass while it is switched on. The
    // occlusion pre-pass, when it runs, clips nothing, whatever plane the frame before left.
    void drawAndCheck(const std::string& where)
    {
        recorded.clear();
        occlusionPrePassPlane.reset();
        updateScene(1.0f / 30.0f);
        composeFrame();
        EXPECT_EQ(takeGlError(), 0u) << where;
        for (const std::string& fault : faults)
            ADD_FAILURE() << where << ": " << fault;
        faults.clear();
        ASSERT_EQ(recorded.size(), 3u) << where;
        for (const PassModes& modes : recorded) {
            const std::string pass = where + ", " +
                                     (modes.pass == FramePass::MainPass          ? "main pass"
                                      : modes.pass == FramePass::WaterReflection ? "water reflection"
                                                                                 : "water refraction");
            EXPECT_EQ(modes.shadows, useShadows ? 1 : 0) << pass;
            EXPECT_EQ(modes.variance, useVSM ? 1 : 0) << pass;
            EXPECT_EQ(modes.occlusion, modes.pass == FramePass::MainPass && ssaoEnabled ? 1 : 0) << pass;
        }
        EXPECT_EQ(occlusionPrePassPlane.has_value(), ssaoEnabled) << where;
        if (occlusionPrePassPlane) {
            EXPECT_EQ(*occlusionPrePassPlane, glm::vec4(0.0f)) << where;
        }
    }

    void passBegins(FramePass) override {}
    void passEnds(FramePass pass) override
    {
        if (pass == FramePass::AmbientOcclusion) {
            glm::vec4 plane(-1.0f);
            glGetUniformfv(sceneShader->programHandle, sceneShader->getUniformLocation("clippingPlane"),
                           glm::value_ptr(plane));
            occlusionPrePassPlane = plane;
        }
        if (pass != FramePass::WaterReflection && pass != FramePass::WaterRefraction && pass != FramePass::MainPass)
            return;
        const auto uniform = [](const char* name) {
            GLint value = -1;
            glGetUniformiv(sceneShader->programHandle, sceneShader->getUniformLocation(name), &value);
            return value;
        };
        recorded.push_back({pass, uniform("useShadows"), uniform("useVSM"), uniform("useSSAO")});
    }

private:
    // Runs an action whose console lines are not under test.
    template <typename Action>
    static void quietly(Action action)
    {
        testing::internal::CaptureStdout();
        action();
        testing::internal::GetCapturedStdout();
    }

    struct PassModes {
        FramePass pass;
        GLint shadows;
        GLint variance;
        GLint occlusion;
    };
    std::vector<PassModes> recorded;
    std::optional<glm::vec4> occlusionPrePassPlane;
    std::set<std::string> faults;
    int savedWidth = 0;
    int savedHeight = 0;
    bool savedChecksEnabled = drawChecksEnabled;
    std::function<void(const std::string&)> savedHandler = drawCheckFailed;
};

// Each key of the table pressed once between two frames, one after the other.
TEST_F(SceneTest, EverySwitchKeepsPassesOffTheirTargetsAndModesCurrent)
{
    SwitchedFrames frames;
    frames.drawAndCheck("first frame");
    for (const KeyBinding& binding : keyBindings()) {
        frames.press({binding.key});
        frames.drawAndCheck(std::string("after ") + binding.name);
    }
    camera->setModelMatrix(cameraStartTransform);
}

// A walk through the six states of shadow mode (variance, off, PCF) and occlusion (off, on)
// that leaves every state once with F9, once with F1 and once with both pressed before the
// next frame.
TEST_F(SceneTest, ShadowAndOcclusionSwitchesBetweenAnyTwoFrames)
{
    const std::vector<std::vector<int>> walk = {{GLFW_KEY_F9, GLFW_KEY_F1},
                                                {GLFW_KEY_F9, GLFW_KEY_F1},
                                                {GLFW_KEY_F9, GLFW_KEY_F1},
                                                {GLFW_KEY_F9, GLFW_KEY_F1},
                                                {GLFW_KEY_F9, GLFW_KEY_F1},
                                                {GLFW_KEY_F9, GLFW_KEY_F1},
                                                {GLFW_KEY_F1},
                                                {GLFW_KEY_F1},
                                                {GLFW_KEY_F9},
                                                {GLFW_KEY_F1},
                                                {GLFW_KEY_F1},
                                                {GLFW_KEY_F9},
                                                {GLFW_KEY_F1},
                                                {GLFW_KEY_F9},
                                                {GLFW_KEY_F9},
                                                {GLFW_KEY_F9},
                                                {GLFW_KEY_F1},
                                                {GLFW_KEY_F9}};
    SwitchedFrames frames;
    frames.drawAndCheck("first frame");
    std::set<std::pair<std::string, size_t>> leftWith;
    for (size_t step = 0; step < walk.size(); ++step) {
        const std::string state = std::string(useShadows ? (useVSM ? "variance" : "PCF") : "no") + " shadows, " +
                                  (ssaoEnabled ? "occlusion" : "no occlusion");
        leftWith.insert({state, walk[step].size() == 2 ? 2 : walk[step][0] == GLFW_KEY_F9 ? 0 : 1});
        frames.press(walk[step]);
        frames.drawAndCheck("step " + std::to_string(step) + " from " + state);
    }
    EXPECT_EQ(leftWith.size(), 18u);
}

// Binds a stand-in image on the shadow map's unit as one pass of the frame begins, as a pass
// that forgot the rule would.
class ShadowUnitIntruder : public FramePassObserver {
public:
    explicit ShadowUnitIntruder(FramePass intrudeAt) : intrudeAt(intrudeAt)
    {
        glCreateTextures(GL_TEXTURE_2D, 1, &standIn);
        glTextureStorage2D(standIn, 1, GL_RGBA8, 1, 1);
    }
    ~ShadowUnitIntruder() override { glDeleteTextures(1, &standIn); }

    void passBegins(FramePass pass) override
    {
        if (pass != intrudeAt)
            return;
        glActiveTexture(textureUnitEnum(TextureUnit::shadowMap));
        glBindTexture(GL_TEXTURE_2D, standIn);
    }
    void passEnds(FramePass) override {}

    GLuint standIn = 0;

private:
    FramePass intrudeAt;
};

// From the shadow pass until the main pass has drawn, every draw with the scene program must
// find the shadow map on its unit; the draw checks report one that does not. After the main
// pass the unit is free again (the water surface reads its refraction there).
TEST_F(SceneTest, DrawChecksReportAnotherImageOnTheShadowMapUnitUntilTheMainPassHasDrawn)
{
    const struct {
        const char* name;
        FramePass intrudeAt;
        bool reported;
    } cases[] = {{"before the water reflection", FramePass::WaterReflection, true},
                 {"before the main pass", FramePass::MainPass, true},
                 {"before the water surface", FramePass::WaterSurface, false}};

    const int savedWidth = windowWidth;
    const int savedHeight = windowHeight;
    testing::internal::CaptureStdout();
    framebufferSizeCallback(nullptr, 320, 200);
    testing::internal::GetCapturedStdout();
    const bool savedChecksEnabled = drawChecksEnabled;
    const std::function<void(const std::string&)> savedHandler = drawCheckFailed;
    std::vector<std::string> faults;
    drawChecksEnabled = true;
    drawCheckFailed = [&faults](const std::string& fault) { faults.push_back(fault); };

    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        ShadowUnitIntruder intruder(entry.intrudeAt);
        framePassObserver = &intruder;
        faults.clear();
        composeFrame();
        framePassObserver = nullptr;
        EXPECT_EQ(takeGlError(), 0u);
        if (!entry.reported) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        // No early return: the handler and the window size are put back below.
        EXPECT_FALSE(faults.empty());
        if (faults.empty())
            continue;
        EXPECT_EQ(faults.front(), "sampler \"shadowMap\" on unit " + std::to_string(TextureUnit::shadowMap) +
                                      " reads texture " + std::to_string(intruder.standIn) + " instead of texture " +
                                      std::to_string(shadowTexture) + ", which it must read here");
    }

    drawCheckFailed = savedHandler;
    drawChecksEnabled = savedChecksEnabled;
    testing::internal::CaptureStdout();
    framebufferSizeCallback(nullptr, savedWidth, savedHeight);
    testing::internal::GetCapturedStdout();
}

// Surfaces of the models whose vertices all lie outside one plane of the camera's view:
// nothing of them can show.
int surfacesWhollyOutsideTheView(const std::vector<const Geometry*>& models)
{
    const glm::mat4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    int outside = 0;
    for (const Geometry* model : models) {
        for (const auto& surface : model->surfaces) {
            // Bit 2k set while every vertex so far lies beyond -w on axis k, bit 2k + 1 beyond +w.
            int sharedOutside = 0x3f;
            for (const Vertex& vertex : surface->vertices) {
                const glm::vec4 clip = viewProjection * model->modelMatrix * glm::vec4(vertex.position, 1.0f);
                int vertexOutside = 0;
                for (int axis = 0; axis < 3; ++axis) {
                    vertexOutside |= (clip[axis] < -clip.w ? 1 : 0) << (2 * axis);
                    vertexOutside |= (clip[axis] > clip.w ? 1 : 0) << (2 * axis + 1);
                }
                sharedOutside &= vertexOutside;
            }
            outside += sharedOutside != 0 ? 1 : 0;
        }
    }
    return outside;
}

// F10 leaves out of the main pass only surfaces wholly outside the view, and all such
// surfaces of the small models (the island's surfaces each spread over the whole island, so
// their bounding spheres reach into most views).
TEST_F(SceneTest, CullingLeavesOutSurfacesWhollyOutsideTheView)
{
    updateScene(1.0f / 60.0f);
    const struct {
        glm::vec3 eye;
        glm::vec3 target;
    } views[] = {{{30, 5, 30}, {60, 3, 60}}, {{0, 9, 0}, {-40, 4, 40}}, {{-80, 10, 0}, {-200, 10, 0}}};
    for (const auto& view : views) {
        SCOPED_TRACE(testing::Message() << "from " << view.eye.x << ", " << view.eye.y << ", " << view.eye.z);
        camera->setModelMatrix(glm::inverse(glm::lookAt(view.eye, view.target, glm::vec3(0, 1, 0))));
        const int smallModelsOutside = surfacesWhollyOutsideTheView({campfireModel, eagle, sun});
        const int everyModelOutside = smallModelsOutside + surfacesWhollyOutsideTheView({islandModel});
        frustumCulling = false;
        drawMainPass();
        const int everySurface = drawnSurfaceCount;
        frustumCulling = true;
        drawMainPass();
        const int leftOut = everySurface - drawnSurfaceCount;
        EXPECT_GT(smallModelsOutside, 0);
        EXPECT_GE(leftOut, smallModelsOutside);
        EXPECT_LE(leftOut, everyModelOutside);
    }
    EXPECT_EQ(takeGlError(), 0u);
    camera->setModelMatrix(cameraStartTransform);
}

// The main pass leaves out what lies under the water only while the camera is above it, where
// the water surface drawn next covers all of that; from under the water the sea floor is drawn.
TEST_F(SceneTest, MainPassLeavesOutWhatTheWaterCoversOnlyFromAbove)
{
    const auto depthAtCentreAfterMainPass = [](float eyeHeight) {
        camera->setModelMatrix(glm::inverse(glm::lookAt(glm::vec3(0.0f, eyeHeight, 75.0f),
                                                        glm::vec3(0.0f, -12.5f, 75.0f), glm::vec3(0.0f, 0.0f, -1.0f))));
        writeSceneUniforms(*camera, *sun);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawMainPass();
        float depth = 0.0f;
        glReadPixels(windowWidth / 2, windowHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    };
    EXPECT_EQ(depthAtCentreAfterMainPass(10.0f), 1.0f) << "the sea floor under the water is left out";
    EXPECT_LT(depthAtCentreAfterMainPass(-4.0f), 1.0f) << "the sea floor is drawn from under the water";
    EXPECT_EQ(takeGlError(), 0u);
    camera->setModelMatrix(cameraStartTransform);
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

// Counts the passes the frames run.
class PassCounter : public FramePassObserver {
public:
    void passBegins(FramePass) override { ++begun; }
    void passEnds(FramePass) override {}
    int begun = 0;
};

bool allFinite(const glm::mat4& matrix)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(matrix[column][row]))
                return false;
    return true;
}

// A window without pixels on one side (minimised, or opened without height) is not drawn, and
// nothing divides by its zero side: the camera and the text keep the last shape with pixels
// and follow the window again once it has pixels. After a resize the camera's aspect is the
// window's, so the picture is not stretched.
TEST_F(SceneTest, WindowWithoutPixelsIsNotDrawnAndKeepsFiniteMatrices)
{
    const int width = windowWidth, height = windowHeight;
    PassCounter counter;
    framePassObserver = &counter;
    const auto readTextProjection = [] {
        glm::mat4 projection(0.0f);
        glGetUniformfv(textRenderer->shader->programHandle, textRenderer->shader->getUniformLocation("projMat"),
                       &projection[0][0]);
        return projection;
    };
    // Lines of the occlusion images' framebuffers at a size without pixels; failures still show.
    testing::internal::CaptureStderr();
    for (const glm::ivec2& size : {glm::ivec2(640, 0), glm::ivec2(0, 480), glm::ivec2(0, 0)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        framebufferSizeCallback(window, 640, 480);
        EXPECT_FLOAT_EQ(camera->aspectRatio, 640.0f / 480.0f);
        const glm::mat4 textWithPixels = readTextProjection();

        framebufferSizeCallback(window, size.x, size.y);
        EXPECT_FLOAT_EQ(camera->aspectRatio, 640.0f / 480.0f);
        EXPECT_TRUE(allFinite(camera->getProjectionMatrix()));
        EXPECT_EQ(readTextProjection(), textWithPixels);
        counter.begun = 0;
        updateScene(1.0f / 30.0f);
        drawFrame();
        EXPECT_EQ(counter.begun, 0);
        EXPECT_EQ(takeGlError(), 0u);
    }
    framebufferSizeCallback(window, 300, 500);
    EXPECT_FLOAT_EQ(camera->aspectRatio, 0.6f);
    EXPECT_NE(readTextProjection(), glm::mat4(0.0f));
    counter.begun = 0;
    drawFrame();
    EXPECT_GT(counter.begun, 0);
    EXPECT_EQ(takeGlError(), 0u);

    framebufferSizeCallback(window, width, height);
    framePassObserver = nullptr;
    testing::internal::GetCapturedStderr();
}

// One frame drawn and read back as RGBA bytes. The test window has one sample, so it is read
// as it stands: the resolving read of a whole hidden window brings zink down here.
std::vector<unsigned char> composedFrame()
{
    composeFrame();
    std::vector<unsigned char> rgba(static_cast<size_t>(windowWidth * windowHeight) * 4);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The smoke rises between the camera and the water. Additive sprites can only brighten what
// lies behind them: the frame with the smoke is nowhere darker than the same frame without it.
TEST_F(SceneTest, SmokeOverTheWaterOnlyBrightensIt)
{
    for (int frame = 0; frame < 60; ++frame)
        updateScene(1.0f / 30.0f);
    ASSERT_GT(smokeParticles->particles.size(), 20u);
    // The free camera turns with the test window's cursor: placed after the updates.
    camera->setModelMatrix(glm::inverse(
        glm::lookAt(glm::vec3(-50.0f, 22.0f, 0.0f), glm::vec3(0.0f, 7.3f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f))));
    writeSceneUniforms(*camera, *sun);

    // A first frame settles what earlier tests left (a resize renews size-dependent images).
    composedFrame();
    const std::vector<unsigned char> withSmoke = composedFrame();
    const auto particles = smokeParticles->particles;
    smokeParticles->particles.clear();
    const std::vector<unsigned char> withoutSmoke = composedFrame();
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

// Every program built anew from unchanged files takes up its one-time set-up again (the text
// projection, the occlusion kernel's block), so the same frame comes out to the bit.
TEST_F(SceneTest, ShadersReloadedUnchangedDrawTheSameFrame)
{
    showDebugInfo = true;
    // The overlay's countdown follows the timer; paused, it shows a fixed line instead.
    paused = true;
    ssaoEnabled = true;
    ssaoBlurEnabled = true;
    const std::vector<unsigned char> before = composedFrame();
    testing::internal::CaptureStdout();
    const std::vector<ShaderReloadFailure> failures = reloadSceneShaders();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SHADERS RELOADED\n");
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(before == composedFrame()) << "the frame changed";
    EXPECT_EQ(takeGlError(), 0u);
}

// The shutdown releases every model texture while the context lives: nothing is left for
// static destruction after the context is gone.
TEST(SceneShutdown, EmptiesTheModelTextureCache)
{
    buildSceneOnTestWindow();
    ASSERT_FALSE(loadedTextures.empty());
    std::vector<GLuint> textures;
    for (const std::shared_ptr<Texture>& texture : loadedTextures)
        textures.push_back(texture->handle);

    cleanupScene();

    EXPECT_TRUE(loadedTextures.empty());
    for (const GLuint texture : textures)
        EXPECT_FALSE(glIsTexture(texture)) << texture;
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
