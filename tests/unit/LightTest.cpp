#include "scene/Light.h"
#include "GlmAssertions.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace {

const glm::vec3 startPosition(-20.0f, 30.0f, -100.0f);
const glm::vec3 endPosition(50.0f, 30.0f, -100.0f);

// A sun without a model file: only its movement and colour matter here.
std::unique_ptr<Light> makeSun()
{
    testing::internal::CaptureStderr();
    auto sun = std::make_unique<Light>(glm::translate(glm::mat4(1.0f), startPosition), "no-such-sphere.dae",
                                       endPosition, 60.0f);
    testing::internal::GetCapturedStderr();
    return sun;
}

TEST(LightTest, StartsAtNightAtItsStartPosition)
{
    const auto sun = makeSun();
    EXPECT_EQ(sun->phase, 3);
    EXPECT_TRUE(vec3Near(sun->color, glm::vec3(0.1f, 0.1f, 0.2f), 0.0f));
    EXPECT_TRUE(vec3Near(sun->worldPosition(), startPosition, 0.0f));
    EXPECT_FLOAT_EQ(sun->travelDistance, 70.0f);
}

// Half-second steps: a 15-second phase ends on its 31st update, when its time passes 15.
TEST(LightTest, PhaseEndsOnlyOnceItsTimePassesAQuarterDay)
{
    const auto sun = makeSun();
    for (int update = 1; update <= 30; ++update)
        sun->update(0.5f, true);
    EXPECT_EQ(sun->phase, 3);
    EXPECT_FLOAT_EQ(sun->phaseTime, 15.0f);
    // f = 1 exactly: the morning colour, and the sun halfway along its line.
    EXPECT_TRUE(vec3Near(sun->color, sun->morningColor, 1e-6f));
    EXPECT_TRUE(vec3Near(sun->worldPosition(), glm::vec3(15.0f, 30.0f, -100.0f), 1e-4f));

    sun->update(0.5f, true);
    EXPECT_EQ(sun->phase, 0);
    EXPECT_FLOAT_EQ(sun->phaseTime, 0.0f);
    // The last frame of the phase blends with f = 31 / 30, slightly past the target.
    const float f = 15.5f / 15.0f;
    EXPECT_TRUE(vec3Near(sun->color, (1.0f - f) * sun->nightColor + f * sun->morningColor, 1e-6f));
}

TEST(LightTest, ColoursReachEachTimeOfDayInOrder)
{
    const auto sun = makeSun();
    const glm::vec3 expected[] = {sun->noonColor, sun->eveningColor, sun->nightColor, sun->morningColor};
    // At exactly the end of each phase (f = 1) the colour is that phase's target; the next
    // step starts the following phase.
    for (int step = 0; step < 60; ++step)
        sun->update(0.25f, true);
    EXPECT_TRUE(vec3Near(sun->color, sun->morningColor, 1e-6f));
    for (const glm::vec3& colour : expected) {
        for (int step = 0; step < 61; ++step)
            sun->update(0.25f, true);
        EXPECT_TRUE(vec3Near(sun->color, colour, 1e-4f));
    }
}

// Evening ends by putting the sun back at its start; that frame's step then moves it on.
TEST(LightTest, NightFallsOneStepPastTheStart)
{
    const auto sun = makeSun();
    sun->phase = 2;
    sun->phaseTime = 14.9f;
    sun->update(0.2f, true);
    EXPECT_EQ(sun->phase, 3);
    const float step = 0.2f / 30.0f * 70.0f;
    EXPECT_TRUE(vec3Near(sun->worldPosition(), startPosition + glm::vec3(step, 0.0f, 0.0f), 1e-4f));
    const glm::mat4 product = sun->inverseModelMatrix * sun->modelMatrix;
    EXPECT_TRUE(mat4Near(product, glm::mat4(1.0f), 1e-5f));
}

TEST(LightTest, WithoutColourChangeOnlyTheSunMoves)
{
    const auto sun = makeSun();
    for (int update = 0; update < 240; ++update)
        sun->update(0.5f, false);
    EXPECT_EQ(sun->phase, 3);
    EXPECT_FLOAT_EQ(sun->phaseTime, 120.0f);
    EXPECT_TRUE(vec3Near(sun->color, sun->nightColor, 0.0f));
    // Two days of travel at 70 units a half day, never set back.
    EXPECT_TRUE(vec3Near(sun->worldPosition(), startPosition + glm::vec3(280.0f, 0.0f, 0.0f), 1e-2f));

    // Switched back on after a long time: one frame far past the target colour, then the next phase.
    sun->update(0.5f, true);
    const float f = 120.5f / 15.0f;
    EXPECT_TRUE(vec3Near(sun->color, (1.0f - f) * sun->nightColor + f * sun->morningColor, 1e-4f));
    EXPECT_EQ(sun->phase, 0);
    EXPECT_FLOAT_EQ(sun->phaseTime, 0.0f);
}

} // namespace
