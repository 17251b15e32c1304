/*
 * Drives a camera without a window through free flight, path following, switching between the two,
 * culling and projection, and compares the results with worked-out values. Free-flight tests pass
 * a FlightInput straight to flyFree, while mode tests set the global freeCameraMode and call
 * update, which swaps modelMatrix with otherModeMatrix when the mode has changed since the last
 * update. Wheel movement travels through the global scrollOffset. Culling tests hand in the view
 * or the whole view-projection matrix, so the camera's own pose plays no part.
 */
#include "scene/Camera.h"

#include "GlmAssertions.h"
#include "app/SceneSetup.h"
#include "core/RenderSettings.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A quarter turn in radians, so the tangent of half the angle is 1 and the frustum edges come out
// as round numbers.
const float startFieldOfView = 1.5707964f;

// The two lists the scene installs: an approach ending at (60, 8, 60) and a loop starting at
// (50, 5, 0); joining them moves both ends to (65, 17.5, 65).
const std::vector<PathSegment> approachList = {
    {glm::vec3(100, 50, 100), glm::vec3(80, 30, 80), glm::vec3(60, 8, 60)},
};
// Each segment holds its start, its control point and its end, and starts where the previous one
// ends.
const std::vector<PathSegment> loopList = {
    {glm::vec3(50, 5, 0), glm::vec3(50, 5, 50), glm::vec3(0, 5, 50)},
    {glm::vec3(0, 5, 50), glm::vec3(-70, 5, 70), glm::vec3(-70, 5, 0)},
    {glm::vec3(-70, 5, 0), glm::vec3(-70, 20, -70), glm::vec3(0, 20, -70)},
    {glm::vec3(0, 20, -70), glm::vec3(70, 20, -70), glm::vec3(70, 20, 0)},
};

// The camera looks along its local -Z axis, so forward is the negated third column of the model
// matrix, in world space.
glm::vec3 forwardOf(const Camera& camera)
{
    return -glm::vec3(camera.modelMatrix[2]);
}

glm::vec3 rightOf(const Camera& camera)
{
    return glm::vec3(camera.modelMatrix[0]);
}

// Input with the named keys held, each one of "WSADQE".
FlightInput heldKeys(const std::string& keys, bool shift = false)
{
    FlightInput input;
    const auto held = [&keys](char key) { return keys.find(key) != std::string::npos; };
    input.forward = held('W');
    input.backward = held('S');
    input.left = held('A');
    input.right = held('D');
    input.up = held('Q');
    input.down = held('E');
    input.fast = shift;
    return input;
}

FlightInput cursorMovedBy(double x, double y)
{
    FlightInput input;
    input.cursorX = x;
    input.cursorY = y;
    return input;
}

// A camera without a window, as the scene builds it, at (0, 10, 50) looking along -Z.
class CameraFixture : public ::testing::Test {
protected:
    // scrollOffset is global and flyFree applies whatever it holds, so a leftover value would zoom
    // the next test's camera.
    void SetUp() override { scrollOffset = 0.0; }
    void TearDown() override
    {
        // Puts freeCameraMode, which the mode tests change, back to free flight.
        resetRenderSettings();
        scrollOffset = 0.0;
    }

    // The order fixes the indices the tests use: segment 0 is the approach, 1 to 4 the loop.
    void installScenePath()
    {
        camera.addPathSegments(approachList);
        camera.addPathSegments(loopList);
        camera.lookAtTarget = glm::vec3(0, 8, 0);
    }

    // The window is null, so update leaves a free camera where it is, which the exact pose
    // comparisons rely on. The last three numbers are the aspect ratio and the near and far
    // distances.
    Camera camera{nullptr, startFieldOfView, 1.6f, 0.2f, 600.0f};
};

class CameraFreeFlight : public CameraFixture {};
class CameraModes : public CameraFixture {};
class CameraPath : public CameraFixture {};

struct KeyCase {
    const char* keys;
    bool shift;
    float seconds;
    glm::vec3 displacement;
};

