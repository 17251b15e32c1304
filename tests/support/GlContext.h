#pragma once

#include <array>
#include <string>

struct GLFWwindow;

// A hidden window with an OpenGL 4.5 core context, created once per test process and current
// on the calling thread, with the GL entry points loaded. It also becomes the application's
// `window`, so code that polls keys or the cursor works on it. Fails the test when no
// display is available.
GLFWwindow* sharedGlWindow();

// The whole scene built on that window with every switch at its start value; returns what the
// set-up printed.
std::string buildSceneOnTestWindow();

// Puts the GL state the scene's passes change back as a new context has it, whatever the tests
// before left: depth test, face culling, blending, clip distance 0 and sRGB writes off, front
// faces counter-clockwise, framebuffer 0 with a viewport over the test window, no program.
void resetGlStateToContextDefaults();

// Drains the GL error queue; returns the first error seen (0 when none).
unsigned int takeGlError();

// One integer of GL state (glGetIntegerv), and the current viewport.
int integerState(unsigned int parameter);
std::array<int, 4> viewport();
