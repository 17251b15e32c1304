/*
 * Drives the eagle's flight through update with hand-picked time steps, targets and flags, and
 * checks its state, position and matrices afterwards. The states form a cycle: circling leads to
 * diving once enough idle time has passed and the attack is not blocked, diving leads to
 * climbingAway, and climbingAway leads back to circling at the start transform. Most tests write
 * state or the timers directly to enter the cycle where they need it, so these fields must stay
 * accessible and update must accept any state set this way.
 */
#include "scene/Eagle.h"

#include "app/SceneSetup.h"

#include "GlmAssertions.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The flight needs no geometry: a missing model leaves the eagle without surfaces and makes
// no GL call.
const char* const noModel = "no/such/eagle.dae";
// Where a new or reset eagle stands: 45 units from the vertical axis through the origin, at height
// 30.
const glm::vec3 home(0.0f, 30.0f, -45.0f);

::testing::AssertionResult allFinite(const glm::mat4& matrix)
{
    // Naming the first bad element shows whether the rotation or the translation (column 3) broke.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(matrix[column][row]))
                return ::testing::AssertionFailure()
                       << "element [" << column << "][" << row << "] is " << matrix[column][row];
    return ::testing::AssertionSuccess();
}

TEST(EagleFlight, BlockedEagleCirclesTheOriginAndDivesAtOnceWhenUnblocked)
{
    Eagle eagle(noModel);
    const int steps = 200;
    // The steps add up to pi seconds, and the expected end point is a quarter turn from home, so
    // the circling rate is half a radian per second. The height does not change.
    for (int i = 0; i < steps; ++i)
        eagle.update(glm::pi<float>() / steps, glm::vec3(0.0f), true, false);

    EXPECT_EQ(eagle.state, Eagle::circling);
    EXPECT_TRUE(vec3Near(eagle.worldPosition(), glm::vec3(-45.0f, 30.0f, 0.0f), 1e-3f));

    // Being blocked holds back the dive but not the idle clock. After this minute the wait is long
    // over, so a single millisecond unblocked is enough to start the dive.
    for (int second = 0; second < 60; ++second)
        eagle.update(1.0f, glm::vec3(0.0f), true, false);
    EXPECT_EQ(eagle.state, Eagle::circling);

    eagle.update(0.001f, glm::vec3(0.0f), false, false);
    EXPECT_EQ(eagle.state, Eagle::diving);
    EXPECT_EQ(eagle.idleTime, 0.0f);
}

TEST(EagleFlight, FirstDiveNeedsMoreThanTheMinimumIntervalOfCircling)
{
    Eagle eagle(noModel);
    // Half seconds add up exactly, so the 30th step lands on 15 s itself.
    for (int step = 1; step <= 30; ++step) {
        eagle.update(0.5f, glm::vec3(0.0f), false, false);
        ASSERT_EQ(eagle.state, Eagle::circling) << "after " << step * 0.5f << " s";
    }
    // Idle time is now 15.5 s, and the comparison with the 15 s minimum is strict, so this step is
    // the first that may dive.
    eagle.update(0.5f, glm::vec3(0.0f), false, false);
    EXPECT_EQ(eagle.state, Eagle::diving);
}

TEST(EagleFlight, NextAttackTimeIsDrawnBetweenTheIntervals)
{
    Eagle eagle(noModel);
    // Each extreme starts at the opposite end of the range, so the first draw replaces both unless
    // it lies on a limit.
    float earliest = eagle.maxAttackInterval;
    float latest = eagle.minAttackInterval;
    for (int dive = 0; dive < 500; ++dive) {
        eagle.state = Eagle::circling;
        // Puts the clock exactly on the limit, so the 0.01 s step passes it and starts a dive,
        // which also draws the next attack time.
        eagle.idleTime = eagle.nextAttackTime;
        eagle.update(0.01f, glm::vec3(0.0f), false, false);
        ASSERT_EQ(eagle.state, Eagle::diving);
        ASSERT_GE(eagle.nextAttackTime, 15.0f);
        ASSERT_LE(eagle.nextAttackTime, 25.0f);
        earliest = std::min(earliest, eagle.nextAttackTime);
        latest = std::max(latest, eagle.nextAttackTime);
    }
    // The draws spread over the range rather than repeating one value.
    EXPECT_LT(earliest, 17.0f);
    EXPECT_GT(latest, 23.0f);
}

