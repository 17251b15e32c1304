/*
 * Defines the scene's starting values once for all files that include the header; both poses are
 * pure translations, without any rotation.
 */
#include "scene/SceneConstants.h"

#include <glm/gtc/matrix_transform.hpp>

const glm::vec3 sunStartPosition(-20.0f, 30.0f, -100.0f);
const glm::vec3 sunEndPosition(50.0f, 30.0f, -100.0f);
const glm::mat4 cameraStartTransform = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 10.0f, 50.0f));
const glm::mat4 eagleStartTransform = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 30.0f, -45.0f));
const glm::vec3 smokeEmitterPosition(0.0f, 7.3f, 0.0f);
