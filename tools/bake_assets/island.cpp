#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "assets.h"
#include "materials.h"
#include "noise.h"
#include "shapes.h"
#include "terrain.h"
#include "vegetation.h"

namespace bake {

namespace {

// The campfire stands on exactly flat ground at this height around the origin.
constexpr float kCampfireGround = 6.84f;
constexpr float kClearingRadius = 3.0f;
constexpr float kClearingBlendRadius = 7.5f;

constexpr float kTerrainHalfExtent = 60.0f;
constexpr int kTerrainCells = 160;
constexpr int kTerrainTextureSize = 2048;
// The scene's shader takes the fine detail it adds up close from this corner of the terrain
// texture (texels from 0 to this size on both axes), which lies under the deep sea: a pattern of
// grains and pits that repeats seamlessly across the square.
constexpr int kDetailPatchSize = 256;
constexpr float kSeaFloor = -12.5f;
// Flat sea floor around the terrain grid, out beyond the water (600) and the camera's far plane,
// so that no edge of it shows through the water: an odd number of cells as wide as the terrain
// grid, whose middle cell (left out) is the terrain's square.
constexpr int kSkirtCells = 11;
constexpr float kSkirtHalfExtent = kTerrainHalfExtent * float(kSkirtCells);
constexpr float kSeabedTileSize = 24.0f; // units of sea floor per repeat of the seabed texture
constexpr int kSeabedPeriod = 8;         // pattern units per repeat

constexpr float kRockRepeatsPerUnit = 0.25f;

// The camera path circles the island at radius 50 and more, as low as y = 5.
constexpr float kOpenWaterRadius = 45.0f;
constexpr float kOpenWaterMaxHeight = 2.0f;

float blend(float a, float b, float t)
{
    return a * (1.0f - t) + b * t;
} // exactly b at t = 1

// Height of the island's surface above the sea at distance d from the centre, before noise:
// a knoll for the campfire, long grassy slopes, a sandy beach that runs on under the water as a
// shelf (about 10 degrees at the waterline, steepening to half a metre of depth two metres out),
// then a drop down to the sea floor.
const MonotoneCurve& radialProfile()
{
    static const MonotoneCurve curve({{0.0f, kCampfireGround},
                                      {6.0f, 6.7f},
                                      {12.0f, 6.1f},
                                      {18.0f, 5.1f},
                                      {24.0f, 3.9f},
                                      {30.0f, 2.6f},
                                      {35.0f, 1.4f},
                                      {41.0f, 0.0f},
                                      {43.0f, -0.45f},
                                      {44.5f, -1.9f},
                                      {48.0f, -5.0f},
                                      {53.0f, -10.0f},
                                      {58.0f, kSeaFloor}});
    return curve;
}

const glm::vec2 kHillCenter(-14.0f, -15.0f);

float hillShare(glm::vec2 p)
{
    float q = glm::length(p - kHillCenter) / 11.0f;
    return std::exp(-q * q);
}

// Rounds heights towards steps of `step` units: ledges with steep risers between them.
float terraced(float h, float step)
{
    float level = std::floor(h / step);
    return (level + ramp(0.3f, 0.7f, h / step - level)) * step;
}

float islandHeight(glm::vec2 p)
{
    const float r = glm::length(p);
    // Noise on the distance bends the coast into bays and headlands.
    const float d = r + 9.0f * fbm(p * 0.018f, 501, 4);
    float h = radialProfile()(d);

    float inland = ramp(34.0f, 16.0f, d) * ramp(5.0f, 16.0f, r);
    h += inland * (0.8f + 1.6f * fbm(p * 0.04f, 502, 5));

    // A rocky hill to the north-west, stepped into ledges and crested with crags, and a gentler
    // rise to the north-east.
    float hill = hillShare(p);
    float crags = 1.0f - std::fabs(fbm(p * 0.08f, 503, 4));
    h += 8.0f * hill + 3.5f * crags * crags * ramp(0.1f, 0.5f, hill);
    h = blend(h, terraced(h, 1.7f), 0.85f * ramp(0.12f, 0.45f, hill));
    float q = glm::length(p - glm::vec2(15.0f, -12.0f)) / 8.0f;
    h += 3.0f * std::exp(-q * q);

    h = blend(h, kCampfireGround, ramp(kClearingBlendRadius, kClearingRadius, r));

    // Sand waves on the sea floor, fading out where the grid meets the flat skirt.
    float border = std::max(std::fabs(p.x), std::fabs(p.y));
    float edge = ramp(52.0f, kTerrainHalfExtent - 0.75f, border);
    h += 0.7f * fbm(p * 0.08f, 504, 3) * ramp(-3.0f, -6.0f, h) * (1.0f - edge);
    return blend(h, kSeaFloor, edge);
}

// A worn trail from the campfire down to the southern beach.
const std::vector<glm::vec2> kTrail = {{0.0f, 2.5f},   {1.5f, 8.0f},   {3.5f, 14.0f}, {2.0f, 20.0f},
                                       {-1.5f, 26.0f}, {-1.0f, 32.0f}, {1.5f, 38.0f}, {2.5f, 42.0f}};

float distanceToTrail(glm::vec2 p)
{
    float best = 1e9f;
    for (size_t k = 0; k + 1 < kTrail.size(); ++k) {
        glm::vec2 a = kTrail[k], ab = kTrail[k + 1] - a;
        float t = glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + t * ab)));
    }
    return best;
}

