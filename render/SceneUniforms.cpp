#include "render/SceneUniforms.h"

#include "core/Bindings.h"
#include "core/GlLabel.h"
#include "scene/Camera.h"
#include "scene/Light.h"

#include <glm/gtc/type_ptr.hpp>

GLuint sceneUniformBuffer = 0;

void createSceneUniforms()
{
    using namespace SceneUniformLayout;
    glGenBuffers(1, &sceneUniformBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
    labelGlObject(GL_BUFFER, sceneUniformBuffer, "scene uniforms");
    glBufferData(GL_UNIFORM_BUFFER, bufferSize, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferRange(GL_UNIFORM_BUFFER, UniformBlockBinding::cameraMatrices, sceneUniformBuffer, 0, rangeSize);
    glBindBufferRange(GL_UNIFORM_BUFFER, UniformBlockBinding::lightValues, sceneUniformBuffer, rangeSize, rangeSize);
}

void releaseSceneUniforms()
{
    glDeleteBuffers(1, &sceneUniformBuffer);
    sceneUniformBuffer = 0;
}

namespace {

void writeVector(GLintptr offset, const glm::vec3& value)
{
    const glm::vec4 padded(value, 1.0f);
    glBufferSubData(GL_UNIFORM_BUFFER, offset, sizeof padded, glm::value_ptr(padded));
}

void writeMatrix(GLintptr offset, const glm::mat4& value)
{
    glBufferSubData(GL_UNIFORM_BUFFER, offset, sizeof value, glm::value_ptr(value));
}

} // namespace

void writeSceneUniforms(const Camera& camera, const Light& sun)
{
    using namespace SceneUniformLayout;
    glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
    writeMatrix(viewMatrix, camera.getViewMatrix());
    writeMatrix(projectionMatrix, camera.getProjectionMatrix());
    writeVector(lightPosition, sun.worldPosition());
    writeVector(lightAmbient, 0.3f * sun.color);
    writeVector(lightDiffuse, sun.color);
    writeVector(lightSpecular, 0.8f * sun.color);
    writeVector(cameraPosition, camera.worldPosition());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void writeSceneProjection(const Camera& camera)
{
    glBindBuffer(GL_UNIFORM_BUFFER, sceneUniformBuffer);
    writeMatrix(SceneUniformLayout::projectionMatrix, camera.getProjectionMatrix());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}
