#version 450 core
// Smoke sprites: one camera-facing square per particle, built in view space so it always
// faces the viewer. It grows as the particle ages and fades in at birth and out at death.

layout(location = 0) in vec4 corner;        // xy: corner in -1..1, zw: texture coordinate
layout(location = 1) in vec4 particleData;  // xyz: position in emitter space, w: life fraction (1 at birth, 0 at death)

uniform mat4 modelViewMat;
uniform mat4 projMat;

out vec2 spriteCoord;
out float fade;

#include "tunables.glsl"
// Many young sprites overlap above the fire and the blend adds them all up; a low peak
// opacity keeps the column soft instead of burning out to white.
const float peakOpacity = 0.25;
// Share of the life spent fading in right after birth, and fading out before death.
const float fadeInShare = 0.5;
const float fadeOutShare = 0.4;

void main()
{
    float lifeFraction = clamp(particleData.w, 0.0, 1.0);
    float age = 1.0 - lifeFraction;
    float size = mix(smokeBirthSize, smokeDeathSize, age);

    vec4 viewPosition = modelViewMat * vec4(particleData.xyz, 1.0);
    viewPosition.xy += corner.xy * size;

    fade = peakOpacity * smoothstep(0.0, fadeInShare, age) * smoothstep(0.0, fadeOutShare, lifeFraction);
    spriteCoord = corner.zw;
    gl_ClipDistance[0] = 1.0;
    gl_Position = projMat * viewPosition;
}
