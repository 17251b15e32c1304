#include "materials.h"

#include <cmath>
#include <vector>

#include "noise.h"

namespace bake {

namespace {

// Noise layers at an integer multiple of the pattern's base frequency; an integer multiple keeps
// a periodic pattern periodic.
float layer(glm::vec2 p, glm::ivec2 period, int scale, uint32_t seed, int octaves)
{
    // Point and period are scaled together: at scale 32 a period of 4 becomes 128 noise units,
    // which is still 4 units of p.
    return fbm(p * float(scale), seed, octaves, period * scale);
}

// Takes a scale per axis, so cells can be stretched and still tile.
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
    // A zero period leaves that axis unwrapped and also avoids a modulo by zero. Only the hash
    // uses the wrapped index; the centre below is built from the unwrapped cell, so it stays close
    // to q.
    if (cellPeriod.x > 0)
        wrapped.x = ((wrapped.x % cellPeriod.x) + cellPeriod.x) % cellPeriod.x;
    if (cellPeriod.y > 0)
        wrapped.y = ((wrapped.y % cellPeriod.y) + cellPeriod.y) % cellPeriod.y;
    uint32_t h = hashInts(seed, wrapped.x, wrapped.y);
    // The id needs a hash of its own: where a speck exists, hashToUnit(h) is at most amount, so
    // with amount 0.1 a test such as id < 0.5 would always pass. It is set before the early
    // return, so callers get a value even without a speck.
    id = hashToUnit(h * 2654435761u + 1u);
    if (hashToUnit(h) > amount)
        return 0.0f;
    // Keeps the centre at least one radius from the cell's sides: radius 0.22 allows offsets from
    // 0.22 to 0.78. This needs a radius of at most 0.5.
    glm::vec2 center =
        cell + radius + (1.0f - 2.0f * radius) * glm::vec2(hashToUnit(h * 747796405u), hashToUnit(h * 2246822519u));
    // Falling ramp: full coverage out to 0.6 of the radius, then a soft edge that reaches 0 at the
    // radius.
    return ramp(radius, radius * 0.6f, glm::length(q - center));
}

} // namespace

glm::vec3 sandColor(glm::vec2 p, glm::ivec2 period)
{
    float mottle = layer(p, period, 2, 11, 4);
    float grain = layer(p, period, 32, 12, 2);
    // Zero noise gives the midpoint of the two colours. glm::mix does not clamp, so noise beyond
    // about 0.83 either way would overshoot them.
    glm::vec3 c = glm::mix(rgb(208, 188, 146), rgb(232, 216, 178), 0.5f + 0.6f * mottle);
    // Faint wind ripples, bent by a low noise so they do not look ruled.
    float ripple = std::sin(kTwoPi * (3.0f * p.x + 2.0f * p.y + 0.7f * layer(p, period, 1, 13, 2)));
    // The ripple's factors 3 and 2 are whole numbers, so the sine advances by full turns over a
    // period and the ripples tile.
    c *= 1.0f + 0.02f * ripple + 0.07f * grain;
    float id;
    float shell = speck(p, period, 12, 14, 0.10f, 0.22f, id);
    c = glm::mix(c, id < 0.5f ? rgb(245, 240, 228) : rgb(150, 136, 112), shell * 0.8f);
    return c;
}

// Shares the noise scales and blend of sandColor but with darker colours, and without ripples or
// shells.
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
    // Weed appears only where the noise exceeds 0.15 and is densest from 0.45 up, which leaves
    // open sand between patches.
    float weed = ramp(0.15f, 0.45f, layer(p, period, 1, 33, 5));
    c = glm::mix(c, rgb(92, 110, 70), weed * 0.75f);
    float id;
    float pebble = speck(p, period, 6, 34, 0.25f, 0.3f, id);
    c = glm::mix(c, glm::mix(rgb(110, 106, 98), rgb(170, 164, 150), id), pebble * 0.9f);
    // Grain is applied last so that weed and pebbles carry it as well as the sand.
    return c * (1.0f + 0.06f * grain);
}

