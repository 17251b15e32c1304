#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

class Camera;
class Light;

// One 512-byte uniform buffer shared by the scene shaders: the camera matrices on binding
// point 0 (bytes 0-255) and the sun and camera position on binding point 1 (bytes 256-511).
extern GLuint sceneUniformBuffer;

namespace SceneUniformLayout {
constexpr GLintptr viewMatrix = 0;
constexpr GLintptr projectionMatrix = 64;
constexpr GLintptr lightPosition = 256;
constexpr GLintptr lightAmbient = 272;
constexpr GLintptr lightDiffuse = 288;
constexpr GLintptr lightSpecular = 304;
constexpr GLintptr cameraPosition = 320;
constexpr GLsizeiptr bufferSize = 512;
constexpr GLsizeiptr rangeSize = 256;
} // namespace SceneUniformLayout

// Creates the buffer and binds its two ranges once; nothing rebinds them afterwards.
void createSceneUniforms();
// Deletes the buffer; its handle goes back to 0.
void releaseSceneUniforms();

// Writes this frame's camera and light values with seven small sub-range updates.
void writeSceneUniforms(const Camera& camera, const Light& sun);
// Writes only the camera's projection: a new window shape must reach the scene shaders even
// while a pause skips the frame's update.
void writeSceneProjection(const Camera& camera);