// Speed is 10 units per second and 50 with shift, so half a second gives 5 units. Of two opposite
// keys, W, A and Q win over S, D and E. Keys on different axes add up without normalising: WDQ for
// one second moves 10 along each of the three directions.
TEST_F(CameraFreeFlight, KeysMoveAlongViewRightAndWorldUp)
{
    // Pitched 45 degrees down, so the view direction and world up differ.
    const float s = std::sqrt(0.5f);
    const glm::vec3 forward(0, -s, -s);
    const KeyCase cases[] = {
        {"W", false, 0.5f, 5.0f * forward},
        {"S", false, 0.5f, -5.0f * forward},
        {"WS", false, 0.5f, 5.0f * forward},
        {"A", false, 0.5f, {-5, 0, 0}},
        {"D", false, 0.5f, {5, 0, 0}},
        {"AD", false, 0.5f, {-5, 0, 0}},
        {"Q", false, 0.5f, {0, 5, 0}},
        {"E", false, 0.5f, {0, -5, 0}},
        {"QE", false, 0.5f, {0, 5, 0}},
        {"W", true, 1.0f, 50.0f * forward},
        {"WDQ", false, 1.0f, 10.0f * forward + glm::vec3(10, 10, 0)},
    };
    // Multiplying the rotation on the right turns the camera about its own X axis and leaves its
    // position at (0, 10, 50).
    const glm::mat4 pitchedDown = glm::rotate(cameraStartTransform, -glm::quarter_pi<float>(), glm::vec3(1, 0, 0));

    for (const KeyCase& keyCase : cases) {
        SCOPED_TRACE(std::string(keyCase.keys) + (keyCase.shift ? " with shift" : ""));
        camera.setModelMatrix(pitchedDown);
        camera.flyFree(keyCase.seconds, heldKeys(keyCase.keys, keyCase.shift));
        EXPECT_TRUE(vec3Near(camera.worldPosition(), glm::vec3(0, 10, 50) + keyCase.displacement, 1e-4f));
        EXPECT_TRUE(vec3Near(forwardOf(camera), forward, 1e-6f));
    }
}

struct MouseCase {
    const char* name;
    double x;
    double y;
    glm::vec3 forward;
};

// Ten cursor units turn the camera by 0.1 radian, 0.01 per unit. For a move down and right, the
// yaw gives (sin 0.1, 0, -cos 0.1); the pitch then scales that by cos 0.1 and sets y to -sin 0.1.
TEST_F(CameraFreeFlight, MouseTurnsInPlaceAndKeepsHorizonLevel)
{
    const float sin01 = std::sin(0.1f);
    const float cos01 = std::cos(0.1f);
    const MouseCase cases[] = {
        {"right turns right", 10, 0, {sin01, 0, -cos01}},
        {"left turns left", -10, 0, {-sin01, 0, -cos01}},
        {"down tilts down", 0, 10, {0, -sin01, -cos01}},
        {"down and right", 10, 10, {sin01 * cos01, -sin01, -cos01 * cos01}},
    };

    for (const MouseCase& mouse : cases) {
        SCOPED_TRACE(mouse.name);
        camera.setModelMatrix(cameraStartTransform);
        camera.flyFree(0.016f, cursorMovedBy(mouse.x, mouse.y));
        EXPECT_TRUE(vec3Near(camera.worldPosition(), glm::vec3(0, 10, 50), 1e-5f));
        EXPECT_TRUE(vec3Near(forwardOf(camera), mouse.forward, 1e-6f));
        // A right vector with no y part means the camera has not rolled.
        EXPECT_NEAR(rightOf(camera).y, 0.0f, 1e-7f);
    }
}

struct WheelCase {
    float fieldOfView;
    double offset;
    float expected;
};

// Each notch narrows the view by 0.1 radian, and the result is clamped to 0.5235988 to 1.3962634,
// which is 30 to 80 degrees. Twenty notches from 1.5707964 would give -0.43 and stop at the lower
// limit; -1.5 notches from 1.0 widen it to 1.15.
TEST_F(CameraFreeFlight, WheelZoomsWithinLimitsAndConsumesOffset)
{
    const WheelCase cases[] = {
        // Ten notches narrow by exactly 1 radian, still inside the limits.
        {startFieldOfView, 10.0, 0.5707964f},
        {startFieldOfView, 20.0, 0.5235988f},
        {startFieldOfView, -10.0, 1.3962634f},
        {startFieldOfView, 2.0, 1.3707964f},
        {1.0f, -1.5, 1.15f},
        {1.0f, 0.0, 1.0f},
    };

    for (const WheelCase& wheel : cases) {
        SCOPED_TRACE(wheel.offset);
        camera.fieldOfView = wheel.fieldOfView;
        scrollOffset = wheel.offset;
        camera.flyFree(0.016f, FlightInput());
        EXPECT_FLOAT_EQ(camera.fieldOfView, wheel.expected);
        // Clearing the offset keeps the next frame from applying the same notches again.
        EXPECT_EQ(scrollOffset, 0.0);
    }
}

