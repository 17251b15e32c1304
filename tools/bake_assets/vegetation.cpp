#include "vegetation.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "noise.h"
#include "shapes.h"

namespace bake {

namespace {

constexpr float kBarkRepeatLength = 1.6f; // units of trunk per repeat of the bark texture
constexpr int kTrunkSides = 12;
constexpr int kBranchSides = 8;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// How the crowns' cards are lit: their normals point out of the crown (`outward`), turned a
// little towards the card's own facing (`ownFacing`), so a crown shows one lit and one shaded
// side and no card lights up against the side it sits on.
glm::vec3 crownNormal(glm::vec3 outward, glm::vec3 ownFacing)
{
    glm::vec3 facing = glm::dot(ownFacing, outward) < 0.0f ? -ownFacing : ownFacing;
    return glm::normalize(glm::normalize(outward) * 0.8f + facing * 0.2f);
}

// A fir's bough: a card from `base` out along the horizontal `direction`, folded along its twig
// into a low roof and sloping down to its tip, so that it shows area from the side as well as
// from above. Texture u runs across it, v along the twig. Normals point away from the spine.
void addBough(MeshBuilder& out, glm::vec3 base, glm::vec3 direction, float length, float width, float droop,
              glm::vec3 spineAt)
{
    const glm::vec3 side = glm::normalize(glm::cross(kUp, direction));
    const glm::vec3 facing = glm::normalize(glm::cross(direction, side) + 0.3f * kUp);
    const float halfWidth = 0.5f * width;
    // Two rows of three, base and tip: four triangles, as every bough is drawn in five passes.
    uint32_t rows[2][3];
    for (int row = 0; row < 2; ++row) {
        float t = float(row);
        glm::vec3 twig = base + direction * (length * t) - kUp * (length * droop * t);
        for (int column = 0; column < 3; ++column) {
            float across = float(column - 1);
            glm::vec3 p = twig + side * (across * halfWidth) - kUp * (std::abs(across) * halfWidth * 0.45f);
            glm::vec3 outward = p - spineAt + 0.35f * glm::length(p - spineAt) * kUp;
            rows[row][column] = out.addVertex(p, crownNormal(outward, facing), glm::vec2(0.5f + 0.5f * across, t));
        }
    }
    for (int column = 0; column < 2; ++column)
        out.addQuad(rows[0][column], rows[0][column + 1], rows[1][column + 1], rows[1][column]);
}

// A flat square card of leaves at `center`, facing `facing`, turned by `spin` about it; normals
// point away from the crown's `crownCenter`.
void addLeafCard(MeshBuilder& out, glm::vec3 center, glm::vec3 facing, float size, float spin, glm::vec3 crownCenter)
{
    glm::vec3 n = glm::normalize(facing);
    glm::vec3 helper = std::abs(n.y) < 0.9f ? kUp : glm::vec3(1.0f, 0.0f, 0.0f);
    glm::vec3 a = glm::normalize(glm::cross(helper, n));
    glm::vec3 b = glm::cross(n, a);
    glm::vec3 u = (a * std::cos(spin) + b * std::sin(spin)) * (0.5f * size);
    glm::vec3 v = glm::cross(n, u);
    uint32_t corners[4];
    const glm::vec2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        glm::vec3 p = center + u * (2.0f * uvs[k].x - 1.0f) + v * (2.0f * uvs[k].y - 1.0f);
        corners[k] = out.addVertex(p, crownNormal(p - crownCenter, n), uvs[k]);
    }
    out.addQuad(corners[0], corners[1], corners[2], corners[3]);
}

// A clump of leaf cards in the shell of the ellipsoid `radii` round `center`, facing mostly out.
void addLeafClump(MeshBuilder& out, Rng& rng, glm::vec3 center, glm::vec3 radii, int cards, float cardSize,
                  glm::vec3 crownCenter)
{
    for (int i = 0; i < cards; ++i) {
        glm::vec3 d(rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f));
        if (glm::length(d) < 1e-3f)
            d = kUp;
        d = glm::normalize(d);
        float depth = rng.range(0.6f, 1.0f);
        glm::vec3 at = center + d * radii * depth;
        glm::vec3 tilt(rng.range(-0.7f, 0.7f), rng.range(-0.4f, 0.7f), rng.range(-0.7f, 0.7f));
        addLeafCard(out, at, d + tilt, cardSize * rng.range(0.8f, 1.2f), rng.range(0.0f, kTwoPi), crownCenter);
    }
}

// A trunk through the given centre points (bottom first), tapering from baseRadius to topRadius.
MeshBuilder trunk(const std::vector<glm::vec3>& spine, float baseRadius, float topRadius, int sides)
{
    std::vector<LoftSection> sections;
    float length = 0.0f;
    for (size_t k = 0; k < spine.size(); ++k) {
        // Texture v follows the distance along the spine, not the point number, so unevenly spaced
        // points don't stretch the bark. A trunk 3.2 units long ends at v = 2.
        if (k > 0)
            length += glm::length(spine[k] - spine[k - 1]);
        // Each ring faces along the line between its neighbours, which splits the bend at inner
        // points; the end rings use their single segment. The spine needs at least two distinct
        // points, or the axis has no direction and t divides by zero.
        glm::vec3 axis = spine[std::min(k + 1, spine.size() - 1)] - spine[k > 0 ? k - 1 : 0];
        float t = float(k) / float(spine.size() - 1);
        sections.push_back({ringAround(spine[k], axis, glm::mix(baseRadius, topRadius, t), sides), length});
    }
    for (auto& s : sections)
        s.v /= kBarkRepeatLength;
    return loft(sections, UvRect(0.0f, 0.0f, 1.0f, 1.0f));
}

} // namespace

