/*
 * Keeps the camera and light values of the scene shaders in one uniform buffer with two fixed
 * binding ranges. createSceneUniforms must run first; after that each write binds the buffer,
 * replaces bytes at the offsets of SceneUniformLayout and unbinds it. The light values are first
 * put together in a LightBlock on the CPU, so a caller can also supply a block and matrices of its
 * own.
 */
#include "render/SceneUniforms.h"

#include "core/Bindings.h"
#include "core/GlLabel.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/SkyLight.h"

#include <glm/gtc/type_ptr.hpp>

GLuint sceneUniformBuffer = 0;

void createSceneUniforms()
{
    using namespace SceneUniformLayout;
    glGenBuffers(1, &sceneUniformBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
    labelGlObject(GL_BUFFER, sceneUniformBuffer, "scene uniforms");
    // Only reserves the storage: its contents are undefined until writeSceneUniforms has run once.
    glBufferData(GL_UNIFORM_BUFFER, bufferSize, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferRange(GL_UNIFORM_BUFFER, UniformBlockBinding::cameraMatrices, sceneUniformBuffer, 0, rangeSize);
    // A range must start at a multiple of the driver's alignment, which GL lets be at most 256.
    // That is why the light block starts at 256 although the two matrices end at byte 128.
    glBindBufferRange(GL_UNIFORM_BUFFER, UniformBlockBinding::lightValues, sceneUniformBuffer, rangeSize, rangeSize);
}

void releaseSceneUniforms()
{
    // GL ignores the name 0, so releasing twice, or before creation, does nothing.
    glDeleteBuffers(1, &sceneUniformBuffer);
    sceneUniformBuffer = 0;
}

namespace {

// Writes 64 bytes into whichever buffer is bound to GL_UNIFORM_BUFFER, so the caller binds the
// scene buffer first.
void writeMatrix(GLintptr offset, const glm::mat4& value)
{
    glBufferSubData(GL_UNIFORM_BUFFER, offset, sizeof value, glm::value_ptr(value));
}

void writeVector(GLintptr offset, const glm::vec4& value)
{
    glBufferSubData(GL_UNIFORM_BUFFER, offset, sizeof value, glm::value_ptr(value));
}

} // namespace

// Ambient and specular are fixed shares of the sun's colour: (1, 0.5, 0) gives (0.3, 0.15, 0) and
// (0.8, 0.4, 0).
LightBlock lightBlockFor(const glm::vec3& sunPosition, const glm::vec3& sunColor, const glm::vec3& eyePosition)
{
    const SkyLight sky = skyLightOf(sunColor);
    LightBlock block{};
    block.lightPosition = glm::vec4(sunPosition, 1.0f);
    block.lightAmbient = glm::vec4(0.3f * sunColor, 1.0f);
    block.lightDiffuse = glm::vec4(sunColor, 1.0f);
    block.lightSpecular = glm::vec4(0.8f * sunColor, 1.0f);
    block.cameraPosition = glm::vec4(eyePosition, 1.0f);
    block.skyTint = glm::vec4(sky.tint, 1.0f);
    block.sunHue = glm::vec4(sky.sunHue, 1.0f);
    // A direction, hence the 0 in w where the positions have 1. The eye must not be exactly at the
    // sun, as a zero vector has no direction to normalise.
    block.eyeToSun = glm::vec4(glm::normalize(sunPosition - eyePosition), 0.0f);
    block.sunDisc = glm::vec4(sky.sunDisc, 1.0f);
    block.daylight = sky.daylight;
    block.twilight = sky.twilight;
    return block;
}

void writeSceneUniforms(const Camera& camera, const Light& sun)
{
    writeSceneUniforms(camera.getViewMatrix(), camera.getProjectionMatrix(),
                       lightBlockFor(sun.worldPosition(), sun.color, camera.worldPosition()));
}

// The offsets count from the start of the buffer, while the members of LightBlock count from the
// light range: skyTint is at byte 80 of the block and so at 336 here. A member added after skyTint
// is covered by the last write; one added before it needs a write of its own.
void writeSceneUniforms(const glm::mat4& viewMatrix, const glm::mat4& projectionMatrix, const LightBlock& light)
{
    glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
    writeMatrix(SceneUniformLayout::viewMatrix, viewMatrix);
    writeMatrix(SceneUniformLayout::projectionMatrix, projectionMatrix);
    writeVector(SceneUniformLayout::lightPosition, light.lightPosition);
    writeVector(SceneUniformLayout::lightAmbient, light.lightAmbient);
    writeVector(SceneUniformLayout::lightDiffuse, light.lightDiffuse);
    writeVector(SceneUniformLayout::lightSpecular, light.lightSpecular);
    writeVector(SceneUniformLayout::cameraPosition, light.cameraPosition);
    // The sky's light at this hour, everything after the eye's position, in one piece.
    glBufferSubData(GL_UNIFORM_BUFFER, SceneUniformLayout::skyLight, sizeof light - offsetof(LightBlock, skyTint),
                    &light.skyTint);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void writeSceneProjection(const Camera& camera)
{
    // Replaces bytes 64 to 127 alone; the view matrix and the light block keep what was last
    // written.
    glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
    writeMatrix(SceneUniformLayout::projectionMatrix, camera.getProjectionMatrix());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}
