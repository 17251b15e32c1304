/*
 * Checks the matrix of lightViewProjection for several sun positions in two ways. One test strips
 * the view off and compares the remaining projection with fixed entries; the other sends world
 * points through the whole matrix and checks where they land. Both assume a light that looks from
 * the sun at the origin with +Y up.
 */
#include "render/ShadowMapping.h"

#include "GlmAssertions.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// The sun's path over a day and a point high above the island.
const glm::vec3 sunPositions[] = {{-20, 30, -100}, {50, 30, -100}, {120, 30, -100}, {10, 200, 40}};

glm::vec3 project(const glm::mat4& matrix, const glm::vec3& point)
{
    const glm::vec4 clip = matrix * glm::vec4(point, 1.0f);
    return glm::vec3(clip) / clip.w;
}

TEST(ShadowLightProjection, IsTheOrthographicBoxBehindTheSunsView)
{
    for (const glm::vec3& sun : sunPositions) {
        SCOPED_TRACE(describeVec3(sun));
        const glm::mat4 view = glm::lookAt(sun, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        // The matrix is projection * view, so multiplying by the inverse view on the right leaves
        // the projection alone.
        const glm::mat4 projection = lightViewProjection(sun) * glm::inverse(view);
        glm::mat4 expected(1.0f);
        expected[0][0] = 0.01f;
        expected[1][1] = 0.01f;
        // Depth range 0.5 to 500: -2 / 499.5 here, and -500.5 / 499.5 in the translation below.
        expected[2][2] = -0.004004004f;
        expected[3][2] = -1.002002f;
        EXPECT_TRUE(mat4Near(projection, expected, 1e-5f));
    }
}

TEST(ShadowLightProjection, MapsTheLightBoxAroundTheOriginOntoTheMap)
{
    for (const glm::vec3& sun : sunPositions) {
        SCOPED_TRACE(describeVec3(sun));
        const glm::mat4 lightMatrix = lightViewProjection(sun);
        const glm::vec3 towardsOrigin = glm::normalize(-sun);
        // The cross product needs a sun off the Y axis; straight overhead it would be zero and
        // normalize would give NaN.
        const glm::vec3 lightRight = glm::normalize(glm::cross(towardsOrigin, glm::vec3(0.0f, 1.0f, 0.0f)));

        const glm::vec3 origin = project(lightMatrix, glm::vec3(0.0f));
        EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
        EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
        EXPECT_NEAR(project(lightMatrix, sun + 0.5f * towardsOrigin).z, -1.0f, 1e-4f);
        EXPECT_NEAR(project(lightMatrix, sun + 500.0f * towardsOrigin).z, 1.0f, 1e-4f);
        // Sideways from the origin by the half-width: 100 * 0.01 = 1, the map's edge.
        EXPECT_NEAR(project(lightMatrix, 100.0f * lightRight).x, 1.0f, 1e-4f);
        // World up stays up on the map.
        EXPECT_GT(project(lightMatrix, glm::vec3(0.0f, 10.0f, 0.0f)).y, 0.0f);
        // Orthographic: w stays 1.
        EXPECT_FLOAT_EQ((lightMatrix * glm::vec4(40.0f, -7.0f, 25.0f, 1.0f)).w, 1.0f);
    }
}

} // namespace
