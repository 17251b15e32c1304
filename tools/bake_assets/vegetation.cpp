#include "vegetation.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "noise.h"
#include "shapes.h"

namespace bake {

namespace {

constexpr float kBarkRepeatLength = 1.6f;   // units of trunk per repeat of the bark texture
constexpr float kLeafRepeatsPerUnit = 0.6f; // box-mapped foliage lumps
// How far a crown's normals turn from their facets towards the way out of the crown's centre:
// a crown is lit as one rounded mass, with one lit and one shaded side.
constexpr float kCrownRoundness = 0.8f;
constexpr int kTrunkSides = 12;
constexpr int kBranchSides = 8;

void pointNormalsOutOfCrown(MeshBuilder& crown, glm::vec3 centre)
{
    for (size_t k = 0; k < crown.positions.size(); ++k) {
        glm::vec3 outward = crown.positions[k] - centre;
        if (glm::length(outward) > 1e-4f)
            crown.normals[k] = glm::normalize(glm::mix(crown.normals[k], glm::normalize(outward), kCrownRoundness));
    }
}

// A trunk through the given centre points (bottom first), tapering from baseRadius to topRadius.
MeshBuilder trunk(const std::vector<glm::vec3>& spine, float baseRadius, float topRadius, int sides)
{
    std::vector<LoftSection> sections;
    float length = 0.0f;
    for (size_t k = 0; k < spine.size(); ++k) {
        if (k > 0)
            length += glm::length(spine[k] - spine[k - 1]);
        glm::vec3 axis = spine[std::min(k + 1, spine.size() - 1)] - spine[k > 0 ? k - 1 : 0];
        float t = float(k) / float(spine.size() - 1);
        sections.push_back({ringAround(spine[k], axis, glm::mix(baseRadius, topRadius, t), sides), length});
    }
    for (auto& s : sections)
        s.v /= kBarkRepeatLength;
    return loft(sections, UvRect(0.0f, 0.0f, 1.0f, 1.0f));
}

// A lumpy ball with smooth shading whose texture is projected per triangle.
MeshBuilder foliageLump(glm::vec3 center, glm::vec3 radii, uint32_t seed, int detail)
{
    MeshBuilder lump = blob(seed, detail, 0.28f);
    lump.transform(glm::scale(glm::translate(glm::mat4(1.0f), center), radii));
    MeshBuilder mapped = lump.withSeparateCorners(MeshBuilder::CornerNormals::Keep);
    mapped.boxMapUvs(kLeafRepeatsPerUnit);
    return mapped;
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

    MeshBuilder crown;
    const int tiers = 4 + rng.rangeInt(0, 1);
    const int rimPoints = 13;
    for (int k = 0; k < tiers; ++k) {
        float t = float(k) / float(tiers - 1);
        float bottom = h * (0.2f + 0.56f * t);
        float top = k + 1 == tiers ? h : bottom + h * (0.36f - 0.08f * t);
        float rimRadius = h * (0.3f - 0.17f * t) * rng.range(0.9f, 1.1f);
        float twist = rng.range(0.0f, kTwoPi);
        std::vector<glm::vec3> rim, shoulder;
        for (int i = 0; i < rimPoints; ++i) {
            float a = twist + kTwoPi * float(i) / float(rimPoints);
            glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
            // Alternate long and short boughs for a ragged silhouette; tips droop.
            float reach = rimRadius * (i % 2 == 0 ? rng.range(0.95f, 1.15f) : rng.range(0.7f, 0.85f));
            rim.push_back(spinePoint(bottom) + dir * reach - glm::vec3(0.0f, rng.range(0.0f, 0.05f) * h, 0.0f));
            shoulder.push_back(spinePoint(bottom + 0.45f * (top - bottom)) + dir * (reach * 0.58f));
        }
        crown.append(loft({{{spinePoint(bottom + 0.1f * (top - bottom))}, 0.0f},
                           {rim, 0.25f},
                           {shoulder, 0.65f},
                           {{spinePoint(top)}, 1.0f}},
                          UvRect(0.0f, 0.0f, 3.0f, 1.5f)));
    }
    pointNormalsOutOfCrown(crown, spinePoint(0.5f * h));
    out.needles.append(crown);
}

void addBroadleaf(VegetationMeshes& out, glm::vec3 base, float height, uint32_t seed)
{
    Rng rng(seed);
    const float h = height;
    glm::vec3 crownCenter = base + glm::vec3(rng.range(-0.05f, 0.05f) * h, 0.66f * h, rng.range(-0.05f, 0.05f) * h);
    glm::vec3 fork = base + glm::vec3(0.0f, 0.45f * h, 0.0f) + (crownCenter - base) * glm::vec3(0.5f, 0.0f, 0.5f);
    out.bark.append(trunk({base - glm::vec3(0.0f, 0.5f, 0.0f), base, base + glm::vec3(0.0f, 0.25f * h, 0.0f), fork},
                          0.07f * h, 0.045f * h, kTrunkSides));

    MeshBuilder crown = foliageLump(crownCenter, glm::vec3(0.32f * h, 0.27f * h, 0.32f * h), seed + 1u, 2);
    const int lumps = rng.rangeInt(4, 6);
    float startAngle = rng.range(0.0f, kTwoPi);
    for (int i = 0; i < lumps; ++i) {
        float a = startAngle + kTwoPi * float(i) / float(lumps) + rng.range(-0.3f, 0.3f);
        glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        glm::vec3 center =
            crownCenter + dir * (rng.range(0.22f, 0.3f) * h) + glm::vec3(0.0f, rng.range(-0.1f, 0.12f) * h, 0.0f);
        float r = rng.range(0.19f, 0.25f) * h;
        crown.append(foliageLump(center, glm::vec3(r, r * 0.85f, r), seed + 2u + uint32_t(i), 2));
        if (i % 2 == 0) { // a branch reaching into every other lump
            glm::vec3 end = glm::mix(fork, center, 0.75f);
            out.bark.append(trunk({fork - glm::vec3(0.0f, 0.1f * h, 0.0f), end}, 0.025f * h, 0.012f * h, kBranchSides));
        }
    }
    pointNormalsOutOfCrown(crown, crownCenter);
    out.leaves.append(crown);
    out.bark.append(trunk({fork - glm::vec3(0.0f, 0.05f * h, 0.0f), crownCenter}, 0.04f * h, 0.02f * h, kBranchSides));
}

void addBush(VegetationMeshes& out, glm::vec3 base, float size, uint32_t seed)
{
    Rng rng(seed);
    const int lumps = rng.rangeInt(2, 3);
    for (int i = 0; i < lumps; ++i) {
        float r = size * rng.range(0.5f, 0.75f);
        glm::vec3 offset(rng.range(-0.45f, 0.45f) * size, r * 0.45f, rng.range(-0.45f, 0.45f) * size);
        MeshBuilder lump = foliageLump(base + offset, glm::vec3(r, r * 0.75f, r), seed + 11u + uint32_t(i), 1);
        pointNormalsOutOfCrown(lump, base + offset);
        out.leaves.append(lump);
    }
}

} // namespace bake
