/*
 * Gives the GL tests one shared context and small helpers to build a scene, reset state and query
 * it. sharedGlWindow must run first, since the error and state queries assume a current context;
 * the scene builder and the reset call it themselves.
 */
#include "support/GlContext.h"

#include "app/Application.h"
#include "app/SceneSetup.h"
#include "core/RenderSettings.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

GLFWwindow* sharedGlWindow()
{
    static GLFWwindow* testWindow = nullptr;
    if (testWindow)
        return testWindow;
    glfwSetErrorCallback(
        [](int code, const char* description) { std::fprintf(stderr, "GLFW error %d: %s\n", code, description); });
    if (!glfwInit()) {
        ADD_FAILURE() << "GLFW could not start; is DISPLAY set to a running X server?";
        // ADD_FAILURE only records the failure and carries on, so the abort keeps callers from
        // using a null window.
        std::abort();
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    testWindow = glfwCreateWindow(windowWidth, windowHeight, "VELDRANE test", nullptr, nullptr);
    if (!testWindow) {
        ADD_FAILURE() << "no OpenGL 4.5 core window";
        std::abort();
    }
    glfwMakeContextCurrent(testWindow);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        ADD_FAILURE() << "GLEW failed";
        std::abort();
    }
    // glewInit can leave GL_INVALID_ENUM behind on a core context; draining it here keeps it out
    // of the first test's error check.
    takeGlError();
    window = testWindow;
    return testWindow;
}

std::string buildSceneOnTestWindow()
{
    sharedGlWindow();
    resetRenderSettings();
    testing::internal::CaptureStdout();
    initScene();
    return testing::internal::GetCapturedStdout();
}

void resetGlStateToContextDefaults()
{
    for (const GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_CLIP_DISTANCE0, GL_FRAMEBUFFER_SRGB})
        glDisable(capability);
    glFrontFace(GL_CCW);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int width = 0;
    int height = 0;
    // glViewport takes pixels, which can differ from the window's size in screen coordinates on
    // scaled displays.
    glfwGetFramebufferSize(sharedGlWindow(), &width, &height);
    glViewport(0, 0, width, height);
    glUseProgram(0);
}

unsigned int takeGlError()
{
    const GLenum first = glGetError();
    // Each glGetError call returns and clears one flag, so it repeats until none remain and later
    // checks start from zero.
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

int integerState(unsigned int parameter)
{
    GLint value = 0;
    glGetIntegerv(parameter, &value);
    return value;
}

std::array<int, 4> viewport()
{
    std::array<int, 4> value{};
    glGetIntegerv(GL_VIEWPORT, value.data());
    return value;
}
