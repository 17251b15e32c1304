#include "scene/Eagle.h"

#include "scene/SceneConstants.h"
#include "scene/UnitRandom.h"

#include <algorithm>
#include <cmath>

namespace {

const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
const float circlingTurnRate = 0.5f; // radians per second about the world origin
const float minDiveSpeed = 10.0f;
const float climbDriftSpeed = 1.5f; // away from the target, scaled by its horizontal share
const float climbSpeed = 6.0f;
// The climb ends this many attack ranges away from the target.
const float climbEndRanges = 3.0f;

} // namespace

Eagle::Eagle(const std::string& path) : Geometry(eagleStartTransform, path), homeMatrix(eagleStartTransform) {}

void Eagle::reset()
{
    setModelMatrix(eagleStartTransform);
    state = circling;
    idleTime = 0.0f;
    nextAttackTime = minAttackInterval;
    targetPosition = glm::vec3(0.0f);
    attackBlocked = false;
    breakOffInRange = false;
}

void Eagle::update(float deltaTime, const glm::vec3& target, bool blockAttack, bool breakOffNearTarget)
{
    targetPosition = target;
    attackBlocked = blockAttack;
    breakOffInRange = breakOffNearTarget;
    switch (state) {
    case circling:
        circle(deltaTime);
        break;
    case diving:
        dive(deltaTime);
        break;
    case climbingAway:
        climbAway(deltaTime);
        break;
    }
}

void Eagle::circle(float deltaTime)
{
    rotateWorld(deltaTime * circlingTurnRate, worldUp);
    // Time keeps counting while attacks are blocked, so the first unblocked frame after a
    // long wait starts a dive at once.
    idleTime += deltaTime;
    if (attackBlocked || idleTime <= nextAttackTime)
        return;
    idleTime = 0.0f;
    state = diving;
    const float w = unitRandom();
    nextAttackTime = (1.0f - w) * maxAttackInterval + w * minAttackInterval;
}

void Eagle::dive(float deltaTime)
{
    const glm::vec3 toTarget = targetPosition - worldPosition();
    const float distance = glm::length(toTarget);
    // The rest of this frame still flies the dive; the climb starts next frame.
    if (attackBlocked || (breakOffInRange && distance < attackRange))
        state = climbingAway;
    // On the target there is no direction to fly in: hold the pose.
    if (distance == 0.0f)
        return;
    const glm::vec3 heading = toTarget / distance;

    // Point the model's local -X at the target. The horizontal part is deliberately not
    // renormalised (the model narrows in steep dives); straight above or below the target
    // it would vanish, so the old heading is kept there.
    if (heading.x != 0.0f || heading.z != 0.0f) {
        glm::mat4 facing = modelMatrix;
        facing[0] = glm::vec4(-heading.x, 0.0f, -heading.z, 0.0f);
        facing[1] = glm::vec4(worldUp, 0.0f);
        facing[2] = glm::vec4(heading.z, 0.0f, -heading.x, 0.0f);
        setModelMatrix(facing);
    }

    const float speed = std::max(minDiveSpeed, 2.0f * std::sqrt(distance));
    translate(heading * speed * deltaTime, false);
}

void Eagle::climbAway(float deltaTime)
{
    const glm::vec3 awayFromTarget = worldPosition() - targetPosition;
    const float distance = glm::length(awayFromTarget);
    if (distance >= climbEndRanges * attackRange) {
        state = circling;
        setModelMatrix(homeMatrix);
        return;
    }
    // On the target there is no direction to drift away in: hold the pose.
    if (distance == 0.0f)
        return;
    const glm::vec3 away = awayFromTarget / distance;
    translate(glm::vec3(away.x * climbDriftSpeed, climbSpeed, away.z * climbDriftSpeed) * deltaTime, false);
}