struct RockSpot {
    glm::vec3 center;
    glm::vec3 halfSize;
    float yaw;
    uint32_t seed;
};

enum class PlantKind { Conifer, Broadleaf, Bush };

struct PlantSpot {
    PlantKind kind;
    glm::vec3 base;
    float size; // height of a tree, radius of a bush
    uint32_t seed;
};

// Where the rocks and plants go: scattered with a fixed seed, each on the ground, clear of the
// trail, the campfire clearing and each other.
class IslandLayout {
public:
    explicit IslandLayout(const HeightField& ground) : ground(ground)
    {
        Rng rng(0x15A1Du);
        scatterRocks(
            rng, 9, [&] { return kHillCenter + disc(rng, 13.0f); }, 1.1f, 2.4f, 1.0f, 30);
        for (int cluster = 0; cluster < 4; ++cluster) {
            glm::vec2 headland = coastPoint(rng.range(0.0f, kTwoPi));
            scatterRocks(
                rng, 4, [&] { return headland + disc(rng, 4.0f); }, 0.7f, 2.0f, -1.6f, 40);
        }
        scatterRocks(
            rng, 12, [&] { return disc(rng, 36.0f); }, 0.3f, 0.7f, 2.2f, 60);
        scatterPlants(rng, PlantKind::Conifer, 20, 4.5f, 7.5f, 500);
        scatterPlants(rng, PlantKind::Broadleaf, 6, 4.0f, 5.5f, 300);
        scatterPlants(rng, PlantKind::Bush, 18, 0.6f, 1.1f, 400);
    }

    std::vector<RockSpot> rocks;
    std::vector<PlantSpot> plants;

private:
    static glm::vec2 disc(Rng& rng, float radius)
    {
        float a = rng.range(0.0f, kTwoPi), r = radius * std::sqrt(rng.uniform());
        return glm::vec2(std::cos(a), std::sin(a)) * r;
    }

    // The waterline in the direction of `angle`, found by walking out from the centre.
    glm::vec2 coastPoint(float angle) const
    {
        glm::vec2 dir(std::cos(angle), std::sin(angle));
        float r = 30.0f;
        while (r < 55.0f && ground.height(dir * r) > 0.0f)
            r += 0.25f;
        return dir * r;
    }

    float footprintOf(glm::vec2 p, float radius) const
    {
        float lowest = ground.height(p);
        for (int k = 0; k < 8; ++k) {
            float a = kTwoPi / 8.0f * float(k);
            lowest = std::min(lowest, ground.height(p + radius * glm::vec2(std::cos(a), std::sin(a))));
        }
        return lowest;
    }

    bool isClear(glm::vec2 p, float radius) const
    {
        if (glm::length(p) < kClearingBlendRadius + radius)
            return false;
        if (distanceToTrail(p) < radius + 1.3f)
            return false;
        for (const auto& rock : rocks)
            if (glm::length(p - glm::vec2(rock.center.x, rock.center.z)) <
                radius + std::max(rock.halfSize.x, rock.halfSize.z) + 0.6f)
                return false;
        for (const auto& plant : plants) {
            float reach = plant.kind == PlantKind::Bush ? plant.size : plant.size * 0.3f;
            if (glm::length(p - glm::vec2(plant.base.x, plant.base.z)) < radius + reach + 0.4f)
                return false;
        }
        return true;
    }