TEST(EagleFlight, DiveTurnsTowardsTheTargetAndSpeedsUpWithDistance)
{
    struct DiveCase {
        glm::vec3 offset; // target relative to the eagle
        float speed;
    };
    // Speed is twice the square root of the distance, but at least 10: a distance of 100 gives 20,
    // 50 gives 14.14, and 4 would give 4 and is raised to 10.
    const DiveCase cases[] = {
        {{100, 0, 0}, 20.0f},
        {{0, 0, 4}, 10.0f}, // the minimum speed
        {{-30, 0, -40}, 14.1421356f},
        {{0, -60, 80}, 20.0f}, // steep: the turn keeps the short horizontal part
    };
    const float dt = 0.01f;
    for (const DiveCase& dive : cases) {
        SCOPED_TRACE(describeVec3(dive.offset));
        Eagle eagle(noModel);
        eagle.state = Eagle::diving;
        const glm::vec3 heading = glm::normalize(dive.offset);

        eagle.update(dt, home + dive.offset, false, false);

        EXPECT_EQ(eagle.state, Eagle::diving);
        EXPECT_TRUE(vec3Near(eagle.worldPosition(), home + heading * dive.speed * dt, 1e-4f));
        // The model's x axis points against the flight. The horizontal part of the heading is not
        // normalised again, so in the steep case, with heading (0, -0.6, 0.8), this column is (0,
        // 0, -0.8) and the matrix is no pure rotation. The inverse therefore has to be a true
        // inverse, not a transpose.
        EXPECT_TRUE(vec3Near(glm::vec3(eagle.modelMatrix[0]), glm::vec3(-heading.x, 0, -heading.z), 1e-6f));
        EXPECT_TRUE(vec3Near(glm::vec3(eagle.modelMatrix[1]), glm::vec3(0, 1, 0), 0.0f));
        EXPECT_TRUE(vec3Near(glm::vec3(eagle.modelMatrix[2]), glm::vec3(heading.z, 0, -heading.x), 1e-6f));
        EXPECT_TRUE(mat4Near(eagle.inverseModelMatrix * eagle.modelMatrix, glm::mat4(1.0f), 1e-5f));
    }
}

TEST(EagleFlight, DiveEndsWhenBlockedOrInRangeWithBreakOff)
{
    struct BreakOffCase {
        const char* name;
        float distance;
        bool blocked;
        bool breakOff;
        int nextState;
    };
    // The distances 12 and 14 lie on either side of the break-off range of 13. Blocking ends a
    // dive at any distance, whereas being in range ends it only when break-off is asked for.
    const BreakOffCase cases[] = {
        {"blocked far away", 100.0f, true, false, Eagle::climbingAway},
        {"in range with break-off", 12.0f, false, true, Eagle::climbingAway},
        {"out of range with break-off", 14.0f, false, true, Eagle::diving},
        {"in range without break-off keeps chasing", 12.0f, false, false, Eagle::diving},
    };
    const float dt = 0.01f;
    for (const BreakOffCase& breakOff : cases) {
        SCOPED_TRACE(breakOff.name);
        Eagle eagle(noModel);
        eagle.state = Eagle::diving;
        const glm::vec3 target = home + glm::vec3(breakOff.distance, 0, 0);

        eagle.update(dt, target, breakOff.blocked, breakOff.breakOff);

        EXPECT_EQ(eagle.state, breakOff.nextState);
        // The frame that ends the dive still flies it.
        const float speed = std::max(10.0f, 2.0f * std::sqrt(breakOff.distance));
        EXPECT_TRUE(vec3Near(eagle.worldPosition(), home + glm::vec3(speed * dt, 0, 0), 1e-4f));
    }
}

