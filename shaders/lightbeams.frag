#version 450 core
// Light beams: each pixel of the reduced beam image gathers the occlusion image along the ray
// toward the sun, nearer samples weighing more, so the sky showing between the silhouettes
// streaks outward.

in vec2 screenCoords;

uniform sampler2D occludedSkyTexture;
uniform vec2 sunPosScreenSpace;    // (0, 0) when the sun is behind the camera
uniform float beamFade;            // 1 with the sun in view by day, falling to 0 as it leaves the view and by night
uniform bool sunOnScreen;          // the sun inside the window
// Branches read only uniforms with few values: a driver may compile and keep a copy of the
// shader for each value of the uniforms a branch reads (zink on a CPU device does), so a branch
// on the sun's position or fade, which change every frame, cost a new copy every frame.
uniform float windowAspect;        // window width over height: the glow is round in pixels
uniform float sampleDensityBias;   // share of the way to the sun that the samples cover
uniform float sampleWeight;
uniform float decayFactor;         // weight kept from one sample to the next
uniform float exposure;
uniform int numSamples;
#include "tunables.glsl"

layout(std140, binding = 0) uniform CameraMatrices {
    mat4 viewMatrix;
    mat4 projectionMatrix;
};

layout(location = 0) out vec4 fragColor;

// Below the horizon the view meets the sea, which the occlusion image leaves in the sky's colour
// (the water is not drawn there): only what lies above the horizon may shine into the beams, and
// the sun's disc, which from a view higher than the sun lies below it.

// How high a place on screen looks above the horizon, as a linear function of the place: the
// world's up direction dotted with the (unnormalised) view ray through it; 0 on the horizon.
vec3 horizonLine()
{
    vec3 up = viewMatrix[1].xyz;
    vec2 perUnit = vec2(1.0 / projectionMatrix[0][0], 1.0 / projectionMatrix[1][1]);
    return vec3(2.0 * up.xy * perUnit, -dot(up.xy, perUnit) - up.z);
}

// The line below which nothing shines: the horizon, or just below the sun's disc where that
// lies lower.
vec3 skyFloor()
{
    const float belowTheDisc = 0.15;
    vec3 horizon = horizonLine();
    float sunHeight = dot(horizon, vec3(sunPosScreenSpace, 1.0));
    return horizon - vec3(0.0, 0.0, min(sunHeight - belowTheDisc, 0.0));
}

// 1 above the line, 0 below it, with a soft edge.
float skyShare(vec3 floorLine, vec2 position)
{
    return smoothstep(0.0, 0.03, dot(floorLine, vec3(position, 1.0)));
}

// The sky shines into the beams only near the sun; sky far from it would only veil the image.
// The radius is a share of the window's height.
const float sunGlowRadius = 0.08;
const float glowFalloff = 1.0 / (2.0 * sunGlowRadius * sunGlowRadius);

// Screen offsets measured in heights of the window in both directions.
vec2 inWindowHeights(vec2 offset)
{
    return vec2(offset.x * windowAspect, offset.y);
}

float sunGlow(vec2 position)
{
    vec2 offset = inWindowHeights(position - sunPosScreenSpace);
    return exp(-dot(offset, offset) * glowFalloff);
}

// The occlusion image at a position in [0, 1]^2, filtered, and kept half a texel inside the
// image: it repeats, and samples past the screen's edge read its border, which stands in for
// what is unseen.
vec3 occlusionAt(vec2 position, vec2 halfTexel)
{
    return texture(occludedSkyTexture, clamp(position, halfTexel, 1.0 - halfTexel)).rgb;
}

// With the sun on screen every sample lies between the pixel and the sun, and the glow of
// sample i, exp(-|d - i s|^2 k), is the glow of sample i - 1 times a ratio that itself changes
// by the constant factor exp(-2 k |s|^2): two products per sample in place of an exponential.
vec3 gatherOnScreen(vec2 step, vec2 halfTexel, vec3 floorLine)
{
    vec2 offset = inWindowHeights(screenCoords - sunPosScreenSpace);
    vec2 glowStep = inWindowHeights(step);
    float ratioChange = exp(-2.0 * glowFalloff * dot(glowStep, glowStep));
    float ratio = exp(-glowFalloff * (dot(glowStep, glowStep) - 2.0 * dot(offset, glowStep)));
    float weight = sampleWeight * sunGlow(screenCoords) * ratio;
    vec2 samplePosition = screenCoords;
    vec3 gathered = vec3(0.0);
    for (int i = 0; i < numSamples; ++i) {
        samplePosition -= step;
        gathered += occlusionAt(samplePosition, halfTexel) * (weight * skyShare(floorLine, samplePosition));
        ratio *= ratioChange;
        weight *= decayFactor * ratio;
    }
    return gathered;
}

// With the sun off screen the samples leave the image; each takes the glow of the border
// point it reads.
vec3 gatherOffScreen(vec2 step, vec2 halfTexel, vec3 floorLine)
{
    vec2 samplePosition = screenCoords;
    float weight = sampleWeight;
    vec3 gathered = vec3(0.0);
    for (int i = 0; i < numSamples; ++i) {
        samplePosition -= step;
        vec2 clamped = clamp(samplePosition, 0.0, 1.0);
        gathered += occlusionAt(clamped, halfTexel) * (weight * sunGlow(clamped) * skyShare(floorLine, clamped));
        weight *= decayFactor;
    }
    return gathered;
}

// With no fade left the result is black; the caller skips the pass then, except for the
// debug view.
void main()
{
    vec2 halfTexel = 0.5 / vec2(textureSize(occludedSkyTexture, 0));
    vec2 step = (screenCoords - sunPosScreenSpace) * sampleDensityBias / float(numSamples);
    vec3 floorLine = skyFloor();
    vec3 gathered = sunOnScreen ? gatherOnScreen(step, halfTexel, floorLine) : gatherOffScreen(step, halfTexel, floorLine);
    fragColor = vec4(gathered * (exposure * beamFade * beamScreenBlendGain), 1.0);
}