    void scatterRocks(Rng& rng, int count, const std::function<glm::vec2()>& candidate, float minSize, float maxSize,
                      float minGround, int attemptsPerRock)
    {
        for (int placed = 0, attempts = 0; placed < count && attempts < count * attemptsPerRock; ++attempts) {
            glm::vec2 p = candidate();
            float size = rng.range(minSize, maxSize);
            glm::vec3 halfSize(size * rng.range(0.9f, 1.3f), size * rng.range(0.55f, 0.85f),
                               size * rng.range(0.8f, 1.1f));
            float radius = std::max(halfSize.x, halfSize.z);
            if (ground.height(p) < minGround || !isClear(p, radius))
                continue;
            glm::vec3 center(p.x, footprintOf(p, radius * 0.8f) + 0.3f * halfSize.y, p.y);
            if (glm::length(p) + radius > kOpenWaterRadius && center.y + halfSize.y >= kOpenWaterMaxHeight)
                continue;
            rocks.push_back({center, halfSize, rng.range(0.0f, kTwoPi), uint32_t(rng.next())});
            ++placed;
        }
    }

    void scatterPlants(Rng& rng, PlantKind kind, int count, float minSize, float maxSize, int attempts)
    {
        for (int placed = 0; placed < count && attempts > 0; --attempts) {
            glm::vec2 p = disc(rng, 35.0f);
            float size = rng.range(minSize, maxSize);
            // Trees gather in groves; bushes fringe the groves and the beach.
            float grove = fbm(p * 0.05f, 505, 3);
            bool tree = kind != PlantKind::Bush;
            if (tree && grove < 0.05f)
                continue;
            if (!tree && grove < -0.25f)
                continue;
            float h = ground.height(p);
            if (h < (tree ? 2.6f : 1.9f) || ground.normal(p).y < 0.86f)
                continue;
            if (!isClear(p, tree ? size * 0.25f : size))
                continue;
            plants.push_back({kind, glm::vec3(p.x, h, p.y), size, uint32_t(rng.next())});
            ++placed;
        }
    }

    const HeightField& ground;
};

// One material layer of the terrain texture: how much of it covers a point, and its colour.
struct Layer {
    float weight;
    std::function<glm::vec3()> color;
};

// Layers are listed bottom first; each covers the ones below by its weight. Layers hidden
// under a fully opaque one are never evaluated.
glm::vec3 compose(const std::vector<Layer>& layers)
{
    size_t first = 0;
    for (size_t k = 0; k < layers.size(); ++k)
        if (layers[k].weight >= 1.0f)
            first = k;
    glm::vec3 c = layers[first].color();
    for (size_t k = first + 1; k < layers.size(); ++k)
        if (layers[k].weight > 0.0f)
            c = glm::mix(c, layers[k].color(), layers[k].weight);
    return c;
}

// The sea floor under the terrain shows the same tile as the skirt around it, so the two meet
// without a seam; looking it up is also far cheaper than evaluating the pattern again.
glm::vec3 seabedAt(glm::vec2 p, const Image& seabedTile)
{
    return glm::vec3(seabedTile.sampleRepeating(p / kSeabedTileSize));
}