TEST_F(CameraFreeFlight, ScrollCallbackSumsVerticalOffsetsOnly)
{
    // The horizontal offsets 5 and -7 are ignored and the vertical ones add up between frames: 1.5
    // + 1.0 = 2.5 notches, which is 0.25 radian.
    Camera::scrollCallback(nullptr, 5.0, 1.5);
    Camera::scrollCallback(nullptr, -7.0, 1.0);
    EXPECT_EQ(scrollOffset, 2.5);
    camera.flyFree(0.016f, FlightInput());
    EXPECT_FLOAT_EQ(camera.fieldOfView, startFieldOfView - 0.25f);
}

TEST_F(CameraModes, TabTwiceBetweenFramesSwapsNothing)
{
    installScenePath();
    camera.flyFree(1.0f, heldKeys("W"));
    freeCameraMode = 0;
    freeCameraMode = 1;
    // update compares the mode with that of the previous update, so a change undone in between
    // goes unnoticed. A swap here would move the camera from z = 40 back to the start pose.
    camera.update(0.5f, 0.3f);

    EXPECT_TRUE(vec3Near(camera.worldPosition(), glm::vec3(0, 10, 40), 0.0f));
    EXPECT_TRUE(mat4Near(camera.otherModeMatrix, cameraStartTransform, 0.0f));
    EXPECT_EQ(camera.segmentProgress, 0.0f);
}

TEST_F(CameraModes, PathRoundTripRestoresExactFreePose)
{
    installScenePath();
    FlightInput input = heldKeys("WDQ");
    input.cursorX = 13;
    input.cursorY = -7;
    camera.flyFree(0.3f, input);
    // Compared with zero tolerance later: the pose must come back exactly as it was parked in
    // otherModeMatrix.
    const glm::mat4 freePose = camera.modelMatrix;

    freeCameraMode = 0;
    // Three one-second frames at speed 0.3 bring segment 0 to a progress of 0.9.
    for (int frame = 0; frame < 3; ++frame)
        camera.update(1.0f, 0.3f);
    const glm::mat4 pathPose = camera.modelMatrix;
    // The comparisons below would prove nothing if the path pose lay close to the free one.
    EXPECT_FALSE(mat4Near(pathPose, freePose, 1.0f));

    freeCameraMode = 1;
    camera.update(0.5f, 0.3f);
    EXPECT_TRUE(mat4Near(camera.modelMatrix, freePose, 0.0f));
    EXPECT_TRUE(mat4Near(camera.otherModeMatrix, pathPose, 0.0f));
    EXPECT_TRUE(mat4Near(camera.inverseModelMatrix * camera.modelMatrix, glm::mat4(1.0f), 1e-5f));

    // The path resumes where it stopped.
    EXPECT_FLOAT_EQ(camera.segmentProgress, 0.9f);
    freeCameraMode = 0;
    // 0.9 + 0.5 * 0.3 = 1.05 passes the end of segment 0, so 0.05 carries over to segment 1.
    camera.update(0.5f, 0.3f);
    EXPECT_EQ(camera.segmentIndex, 1u);
    EXPECT_NEAR(camera.segmentProgress, 0.05f, 1e-6f);
}

// The cursor movement gathered while the user did not steer (camera on its path, game paused)
// is dropped: the first free-flight frame after it moves but does not turn; the next one turns.
TEST_F(CameraModes, CursorMovementWhileNotSteeringIsDropped)
{
    installScenePath();
    FlightInput moved = heldKeys("W");
    moved.cursorX = 200.0;
    moved.cursorY = -120.0;
    for (const bool onPath : {true, false}) {
        SCOPED_TRACE(onPath ? "after path frames" : "after a pause");
        if (onPath) {
            freeCameraMode = 0;
            camera.update(0.1f, 0.3f);
            freeCameraMode = 1;
        } else {
            camera.dropCursorMovement();
        }
        const glm::vec3 forward = forwardOf(camera);
        const glm::vec3 position = camera.worldPosition();

        camera.flyFree(1.0f, moved);
        EXPECT_TRUE(vec3Near(forwardOf(camera), forward, 1e-6f));
        EXPECT_FALSE(vec3Near(camera.worldPosition(), position, 1.0f));

        // The same movement now counts: 200 units at 0.01 radian turn the camera by about 2
        // radians.
        camera.flyFree(0.016f, moved);
        EXPECT_FALSE(vec3Near(forwardOf(camera), forward, 0.1f));
    }
}

