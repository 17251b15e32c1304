#pragma once

#include <glm/glm.hpp>

// The sun's colours at night and at noon: the day's darkest and brightest light.
const glm::vec3 nightSunColor(0.1f, 0.1f, 0.2f);
const glm::vec3 noonSunColor(0.7f, 0.7f, 0.5f);

// The sky's light at a time of day, worked out from the sun's colour. It is the same everywhere
// in a frame, so the shaders read it from the light block rather than each fragment working it
// out again.
struct SkyLight {
    // What the sky's images, painted for noon, are multiplied by: the day darkens them and lends
    // them part of the sun's hue.
    glm::vec3 tint;
    // The sun's colour against noon's.
    glm::vec3 sunHue;
    // 0 under the night's colour, 1 under noon's.
    float daylight;
    // 1 while the sun's light is that of dawn or dusk, 0 at night and by full day.
    float twilight;
    // The colour the sun's disc is multiplied by: the sun's hue, whitening and brightening with
    // the daylight, so that it fades into the night sky as the light goes.
    glm::vec3 sunDisc;
};

float luminanceOf(const glm::vec3& linearColor);
SkyLight skyLightOf(const glm::vec3& sunColor);
