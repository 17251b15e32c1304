#pragma once

#include "core/ApplicationState.h"

#include <functional>
#include <string>

// Application globals: the window, its framebuffer size and the last frame time are in
// core/ApplicationState.h, which the passes read; the loop runs while this is set.
extern bool running;

struct LaunchOptions {
    int width = 1440;
    int height = 900;
    bool fullscreen = false;
    bool debugContext = false; // the tools' GL debug output needs a debug context
};

extern const char* const usageText;

// Reads no arguments or exactly three (width, height, fullscreen 0/1). Returns false when the
// count is wrong or a value does not parse; the caller prints the usage text.
bool parseArguments(int argc, const char* const* argv, LaunchOptions& options);

// The start-up the program and the tools share: GLFW, the window of the options' size with its
// context, then the scene. beforeScene, when given, runs once the context is current and
// before anything is loaded. False when GLFW or the window does not start (GLFW is then ended).
bool startScene(const LaunchOptions& options, const std::function<void()>& beforeScene = {});
// The end the program and the tools share: the scene released, GLFW ended.
void endScene();

// The title with the frame rate of the frame time (framesPerSecond, render/DebugOverlay.h).
std::string windowTitle(double frameTime);

// Runs frames until Escape is pressed or the window is asked to close.
void runFrameLoop();

// The whole program: arguments, window, scene, loop, shutdown. Returns the exit status.
int runApplication(int argc, char** argv);
