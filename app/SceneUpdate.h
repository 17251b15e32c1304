#pragma once

#include "core/DayClock.h"

// Advances the scene by one frame time and writes the frame's camera and light values into
// the shared uniform block.
void updateScene(float dt);

// The capture tool's frame time, which is also how far one step while paused takes the scene.
constexpr double fixedFrameTime = 1.0 / 60.0;

// One frame of the given length: the scene advances, or, while paused, stands still, the day's
// clock with it, and the cursor movement made meanwhile is dropped. A paused frame after a step
// was asked for advances the scene, and the day, by fixedFrameTime instead, once per request.
void advanceScene(double frameTime);

// Asks the next paused frame to step the scene by fixedFrameTime. False, asking nothing, while
// the scene runs.
bool requestFrameStep();

// Starts a new day: clock at 0, a new sun, camera, eagle and smoke back at their start.
void restartGame();
