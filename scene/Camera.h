#pragma once

#include "scene/SceneObject.h"

#include <array>
#include <vector>

struct GLFWwindow;

// A quadratic Bezier segment: start, control point, end.
using PathSegment = std::array<glm::vec3, 3>;

// Wheel offsets summed since free flight last consumed them.
extern double scrollOffset;
// Set when the pointer enters the window; the next free-flight frame ignores the cursor.
extern bool pointerEnteredWindow;

// What free flight reads from the window in one frame. Of two opposite keys held together,
// the first one of the pair wins (forward, left, up).
struct FlightInput {
    bool forward = false;  // W
    bool backward = false; // S
    bool left = false;     // A
    bool right = false;    // D
    bool up = false;       // Q
    bool down = false;     // E
    bool fast = false;     // Left Shift
    // Cursor movement since it was last put back at (0, 0), in screen units.
    double cursorX = 0.0;
    double cursorY = 0.0;
};

// The camera projection (OpenGL clip depth -1 to 1). Every pass that needs it builds it here,
// so all of them get the same bits from the same camera fields.
glm::mat4 perspectiveProjection(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);

// False only when a sphere lies wholly outside the volume a view-projection renders (clip
// space -w <= x, y, z <= w): its centre is farther than its radius outside one of the
// volume's six planes, taken from the matrix in world space. Works for perspective,
// orthographic and mirrored views alike.
bool sphereInViewVolume(const glm::mat4& viewProjection, const glm::vec3& center, float radius);

// The viewer. Its inverse model matrix is the view matrix of every pass. In free flight the
// user steers it with keys, mouse and wheel; in path mode it glides along Bezier segments
// looking at one point. Each mode keeps its own pose across switches.
class Camera : public SceneObject {
public:
    // A null window is allowed: the camera then reads no input and installs no callback.
    Camera(GLFWwindow* window, float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    ~Camera() override;

    virtual void update(float deltaTime, float pathSpeed);
    // One frame of free flight with the given input: move, turn, put the cursor back, zoom
    // by the pending wheel offset.
    void flyFree(float deltaTime, const FlightInput& input);
    // The next free-flight frame moves but does not turn: the cursor movement gathered while
    // the user did not steer (game paused, camera on its path) is dropped, not applied at once.
    void dropCursorMovement() { cursorMovementDropped = true; }
    void addPathSegments(std::vector<PathSegment> segments);
    // The bounding-sphere test against this camera's projection and the given view matrix; the
    // sphere has its centre at center and passes through surfacePoint. Only the tests call it:
    // the passes cull with sphereInViewVolume against the view-projection of the image they draw
    // (the mirrored camera's for the reflection); this stays as the camera's own frustum test.
    bool isInFrustum(const glm::vec3& center, const glm::vec3& surfacePoint, const glm::mat4& viewMatrix) const;
    glm::mat4 getViewMatrix() const { return inverseModelMatrix; }
    glm::mat4 getProjectionMatrix() const;

    static void scrollCallback(GLFWwindow* window, double xOffset, double yOffset);
    static void cursorEnterCallback(GLFWwindow* window, int entered);

    GLFWwindow* window;
    float fieldOfView;
    float aspectRatio;
    float nearPlane;
    float farPlane;
    int lastMode;
    glm::mat4 otherModeMatrix;
    std::vector<PathSegment> cameraPath;
    unsigned int segmentIndex = 0;
    float segmentProgress = 0.0f;
    glm::vec3 lookAtTarget = glm::vec3(0.0f, 5.0f, 0.0f);
    // Set while another part of the program holds the pointer with the cursor free (the settings
    // panel): free flight neither turns, re-centres the cursor nor zooms, and the wheel offsets
    // gathered meanwhile are dropped.
    bool pointerReleased = false;
    // Set while the keyboard types into something else (a text field): free flight reads no keys.
    bool flightKeysReleased = false;

private:
    bool cursorMovementDropped = false;

    FlightInput readFlightInput() const;
    void recentreCursor();
    void applyZoom();
    void followPath(float deltaTime, float pathSpeed);
};
