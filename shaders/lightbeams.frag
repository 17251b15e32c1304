#version 450 core
// Light beams: each pixel gathers the occlusion image along the ray toward the sun, nearer
// samples weighing more, so the sky showing between the silhouettes streaks outward.

in vec2 screenCoords;

uniform sampler2D occludedSkyTexture;
uniform vec2 sunPosScreenSpace;    // (0, 0) when the sun is behind the camera
uniform int castsBeams;            // 0: the sun is behind the camera or too far off screen
uniform float sampleDensityBias;   // share of the way to the sun that the samples cover
uniform float sampleWeight;
uniform float decayFactor;         // weight kept from one sample to the next
uniform float exposure;
uniform int numSamples;

// Alpha scales the additive blend; 0 adds nothing.
layout(location = 0) out vec4 fragColor;

// The sky shines into the beams only near the sun; sky far from it would only veil the image.
const float sunGlowRadius = 0.22;
const float glowFalloff = 1.0 / (2.0 * sunGlowRadius * sunGlowRadius);

float sunGlow(vec2 position)
{
    vec2 offset = position - sunPosScreenSpace;
    return exp(-dot(offset, offset) * glowFalloff);
}

// The occlusion image at a position in texels, clamped to the image: samples past the
// screen's edge read its border, which stands in for what is unseen. One unfiltered fetch: over
// a hundred samples along the ray, filtering adds cost but no visible smoothness.
vec3 occlusionAt(vec2 texelPosition, vec2 imageSize)
{
    ivec2 lastTexel = ivec2(imageSize) - 1;
    return texelFetch(occludedSkyTexture, clamp(ivec2(texelPosition), ivec2(0), lastTexel), 0).rgb;
}

// With the sun on screen every sample lies between the pixel and the sun, inside the image,
// and the glow of sample i, exp(-|d - i s|^2 k), is the glow of sample i - 1 times a ratio that
// itself changes by the constant factor exp(-2 k |s|^2): two products per sample in place of
// an exponential.
vec3 gatherOnScreen(vec2 step, vec2 imageSize)
{
    vec2 offset = screenCoords - sunPosScreenSpace;
    float ratioChange = exp(-2.0 * glowFalloff * dot(step, step));
    float ratio = exp(-glowFalloff * (dot(step, step) - 2.0 * dot(offset, step)));
    float weight = sampleWeight * sunGlow(screenCoords) * ratio;
    vec2 samplePosition = screenCoords * imageSize;
    vec2 texelStep = step * imageSize;
    vec3 gathered = vec3(0.0);
    for (int i = 0; i < numSamples; ++i) {
        samplePosition -= texelStep;
        gathered += occlusionAt(samplePosition, imageSize) * weight;
        ratio *= ratioChange;
        weight *= decayFactor * ratio;
    }
    return gathered;
}

// With the sun off screen the samples leave the image; each takes the glow of the border
// point it reads.
vec3 gatherOffScreen(vec2 step, vec2 imageSize)
{
    vec2 samplePosition = screenCoords;
    float weight = sampleWeight;
    vec3 gathered = vec3(0.0);
    for (int i = 0; i < numSamples; ++i) {
        samplePosition -= step;
        vec2 clamped = clamp(samplePosition, 0.0, 1.0);
        gathered += occlusionAt(clamped * imageSize, imageSize) * (weight * sunGlow(clamped));
        weight *= decayFactor;
    }
    return gathered;
}

void main()
{
    if (castsBeams == 0) {
        fragColor = vec4(0.0);
        return;
    }
    vec2 imageSize = vec2(textureSize(occludedSkyTexture, 0));
    vec2 step = (screenCoords - sunPosScreenSpace) * sampleDensityBias / float(numSamples);
    bool sunOnScreen = all(greaterThanEqual(sunPosScreenSpace, vec2(0.0)))
                    && all(lessThanEqual(sunPosScreenSpace, vec2(1.0)));
    vec3 gathered = sunOnScreen ? gatherOnScreen(step, imageSize) : gatherOffScreen(step, imageSize);
    fragColor = vec4(gathered * exposure, 1.0);
}
