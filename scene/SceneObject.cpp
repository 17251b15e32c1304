/*
 * Moves and turns an object by multiplying its matrix with a step, while the inverse takes the
 * opposite step. The public operations build both steps and hand them to applyLocal or applyWorld.
 */
#include "scene/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

const glm::vec3 xAxis(1.0f, 0.0f, 0.0f);
const glm::vec3 yAxis(0.0f, 1.0f, 0.0f);

glm::mat4 translation(const glm::vec3& offset)
{
    return glm::translate(glm::mat4(1.0f), offset);
}

glm::mat4 rotation(float angle, const glm::vec3& axis)
{
    return glm::rotate(glm::mat4(1.0f), angle, axis);
}

} // namespace

SceneObject::SceneObject(const glm::mat4& startMatrix)
    : modelMatrix(startMatrix),
      inverseModelMatrix(glm::inverse(startMatrix))
{
}

void SceneObject::setModelMatrix(const glm::mat4& matrix)
{
    modelMatrix = matrix;
    // The matrix must be invertible.
    inverseModelMatrix = glm::inverse(matrix);
}

void SceneObject::translate(const glm::vec3& offset, bool local)
{
    // For an object at (10, 0, 0) turned 90 degrees about Y, the offset (0, 0, 1) leads to (11, 0,
    // 0) locally and (10, 0, 1) in the world.
    if (local)
        applyLocal(translation(offset), translation(-offset));
    else
        applyWorld(translation(offset), translation(-offset));
}

void SceneObject::rotateLocalX(float angle)
{
    applyLocal(rotation(angle, xAxis), rotation(-angle, xAxis));
}

void SceneObject::rotateWorldY(float angle)
{
    applyWorld(rotation(angle, yAxis), rotation(-angle, yAxis));
}

void SceneObject::rotateWorld(float angle, const glm::vec3& axis)
{
    applyWorld(rotation(angle, axis), rotation(-angle, axis));
}

void SceneObject::applyLocal(const glm::mat4& step, const glm::mat4& inverseStep)
{
    modelMatrix = modelMatrix * step;
    // The inverse of a product reverses its order.
    inverseModelMatrix = inverseStep * inverseModelMatrix;
}

void SceneObject::applyWorld(const glm::mat4& step, const glm::mat4& inverseStep)
{
    modelMatrix = step * modelMatrix;
    inverseModelMatrix = inverseModelMatrix * inverseStep;
}
