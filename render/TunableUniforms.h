#pragma once

#include <GL/glew.h>

#include <cstddef>

struct Tunables;

// The numbers a user may turn that the shaders read, in one uniform block on binding point
// `tunableValues` (shaders/tunables.glsl declares it, std140: each float at its 4-byte offset).
// The passes set none of them as uniforms of their own.
struct TunablesBlock {
    float shadowDepthBias;
    float vsmBleedReduction;
    float occlusionRadius;
    float occlusionStrength;
    float rippleFlatness;
    float beamScreenBlendGain;
    float smokeBirthSize;
    float smokeDeathSize;
};
static_assert(offsetof(TunablesBlock, vsmBleedReduction) == 4);
static_assert(offsetof(TunablesBlock, smokeDeathSize) == 28);
static_assert(sizeof(TunablesBlock) == 32);

TunablesBlock tunablesBlockFor(const Tunables& values);

extern GLuint tunableUniformBuffer;

// Creates the buffer and binds it once; nothing rebinds it afterwards.
void createTunableUniforms();
// Deletes the buffer; its handle goes back to 0.
void releaseTunableUniforms();
// Writes the tunables as they are now, in one update: once in each drawn frame, before its
// first pass (a paused frame draws too, and a setting changed meanwhile must show).
void writeTunableUniforms();