TEST_F(CameraModes, EmptyPathHoldsTheParkedPose)
{
    camera.flyFree(1.0f, heldKeys("W"));
    freeCameraMode = 0;
    // The switch brings in the start pose and parks the free pose, which had moved to z = 40. With
    // no segments nothing overwrites the start pose, and the second update shows that the swap
    // happens once per change.
    camera.update(1.0f, 0.3f);
    camera.update(1.0f, 0.3f);

    EXPECT_TRUE(mat4Near(camera.modelMatrix, cameraStartTransform, 0.0f));
    EXPECT_TRUE(vec3Near(glm::vec3(camera.otherModeMatrix[3]), glm::vec3(0, 10, 40), 0.0f));
}

TEST_F(CameraModes, WheelInPathModeWaitsForFreeFlight)
{
    installScenePath();
    freeCameraMode = 0;
    Camera::scrollCallback(nullptr, 0.0, 3.0);
    // On the path the notches are neither applied nor thrown away; the first free-flight update
    // applies all three, 0.3 radian in total.
    camera.update(0.1f, 0.3f);
    EXPECT_EQ(camera.fieldOfView, startFieldOfView);
    EXPECT_EQ(scrollOffset, 3.0);

    freeCameraMode = 1;
    camera.update(0.1f, 0.3f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, startFieldOfView - 0.3f);
    EXPECT_EQ(scrollOffset, 0.0);
}

void expectPathsEqual(const std::vector<PathSegment>& actual, const std::vector<PathSegment>& expected)
{
    // ASSERT_EQ needs a void function and returns only from this one; it keeps the indexing below
    // in range when the sizes differ.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t segment = 0; segment < expected.size(); ++segment)
        for (size_t point = 0; point < 3; ++point)
            EXPECT_TRUE(vec3Near(actual[segment][point], expected[segment][point], 0.0f))
                << "segment " << segment << ", point " << point;
}

TEST_F(CameraPath, AddPathSegmentsJoinsListsAtTheControlPointMidpoint)
{
    camera.addPathSegments({});
    EXPECT_TRUE(camera.cameraPath.empty());
    camera.addPathSegments(approachList);
    expectPathsEqual(camera.cameraPath, approachList);
    camera.addPathSegments({});
    expectPathsEqual(camera.cameraPath, approachList);

    // The shared point is halfway between the neighbouring control points: (80, 30, 80) and (50,
    // 5, 50) give (65, 17.5, 65). It lies on the line between them, so the curve passes the join
    // without a kink. The outer ends of the joined path keep their places.
    camera.addPathSegments(loopList);
    expectPathsEqual(camera.cameraPath, {
                                            {glm::vec3(100, 50, 100), glm::vec3(80, 30, 80), glm::vec3(65, 17.5f, 65)},
                                            {glm::vec3(65, 17.5f, 65), glm::vec3(50, 5, 50), glm::vec3(0, 5, 50)},
                                            {glm::vec3(0, 5, 50), glm::vec3(-70, 5, 70), glm::vec3(-70, 5, 0)},
                                            {glm::vec3(-70, 5, 0), glm::vec3(-70, 20, -70), glm::vec3(0, 20, -70)},
                                            {glm::vec3(0, 20, -70), glm::vec3(70, 20, -70), glm::vec3(70, 20, 0)},
                                        });
}

struct PathStepCase {
    const char* name;
    unsigned int index;
    float progress;
    float seconds;
    unsigned int expectedIndex;
    float expectedProgress;
    glm::vec3 expectedPosition;
};

