#pragma once

// Advances the scene by one frame time and writes the frame's camera and light values into
// the shared uniform block.
void updateScene(float dt);

// Starts a new day: clock at 0, a new sun, camera, eagle and smoke back at their start.
void restartGame();
