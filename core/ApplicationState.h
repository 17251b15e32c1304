#pragma once

// The application's globals that the passes of a frame read: the window, its framebuffer size
// and the last frame time. The application opens the window and keeps the size current; the
// layers below only read them. The scene's objects are in core/SceneObjects.h, the run-time
// switches in core/RenderSettings.h.

struct GLFWwindow;

// The window the frame is presented in, and its framebuffer size in pixels: the viewport of
// every pass that draws into the window.
extern GLFWwindow* window;
extern int windowWidth;
extern int windowHeight;
// Seconds the last frame took.
extern double deltaTime;
