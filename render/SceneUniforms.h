#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstddef>

class Camera;
class Light;

// One 512-byte uniform buffer shared by the scene shaders: the camera matrices on binding
// point 0 (bytes 0-255) and the light block (the sun, the eye and the sky's light at this hour)
// on binding point 1 (bytes 256-511).
extern GLuint sceneUniformBuffer;

namespace SceneUniformLayout {
constexpr GLintptr viewMatrix = 0;
constexpr GLintptr projectionMatrix = 64;
constexpr GLintptr lightPosition = 256;
constexpr GLintptr lightAmbient = 272;
constexpr GLintptr lightDiffuse = 288;
constexpr GLintptr lightSpecular = 304;
constexpr GLintptr cameraPosition = 320;
// The sky's light at this hour (the rest of LightBlock).
constexpr GLintptr skyLight = 336;
constexpr GLsizeiptr bufferSize = 512;
constexpr GLsizeiptr rangeSize = 256;
} // namespace SceneUniformLayout

// The light block on binding point 1 as the shaders declare it (std140): the sun, the eye and the
// sky's light at this hour.
struct LightBlock {
    glm::vec4 lightPosition;
    glm::vec4 lightAmbient;
    glm::vec4 lightDiffuse;
    glm::vec4 lightSpecular;
    glm::vec4 cameraPosition;
    glm::vec4 skyTint;
    glm::vec4 sunHue;
    glm::vec4 eyeToSun;
    glm::vec4 sunDisc;
    float daylight;
    float twilight;
};
static_assert(offsetof(LightBlock, cameraPosition) ==
              SceneUniformLayout::cameraPosition - SceneUniformLayout::rangeSize);
static_assert(offsetof(LightBlock, skyTint) == SceneUniformLayout::skyLight - SceneUniformLayout::rangeSize);
static_assert(sizeof(LightBlock) <= SceneUniformLayout::rangeSize);

// The light block for a sun of this place and colour seen from this eye.
LightBlock lightBlockFor(const glm::vec3& sunPosition, const glm::vec3& sunColor, const glm::vec3& eyePosition);

// Creates the buffer and binds its two ranges once; nothing rebinds them afterwards.
void createSceneUniforms();
// Deletes the buffer; its handle goes back to 0.
void releaseSceneUniforms();

// Writes this frame's camera matrices and light block: the two matrices and the five light vectors
// one by one, in the block's order, then the sky's light after them.
void writeSceneUniforms(const Camera& camera, const Light& sun);
// The same for matrices and a light block of the caller's.
void writeSceneUniforms(const glm::mat4& viewMatrix, const glm::mat4& projectionMatrix, const LightBlock& light);
// Writes only the camera's projection: a new window shape must reach the scene shaders even
// while a pause skips the frame's update.
void writeSceneProjection(const Camera& camera);