// Progress grows by seconds * 0.3 and moves on only when it exceeds 1, taking the surplus along:
// 0.9 + 0.3 = 1.2 on segment 4 becomes 0.2 on segment 0. There the quadratic Bezier weights 0.64,
// 0.32 and 0.04 give x = 64 + 25.6 + 2.6 = 92.2.
TEST_F(CameraPath, FollowsBezierSegmentsLookingAtTarget)
{
    const PathStepCase cases[] = {
        {"progress grows by time times speed", 1, 0.25f, 1.0f, 1, 0.55f, {37.9125f, 7.53125f, 53.0375f}},
        {"progress of exactly 1 stays on the segment", 0, 0.7f, 1.0f, 0, 1.0f, {65, 17.5f, 65}},
        {"a long frame advances one segment only", 0, 0.0f, 5.0f, 1, 0.5f, {41.25f, 8.125f, 53.75f}},
        {"the last segment wraps to the first", 4, 0.9f, 1.0f, 0, 0.2f, {92.2f, 42.3f, 92.2f}},
    };
    installScenePath();
    freeCameraMode = 0;

    for (const PathStepCase& step : cases) {
        SCOPED_TRACE(step.name);
        camera.segmentIndex = step.index;
        camera.segmentProgress = step.progress;
        camera.update(step.seconds, 0.3f);
        EXPECT_EQ(camera.segmentIndex, step.expectedIndex);
        EXPECT_FLOAT_EQ(camera.segmentProgress, step.expectedProgress);
        EXPECT_TRUE(vec3Near(camera.worldPosition(), step.expectedPosition, 1e-3f));
        EXPECT_TRUE(vec3Near(forwardOf(camera), glm::normalize(camera.lookAtTarget - step.expectedPosition), 1e-5f));
        EXPECT_NEAR(rightOf(camera).y, 0.0f, 1e-6f);
    }
}

// The sphere's radius is the distance from center to surfacePoint.
struct SphereCase {
    const char* name;
    glm::vec3 center;
    glm::vec3 surfacePoint;
    bool visible;
};

TEST(CameraFrustum, CullsOnlySpheresWhollyOutsideTheViewVolume)
{
    // Aspect 2 with a 90 degree view: at 10 units ahead the view spans x in [-20, 20] and
    // y in [-10, 10]. A centre at x = 24 lies 4 / sqrt(5) = 1.79 units outside the right plane,
    // one at y = 12 lies 2 / sqrt(2) = 1.41 units outside the top plane.
    const SphereCase cases[] = {
        {"right, radius 2 reaches in", {24, 0, 0}, {22, 0, 0}, true},
        {"right, radius 1.5 stays out", {24, 0, 0}, {22.5f, 0, 0}, false},
        {"left, radius 2 reaches in", {-24, 0, 0}, {-22, 0, 0}, true},
        {"left, radius 1.5 stays out", {-24, 0, 0}, {-22.5f, 0, 0}, false},
        {"above, radius 1.5 reaches in", {0, 12, 0}, {0, 10.5f, 0}, true},
        {"above, radius 1 stays out", {0, 12, 0}, {0, 11, 0}, false},
        {"below, radius 1 stays out", {0, -12, 0}, {0, -11, 0}, false},
        {"straight ahead", {0, 0, 0}, {1, 0, 0}, true},
        {"behind the camera", {0, 0, 20}, {1, 0, 20}, false},
        {"centre behind the camera, sphere reaching into view", {0, 0, 20}, {0, 0, 5}, true},
        {"surface point on the view ray through an outside centre", {24, 0, 0}, {48, 0, -10}, true},
        {"beyond the far plane", {0, 0, -1000}, {1, 0, -1000}, false},
        {"reaching back from beyond the far plane", {0, 0, -1000}, {0, 0, -500}, true},
    };
    // With the eye at z = 10, the far distance of 600 puts the far plane at z = -590, so a sphere
    // centred at z = -1000 needs a radius above 410 to reach it. In the row with surface point
    // (48, 0, -10), centre and point project to the same spot on screen, yet the radius is sqrt(24
    // * 24 + 10 * 10) = 26.
    const Camera camera(nullptr, startFieldOfView, 2.0f, 0.2f, 600.0f);
    // Deliberately not the camera's own view: the test must use the one it is given.
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -10));

    for (const SphereCase& sphere : cases) {
        SCOPED_TRACE(sphere.name);
        EXPECT_EQ(camera.isInFrustum(sphere.center, sphere.surfacePoint, view), sphere.visible);
    }
}