void addConifer(VegetationMeshes& out, glm::vec3 base, float height, uint32_t seed)
{
    Rng rng(seed);
    const float h = height;
    glm::vec3 lean(rng.range(-0.04f, 0.04f) * h, 0.0f, rng.range(-0.04f, 0.04f) * h);
    auto spinePoint = [&](float y) { return base + glm::vec3(0.0f, y, 0.0f) + lean * (y / h) * (y / h); };
    out.bark.append(
        trunk({spinePoint(-0.5f), spinePoint(0.0f), spinePoint(0.35f * h), spinePoint(0.7f * h), spinePoint(0.95f * h)},
              0.045f * h, 0.012f * h, kTrunkSides));

    // Whorls of boughs, shorter towards the top, each turned against the one below, and a
    // crossed pair of cards for the leader at the top.
    const int whorls = 8 + rng.rangeInt(0, 1);
    const int boughsPerWhorl = 7;
    for (int k = 0; k < whorls; ++k) {
        float t = float(k) / float(whorls - 1);
        float y = h * (0.27f + 0.66f * t);
        float twist = rng.range(0.0f, kTwoPi);
        for (int i = 0; i < boughsPerWhorl; ++i) {
            float a = twist + kTwoPi * (float(i) + rng.range(-0.2f, 0.2f)) / float(boughsPerWhorl);
            glm::vec3 direction(std::cos(a), 0.0f, std::sin(a));
            float length = h * (0.34f - 0.25f * t) * rng.range(0.85f, 1.1f);
            glm::vec3 spine = spinePoint(y + rng.range(-0.03f, 0.03f) * h);
            addBough(out.needles, spine + direction * (0.02f * h), direction, length, 0.85f * length,
                     rng.range(0.2f, 0.35f), spine);
        }
    }
    const float leaderAngle = rng.range(0.0f, kTwoPi);
    for (int i = 0; i < 2; ++i) {
        float a = leaderAngle + 1.5708f * float(i);
        glm::vec3 lean(std::cos(a), 0.0f, std::sin(a));
        addBough(out.needles, spinePoint(0.8f * h), glm::normalize(kUp + 0.15f * lean), 0.24f * h, 0.12f * h, 0.0f,
                 spinePoint(0.7f * h));
    }
}

void addBroadleaf(VegetationMeshes& out, glm::vec3 base, float height, uint32_t seed)
{
    Rng rng(seed);
    const float h = height;
    glm::vec3 crownCenter = base + glm::vec3(rng.range(-0.05f, 0.05f) * h, 0.66f * h, rng.range(-0.05f, 0.05f) * h);
    glm::vec3 fork = base + glm::vec3(0.0f, 0.45f * h, 0.0f) + (crownCenter - base) * glm::vec3(0.5f, 0.0f, 0.5f);
    out.bark.append(trunk({base - glm::vec3(0.0f, 0.5f, 0.0f), base, base + glm::vec3(0.0f, 0.25f * h, 0.0f), fork},
                          0.07f * h, 0.045f * h, kTrunkSides));

    // Clumps of leaf cards: one round the crown's centre and a ring of smaller ones round it.
    const glm::vec3 crownRadii(0.32f * h, 0.27f * h, 0.32f * h);
    addLeafClump(out.leaves, rng, crownCenter, crownRadii, 40, 0.2f * h, crownCenter);
    const int lumps = rng.rangeInt(4, 6);
    float startAngle = rng.range(0.0f, kTwoPi);
    for (int i = 0; i < lumps; ++i) {
        float a = startAngle + kTwoPi * float(i) / float(lumps) + rng.range(-0.3f, 0.3f);
        glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        glm::vec3 center =
            crownCenter + dir * (rng.range(0.22f, 0.3f) * h) + glm::vec3(0.0f, rng.range(-0.1f, 0.12f) * h, 0.0f);
        float r = rng.range(0.19f, 0.25f) * h;
        addLeafClump(out.leaves, rng, center, glm::vec3(r, r * 0.85f, r), 16, 0.16f * h, crownCenter);
        if (i % 2 == 0) { // a branch reaching into every other clump
            glm::vec3 end = glm::mix(fork, center, 0.75f);
            out.bark.append(trunk({fork - glm::vec3(0.0f, 0.1f * h, 0.0f), end}, 0.025f * h, 0.012f * h, kBranchSides));
        }
    }
    out.bark.append(trunk({fork - glm::vec3(0.0f, 0.05f * h, 0.0f), crownCenter}, 0.04f * h, 0.02f * h, kBranchSides));
}

void addBush(VegetationMeshes& out, glm::vec3 base, float size, uint32_t seed)
{
    Rng rng(seed);
    const int lumps = rng.rangeInt(2, 3);
    for (int i = 0; i < lumps; ++i) {
        float r = size * rng.range(0.5f, 0.75f);
        glm::vec3 center =
            base + glm::vec3(rng.range(-0.45f, 0.45f) * size, r * 0.45f, rng.range(-0.45f, 0.45f) * size);
        addLeafClump(out.leaves, rng, center, glm::vec3(r, r * 0.75f, r), 10, 0.9f * r, center);
    }
}

} // namespace bake
