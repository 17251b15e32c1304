#include "scene/CampfireLight.h"

#include "core/DayClock.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

const glm::vec3 campfireBedPosition(0.0f, 6.9f, 0.0f);

namespace {

// The light hangs in the flames, above the bed.
const float lightHeightAboveBed = 0.45f;
const glm::vec3 fireColor(1.0f, 0.5f, 0.18f);
const float meanStrength = 5.5f;
const float strengthByDay = 0.25f;

// Each wave of the flicker: cycles a day (a whole number, so the flicker repeats with the day),
// share of the mean strength, phase. The fastest runs under 4 cycles a second, so a frame at
// 30 frames a second changes the light by a few hundredths at most: it flickers, it never jumps.
struct FlickerWave {
    float cyclesPerDay;
    float amplitude;
    float phase;
};
const FlickerWave flickerWaves[] = {{79.0f, 0.09f, 0.0f}, {131.0f, 0.06f, 1.7f}, {227.0f, 0.04f, 4.1f}};

} // namespace

CampfireLight campfireLightAt(double daySeconds, float daylight)
{
    const double dayShare = daySeconds / dayLength;
    double strength = 1.0;
    for (const FlickerWave& wave : flickerWaves)
        strength += wave.amplitude * std::sin(glm::two_pi<double>() * wave.cyclesPerDay * dayShare + wave.phase);
    return {campfireBedPosition + glm::vec3(0.0f, lightHeightAboveBed, 0.0f),
            fireColor * (meanStrength * glm::mix(1.0f, strengthByDay, daylight) * static_cast<float>(strength))};
}
