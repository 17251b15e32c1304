#include "scene/Light.h"

#include <algorithm>
#include <cmath>

Light::Light(const glm::mat4& startMatrix, const std::string& path, glm::vec3 endPosition, float dayLength)
    : Geometry(startMatrix, path),
      startPosition(startMatrix[3]),
      endPosition(endPosition),
      direction(glm::normalize(endPosition - startPosition)),
      dayLength(dayLength),
      travelDistance(glm::length(endPosition - startPosition))
{
    // The colour constants are declared after `color`: assign it once they exist.
    color = nightColor;
}

glm::vec3 Light::colorInPhase() const
{
    // Not clamped: in the last frame of a phase the colour may run slightly past its target.
    const float f = phaseTime / (dayLength * 0.25f);
    const glm::vec3 from[] = {morningColor, noonColor, eveningColor, nightColor};
    const glm::vec3 to[] = {noonColor, eveningColor, nightColor, morningColor};
    return (1.0f - f) * from[phase] + f * to[phase];
}

void Light::update(float deltaTime, bool colorChange)
{
    const float phaseLength = dayLength * 0.25f;
    phaseTime += deltaTime;

    if (colorChange) {
        color = colorInPhase();
        if (phaseTime > phaseLength) {
            if (phase == 2) {
                // Night falls: the sun starts its next crossing from the start.
                glm::mat4 reset = modelMatrix;
                reset[3] = glm::vec4(startPosition, 1.0f);
                setModelMatrix(reset);
            }
            phase = (phase + 1) % 4;
            phaseTime = 0.0f;
        }
    }

    // The whole line is covered in half a day, in the sun's own axes.
    translate(direction * (deltaTime / (2.0f * phaseLength) * travelDistance), true);
}

void Light::placeInDay(double seconds, bool colorChange)
{
    // The day starts with the night's phase and the sun at its start position; by the end of
    // the evening it has covered the line twice and starts again.
    const double phaseLength = dayLength * 0.25;
    const double secondsInDay = seconds - dayLength * std::floor(seconds / dayLength);
    const int phasesPassed = std::min(static_cast<int>(secondsInDay / phaseLength), 3);
    phase = (3 + phasesPassed) % 4;
    phaseTime = static_cast<float>(secondsInDay - phasesPassed * phaseLength);
    if (colorChange)
        color = colorInPhase();

    glm::mat4 placed = modelMatrix;
    const double distance = secondsInDay / (2.0 * phaseLength) * travelDistance;
    placed[3] = glm::vec4(startPosition + direction * static_cast<float>(distance), 1.0f);
    setModelMatrix(placed);
}
