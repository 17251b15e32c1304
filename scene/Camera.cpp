#include "scene/Camera.h"

#include "core/RenderSettings.h"
#include "core/Tunables.h"
#include "scene/SceneConstants.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

double scrollOffset = 0.0;
bool pointerEnteredWindow = false;

namespace {

// Radians of field of view per wheel notch.
constexpr float zoomRate = 0.1f;
constexpr float narrowestFieldOfView = 0.5235988f; // 30 degrees
constexpr float widestFieldOfView = 1.3962634f;    // 80 degrees

const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);

// +1 for the first key of an opposite pair, -1 for the second, 0 for neither; the first wins.
float keyPairDirection(bool firstKey, bool secondKey)
{
    if (firstKey)
        return 1.0f;
    return secondKey ? -1.0f : 0.0f;
}

glm::vec3 quadraticBezier(const PathSegment& segment, float t)
{
    const float s = 1.0f - t;
    return s * (s * segment[0] + t * segment[1]) + t * (s * segment[1] + t * segment[2]);
}

} // namespace

glm::mat4 perspectiveProjection(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    // The tangent is taken in double and rounded once, which single-precision tan does not
    // always match.
    const float tanHalfFov = static_cast<float>(std::tan(static_cast<double>(fieldOfView) / 2.0));
    glm::mat4 projection(0.0f);
    projection[0][0] = 1.0f / (aspectRatio * tanHalfFov);
    projection[1][1] = 1.0f / tanHalfFov;
    projection[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    projection[2][3] = -1.0f;
    projection[3][2] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    return projection;
}

bool sphereInViewVolume(const glm::mat4& viewProjection, const glm::vec3& center, float radius)
{
    // Row i of the matrix gives clip coordinate i; the planes are w + x >= 0, w - x >= 0 and
    // the same for y and z.
    const glm::mat4 rows = glm::transpose(viewProjection);
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {1.0f, -1.0f}) {
            const glm::vec4 plane = rows[3] + side * rows[axis];
            const float normalLength = glm::length(glm::vec3(plane));
            // A matrix that does not bound this axis has no plane there.
            if (normalLength == 0.0f)
                continue;
            if (glm::dot(glm::vec3(plane), center) + plane.w < -radius * normalLength)
                return false;
        }
    }
    return true;
}

