#pragma once

#include "scene/Geometry.h"
#include "scene/SkyLight.h"

// The sun: a sphere model that moves along a straight line through the sky while its colour
// runs through morning, noon, evening and night. Its position and colour light the scene.
class Light : public Geometry {
public:
    Light(const glm::mat4& startMatrix, const std::string& path, glm::vec3 endPosition, float dayLength);

    using Geometry::update;
    virtual void update(float deltaTime, bool colorChange);
    // Puts the sun where its day has it that many seconds after its start: phase, position
    // and, with colorChange, colour. Later updates run on from there.
    void placeInDay(double seconds, bool colorChange);

    int phase = 3; // 0 morning to noon, 1 noon to evening, 2 evening to night, 3 night to morning
    glm::vec3 startPosition;
    glm::vec3 endPosition;
    glm::vec3 direction;
    float dayLength;
    float travelDistance;
    float phaseTime = 0.0f;
    glm::vec3 color;
    glm::vec3 nightColor = nightSunColor;
    glm::vec3 morningColor = glm::vec3(0.4f, 0.5f, 0.6f);
    glm::vec3 noonColor = noonSunColor;
    glm::vec3 eveningColor = glm::vec3(0.6f, 0.2f, 0.0f);

private:
    // The colour this far into the current phase, from the phase's colour to the next one's.
    glm::vec3 colorInPhase() const;
};
