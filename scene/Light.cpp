#include "scene/Light.h"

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

void Light::update(float deltaTime, bool colorChange)
{
    const float phaseLength = dayLength * 0.25f;
    phaseTime += deltaTime;
    // Not clamped: in the last frame of a phase the colour may run slightly past its target.
    const float f = phaseTime / phaseLength;

    if (colorChange) {
        const glm::vec3 from[] = {morningColor, noonColor, eveningColor, nightColor};
        const glm::vec3 to[] = {noonColor, eveningColor, nightColor, morningColor};
        color = (1.0f - f) * from[phase] + f * to[phase];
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