glm::vec3 grassColor(glm::vec2 p, glm::ivec2 period)
{
    float patch = layer(p, period, 1, 41, 4);
    float clump = layer(p, period, 4, 42, 3);
    float blades = layer(p, period, 24, 43, 2);
    glm::vec3 c = glm::mix(rgb(96, 142, 52), rgb(156, 154, 80), ramp(0.1f, 0.6f, patch));
    c = glm::mix(c, rgb(64, 104, 40), ramp(0.0f, 0.55f, clump) * 0.65f);
    // Blade noise from -1 to 1 maps to a brightness of 0.88 to 1.12.
    c *= 0.88f + 0.24f * (0.5f + 0.5f * blades);
    float id;
    // About one grid cell in forty holds a flower. Flowers are mixed in after the blade shading,
    // so they keep their plain colour.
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
    // Here id is a blend factor, giving each pebble its own shade between the two greys.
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
    // The gap between the two nearest distances shrinks to 0 on a cell border, so a falling ramp
    // on it draws thin lines there.
    CellDistances crack = cells(p, period, glm::ivec2(3), 64);
    // Only some cell borders split open, so the cracks wander instead of tiling the surface.
    float crackLine =
        ramp(0.05f, 0.0f, crack.secondNearest - crack.nearest) * ramp(-0.05f, 0.3f, layer(p, period, 2, 67, 2));
    c = glm::mix(c, rgb(74, 70, 66), crackLine * 0.55f);
    // Lichen and the orange specks come after the cracks and so grow over them.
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
    // Scale (6, 2) makes the cells three times as long in y as in x. The warp is itself periodic,
    // so the plates still tile.
    CellDistances plate = cells(warped, period, glm::ivec2(6, 2), 72);
    float furrow = ramp(0.18f, 0.0f, plate.secondNearest - plate.nearest);
    // Hashing the cell's id gives one flat shade per plate.
    float plateShade = hashToUnit(plate.nearestId);
    float fibres = layer(p, period, 16, 73, 2);
    glm::vec3 c = glm::mix(rgb(96, 72, 52), rgb(134, 108, 82), plateShade);
    c *= 0.9f + 0.15f * fibres;
    c = glm::mix(c, rgb(44, 33, 26), furrow * 0.85f);
    float moss = ramp(0.35f, 0.6f, layer(p, period, 1, 74, 3));
    return glm::mix(c, rgb(96, 112, 60), moss * 0.5f);
}

Image needleSprayTexture(int size, float gloss)
{
    Image image(size, size, true);
    const float solid = glossAlpha(gloss);
    image.fill([&](int x, int y) {
        glm::vec2 uv = (glm::vec2(float(x), float(y)) + 0.5f) / float(size);
        float across = std::abs(uv.x - 0.5f) * 2.0f; // 0 on the twig, 1 at the card's edge
        float along = uv.y;                          // 0 at the base, 1 at the tip
        // The spray tapers to the tip and starts a little out from the trunk.
        float halfWidth = (1.04f - 0.6f * along * std::sqrt(along)) * ramp(0.0f, 0.05f, along);
        float wobble = 0.08f * fbm(uv * glm::vec2(6.0f, 10.0f), 84, 2);
        float inSpray = halfWidth + wobble - across;
        // Needles grow from the twig towards the tip: slanted rows on both sides, with narrow
        // gaps between them that the eye sees through up close.
        float rows = along * 34.0f - across * 5.0f + 0.35f * fbm(uv * 18.0f, 85, 2);
        float needle = std::abs(glm::fract(rows) - 0.5f) * 2.0f; // 0 on a needle's line, 1 in a gap
        bool twig = across < 0.035f * (1.0f - 0.6f * along) && along > 0.02f;
        bool open = inSpray <= 0.0f || (!twig && needle > 0.86f);
        float light = 0.5f + 0.5f * fbm(uv * glm::vec2(8.0f, 24.0f), 86, 3);
        glm::vec3 c = glm::mix(rgb(30, 62, 34), rgb(70, 112, 52), light);
        c = glm::mix(c, rgb(104, 146, 70), ramp(0.3f, 1.0f, across / std::max(halfWidth, 0.05f)) * 0.6f);
        if (twig)
            c = rgb(78, 58, 40);
        return glm::vec4(c, open ? 0.0f : solid);
    });
    return image;
}

