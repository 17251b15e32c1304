#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "assets.h"
#include "materials.h"
#include "noise.h"
#include "shapes.h"

namespace bake {

namespace {

// The log texture is an atlas: bark over the left three quarters (charred towards v = 1, the
// end in the fire), the sawn end grain in the bottom right corner.
constexpr UvRect kBarkArea(0.0f, 0.0f, 0.75f, 1.0f);
constexpr UvRect kEndGrainArea(0.765f, 0.015f, 0.985f, 0.235f);
constexpr int kLogTextureSize = 512;

// Charred wood: black blocks split by deeper cracks.
glm::vec3 charcoalColor(glm::vec2 p, glm::ivec2 period)
{
    CellDistances crack = cellNoise(p * 9.0f, 611, period * 9);
    float line = ramp(0.08f, 0.0f, crack.secondNearest - crack.nearest);
    glm::vec3 c = glm::mix(rgb(40, 36, 33), rgb(70, 64, 58), hashToUnit(crack.nearestId));
    return glm::mix(c, rgb(18, 16, 15), line);
}

Image logTexture()
{
    const glm::ivec2 barkPeriod(3, 2);
    Image image(kLogTextureSize, kLogTextureSize, false);
    image.fill([&](int x, int y) {
        glm::vec2 uv = (glm::vec2(float(x), float(y)) + 0.5f) / float(kLogTextureSize);
        if (uv.x < kBarkArea.z) {
            glm::vec2 p(uv.x / kBarkArea.z * float(barkPeriod.x), uv.y * float(barkPeriod.y));
            glm::vec3 bark = barkColor(p, barkPeriod);
            float charred = ramp(0.45f, 0.9f, uv.y + 0.12f * fbm(p * 2.0f, 612, 3, barkPeriod * 2));
            return glm::vec4(glm::mix(bark, charcoalColor(p, barkPeriod), charred), 1.0f);
        }
        // End grain: growth rings around the pith, a rim of bark, soot creeping in from the edge.
        glm::vec2 local = (uv - glm::vec2(0.875f, 0.125f)) / 0.11f;
        float r = glm::length(local) * (1.0f + 0.06f * fbm(local * 2.0f, 613, 2));
        float rings = 0.5f + 0.5f * std::sin(r * 38.0f + 2.0f * fbm(local * 3.0f, 614, 2));
        glm::vec3 wood = glm::mix(rgb(196, 158, 112), rgb(160, 118, 76), rings);
        wood = glm::mix(wood, rgb(92, 70, 50), ramp(0.86f, 0.95f, r));
        wood = glm::mix(wood, rgb(40, 34, 30), ramp(0.6f, 1.0f, r) * 0.5f);
        return glm::vec4(wood, 1.0f);
    });
    return image;
}

// Grey ash with black charcoal lumps and a few glowing embers.
glm::vec3 ashColor(glm::vec2 p, glm::ivec2 period)
{
    float drift = fbm(p * 2.0f, 621, 4, period * 2);
    glm::vec3 c = glm::mix(rgb(92, 88, 84), rgb(150, 146, 140), 0.5f + 0.6f * drift);
    CellDistances lump = cellNoise(p * 3.0f, 622, period * 3);
    float id = hashToUnit(lump.nearestId);
    float inLump = ramp(0.4f, 0.25f, lump.nearest + 0.1f * fbm(p * 8.0f, 624, 2, period * 8));
    c = glm::mix(c, charcoalColor(p, period), inLump * (id < 0.45f ? 1.0f : 0.0f));
    // Embers glow in the cracks of some lumps.
    CellDistances crack = cellNoise(p * 9.0f, 611, period * 9);
    float glow = ramp(0.1f, 0.0f, crack.secondNearest - crack.nearest) * inLump * (id < 0.15f ? 1.0f : 0.0f);
    return glm::mix(c, rgb(255, 128, 36), glow);
}

// Logs leaning together into a cone, their feet spread on the ground.
MeshBuilder logs()
{
    Rng rng(631);
    MeshBuilder all;
    const int count = 6;
    for (int i = 0; i < count; ++i) {
        float a = kTwoPi * float(i) / float(count) + rng.range(-0.2f, 0.2f);
        glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        float radius = rng.range(0.055f, 0.07f);
        glm::vec3 foot = out * rng.range(0.44f, 0.52f) + glm::vec3(0.0f, radius, 0.0f);
        glm::vec3 top = -out * rng.range(0.05f, 0.12f) + glm::vec3(0.0f, rng.range(0.72f, 0.85f), 0.0f);
        glm::vec3 axis = top - foot;
        // Three sections with a slight bend make it a branch rather than a turned rod.
        glm::vec3 bend = glm::normalize(glm::cross(axis, out)) * rng.range(-0.025f, 0.025f);
        std::vector<LoftSection> sections;
        for (int k = 0; k <= 3; ++k) {
            float t = float(k) / 3.0f;
            glm::vec3 center = foot + axis * t + bend * std::sin(t * kTwoPi * 0.5f);
            sections.push_back({ringAround(center, axis, radius * (1.0f - 0.15f * t), 9, a), t});
        }
        all.append(loft(sections, kBarkArea, kEndGrainArea));
    }
    return all;
}

// Stones set in a ring around the fire, their long sides along the ring.
MeshBuilder stoneRing()
{
    Rng rng(641);
    MeshBuilder all;
    const int count = 11;
    for (int i = 0; i < count; ++i) {
        float a = kTwoPi * float(i) / float(count) + rng.range(-0.08f, 0.08f);
        glm::vec3 halfSize(rng.range(0.16f, 0.2f), rng.range(0.11f, 0.15f), rng.range(0.12f, 0.15f));
        float ringRadius = rng.range(0.72f, 0.78f);
        glm::mat4 place = glm::translate(
            glm::mat4(1.0f), glm::vec3(std::cos(a) * ringRadius, 0.4f * halfSize.y, std::sin(a) * ringRadius));
        place = glm::rotate(place, -a + kTwoPi / 4.0f, glm::vec3(0, 1, 0));
        MeshBuilder stone = boulder(uint32_t(rng.next()), 2);
        stone.transform(glm::scale(place, halfSize));
        MeshBuilder facets = stone.withSeparateCorners(MeshBuilder::CornerNormals::Face);
        facets.boxMapUvs(2.0f);
        all.append(facets);
    }
    return all;
}

// A low mound of ash with charcoal chunks lying on it.
MeshBuilder ashBed()
{
    MeshBuilder mound = blob(651, 3, 0.12f);
    mound.transform(glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 0.07f, 0.5f)));
    mound.computeSmoothNormals();
    for (size_t i = 0; i < mound.positions.size(); ++i)
        mound.uvs[i] = glm::vec2(mound.positions[i].x, mound.positions[i].z) * 0.8f;
    Rng rng(652);
    for (int i = 0; i < 7; ++i) {
        float a = rng.range(0.0f, kTwoPi), r = rng.range(0.05f, 0.32f);
        glm::vec3 halfSize(rng.range(0.05f, 0.09f), rng.range(0.03f, 0.05f), rng.range(0.04f, 0.07f));
        glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(std::cos(a) * r, 0.05f, std::sin(a) * r));
        MeshBuilder chunk = boulder(uint32_t(rng.next()), 1);
        chunk.transform(glm::scale(glm::rotate(place, a, glm::vec3(0, 1, 0)), halfSize));
        MeshBuilder facets = chunk.withSeparateCorners(MeshBuilder::CornerNormals::Face);
        facets.boxMapUvs(1.5f);
        mound.append(facets);
    }
    return mound;
}

} // namespace

// The campfire in its own space: standing on y = 0 around the origin, about 1.8 units across.
// It is drawn with back faces culled, so every piece is a closed, outward-facing solid.
void bakeCampfire(BakeOutput& out)
{
    out.saveImage(logTexture(), "models/campfire/log.png");
    out.saveImage(tileTexture(512, glm::ivec2(2), rockColor), "models/campfire/stone.png");
    out.saveImage(tileTexture(256, glm::ivec2(2), ashColor), "models/campfire/ash.png");
    std::vector<ModelPart> parts = {
        {"logs", logs(), "log.png"},
        {"stones", stoneRing(), "stone.png"},
        {"ash", ashBed(), "ash.png"},
    };
    requireClosedSolids(parts);
    out.saveModel(parts, "models/campfire/campfire.dae");
}

} // namespace bake