Camera::Camera(GLFWwindow* window, float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
    : SceneObject(cameraStartTransform),
      window(window),
      fieldOfView(fieldOfView),
      aspectRatio(aspectRatio),
      nearPlane(nearPlane),
      farPlane(farPlane),
      lastMode(freeCameraMode),
      otherModeMatrix(cameraStartTransform)
{
    if (window) {
        glfwSetScrollCallback(window, scrollCallback);
        glfwSetCursorEnterCallback(window, cursorEnterCallback);
    }
}

Camera::~Camera()
{
    cameraPath.clear();
    window = nullptr;
}

void Camera::scrollCallback(GLFWwindow*, double, double yOffset)
{
    scrollOffset += yOffset;
}

void Camera::cursorEnterCallback(GLFWwindow*, int entered)
{
    if (entered)
        pointerEnteredWindow = true;
}

void Camera::update(float deltaTime, float pathSpeed)
{
    // Each mode keeps its own pose: a switch parks the current one and restores the other.
    if (freeCameraMode != lastMode) {
        const glm::mat4 leavingPose = modelMatrix;
        setModelMatrix(otherModeMatrix);
        otherModeMatrix = leavingPose;
        lastMode = freeCameraMode;
    }

    if (freeCameraMode != 0) {
        flyFree(deltaTime, readFlightInput());
    } else {
        dropCursorMovement();
        if (!cameraPath.empty())
            followPath(deltaTime, pathSpeed);
    }
}

void Camera::flyFree(float deltaTime, const FlightInput& input)
{
    const float distance = deltaTime * (input.fast ? tunables.camera.fastFlight : tunables.camera.flight);

    // The camera looks along its -Z axis.
    const glm::vec3 backAxis(modelMatrix[2]);
    translate(-keyPairDirection(input.forward, input.backward) * distance * backAxis, false);
    const glm::vec3 rightAxis(modelMatrix[0]);
    translate(-keyPairDirection(input.left, input.right) * distance * rightAxis, false);
    // Up and down follow the world, whatever the pitch.
    translate(glm::vec3(0.0f, keyPairDirection(input.up, input.down) * distance, 0.0f), false);

    if (pointerReleased) {
        scrollOffset = 0.0;
        return;
    }
    if (!cursorMovementDropped) {
        // Negative, so that moving the cursor right or down turns the view right or down.
        const float turnRate = -tunables.camera.mouseTurn;
        rotateLocalX(static_cast<float>(input.cursorY) * turnRate);
        // Yaw about the world Y axis through the camera keeps the horizon level.
        const glm::vec3 position = worldPosition();
        translate(-position, false);
        rotateWorldY(static_cast<float>(input.cursorX) * turnRate);
        translate(position, false);
    }
    cursorMovementDropped = false;

    recentreCursor();
    applyZoom();
}

FlightInput Camera::readFlightInput() const
{
    FlightInput input;
    if (!window)
        return input;
    const auto held = [this](int key) { return !flightKeysReleased && glfwGetKey(window, key) == GLFW_PRESS; };
    input.forward = held(GLFW_KEY_W);
    input.backward = held(GLFW_KEY_S);
    input.left = held(GLFW_KEY_A);
    input.right = held(GLFW_KEY_D);
    input.up = held(GLFW_KEY_Q);
    input.down = held(GLFW_KEY_E);
    input.fast = held(GLFW_KEY_LEFT_SHIFT);
    // The cursor is disabled and put back at (0, 0) every free-flight frame, so its position
    // is the movement since then.
    glfwGetCursorPos(window, &input.cursorX, &input.cursorY);
    // With the cursor disabled, the pointer entering the window reports its absolute position
    // as if it were movement; that reading would spin the view.
    if (pointerEnteredWindow) {
        input.cursorX = 0.0;
        input.cursorY = 0.0;
        pointerEnteredWindow = false;
    }
    return input;
}

void Camera::recentreCursor()
{
    if (window)
        glfwSetCursorPos(window, 0.0, 0.0);
}

void Camera::applyZoom()
{
    // Scrolling up (positive offset) narrows the view.
    fieldOfView =
        std::clamp(fieldOfView - static_cast<float>(scrollOffset) * zoomRate, narrowestFieldOfView, widestFieldOfView);
    scrollOffset = 0.0;
}

void Camera::followPath(float deltaTime, float pathSpeed)
{
    // At most one segment per frame, even after a long frame.
    segmentProgress += deltaTime * pathSpeed;
    if (segmentProgress > 1.0f) {
        segmentIndex = static_cast<unsigned int>((segmentIndex + 1) % cameraPath.size());
        segmentProgress -= 1.0f;
    }
    const glm::vec3 position = quadraticBezier(cameraPath[segmentIndex], segmentProgress);
    setModelMatrix(glm::inverse(glm::lookAt(position, lookAtTarget, worldUp)));
}

void Camera::addPathSegments(std::vector<PathSegment> segments)
{
    // Meeting at the midpoint of the two neighbouring control points keeps the tangent
    // continuous across the joint.
    if (!cameraPath.empty() && !segments.empty()) {
        const glm::vec3 joint = 0.5f * cameraPath.back()[1] + 0.5f * segments.front()[1];
        cameraPath.back()[2] = joint;
        segments.front()[0] = joint;
    }
    cameraPath.insert(cameraPath.end(), segments.begin(), segments.end());
}

bool Camera::isInFrustum(const glm::vec3& center, const glm::vec3& surfacePoint, const glm::mat4& viewMatrix) const
{
    return sphereInViewVolume(getProjectionMatrix() * viewMatrix, center, glm::distance(center, surfacePoint));
}

glm::mat4 Camera::getProjectionMatrix() const
{
    return perspectiveProjection(fieldOfView, aspectRatio, nearPlane, farPlane);
}