Image leafClusterTexture(int size, float gloss)
{
    Image image(size, size, true);
    const float solid = glossAlpha(gloss);
    // Leaves round the card's centre, each an almond shape along its own direction with a
    // midrib; overlapping leaves keep the nearest one's shading.
    struct Leaf {
        glm::vec2 base, direction;
        float length, width, shade;
    };
    std::vector<Leaf> leaves;
    Rng rng(93);
    const int leafCount = 17;
    for (int i = 0; i < leafCount; ++i) {
        float a = kTwoPi * (float(i) + rng.range(-0.3f, 0.3f)) / float(leafCount);
        glm::vec2 direction(std::cos(a), std::sin(a));
        float reach = rng.range(-0.02f, 0.14f);
        leaves.push_back({glm::vec2(0.5f) + direction * reach, direction, rng.range(0.42f, 0.52f),
                          rng.range(0.18f, 0.22f), rng.uniform()});
    }
    image.fill([&](int x, int y) {
        glm::vec2 uv = (glm::vec2(float(x), float(y)) + 0.5f) / float(size);
        float best = 0.0f;
        const Leaf* nearest = nullptr;
        float bestAlong = 0.0f, bestAcross = 0.0f;
        for (const Leaf& leaf : leaves) {
            glm::vec2 d = uv - leaf.base;
            float along = glm::dot(d, leaf.direction) / leaf.length;
            float across = (d.x * leaf.direction.y - d.y * leaf.direction.x) / leaf.width;
            if (along <= 0.0f || along >= 1.0f)
                continue;
            float edge = std::sin(3.14159265f * std::pow(along, 0.8f)); // widest before the middle
            float inside = edge - std::abs(across);
            if (inside > best) {
                best = inside;
                nearest = &leaf;
                bestAlong = along;
                bestAcross = across;
            }
        }
        if (!nearest)
            return glm::vec4(rgb(40, 66, 32), 0.0f);
        glm::vec3 c = glm::mix(rgb(46, 88, 32), rgb(92, 132, 48), nearest->shade);
        c *= 0.82f + 0.3f * ramp(0.0f, 0.5f, best) + 0.06f * fbm(uv * 40.0f, 94, 2);
        float rib = ramp(0.06f, 0.0f, std::abs(bestAcross)) * ramp(0.95f, 0.6f, bestAlong);
        c = glm::mix(c, rgb(150, 176, 96), rib * 0.5f);
        // The leaf's rim darkens where it lies over the one under it.
        c *= 0.8f + 0.2f * ramp(0.0f, 0.15f, best);
        return glm::vec4(c, solid);
    });
    return image;
}

float glossAlpha(float gloss)
{
    return 0.5f + 0.5f * glm::clamp(gloss, 0.0f, 1.0f);
}

// The pattern must repeat over the given period, and it is called from several threads at once, so
// it must not change shared state.
Image tileTexture(int size, glm::ivec2 period, MaterialPattern pattern)
{
    Image image(size, size, false);
    image.fill([&](int x, int y) {
        // Sampling at texel centres keeps the step across the seam equal to the step inside: size
        // 512 and period 8 give 64 texels per unit, from 1/128 to 8 - 1/128.
        glm::vec2 uv((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
        return glm::vec4(pattern(uv * glm::vec2(period), period), 1.0f);
    });
    return image;
}

Image glossyTileTexture(int size, glm::ivec2 period, MaterialPattern pattern, float gloss)
{
    Image image(size, size, true);
    const float solid = glossAlpha(gloss);
    image.fill([&](int x, int y) {
        glm::vec2 p = glm::vec2((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size)) * glm::vec2(period);
        return glm::vec4(pattern(p, period), solid);
    });
    return image;
}

} // namespace bake
