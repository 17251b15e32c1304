/*
 * Moves and turns a SceneObject and checks where it stands, where it looks and whether its stored
 * inverse still undoes its model matrix. The first test applies single operations to fresh objects
 * in one starting pose, so a failure points to one operation. The second chains 2000 random
 * operations on one object, where small errors in the two matrices can add up.
 */
#include "scene/SceneObject.h"

#include "GlmAssertions.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

const float quarterTurn = glm::half_pi<float>();

glm::vec3 forwardOf(const SceneObject& object)
{
    // The third column is the object's own Z axis in world space. The object looks along its -Z,
    // hence the sign.
    return -glm::vec3(object.modelMatrix[2]);
}

// Each operation applied to an object at (10, 0, 0) that is turned 90 degrees about Y, so it
// looks along world -X: where the object ends up and where it then looks.
struct OperationCase {
    const char* name;
    std::function<void(SceneObject&)> apply;
    glm::vec3 position;
    glm::vec3 forward;
};

TEST(SceneObjectTransform, OperationsActInTheirOwnSpace)
{
    const OperationCase cases[] = {
        {"translate local moves along own -Z",
         [](SceneObject& o) {
             o.translate({0, 0, -1}, true);
         },
         {9, 0, 0},
         {-1, 0, 0}},
        {"translate world moves along world -Z",
         [](SceneObject& o) {
             o.translate({0, 0, -1}, false);
         },
         {10, 0, -1},
         {-1, 0, 0}},
        {"rotateLocalX pitches in place", [](SceneObject& o) { o.rotateLocalX(quarterTurn); }, {10, 0, 0}, {0, 1, 0}},
        {"rotateWorldY turns about the origin",
         [](SceneObject& o) { o.rotateWorldY(quarterTurn); },
         {0, 0, -10},
         {0, 0, 1}},
        {"rotateWorld about Y of length 2",
         [](SceneObject& o) {
             // The axis must be normalised first: a length of 2 has to give the same pose as the
             // plain Y turn above.
             o.rotateWorld(quarterTurn, {0, 2, 0});
         },
         {0, 0, -10},
         {0, 0, 1}},
        {"rotateWorld about a tilted axis of length 2",
         [](SceneObject& o) {
             // The unit axis is (0, 0.6, 0.8). A quarter turn takes world X to its cross product
             // with X, (0, 0.8, -0.6), so (10, 0, 0) lands on (0, 8, -6).
             o.rotateWorld(quarterTurn, {0, 1.2f, 1.6f});
         },
         {0, 8, -6},
         {0, -0.8f, 0.6f}},
        {"setModelMatrix replaces the pose",
         [](SceneObject& o) {
             o.setModelMatrix(glm::translate(glm::mat4(1.0f), {1, 2, 3}));
         },
         {1, 2, 3},
         {0, 0, -1}},
    };
    // glm::rotate multiplies on the right, so the turn acts first and the position stays (10, 0,
    // 0). The other order would swing it to (0, 0, -10).
    const glm::mat4 start = glm::rotate(glm::translate(glm::mat4(1.0f), {10, 0, 0}), quarterTurn, glm::vec3(0, 1, 0));

    for (const OperationCase& operation : cases) {
        SCOPED_TRACE(operation.name);
        SceneObject object(start);
        operation.apply(object);
        EXPECT_TRUE(vec3Near(object.worldPosition(), operation.position, 1e-5f));
        EXPECT_TRUE(vec3Near(forwardOf(object), operation.forward, 1e-6f));
        EXPECT_TRUE(mat4Near(object.inverseModelMatrix * object.modelMatrix, glm::mat4(1.0f), 1e-6f));
    }
}

TEST(SceneObjectTransform, InverseStaysMatchedOverLongRandomSequence)
{
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may give other numbers in another one.
    std::mt19937 random(20240601u);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    std::uniform_int_distribution<int> operation(0, 4);

    SceneObject object(glm::translate(glm::mat4(1.0f), {0, 10, 50}));
    for (int step = 0; step < 2000; ++step) {
        const glm::vec3 vector(coordinate(random), coordinate(random), coordinate(random));
        switch (operation(random)) {
        case 0:
            object.translate(vector, true);
            break;
        case 1:
            object.translate(vector, false);
            break;
        case 2:
            object.rotateLocalX(angle(random));
            break;
        case 3:
            object.rotateWorldY(angle(random));
            break;
        case 4:
            // The drawn vector serves as the axis here, so its length varies and the turn must not
            // depend on it.
            object.rotateWorld(angle(random), vector);
            break;
        }
    }

    // The walk ends tens of units from the origin, so translation error scales with that distance.
    EXPECT_TRUE(mat4Near(object.inverseModelMatrix * object.modelMatrix, glm::mat4(1.0f), 1e-3f));
    EXPECT_TRUE(mat4Near(object.inverseModelMatrix, glm::inverse(object.modelMatrix), 1e-3f));
}

} // namespace
