/*
 * Checks the rectangle of shadow map texels that shadowTexelsReached returns for a light, a set of
 * camera views and a world box. The first test samples random points of the box, keeps those a
 * view contains, projects them through the light and requires the rectangle to hold them. The
 * others compare against sizes worked out by hand, the full map, and an empty result. Small
 * helpers repeat the projection arithmetic independently, so expected texels do not come from the
 * function under test.
 */
#include "render/ShadowReach.h"

#include "render/ShadowMapping.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int mapSize = 2048;

// Up is fixed at +Y, so eye and target must not lie on one vertical line; the overhead camera
// further down sits 1 unit off in z for this reason.
glm::mat4 cameraLookingAt(const glm::vec3& eye, const glm::vec3& target)
{
    return glm::perspective(glm::radians(90.0f), 1.6f, 0.2f, 600.0f) *
           glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
}

bool insideVolume(const glm::mat4& viewProjection, const glm::vec3& point)
{
    const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
    // Compares against w instead of dividing by it; a point behind the camera has negative w and
    // fails.
    return clip.w > 0.0f && glm::all(glm::lessThanEqual(glm::abs(glm::vec3(clip)), glm::vec3(clip.w)));
}

glm::vec2 texelOf(const glm::mat4& light, const glm::vec3& point)
{
    // There is no division by w, so this holds only for a light projection that leaves w at 1.
    // Clip -1 maps to texel 0, 0 to 1024 and 1 to 2048.
    const glm::vec4 clip = light * glm::vec4(point, 1.0f);
    return (glm::vec2(clip) * 0.5f + 0.5f) * static_cast<float>(mapSize);
}

bool rectHolds(const TexelRect& rect, const glm::vec2& texel)
{
    return texel.x >= static_cast<float>(rect.x) && texel.x <= static_cast<float>(rect.x + rect.width) &&
           texel.y >= static_cast<float>(rect.y) && texel.y <= static_cast<float>(rect.y + rect.height);
}

const WorldBox island{glm::vec3(-150.0f, -20.0f, -150.0f), glm::vec3(150.0f, 40.0f, 150.0f)};

// Every point of the models' box that one of the views sees falls inside the rectangle; a narrow
// view leaves a good part of the map out.
TEST(ShadowReachTest, HoldsEveryPointTheViewsSeeAndLeavesTheRestOut)
{
    struct Case {
        const char* description;
        glm::vec3 sun;
        glm::vec3 eye;
        glm::vec3 target;
        bool narrow; // the view leaves out more than a tenth of the map
    };
    const Case cases[] = {
        {"low sun ahead, the start view", {-20.0f, 30.0f, -100.0f}, {0.0f, 10.0f, 50.0f}, {0.0f, 10.0f, 0.0f}, true},
        {"high sun, the island from afar", {10.0f, 150.0f, 20.0f}, {0.0f, 150.0f, 200.0f}, {0.0f, 0.0f, 0.0f}, false},
        {"low sun behind, on the shore", {30.0f, 20.0f, 120.0f}, {0.0f, 1.7f, 44.0f}, {-21.0f, 0.5f, 37.0f}, true},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Case& view : cases) {
        SCOPED_TRACE(view.description);
        const glm::mat4 light = lightViewProjection(view.sun);
        const glm::mat4 camera = cameraLookingAt(view.eye, view.target);
        glm::mat4 mirror(1.0f);
        mirror[1][1] = -1.0f;
        // Flipping y first makes this view see a point where the camera would see its reflection
        // in the plane y = 0: (0, -5, 0) lands where (0, 5, 0) would.
        const glm::mat4 mirrored = camera * mirror;
        // Margin 0 leaves no padding that could hide a rectangle cut too tight.
        const TexelRect rect = shadowTexelsReached(light, {camera, mirrored}, island, mapSize, 0);
        ASSERT_GT(rect.width, 0);
        ASSERT_GT(rect.height, 0);
        if (view.narrow) {
            EXPECT_LT(static_cast<long>(rect.width) * rect.height, static_cast<long>(mapSize) * mapSize * 9 / 10);
        }

        int seen = 0;
        for (int sample = 0; sample < 200000; ++sample) {
            const glm::vec3 point =
                glm::mix(island.min, island.max, glm::vec3(unit(random), unit(random), unit(random)));
            if (!insideVolume(camera, point) && !insideVolume(mirrored, point))
                continue;
            ++seen;
            const glm::vec2 texel = texelOf(light, point);
            // The box is wider than the map, so a visible point can project outside it, where no
            // rectangle clamped to the map could hold it.
            if (glm::any(glm::lessThan(texel, glm::vec2(0.0f))) ||
                glm::any(glm::greaterThan(texel, glm::vec2(static_cast<float>(mapSize)))))
                continue;
            ASSERT_TRUE(rectHolds(rect, texel)) << point.x << " " << point.y << " " << point.z;
        }
        // Guards against passing with hardly any point tested.
        EXPECT_GT(seen, 1000);
    }
}

