#pragma once

#include "core/SceneGlobals.h"

#include <string>

// Application globals: the window, its framebuffer size and the last frame time are in
// core/SceneGlobals.h, which the passes read; the loop runs while this is set.
extern bool running;

struct LaunchOptions {
    int width = 1440;
    int height = 900;
    bool fullscreen = false;
};

extern const char* const usageText;

// Reads no arguments or exactly three (width, height, fullscreen 0/1). Returns false when the
// count is wrong or a value does not parse; the caller prints the usage text.
bool parseArguments(int argc, const char* const* argv, LaunchOptions& options);

// Opens the window and its GL 4.5 core context, loads the GL entry points and registers the
// callbacks. Prints the failure line itself; returns false when no window could be opened
// (GLFW is then terminated).
bool openWindow(const LaunchOptions& options);

// The title with the frame rate of the frame time (framesPerSecond, render/DebugOverlay.h).
std::string windowTitle(double frameTime);

// Runs frames until Escape is pressed or the window is asked to close.
void runFrameLoop();

// The whole program: arguments, window, scene, loop, shutdown. Returns the exit status.
int runApplication(int argc, char** argv);
