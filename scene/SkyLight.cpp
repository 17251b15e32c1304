#include "scene/SkyLight.h"

#include <algorithm>
#include <cmath>

float luminanceOf(const glm::vec3& linearColor)
{
    return glm::dot(linearColor, glm::vec3(0.2126f, 0.7152f, 0.0722f));
}

SkyLight skyLightOf(const glm::vec3& sunColor)
{
    const float night = luminanceOf(nightSunColor);
    const float noon = luminanceOf(noonSunColor);
    SkyLight sky{};
    sky.daylight = std::clamp((luminanceOf(sunColor) - night) / (noon - night), 0.0f, 1.0f);
    sky.twilight = glm::smoothstep(0.03f, 0.18f, sky.daylight) * (1.0f - glm::smoothstep(0.35f, 0.7f, sky.daylight));
    sky.sunHue = sunColor / noonSunColor;
    // A little light stays at night, and dawn and dusk keep more of it than the sun's colour
    // alone would.
    const float brightness = 0.12f + 0.88f * std::pow(sky.daylight, 0.6f);
    const glm::vec3 pureHue = sky.sunHue / std::max(luminanceOf(sky.sunHue), 1e-4f);
    sky.tint = brightness * glm::mix(glm::vec3(1.0f), pureHue, 0.15f);
    const glm::vec3 discHue = sunColor / std::max({sunColor.r, sunColor.g, sunColor.b, 1e-4f});
    // The disc keeps its full brightness, nearly white (white by full day), until the sun is
    // almost down: the toned sky around it at dusk is bright, and a dimmed disc read as a dark
    // blot in it. At night it fades into the sky in its hue.
    const float lit = glm::smoothstep(0.0f, 0.1f, sky.daylight);
    const float whiteShare = 0.3f + 0.6f * lit + 0.1f * glm::smoothstep(0.5f, 1.0f, sky.daylight);
    sky.sunDisc = glm::mix(discHue, glm::vec3(1.0f), whiteShare) * (0.15f + 0.85f * lit);
    return sky;
}