glm::vec3 terrainColor(glm::vec2 p, const HeightField& ground, const IslandLayout& layout, const Image& seabedTile)
{
    const float h = ground.height(p);
    if (h < -4.5f)
        return seabedAt(p, seabedTile); // deeper than any other layer reaches
    const glm::vec3 n = ground.normal(p);
    const float r = glm::length(p);
    const float edge = fbm(p * 0.12f, 511, 3); // wobbles the borders between materials
    const float fine = fbm(p * 0.9f, 512, 2);
    const float grassLine = 1.45f + 0.45f * edge + 0.2f * fine;
    const float land = ramp(1.2f, 2.0f, h);
    const glm::ivec2 endless(0);

    glm::vec3 c = compose({
        {1.0f, [&] { return seabedAt(p, seabedTile); }},
        {ramp(-3.0f, -1.0f, h + 0.4f * edge), [&] { return wetSandColor(p / 3.0f, endless); }},
        {ramp(0.15f, 0.55f, h + 0.15f * fine), [&] { return sandColor(p / 3.0f, endless); }},
        {ramp(grassLine - 0.15f, grassLine + 0.3f, h),
         [&] {
             // Broad swathes of lusher and drier meadow across the island.
             float meadow = fbm(p * 0.03f, 513, 3);
             return grassColor(p / 7.0f, endless) * (0.92f + 0.16f * ramp(-0.5f, 0.5f, meadow)) *
                    glm::mix(glm::vec3(1.0f), glm::vec3(1.08f, 1.02f, 0.85f), ramp(0.0f, 0.6f, -meadow));
         }},
        {ramp(0.84f, 0.72f, n.y + 0.05f * fine) * ramp(-1.5f, 0.5f, h), [&] { return rockColor(p / 4.0f, endless); }},
        {land * std::max(ramp(1.3f, 0.6f, distanceToTrail(p) + 0.35f * fine), ramp(5.2f, 3.4f, r + 0.8f * edge)),
         [&] { return dirtColor(p / 2.5f, endless); }},
    });

    // Soot and ash around the fire.
    c = glm::mix(c, rgb(64, 58, 52), 0.7f * ramp(1.8f, 0.9f, r + 0.2f * fine));

    if (land <= 0.0f)
        return c;

    // Needle litter under the firs, and the soft shade every plant and rock leaves on the ground.
    float shade = 0.0f;
    for (const auto& plant : layout.plants) {
        glm::vec2 offset = p - glm::vec2(plant.base.x, plant.base.z);
        float reach = plant.kind == PlantKind::Bush ? plant.size * 1.1f : plant.size * 0.34f + 1.0f;
        if (std::fabs(offset.x) > reach || std::fabs(offset.y) > reach)
            continue;
        float d = glm::length(offset);
        if (plant.kind == PlantKind::Bush) {
            shade = std::max(shade, 0.3f * ramp(plant.size * 1.1f, plant.size * 0.3f, d));
            continue;
        }
        if (plant.kind == PlantKind::Conifer)
            c = glm::mix(c, rgb(112, 96, 66) * (0.9f + 0.2f * fine),
                         0.5f * ramp(plant.size * 0.34f, plant.size * 0.1f, d + 1.5f * edge + 0.6f * fine));
        shade = std::max(shade, 0.25f * ramp(plant.size * 0.3f, 0.0f, d));
    }
    for (const auto& rock : layout.rocks) {
        glm::vec2 offset = p - glm::vec2(rock.center.x, rock.center.z);
        float radius = std::max(rock.halfSize.x, rock.halfSize.z);
        if (std::fabs(offset.x) > 1.3f * radius || std::fabs(offset.y) > 1.3f * radius)
            continue;
        shade = std::max(shade, 0.35f * ramp(1.3f, 0.8f, glm::length(offset) / radius));
    }
    return c * (1.0f - shade * land);
}

// Grass, sand and earth barely shine; rock a little; the wet sand and stone at the water's edge
// and below it do.
float terrainGloss(glm::vec2 p, const HeightField& ground)
{
    const float h = ground.height(p);
    const float dry = glm::mix(0.04f, 0.3f, ramp(0.84f, 0.72f, ground.normal(p).y));
    return glm::mix(dry, 0.75f, ramp(0.5f, 0.05f, h));
}

// Brightness of the fine detail at a texel of the patch: coarse grains and fine specks with a
// mean of one, so the sea floor under it keeps its colour from afar.
float detailBrightness(int x, int y)
{
    glm::vec2 q = (glm::vec2(float(x), float(y)) + 0.5f) / float(kDetailPatchSize);
    float grains = fbm(q * 24.0f, 521, 3, glm::ivec2(24));
    float specks = fbm(q * 96.0f, 522, 2, glm::ivec2(96));
    return 1.0f + 0.45f * grains + 0.3f * specks;
}

Image terrainTexture(const HeightField& ground, const IslandLayout& layout, const Image& seabedTile)
{
    Image image(kTerrainTextureSize, kTerrainTextureSize, true);
    const float texelSize = 2.0f * kTerrainHalfExtent / float(kTerrainTextureSize);
    image.fill([&](int x, int y) {
        glm::vec2 p = glm::vec2(-kTerrainHalfExtent) + (glm::vec2(float(x), float(y)) + 0.5f) * texelSize;
        glm::vec4 texel(terrainColor(p, ground, layout, seabedTile), glossAlpha(terrainGloss(p, ground)));
        if (x < kDetailPatchSize && y < kDetailPatchSize)
            texel = glm::vec4(glm::vec3(texel) * detailBrightness(x, y), texel.a);
        return texel;
    });
    return image;
}

