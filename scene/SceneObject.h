#pragma once

#include <glm/glm.hpp>

// Anything with a place in the world. The rigid transform is kept twice, as the model matrix
// and its inverse; every operation updates both, so the inverse is only recomputed by a
// general inversion when a whole new matrix is set.
class SceneObject {
public:
    explicit SceneObject(const glm::mat4& startMatrix);
    virtual ~SceneObject() = default;

    void setModelMatrix(const glm::mat4& matrix);
    // local: along the object's own axes; otherwise along the world axes.
    void translate(const glm::vec3& offset, bool local);
    void rotateLocalX(float angle);
    // Rotations about an axis through the world origin.
    void rotateWorldY(float angle);
    void rotateWorld(float angle, const glm::vec3& axis);

    glm::vec3 worldPosition() const { return glm::vec3(modelMatrix[3]); }

    glm::mat4 modelMatrix;
    glm::mat4 inverseModelMatrix;

private:
    // The step acts in object space (after the current transform) or in world space (before
    // it); the inverse takes the inverse step on the opposite side.
    void applyLocal(const glm::mat4& step, const glm::mat4& inverseStep);
    void applyWorld(const glm::mat4& step, const glm::mat4& inverseStep);
};
