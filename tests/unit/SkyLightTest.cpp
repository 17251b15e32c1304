#include "scene/SkyLight.h"
#include "GlmAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct SkyAt {
    const char* hour;
    glm::vec3 sunColor;
    float daylight;
    float twilight;
    float tintLuminance; // the tint keeps the brightness of the hour whatever its hue
    float discBrightest; // the sun's disc: dim at night, full by day and at dusk
};

// The sun's colours of the day (scene/Light), and one brighter than noon's.
const SkyAt hours[] = {
    {"night", nightSunColor, 0.0f, 0.0f, 0.12f, 0.15f},
    {"morning", glm::vec3(0.4f, 0.5f, 0.6f), 0.6549f, 0.0456f, 0.12f + 0.88f * 0.7757f, 1.0f},
    {"noon", noonSunColor, 1.0f, 0.0f, 1.0f, 1.0f},
    {"evening", glm::vec3(0.6f, 0.2f, 0.0f), 0.2825f, 1.0f, 0.12f + 0.88f * 0.4684f, 1.0f},
    {"brighter than noon", glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, 1.0f},
};

TEST(SkyLightTest, FollowsTheSunsColourThroughTheDay)
{
    for (const SkyAt& expected : hours) {
        SCOPED_TRACE(expected.hour);
        const SkyLight sky = skyLightOf(expected.sunColor);
        EXPECT_NEAR(sky.daylight, expected.daylight, 1e-3f);
        EXPECT_NEAR(sky.twilight, expected.twilight, 1e-3f);
        EXPECT_NEAR(luminanceOf(sky.tint), expected.tintLuminance, 1e-3f);
        EXPECT_TRUE(vec3Near(sky.sunHue, expected.sunColor / noonSunColor, 1e-6f));
        EXPECT_NEAR(std::max({sky.sunDisc.r, sky.sunDisc.g, sky.sunDisc.b}), expected.discBrightest, 1e-3f);
    }
}

TEST(SkyLightTest, NoonLeavesThePaintedSkyAsItIsAndEveningWarmsIt)
{
    EXPECT_TRUE(vec3Near(skyLightOf(noonSunColor).tint, glm::vec3(1.0f), 1e-5f));
    const glm::vec3 evening = skyLightOf(glm::vec3(0.6f, 0.2f, 0.0f)).tint;
    EXPECT_GT(evening.r, evening.g);
    EXPECT_GT(evening.g, evening.b);
}

} // namespace
