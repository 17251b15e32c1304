/*
 * Builds the scene once per suite, resets the settings before each test and reads drawn frames
 * back as bytes. A test sets its values, places the camera and then takes composedFrame, which
 * draws, reads and swaps in that order.
 */
#include "support/SceneFrameTest.h"

#include "app/SceneSetup.h"
#include "core/ApplicationState.h"
#include "core/SceneObjects.h"
#include "core/Settings.h"
#include "render/FrameComposition.h"
#include "render/SceneUniforms.h"
#include "scene/Camera.h"
#include "support/GlContext.h"
#include "support/QuietSetting.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

void SceneFrameTest::SetUpTestSuite()
{
    buildSceneOnTestWindow();
}

void SceneFrameTest::TearDownTestSuite()
{
    cleanupScene();
}

void SceneFrameTest::SetUp()
{
    testing::internal::CaptureStdout();
    resetSettingsToDefaults();
    testing::internal::GetCapturedStdout();
}

void SceneFrameTest::set(const char* assignment)
{
    setQuietly(assignment);
}

void SceneFrameTest::lookFrom(const glm::vec3& eye, const glm::vec3& target)
{
    // lookAt gives the world-to-eye matrix, while the camera takes its placement in the world,
    // hence the inverse. The eye must not stand straight above or below the target, where the
    // fixed up vector gives no direction.
    camera->setModelMatrix(glm::inverse(glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f))));
    writeSceneUniforms(*camera, *sun);
}

SceneFrameTest::Pixels SceneFrameTest::windowPixels()
{
    // Four bytes a pixel keep each row a multiple of 4, so OpenGL's default pack alignment adds no
    // padding.
    Pixels pixels(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight) * 4);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void SceneFrameTest::endFrame()
{
    glfwSwapBuffers(window);
}

SceneFrameTest::Pixels SceneFrameTest::composedFrame()
{
    composeFrame();
    // Read before the swap, since the back buffer's content is undefined after it.
    const Pixels pixels = windowPixels();
    endFrame();
    return pixels;
}

bool SceneFrameTest::black(const Pixels& pixels, size_t pixel)
{
    // The index counts pixels, not bytes: pixel 10 looks at bytes 40 to 42, and alpha is ignored.
    return pixels[pixel * 4] == 0 && pixels[pixel * 4 + 1] == 0 && pixels[pixel * 4 + 2] == 0;
}
