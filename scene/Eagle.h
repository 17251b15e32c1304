#pragma once

#include "scene/Geometry.h"

// The bird over the island. It circles the world origin, and when attacks are allowed it
// dives at a target now and then, climbs away from it and starts circling again from its
// home pose.
class Eagle : public Geometry {
public:
    static constexpr int circling = 0;
    static constexpr int diving = 1;
    static constexpr int climbingAway = 2;

    explicit Eagle(const std::string& path);

    using Geometry::update;
    // One step of the flight. blockAttack keeps it circling (and ends a dive); with
    // breakOffNearTarget a dive ends once the target is closer than attackRange.
    virtual void update(float deltaTime, const glm::vec3& target, bool blockAttack, bool breakOffNearTarget);
    // Back to the start pose and state, as after construction.
    void reset();

    float attackRange = 13.0f;
    float minAttackInterval = 15.0f;
    float maxAttackInterval = 25.0f;
    glm::mat4 homeMatrix;
    int state = circling;
    // Circling time since the last dive began.
    float idleTime = 0.0f;
    float nextAttackTime = minAttackInterval;
    glm::vec3 targetPosition = glm::vec3(0.0f);
    bool attackBlocked = false;
    bool breakOffInRange = false;

private:
    void circle(float deltaTime);
    void dive(float deltaTime);
    void climbAway(float deltaTime);
};
