/*
 * Clears the scroll callback, constructs a Camera and reads back what it installed, since
 * glfwSetScrollCallback returns the previous callback.
 */
#include "scene/Camera.h"

#include "support/GlContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

TEST(CameraWindow, ConstructorInstallsScrollCallback)
{
    GLFWwindow* testWindow = sharedGlWindow();
    glfwSetScrollCallback(testWindow, nullptr);
    const Camera camera(testWindow, 1.5707964f, 1.6f, 0.2f, 600.0f);
    EXPECT_EQ(glfwSetScrollCallback(testWindow, nullptr), &Camera::scrollCallback);
}
