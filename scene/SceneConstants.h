#pragma once

#include <glm/glm.hpp>

// Constants of the scene: where the sun's day starts and ends (core/DayClock.h: how long it lasts), and the
// start poses of the camera, the eagle and the campfire's smoke.
extern const glm::vec3 sunStartPosition;
extern const glm::vec3 sunEndPosition;
extern const glm::mat4 cameraStartTransform;
extern const glm::mat4 eagleStartTransform;
extern const glm::vec3 smokeEmitterPosition; // the campfire's smoke starts here
