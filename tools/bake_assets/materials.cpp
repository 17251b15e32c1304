#include "materials.h"

#include <cmath>

#include "noise.h"

namespace bake {

namespace {

// Noise layers at an integer multiple of the pattern's base frequency; an integer multiple keeps
// a periodic pattern periodic.
float layer(glm::vec2 p, glm::ivec2 period, int scale, uint32_t seed, int octaves)
{
    return fbm(p * float(scale), seed, octaves, period * scale);
}

CellDistances cells(glm::vec2 p, glm::ivec2 period, glm::ivec2 scale, uint32_t seed)
{
    return cellNoise(p * glm::vec2(scale), seed, period * scale);
}

// Sparse round specks (pebbles, shells, flowers): `amount` is the share of grid cells that
// hold one, `radius` its size in cells. Each speck sits wholly inside its cell, so only that
// cell needs looking at. Returns the speck's coverage (0 outside) and its random id in [0, 1).
float speck(glm::vec2 p, glm::ivec2 period, int scale, uint32_t seed, float amount, float radius, float& id)
{
    glm::vec2 q = p * float(scale);
    glm::vec2 cell = glm::floor(q);
    glm::ivec2 wrapped(cell);
    glm::ivec2 cellPeriod = period * scale;
    if (cellPeriod.x > 0)
        wrapped.x = ((wrapped.x % cellPeriod.x) + cellPeriod.x) % cellPeriod.x;
    if (cellPeriod.y > 0)
        wrapped.y = ((wrapped.y % cellPeriod.y) + cellPeriod.y) % cellPeriod.y;
    uint32_t h = hashInts(seed, wrapped.x, wrapped.y);
    id = hashToUnit(h * 2654435761u + 1u);
    if (hashToUnit(h) > amount)
        return 0.0f;
    glm::vec2 center =
        cell + radius + (1.0f - 2.0f * radius) * glm::vec2(hashToUnit(h * 747796405u), hashToUnit(h * 2246822519u));
    return ramp(radius, radius * 0.6f, glm::length(q - center));
}

} // namespace

glm::vec3 sandColor(glm::vec2 p, glm::ivec2 period)
{
    float mottle = layer(p, period, 2, 11, 4);
    float grain = layer(p, period, 32, 12, 2);
    glm::vec3 c = glm::mix(rgb(208, 188, 146), rgb(232, 216, 178), 0.5f + 0.6f * mottle);
    // Faint wind ripples, bent by a low noise so they do not look ruled.
    float ripple = std::sin(kTwoPi * (3.0f * p.x + 2.0f * p.y + 0.7f * layer(p, period, 1, 13, 2)));
    c *= 1.0f + 0.02f * ripple + 0.07f * grain;
    float id;
    float shell = speck(p, period, 12, 14, 0.10f, 0.22f, id);
    c = glm::mix(c, id < 0.5f ? rgb(245, 240, 228) : rgb(150, 136, 112), shell * 0.8f);
    return c;
}

glm::vec3 wetSandColor(glm::vec2 p, glm::ivec2 period)
{
    float mottle = layer(p, period, 2, 21, 4);
    float grain = layer(p, period, 32, 22, 2);
    glm::vec3 c = glm::mix(rgb(150, 130, 96), rgb(176, 156, 118), 0.5f + 0.6f * mottle);
    return c * (1.0f + 0.06f * grain);
}

glm::vec3 seabedColor(glm::vec2 p, glm::ivec2 period)
{
    float mottle = layer(p, period, 1, 31, 4);
    float grain = layer(p, period, 16, 32, 2);
    glm::vec3 c = glm::mix(rgb(150, 140, 106), rgb(184, 172, 134), 0.5f + 0.6f * mottle);
    float weed = ramp(0.15f, 0.45f, layer(p, period, 1, 33, 5));
    c = glm::mix(c, rgb(92, 110, 70), weed * 0.75f);
    float id;
    float pebble = speck(p, period, 6, 34, 0.25f, 0.3f, id);
    c = glm::mix(c, glm::mix(rgb(110, 106, 98), rgb(170, 164, 150), id), pebble * 0.9f);
    return c * (1.0f + 0.06f * grain);
}

glm::vec3 grassColor(glm::vec2 p, glm::ivec2 period)
{
    float patch = layer(p, period, 1, 41, 4);
    float clump = layer(p, period, 4, 42, 3);
    float blades = layer(p, period, 24, 43, 2);
    glm::vec3 c = glm::mix(rgb(96, 142, 52), rgb(156, 154, 80), ramp(0.1f, 0.6f, patch));
    c = glm::mix(c, rgb(64, 104, 40), ramp(0.0f, 0.55f, clump) * 0.65f);
    c *= 0.88f + 0.24f * (0.5f + 0.5f * blades);
    float id;
    float flower = speck(p, period, 20, 44, 0.025f, 0.22f, id);
    c = glm::mix(c, id < 0.6f ? rgb(240, 236, 220) : rgb(236, 206, 70), flower);
    return c;
}

glm::vec3 dirtColor(glm::vec2 p, glm::ivec2 period)
{
    float mottle = layer(p, period, 2, 51, 4);
    float grain = layer(p, period, 24, 52, 2);
    glm::vec3 c = glm::mix(rgb(104, 82, 58), rgb(136, 108, 76), 0.5f + 0.6f * mottle);
    float id;
    float pebble = speck(p, period, 10, 53, 0.15f, 0.2f, id);
    c = glm::mix(c, glm::mix(rgb(112, 102, 88), rgb(150, 140, 124), id), pebble * 0.7f);
    return c * (1.0f + 0.08f * grain);
}

glm::vec3 rockColor(glm::vec2 p, glm::ivec2 period)
{
    float broad = layer(p, period, 1, 61, 4);
    float stain = layer(p, period, 1, 62, 3);
    float grain = layer(p, period, 48, 63, 1);
    glm::vec3 c = glm::mix(rgb(112, 108, 102), rgb(160, 156, 148), 0.5f + 0.6f * broad);
    c = glm::mix(c, rgb(140, 122, 100), ramp(0.2f, 0.6f, stain) * 0.5f);
    c *= 0.9f + 0.2f * ramp(-0.4f, 0.4f, grain); // granite speckle
    CellDistances crack = cells(p, period, glm::ivec2(3), 64);
    // Only some cell borders split open, so the cracks wander instead of tiling the surface.
    float crackLine =
        ramp(0.05f, 0.0f, crack.secondNearest - crack.nearest) * ramp(-0.05f, 0.3f, layer(p, period, 2, 67, 2));
    c = glm::mix(c, rgb(74, 70, 66), crackLine * 0.55f);
    float lichen = ramp(0.28f, 0.5f, layer(p, period, 2, 65, 4));
    c = glm::mix(c, rgb(158, 160, 116), lichen * 0.75f);
    float id;
    float orange = speck(p, period, 9, 66, 0.08f, 0.22f, id);
    c = glm::mix(c, rgb(190, 148, 80), orange * 0.45f);
    return c;
}

glm::vec3 barkColor(glm::vec2 p, glm::ivec2 period)
{
    // Plates of bark between furrows: cells stretched along the trunk.
    glm::vec2 warped = p + 0.15f * glm::vec2(layer(p, period, 2, 71, 2), 0.0f);
    CellDistances plate = cells(warped, period, glm::ivec2(6, 2), 72);
    float furrow = ramp(0.18f, 0.0f, plate.secondNearest - plate.nearest);
    float plateShade = hashToUnit(plate.nearestId);
    float fibres = layer(p, period, 16, 73, 2);
    glm::vec3 c = glm::mix(rgb(96, 72, 52), rgb(134, 108, 82), plateShade);
    c *= 0.9f + 0.15f * fibres;
    c = glm::mix(c, rgb(44, 33, 26), furrow * 0.85f);
    float moss = ramp(0.35f, 0.6f, layer(p, period, 1, 74, 3));
    return glm::mix(c, rgb(96, 112, 60), moss * 0.5f);
}

glm::vec3 needleColor(glm::vec2 p, glm::ivec2 period)
{
    // Needles hang in streaks; gaps between twigs are dark.
    float streaks = fbm(p * glm::vec2(24.0f, 6.0f), 81, 3, period * glm::ivec2(24, 6));
    float twigs = layer(p, period, 3, 82, 3);
    glm::vec3 c = glm::mix(rgb(42, 76, 40), rgb(80, 120, 58), 0.5f + 0.7f * streaks);
    c = glm::mix(c, rgb(22, 42, 24), ramp(-0.05f, -0.45f, twigs));
    float id;
    float tip = speck(p, period, 16, 83, 0.25f, 0.25f, id);
    return glm::mix(c, rgb(118, 156, 76), tip * 0.7f);
}

glm::vec3 leafColor(glm::vec2 p, glm::ivec2 period)
{
    CellDistances leaf = cells(p, period, glm::ivec2(10), 91);
    float shade = hashToUnit(leaf.nearestId);
    glm::vec3 c = glm::mix(rgb(66, 114, 42), rgb(122, 160, 64), shade);
    c *= 1.1f - 0.5f * ramp(0.0f, 0.5f, leaf.nearest); // leaf centres catch light
    c = glm::mix(c, rgb(34, 56, 28), ramp(0.1f, 0.0f, leaf.secondNearest - leaf.nearest) * 0.7f);
    float gaps = layer(p, period, 2, 92, 3);
    return glm::mix(c, rgb(28, 48, 26), ramp(-0.15f, -0.5f, gaps));
}

float needleCover(glm::vec2 p, glm::ivec2 period)
{
    // Gaps between the twigs, and thin slits between the streaks of needles.
    float twigs = layer(p, period, 3, 82, 3);
    float streaks = fbm(p * glm::vec2(24.0f, 6.0f), 81, 3, period * glm::ivec2(24, 6));
    return std::min(twigs + 0.18f, streaks + 0.3f);
}

float leafCover(glm::vec2 p, glm::ivec2 period)
{
    // Holes between clusters of leaves and along some leaf borders.
    CellDistances leaf = cells(p, period, glm::ivec2(10), 91);
    float gaps = layer(p, period, 2, 92, 3);
    return std::min(gaps + 0.15f, leaf.secondNearest - leaf.nearest + 0.6f * (gaps + 0.3f));
}

float glossAlpha(float gloss)
{
    return 0.5f + 0.5f * glm::clamp(gloss, 0.0f, 1.0f);
}

Image tileTexture(int size, glm::ivec2 period, MaterialPattern pattern)
{
    Image image(size, size, false);
    image.fill([&](int x, int y) {
        glm::vec2 uv((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
        return glm::vec4(pattern(uv * glm::vec2(period), period), 1.0f);
    });
    return image;
}

Image glossyTileTexture(int size, glm::ivec2 period, MaterialPattern pattern, float gloss, CoverPattern cover)
{
    Image image(size, size, true);
    const float solid = glossAlpha(gloss);
    image.fill([&](int x, int y) {
        glm::vec2 p = glm::vec2((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size)) * glm::vec2(period);
        bool gap = cover && cover(p, period) <= 0.0f;
        return glm::vec4(pattern(p, period), gap ? 0.0f : solid);
    });
    return image;
}

} // namespace bake