MeshBuilder terrainMesh(const HeightField& ground)
{
    const float spacing = 2.0f * kTerrainHalfExtent / float(kTerrainCells);
    return grid(glm::ivec2(kTerrainCells), glm::vec2(-kTerrainHalfExtent), glm::vec2(kTerrainHalfExtent),
                [&](glm::vec2 xz, glm::vec3& position, glm::vec3& normal, glm::vec2& uv) {
                    int i = int(std::lround((xz.x + kTerrainHalfExtent) / spacing));
                    int j = int(std::lround((xz.y + kTerrainHalfExtent) / spacing));
                    glm::vec2 exact = ground.gridPoint(i, j);
                    position = glm::vec3(exact.x, ground.vertexHeight(i, j), exact.y);
                    normal = ground.vertexNormal(i, j);
                    uv = (exact + kTerrainHalfExtent) / (2.0f * kTerrainHalfExtent);
                });
}

MeshBuilder seabedSkirt()
{
    return grid(
        glm::ivec2(kSkirtCells), glm::vec2(-kSkirtHalfExtent), glm::vec2(kSkirtHalfExtent),
        [](glm::vec2 xz, glm::vec3& position, glm::vec3& normal, glm::vec2& uv) {
            position = glm::vec3(xz.x, kSeaFloor, xz.y);
            normal = glm::vec3(0, 1, 0);
            uv = xz / kSeabedTileSize;
        },
        [](glm::vec2 cellCenter) {
            return std::fabs(cellCenter.x) < kTerrainHalfExtent && std::fabs(cellCenter.y) < kTerrainHalfExtent;
        });
}

MeshBuilder rocksMesh(const std::vector<RockSpot>& rocks)
{
    MeshBuilder all;
    for (const auto& rock : rocks) {
        MeshBuilder stone = boulder(rock.seed, 2);
        glm::mat4 place = glm::translate(glm::mat4(1.0f), rock.center);
        place = glm::rotate(place, rock.yaw, glm::vec3(0, 1, 0));
        stone.transform(glm::scale(place, rock.halfSize));
        MeshBuilder facets = stone.withSeparateCorners(MeshBuilder::CornerNormals::Face);
        facets.boxMapUvs(kRockRepeatsPerUnit);
        all.append(facets);
    }
    return all;
}

VegetationMeshes vegetation(const std::vector<PlantSpot>& plants)
{
    VegetationMeshes meshes;
    for (const auto& plant : plants) {
        switch (plant.kind) {
        case PlantKind::Conifer:
            addConifer(meshes, plant.base, plant.size, plant.seed);
            break;
        case PlantKind::Broadleaf:
            addBroadleaf(meshes, plant.base, plant.size, plant.seed);
            break;
        case PlantKind::Bush:
            addBush(meshes, plant.base, plant.size, plant.seed);
            break;
        }
    }
    return meshes;
}

// The camera path passes close to the water all around the island: nothing may stand in it.
void checkOpenWater(const std::vector<ModelPart>& parts)
{
    for (const auto& part : parts)
        for (const auto& p : part.mesh.positions)
            if (glm::length(glm::vec2(p.x, p.z)) > kOpenWaterRadius && p.y >= kOpenWaterMaxHeight)
                throw std::runtime_error("island mesh '" + part.name + "' rises to y = " + std::to_string(p.y) +
                                         " at radius " + std::to_string(glm::length(glm::vec2(p.x, p.z))) +
                                         ", in the way of the camera path");
}

} // namespace

void bakeIsland(BakeOutput& out)
{
    const HeightField ground(kTerrainCells, kTerrainHalfExtent, islandHeight);
    const IslandLayout layout(ground);

    const Image seabedTile = tileTexture(512, glm::ivec2(kSeabedPeriod), seabedColor);
    out.saveImage(seabedTile, "models/island/seabed.png");
    out.saveImage(terrainTexture(ground, layout, seabedTile), "models/island/terrain.png");
    out.saveImage(glossyTileTexture(512, glm::ivec2(4), rockColor, 0.45f), "models/island/rock.png");
    out.saveImage(glossyTileTexture(512, glm::ivec2(3), barkColor, 0.1f), "models/island/bark.png");
    out.saveImage(needleSprayTexture(256, 0.8f), "models/island/needles.png");
    out.saveImage(leafClusterTexture(256, 0.8f), "models/island/leaves.png");

    VegetationMeshes plants = vegetation(layout.plants);
    std::vector<ModelPart> parts = {
        {"terrain", terrainMesh(ground), "terrain.png"}, {"seabed", seabedSkirt(), "seabed.png"},
        {"rocks", rocksMesh(layout.rocks), "rock.png"},  {"trunks", plants.bark, "bark.png"},
        {"firs", plants.needles, "needles.png"},         {"leaves", plants.leaves, "leaves.png"},
    };
    checkOpenWater(parts);
    out.saveModel(parts, "models/island/island.dae");
}

} // namespace bake
