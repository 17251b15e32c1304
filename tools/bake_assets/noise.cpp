/*
 * Produces repeatable random numbers and noise by hashing integers. Rng steps a 64-bit state, so
 * its results depend on the order of calls, whereas the noise functions keep no state: they floor
 * a point to its lattice cell, hash the seed with the surrounding lattice points, and turn the
 * hashes into gradients or cell points. fbm layers gradientNoise at doubling frequencies. Gradient
 * directions come from a constant table filled at program start.
 */
#include "noise.h"

#include <array>
#include <cmath>

namespace bake {

uint64_t Rng::next()
{
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::uniform()
{
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the largest
    // result is 1 - 2^-24 and never 1.
    return float(next() >> 40) * (1.0f / 16777216.0f);
}

float Rng::range(float low, float high)
{
    return low + (high - low) * uniform();
}

int Rng::rangeInt(int low, int highInclusive)
{
    // rangeInt(3, 6) takes the remainder by 4, which is 0 to 3, and adds 3. highInclusive must not
    // be below low.
    return low + int(next() % uint64_t(highInclusive - low + 1));
}

namespace {

uint32_t mix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// C++ remainders keep the sign of the dividend: with period 8, -1 gives r = -1 and becomes 7,
// while 8 becomes 0. Both edges of a tile thus hash alike.
int wrap(int i, int period)
{
    if (period <= 0)
        return i;
    int r = i % period;
    return r < 0 ? r + period : r;
}

constexpr int kGradientCount = 256;

// Unit gradients evenly spread on the circle and on the sphere (Fibonacci lattice); picking
// them from a table keeps the noise free of per-sample trigonometry.
struct GradientTables {
    std::array<glm::vec2, kGradientCount> circle;
    std::array<glm::vec3, kGradientCount> sphere;
    GradientTables()
    {
        const float golden = 2.39996323f;
        for (int i = 0; i < kGradientCount; ++i) {
            float a = kTwoPi * (float(i) + 0.5f) / float(kGradientCount);
            circle[i] = glm::vec2(std::cos(a), std::sin(a));
            // Equal steps in y cut the sphere into bands of equal area; the half step keeps y off
            // the poles, from 1 - 1/256 down to -(1 - 1/256).
            float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(kGradientCount);
            float r = std::sqrt(1.0f - y * y);
            float b = golden * float(i);
            sphere[i] = glm::vec3(r * std::cos(b), y, r * std::sin(b));
        }
    }
};

const GradientTables kGradients;

// Large odd multipliers spread neighbouring lattice points apart before the final mix. The
// seed comes pre-mixed so the noise functions can mix it once per call, not once per corner.
inline uint32_t latticeHash(uint32_t mixedSeed, int32_t x, int32_t y, int32_t z = 0)
{
    return mix32(mixedSeed + uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u + uint32_t(z) * 0xCB1AB31Fu);
}

// Runs from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells join
// without visible creases; 0.5 maps to 0.5.
float quintic(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

} // namespace

uint32_t hashInts(uint32_t seed, int32_t x, int32_t y, int32_t z)
{
    return latticeHash(mix32(seed), x, y, z);
}

float hashToUnit(uint32_t hash)
{
    return float(hash >> 8) * (1.0f / 16777216.0f);
}

float gradientNoise(glm::vec2 p, uint32_t seed, glm::ivec2 period)
{
    const auto& table = kGradients.circle;
    glm::vec2 cell = glm::floor(p);
    glm::vec2 f = p - cell;
    int x0 = int(cell.x), y0 = int(cell.y);
    const uint32_t mixedSeed = mix32(seed);
    auto corner = [&](int dx, int dy) {
        // Only the hash input wraps; the offset to the corner uses the real position. The mask
        // below picks a table entry and works because 256 is a power of two.
        uint32_t h = latticeHash(mixedSeed, wrap(x0 + dx, period.x), wrap(y0 + dy, period.y));
        return glm::dot(table[h & (kGradientCount - 1)], f - glm::vec2(dx, dy));
    };
    float u = quintic(f.x), v = quintic(f.y);
    float bottom = glm::mix(corner(0, 0), corner(1, 0), u);
    float top = glm::mix(corner(0, 1), corner(1, 1), u);
    // Interpolated unit gradients reach at most about 0.7071 in 2D, so this factor stretches the
    // result to about [-1, 1].
    return 1.4142f * glm::mix(bottom, top, v);
}

float gradientNoise(glm::vec3 p, uint32_t seed)
{
    const auto& table = kGradients.sphere;
    glm::vec3 cell = glm::floor(p);
    glm::vec3 f = p - cell;
    int x0 = int(cell.x), y0 = int(cell.y), z0 = int(cell.z);
    const uint32_t mixedSeed = mix32(seed);
    auto corner = [&](int dx, int dy, int dz) {
        uint32_t h = latticeHash(mixedSeed, x0 + dx, y0 + dy, z0 + dz);
        return glm::dot(table[h & (kGradientCount - 1)], f - glm::vec3(dx, dy, dz));
    };
    float u = quintic(f.x), v = quintic(f.y), w = quintic(f.z);
    float a = glm::mix(glm::mix(corner(0, 0, 0), corner(1, 0, 0), u), glm::mix(corner(0, 1, 0), corner(1, 1, 0), u), v);
    float b = glm::mix(glm::mix(corner(0, 0, 1), corner(1, 0, 1), u), glm::mix(corner(0, 1, 1), corner(1, 1, 1), u), v);
    return 1.5f * glm::mix(a, b, w);
}

float fbm(glm::vec2 p, uint32_t seed, int octaves, glm::ivec2 period, float gain)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed so that the layers do not line up. With three octaves and
        // gain 0.5, the sum is divided by 1 + 0.5 + 0.25 = 1.75. At least one octave is needed, as
        // total would otherwise be 0.
        sum += amplitude * gradientNoise(p, seed + uint32_t(i) * 1013u, period);
        total += amplitude;
        amplitude *= gain;
        p *= 2.0f;
        period *= 2;
    }
    return sum / total;
}

float fbm(glm::vec3 p, uint32_t seed, int octaves, float gain)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * gradientNoise(p, seed + uint32_t(i) * 1013u);
        total += amplitude;
        amplitude *= gain;
        p *= 2.0f;
    }
    return sum / total;
}

CellDistances cellNoise(glm::vec2 p, uint32_t seed, glm::ivec2 period)
{
    glm::vec2 cell = glm::floor(p);
    int x0 = int(cell.x), y0 = int(cell.y);
    const uint32_t mixedSeed = mix32(seed);
    CellDistances result{1e9f, 1e9f, 0u};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            uint32_t h = latticeHash(mixedSeed, wrap(x0 + dx, period.x), wrap(y0 + dy, period.y));
            glm::vec2 jitter(hashToUnit(h), hashToUnit(mix32(h)));
            // The point lies 0.1 to 0.9 into its cell, so neighbouring points never coincide. Its
            // position uses unwrapped coordinates, while the wrapped hash makes jitter and id
            // repeat with the period.
            glm::vec2 point = glm::vec2(float(x0 + dx), float(y0 + dy)) + 0.1f + 0.8f * jitter;
            float d = glm::length(point - p);
            if (d < result.nearest) {
                result.secondNearest = result.nearest;
                result.nearest = d;
                result.nearestId = h;
            } else if (d < result.secondNearest) {
                result.secondNearest = d;
            }
        }
    }
    return result;
}

} // namespace bake