TEST(ShadowReachTest, BoxInsideTheViewGivesItsOwnShadowWidenedByTheMarginAndClampedToTheMap)
{
    // Nearly straight above (straight above, the light's up vector would be its view direction).
    const glm::mat4 light = lightViewProjection(glm::vec3(0.0f, 200.0f, 0.5f));
    const WorldBox smallBox{glm::vec3(-10.0f, 0.0f, -5.0f), glm::vec3(10.0f, 5.0f, 5.0f)};
    const glm::mat4 camera = cameraLookingAt(glm::vec3(0.0f, 10.0f, 60.0f), glm::vec3(0.0f));
    const TexelRect rect = shadowTexelsReached(light, {camera}, smallBox, mapSize, 16);
    // From straight above, x and z of the box span 20 and 10 units of the 200-unit map.
    EXPECT_NEAR(rect.width, 20.0f / 200.0f * mapSize + 32, 2);
    // The margin counts on both sides: 102.4 texels plus 2 * 16 gives 134.4.
    EXPECT_NEAR(rect.height, 10.0f / 200.0f * mapSize + 32, 2);
    EXPECT_NEAR(rect.x + rect.width / 2, mapSize / 2, 2);

    const WorldBox wide{glm::vec3(-300.0f, 0.0f, -300.0f), glm::vec3(300.0f, 5.0f, 300.0f)};
    const TexelRect all = shadowTexelsReached(light, {cameraLookingAt(glm::vec3(0.0f, 300.0f, 1.0f), glm::vec3(0.0f))},
                                              wide, mapSize, 16);
    EXPECT_EQ(all.x, 0);
    EXPECT_EQ(all.y, 0);
    EXPECT_EQ(all.width, mapSize);
    EXPECT_EQ(all.height, mapSize);
}

TEST(ShadowReachTest, NothingWhenNoViewMeetsTheModels)
{
    const glm::mat4 light = lightViewProjection(glm::vec3(-20.0f, 30.0f, -100.0f));
    // Stands beyond the box's z = 150 side and looks further along +z, leaving the island behind
    // it.
    const glm::mat4 awayFromTheIsland = cameraLookingAt(glm::vec3(0.0f, 10.0f, 200.0f), glm::vec3(0.0f, 10.0f, 400.0f));
    const TexelRect rect = shadowTexelsReached(light, {awayFromTheIsland}, island, mapSize, 16);
    EXPECT_EQ(rect.width * rect.height, 0);
    // This camera does face the origin, so the zero width must come from the default box.
    EXPECT_EQ(shadowTexelsReached(light, {cameraLookingAt(glm::vec3(0.0f, 10.0f, 50.0f), glm::vec3(0.0f))}, WorldBox{},
                                  mapSize, 16)
                  .width,
              0);
}

} // namespace