// A surface centred behind the camera whose far side lies ahead of it: the point (0, 0, -60)
// of the sphere around (0, 0, 0) through (60, 0, 0) is in view of a camera at (0, 10, -40)
// looking along -Z.
TEST(CameraFrustum, KeepsASurfaceCentredBehindTheCameraThatReachesIntoView)
{
    const Camera camera(nullptr, startFieldOfView, 1.6f, 0.2f, 600.0f);
    const glm::vec3 eye(0.0f, 10.0f, -40.0f);
    const glm::mat4 view = glm::lookAt(eye, eye + glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(camera.isInFrustum(glm::vec3(0.0f), glm::vec3(60.0f, 0.0f, 0.0f), view));
    // A radius of 20 reaches only z = -20, still 20 units behind the eye at z = -40.
    EXPECT_FALSE(camera.isInFrustum(glm::vec3(0.0f), glm::vec3(20.0f, 0.0f, 0.0f), view));
}

// The volumes of the shadow and reflection passes are no camera's: an orthographic box and a
// view mirrored at a plane.
TEST(CameraFrustum, ViewVolumeTestHoldsForBoxesAndMirroredViews)
{
    // The box covers x and y from -10 to 10 and z from -1 to -50. A centre at x = 11 is 1 outside,
    // so radius 1.5 reaches in and 0.5 does not; z = -52 is 2 past the far side.
    const glm::mat4 box = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 1.0f, 50.0f);
    EXPECT_TRUE(sphereInViewVolume(box, {9.0f, 0.0f, -20.0f}, 0.5f));
    EXPECT_TRUE(sphereInViewVolume(box, {11.0f, 0.0f, -20.0f}, 1.5f));
    EXPECT_FALSE(sphereInViewVolume(box, {11.0f, 0.0f, -20.0f}, 0.5f));
    EXPECT_FALSE(sphereInViewVolume(box, {0.0f, 0.0f, -52.0f}, 1.0f));

    // A camera at (0, 5, 20) looking at the origin, mirrored at y = 0: it shows the world point
    // (0, 12, 0) where it would show (0, -12, 0), which lies in its view; (0, -12, 0), lying in
    // the camera's own view, is out of the mirrored one.
    glm::mat4 mirror(1.0f);
    mirror[1][1] = -1.0f;
    const glm::mat4 cameraViewProjection =
        glm::perspective(1.0f, 1.6f, 0.2f, 600.0f) * glm::lookAt(glm::vec3(0, 5, 20), glm::vec3(0), glm::vec3(0, 1, 0));
    EXPECT_TRUE(sphereInViewVolume(cameraViewProjection, {0.0f, -12.0f, 0.0f}, 0.5f));
    EXPECT_FALSE(sphereInViewVolume(cameraViewProjection, {0.0f, 12.0f, 0.0f}, 0.5f));
    EXPECT_TRUE(sphereInViewVolume(cameraViewProjection * mirror, {0.0f, 12.0f, 0.0f}, 0.5f));
    EXPECT_FALSE(sphereInViewVolume(cameraViewProjection * mirror, {0.0f, -12.0f, 0.0f}, 0.5f));
}

TEST(CameraProjection, BuildsTheOpenGlPerspectiveOfTheCameraFields)
{
    const Camera camera(nullptr, startFieldOfView, 1.6f, 0.2f, 600.0f);
    glm::mat4 expected(0.0f);
    // The vertical scale 1 / tan(45 degrees) = 1 divided by the aspect ratio 1.6.
    expected[0][0] = 0.625f;
    expected[1][1] = 1.0f;
    // Depth terms for near 0.2 and far 600: -(far + near) / (far - near) here, and -2 * far * near
    // / (far - near) = -240 / 599.8 below.
    expected[2][2] = -600.2f / 599.8f;
    expected[2][3] = -1.0f;
    expected[3][2] = -240.0f / 599.8f;
    EXPECT_TRUE(mat4Near(camera.getProjectionMatrix(), expected, 1e-6f));

    for (float fieldOfView : {0.5235988f, 1.0f, 1.3962634f})
        EXPECT_TRUE(mat4Near(perspectiveProjection(fieldOfView, 1.6f, 0.2f, 600.0f),
                             glm::perspective(fieldOfView, 1.6f, 0.2f, 600.0f), 1e-6f))
            << "field of view " << fieldOfView;
}

} // namespace
