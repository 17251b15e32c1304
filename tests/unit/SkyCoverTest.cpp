#include "render/SkyCover.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int width = 1440;
constexpr int height = 900;
constexpr int margin = 2;

glm::mat4 cameraLookingAt(const glm::vec3& eye, const glm::vec3& target)
{
    return glm::perspective(glm::radians(90.0f), 1.6f, 0.2f, 600.0f) *
           glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
}

Polygon sheetOf(double halfSide)
{
    return {
        {-halfSide, 0.0, -halfSide}, {halfSide, 0.0, -halfSide}, {halfSide, 0.0, halfSide}, {-halfSide, 0.0, halfSide}};
}

TEST(SkyCoverTest, SeaAcrossTheViewClosesTheRowsBelowItsFarEdge)
{
    // Level, 10 units above a sea wider than the view: it ends where the far plane, 600 ahead,
    // cuts it, 10 units below the horizon there across the whole width.
    const glm::mat4 level = cameraLookingAt(glm::vec3(0.0f, 10.0f, 50.0f), glm::vec3(0.0f, 10.0f, 0.0f));
    const RowSpan open = rowsTheSeaLeavesOpen(level, sheetOf(2000.0), width, height, margin);
    const double farEdge = (0.5 - 0.5 * 10.0 / 600.0) * height;
    EXPECT_NEAR(open.first, std::floor(farEdge - margin), 1.0);
    EXPECT_EQ(open.end, height);

    // Turned and tilted down, the edge runs higher on one side; the lower side bounds the band.
    const glm::mat4 turned = cameraLookingAt(glm::vec3(0.0f, 10.0f, 50.0f), glm::vec3(-30.0f, 5.0f, 20.0f));
    const RowSpan turnedOpen = rowsTheSeaLeavesOpen(turned, sheetOf(2000.0), width, height, margin);
    EXPECT_GT(turnedOpen.first, open.first);
    EXPECT_LT(turnedOpen.first, height);
}

TEST(SkyCoverTest, EveryRowStaysOpenUnlessTheSeaFillsTheViewsWidthFromTheBottom)
{
    const struct {
        const char* description;
        glm::vec3 eye;
        glm::vec3 target;
        double halfSide;
        RowSpan expected;
    } cases[] = {
        {"a pond that does not reach the view's sides", {0.0f, 10.0f, 50.0f}, {0.0f, 10.0f, 0.0f}, 20.0, {0, height}},
        {"looking up, the sea below the view", {0.0f, 10.0f, 0.0f}, {0.0f, 40.0f, -10.0f}, 600.0, {0, height}},
        {"looking down, the sea fills the view", {0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 600.0, {height, height}},
    };
    for (const auto& view : cases) {
        SCOPED_TRACE(view.description);
        const RowSpan open =
            rowsTheSeaLeavesOpen(cameraLookingAt(view.eye, view.target), sheetOf(view.halfSide), width, height, margin);
        EXPECT_EQ(open.first, view.expected.first);
        EXPECT_EQ(open.end, view.expected.end);
    }
}

} // namespace