TEST(EagleFlight, ClimbDriftsAwayAndRisesUntilThreeRangesOffThenReturnsHome)
{
    Eagle eagle(noModel);
    eagle.state = Eagle::climbingAway;
    const glm::vec3 target = home + glm::vec3(-3.0f, 0.0f, -4.0f);
    const float dt = 0.1f;

    // The target is 5 units away in direction (-0.6, 0, -0.8), so the eagle drifts the opposite
    // way at 1.5 units per second while rising at 6.
    eagle.update(dt, target, true, false);
    EXPECT_TRUE(
        vec3Near(eagle.worldPosition(), home + glm::vec3(0.6f * 1.5f * dt, 6.0f * dt, 0.8f * 1.5f * dt), 1e-5f));

    int frames = 1;
    // The frame limit keeps an eagle that never gets far enough away from hanging the test; the
    // state check after the loop then fails.
    while (eagle.state == Eagle::climbingAway && frames < 1000) {
        const float distanceBefore = glm::length(eagle.worldPosition() - target);
        eagle.update(dt, target, true, false);
        ++frames;
        // A frame decides by the distance at its start, so the climb must go on below 39, three
        // times the range of 13, and end in the first frame that starts at or beyond it.
        if (eagle.state == Eagle::climbingAway)
            ASSERT_LT(distanceBefore, 39.0f) << "frame " << frames;
        else
            EXPECT_GE(distanceBefore, 39.0f);
    }
    EXPECT_EQ(eagle.state, Eagle::circling);
    // The return is a jump, not a flight: the frame that ends the climb sets the start transform
    // exactly, without a circling step on top.
    EXPECT_TRUE(mat4Near(eagle.modelMatrix, eagleStartTransform, 0.0f));
    EXPECT_TRUE(mat4Near(eagle.inverseModelMatrix * eagle.modelMatrix, glm::mat4(1.0f), 1e-6f));
}

TEST(EagleFlight, TargetWithoutAHorizontalDirectionKeepsTheHeading)
{
    struct DegenerateCase {
        const char* name;
        int state;
        glm::vec3 offset; // target relative to the eagle
        glm::vec3 movement;
    };
    const float dt = 0.1f;
    // Normalising a zero vector would put NaN into the matrices. With no offset at all the eagle
    // stays where it is, even when climbing; with a purely vertical offset it still moves up or
    // down.
    const DegenerateCase cases[] = {
        {"diving onto its own position", Eagle::diving, {0, 0, 0}, {0, 0, 0}},
        {"climbing from its own position", Eagle::climbingAway, {0, 0, 0}, {0, 0, 0}},
        {"diving straight down", Eagle::diving, {0, -25, 0}, {0, -10.0f * dt, 0}},
        {"climbing straight up from the target", Eagle::climbingAway, {0, -5, 0}, {0, 6.0f * dt, 0}},
    };
    for (const DegenerateCase& degenerate : cases) {
        SCOPED_TRACE(degenerate.name);
        Eagle eagle(noModel);
        // Turned a little, so a lost heading would show.
        eagle.rotateWorld(0.3f, glm::vec3(0, 1, 0));
        const glm::mat4 before = eagle.modelMatrix;
        eagle.state = degenerate.state;

        // The target is taken from the current position because the turn about the world axis has
        // also moved the eagle away from home.
        eagle.update(dt, eagle.worldPosition() + degenerate.offset, false, false);

        EXPECT_TRUE(allFinite(eagle.modelMatrix));
        EXPECT_TRUE(allFinite(eagle.inverseModelMatrix));
        // Going through mat3 drops the translation, so only the orientation is compared, and it
        // must be unchanged to the bit.
        EXPECT_TRUE(mat4Near(glm::mat4(glm::mat3(eagle.modelMatrix)), glm::mat4(glm::mat3(before)), 0.0f));
        EXPECT_TRUE(vec3Near(eagle.worldPosition(), glm::vec3(before[3]) + degenerate.movement, 1e-5f));
    }
}

TEST(EagleFlight, ResetRestoresTheStartState)
{
    Eagle eagle(noModel);
    eagle.idleTime = 7.0f;
    eagle.nextAttackTime = 20.0f;
    eagle.state = Eagle::diving;
    const glm::vec3 nearTarget = home + glm::vec3(5, 0, 0);
    // The first step covers 10 * 0.5 = 5 units, reaches the target and ends the dive; both steps
    // leave non-default inputs for reset to clear.
    eagle.update(0.5f, nearTarget, true, true);
    eagle.update(0.5f, nearTarget, true, true);
    ASSERT_EQ(eagle.state, Eagle::climbingAway);

    eagle.reset();

    EXPECT_TRUE(mat4Near(eagle.modelMatrix, eagleStartTransform, 0.0f));
    EXPECT_TRUE(vec3Near(eagle.worldPosition(), home, 0.0f));
    EXPECT_EQ(eagle.state, Eagle::circling);
    EXPECT_EQ(eagle.idleTime, 0.0f);
    EXPECT_EQ(eagle.nextAttackTime, eagle.minAttackInterval);
    EXPECT_TRUE(vec3Near(eagle.targetPosition, glm::vec3(0.0f), 0.0f));
    EXPECT_FALSE(eagle.attackBlocked);
    EXPECT_FALSE(eagle.breakOffInRange);
}

} // namespace
