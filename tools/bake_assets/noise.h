#pragma once

#include <cstdint>

#include <glm/glm.hpp>

// Deterministic random numbers and noise. Everything here depends only on its arguments and
// seeds, never on the clock or on global state, so every bake produces the same bytes.
namespace bake {

constexpr float kTwoPi = 6.28318531f;

// splitmix64: tiny, fast, and good enough for placing rocks and trees.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next();
    float uniform();                    // [0, 1)
    float range(float low, float high); // [low, high)
    int rangeInt(int low, int highInclusive);

private:
    uint64_t state;
};

// Hash of integer lattice coordinates, well mixed in all bits.
uint32_t hashInts(uint32_t seed, int32_t x, int32_t y, int32_t z = 0);

// Gradient noise in about [-1, 1]. Where a period component is > 0 the lattice wraps every
// `period` units along that axis, so a texture sampling [0, period) tiles seamlessly; 0 means
// no repetition.
float gradientNoise(glm::vec2 p, uint32_t seed, glm::ivec2 period = glm::ivec2(0));
float gradientNoise(glm::vec3 p, uint32_t seed);

// Fractal sums of gradient noise, normalised back to about [-1, 1]. Each octave doubles the
// frequency (and the period, which keeps periodic sums tileable) and scales the amplitude by gain.
float fbm(glm::vec2 p, uint32_t seed, int octaves, glm::ivec2 period = glm::ivec2(0), float gain = 0.5f);
float fbm(glm::vec3 p, uint32_t seed, int octaves, float gain = 0.5f);

// Distances to the nearest and second nearest jittered cell point (Worley noise), in cell units.
struct CellDistances {
    float nearest;
    float secondNearest;
    uint32_t nearestId; // stable random id of the nearest cell, for per-cell colour variation
};
CellDistances cellNoise(glm::vec2 p, uint32_t seed, glm::ivec2 period = glm::ivec2(0));

// Uniform [0, 1) value derived from a hash, e.g. from CellDistances::nearestId.
float hashToUnit(uint32_t hash);

} // namespace bake
