#pragma once

#include "core/DayClock.h"

// Advances the scene by one frame time and writes the frame's camera and light values into
// the shared uniform block.
void updateScene(float dt);

// One frame of the given length: the scene advances, or, while paused, stands still, the day's
// clock with it, and the cursor movement made meanwhile is dropped.
void advanceScene(double frameTime);

// Starts a new day: clock at 0, a new sun, camera, eagle and smoke back at their start.
void restartGame();
