#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "assets.h"
#include "noise.h"
#include "shapes.h"

// A bald eagle gliding with spread wings: dark brown body and wings, white head and tail,
// yellow beak, the slotted primaries of a soaring bird of prey at the wingtips. It
// flies along its own -X, wings along +/-Z, up +Y, centred on the origin.
namespace bake {

namespace {

constexpr int kTextureSize = 512;

// Texture atlas areas, one per kind of feather or skin.
constexpr UvRect kBodyArea(0.0f, 0.0f, 0.5f, 1.0f);       // u around the body, v from tail to head
constexpr UvRect kWingArea(0.5f, 0.0f, 1.0f, 0.625f);     // u around the airfoil, v from root to hand
constexpr UvRect kPrimaryArea(0.5f, 0.625f, 1.0f, 0.75f); // u around a feather, v from root to tip
constexpr UvRect kTailArea(0.5f, 0.75f, 0.75f, 1.0f);     // u around the tail, v from root to tip
constexpr UvRect kBeakArea(0.75f, 0.75f, 0.875f, 0.875f); // yellow horn and skin, v towards the tip
constexpr UvRect kEyeArea(0.875f, 0.75f, 1.0f, 0.875f);
constexpr float kHeadStart = 0.745f; // body v where the white head feathers begin

bool contains(const UvRect& area, glm::vec2 uv)
{
    return uv.x >= area.x && uv.x < area.z && uv.y >= area.y && uv.y < area.w;
}

glm::vec2 localIn(const UvRect& area, glm::vec2 uv)
{
    return (uv - glm::vec2(area.x, area.y)) / glm::vec2(area.z - area.x, area.w - area.y);
}

// The part of an area the meshes use: a few texels in from its border, so mipmaps do not pull
// in the colour of the neighbouring area.
UvRect inset(const UvRect& area)
{
    const float margin = 3.0f / float(kTextureSize);
    return UvRect(area.x + margin, area.y + margin, area.z - margin, area.w - margin);
}

// Overlapping rounded feather tips: cells stretched along the flow of the feathers (v).
float featherEdges(glm::vec2 p, uint32_t seed, float& shade)
{
    CellDistances cell = cellNoise(p, seed);
    shade = hashToUnit(cell.nearestId);
    return ramp(0.12f, 0.0f, cell.secondNearest - cell.nearest);
}

glm::vec3 bodyColor(glm::vec2 t)
{
    float shade;
    float edge = featherEdges(glm::vec2(t.x * 22.0f, t.y * 30.0f), 701, shade);
    glm::vec3 brown = glm::mix(rgb(86, 58, 38), rgb(122, 86, 54), shade) * (1.0f - 0.35f * edge);
    glm::vec3 white = glm::mix(rgb(236, 234, 226), rgb(250, 250, 246), shade) * (1.0f - 0.12f * edge);
    float jagged = 0.015f * fbm(glm::vec2(t.x * 20.0f, 0.0f), 702, 2);
    return glm::mix(brown, white, ramp(kHeadStart - 0.01f, kHeadStart + 0.015f, t.y + jagged));
}

glm::vec3 wingColor(glm::vec2 t)
{
    // t.x runs around the airfoil from the trailing edge over the top to the leading edge and
    // back underneath; recover how far back along the chord this is.
    bool top = t.x < 0.5f;
    float chord = 0.5f * (1.0f + std::cos(kTwoPi * t.x)); // 0 leading edge, 1 trailing edge
    float shade;
    glm::vec3 c;
    if (chord < 0.45f) { // coverts: small scalloped feathers, golden-brown on top
        float edge = featherEdges(glm::vec2(chord * 26.0f, t.y * 18.0f), 711, shade);
        c = top ? glm::mix(rgb(110, 76, 46), rgb(150, 110, 66), shade)
                : glm::mix(rgb(76, 54, 38), rgb(98, 72, 50), shade);
        c *= 1.0f - 0.35f * edge;
    } else { // flight feathers: long vanes along the chord, one every fourteenth of the span
        float along = t.y * 14.0f + 0.3f * (chord - 0.45f);
        float gap = ramp(0.1f, 0.0f, std::min(along - std::floor(along), std::ceil(along) - along));
        shade = hashToUnit(hashInts(712, int(std::floor(along)), 0));
        c = top ? glm::mix(rgb(70, 52, 38), rgb(92, 68, 48), shade)
                : glm::mix(rgb(96, 86, 76), rgb(120, 108, 96), shade);
        float bars = top ? 0.0f : 0.12f * ramp(0.3f, 0.7f, std::sin(chord * 40.0f) * 0.5f + 0.5f);
        c *= 1.0f - 0.45f * gap - bars;
    }
    return c;
}

glm::vec3 primaryColor(glm::vec2 t)
{
    float shaft = ramp(0.04f, 0.0f, std::min(std::fabs(t.x - 0.25f), std::fabs(t.x - 0.75f)));
    glm::vec3 c = glm::mix(rgb(58, 44, 34), rgb(40, 32, 26), t.y);
    return glm::mix(c, rgb(120, 100, 80), shaft * 0.6f);
}

glm::vec3 tailColor(glm::vec2 t)
{
    float feathers = t.x * 24.0f;
    float gap = ramp(0.08f, 0.0f, std::min(feathers - std::floor(feathers), std::ceil(feathers) - feathers));
    return glm::mix(rgb(246, 244, 238), rgb(200, 198, 192), gap * ramp(0.2f, 0.5f, t.y));
}

glm::vec3 beakColor(glm::vec2 t)
{
    return glm::mix(rgb(240, 190, 48), rgb(200, 140, 36), ramp(0.6f, 1.0f, t.y));
}

glm::vec3 eyeColor(glm::vec2)
{
    return rgb(28, 22, 16);
}

Image eagleTexture()
{
    struct Area {
        UvRect rect;
        glm::vec3 (*color)(glm::vec2);
    };
    const Area areas[] = {{kBodyArea, bodyColor}, {kWingArea, wingColor}, {kPrimaryArea, primaryColor},
                          {kTailArea, tailColor}, {kBeakArea, beakColor}, {kEyeArea, eyeColor}};
    Image image(kTextureSize, kTextureSize, false);
    image.fill([&](int x, int y) {
        glm::vec2 uv = (glm::vec2(float(x), float(y)) + 0.5f) / float(kTextureSize);
        for (const auto& area : areas)
            if (contains(area.rect, uv))
                return glm::vec4(area.color(localIn(area.rect, uv)), 1.0f);
        return glm::vec4(rgb(240, 240, 236), 1.0f); // unused corner
    });
    return image;
}

// An elliptical loop across the x axis at x: half-width along z, half-height along y. The loop
// starts at +z and turns through +y, so u = 0.25 is the top.
std::vector<glm::vec3> crossSection(float x, float halfWidth, float halfHeight, float centerY, int count)
{
    std::vector<glm::vec3> loop;
    for (int k = 0; k < count; ++k) {
        float a = kTwoPi * float(k) / float(count);
        loop.push_back(glm::vec3(x, centerY + halfHeight * std::sin(a), halfWidth * std::cos(a)));
    }
    return loop;
}

struct Station {
    float at; // position along the part's length
    float halfWidth;
    float halfHeight;
    float centerY;
};

// A part lofted along -x (towards the head) or +x through elliptical stations, closed by
// poles just beyond its first and last station.
MeshBuilder lathe(const std::vector<Station>& stations, glm::vec2 firstPole, glm::vec2 lastPole, const UvRect& uv)
{
    const int around = 14;
    float start = firstPole.x, length = lastPole.x - firstPole.x;
    std::vector<LoftSection> sections = {{{glm::vec3(firstPole.x, firstPole.y, 0.0f)}, 0.0f}};
    for (const auto& s : stations)
        sections.push_back({crossSection(s.at, s.halfWidth, s.halfHeight, s.centerY, around), (s.at - start) / length});
    sections.push_back({{glm::vec3(lastPole.x, lastPole.y, 0.0f)}, 1.0f});
    return loft(sections, inset(uv));
}

MeshBuilder body()
{
    // From the tail root forward to the face; the head is narrower than the chest, the neck
    // slightly pinched.
    return lathe({{0.75f, 0.12f, 0.09f, 0.02f},
                  {0.45f, 0.22f, 0.18f, 0.0f},
                  {0.1f, 0.27f, 0.24f, -0.02f},
                  {-0.25f, 0.25f, 0.22f, 0.0f},
                  {-0.5f, 0.16f, 0.16f, 0.07f},
                  {-0.62f, 0.15f, 0.155f, 0.1f},
                  {-0.78f, 0.145f, 0.14f, 0.11f},
                  {-0.9f, 0.1f, 0.1f, 0.1f}},
                 glm::vec2(0.84f, 0.02f), glm::vec2(-0.96f, 0.09f), kBodyArea);
}

MeshBuilder beak()
{
    // Deep at the base, hooked down at the tip.
    return lathe({{-0.86f, 0.065f, 0.075f, 0.075f},
                  {-0.96f, 0.05f, 0.06f, 0.065f},
                  {-1.04f, 0.035f, 0.045f, 0.045f},
                  {-1.09f, 0.02f, 0.032f, 0.015f}},
                 glm::vec2(-0.82f, 0.075f), glm::vec2(-1.1f, -0.03f), kBeakArea);
}

MeshBuilder tail()
{
    // A fan, widening and thinning towards its squared-off end.
    std::vector<LoftSection> sections;
    const Station stations[] = {{0.62f, 0.1f, 0.045f, 0.03f},
                                {0.85f, 0.18f, 0.035f, 0.03f},
                                {1.1f, 0.27f, 0.025f, 0.02f},
                                {1.32f, 0.3f, 0.018f, 0.015f}};
    for (const auto& s : stations)
        sections.push_back({crossSection(s.at, s.halfWidth, s.halfHeight, s.centerY, 14), (s.at - 0.62f) / 0.7f});
    return loft(sections, inset(kTailArea), inset(kTailArea));
}

// One wing along +z: a cambered airfoil lofted through stations from inside the body out to
// the hand, broad in the arm and narrowing to the wrist, raised in a shallow dihedral.
MeshBuilder wing()
{
    struct WingStation {
        float z, leadingX, trailingX, thickness, y;
    };
    const WingStation stations[] = {{0.08f, -0.32f, 0.32f, 0.1f, 0.05f},   {0.5f, -0.38f, 0.5f, 0.085f, 0.08f},
                                    {0.95f, -0.42f, 0.52f, 0.075f, 0.11f}, {1.35f, -0.38f, 0.46f, 0.06f, 0.14f},
                                    {1.7f, -0.3f, 0.36f, 0.048f, 0.16f},   {2.0f, -0.22f, 0.24f, 0.04f, 0.17f}};
    const int around = 12;
    std::vector<LoftSection> sections = {{{glm::vec3(0.0f, 0.05f, 0.0f)}, 0.0f}};
    for (const auto& s : stations) {
        float center = 0.5f * (s.leadingX + s.trailingX), halfChord = 0.5f * (s.trailingX - s.leadingX);
        std::vector<glm::vec3> airfoil;
        for (int k = 0; k < around; ++k) {
            // k = 0 is the trailing edge; the top (sin > 0) is fuller towards the leading edge.
            float a = kTwoPi * float(k) / float(around);
            float fullness = 1.0f - 0.6f * std::max(0.0f, std::cos(a));
            float y = s.y + s.thickness * std::sin(a) * fullness * (std::sin(a) > 0.0f ? 1.0f : 0.5f);
            airfoil.push_back(glm::vec3(center + halfChord * std::cos(a), y, s.z));
        }
        sections.push_back({airfoil, s.z / 2.1f});
    }
    sections.push_back({{glm::vec3(0.0f, 0.17f, 2.1f)}, 1.0f});
    return loft(sections, inset(kWingArea));
}

// The slotted primaries fanning out from the hand, leading ones swept forward, tips curling up.
MeshBuilder primaries()
{
    MeshBuilder all;
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        float t = float(i) / float(count - 1);
        float sweep = glm::mix(-0.35f, 0.45f, t); // radians from +z, towards +x
        float length = 0.55f + 0.15f * std::sin(kTwoPi * 0.5f * t);
        glm::vec3 root(glm::mix(-0.18f, 0.16f, t), 0.17f, 1.92f);
        glm::vec3 along(std::sin(sweep), 0.06f, std::cos(sweep));
        glm::vec3 across = glm::normalize(glm::vec3(std::cos(sweep), 0.0f, -std::sin(sweep)));
        std::vector<LoftSection> sections = {{{root}, 0.0f}};
        for (int k = 1; k <= 3; ++k) {
            float f = float(k) / 4.0f;
            glm::vec3 center = root + along * (length * f) + glm::vec3(0.0f, 0.06f * f * f, 0.0f);
            float halfWidth = glm::mix(0.075f, 0.04f, f), halfThickness = 0.01f;
            std::vector<glm::vec3> loop;
            for (int j = 0; j < 6; ++j) {
                float a = kTwoPi * float(j) / 6.0f;
                loop.push_back(center + across * (halfWidth * std::cos(a)) +
                               glm::vec3(0.0f, halfThickness * std::sin(a), 0.0f));
            }
            sections.push_back({loop, f});
        }
        sections.push_back({{root + along * length + glm::vec3(0.0f, 0.06f, 0.0f)}, 1.0f});
        all.append(loft(sections, inset(kPrimaryArea)));
    }
    return all;
}

MeshBuilder ellipsoid(glm::vec3 center, glm::vec3 radii, const UvRect& area)
{
    MeshBuilder ball = icosphere(1);
    ball.transform(glm::scale(glm::translate(glm::mat4(1.0f), center), radii));
    ball.computeSmoothNormals();
    glm::vec2 middle((area.x + area.z) * 0.5f, (area.y + area.w) * 0.5f);
    for (auto& uv : ball.uvs)
        uv = middle;
    return ball;
}

MeshBuilder mirroredInZ(MeshBuilder mesh)
{
    mesh.transform(glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)));
    return mesh;
}

} // namespace

void bakeEagle(BakeOutput& out)
{
    out.saveImage(eagleTexture(), "models/eagle/eagle.png");

    MeshBuilder eagle = body();
    eagle.append(beak());
    eagle.append(tail());
    MeshBuilder rightWing = wing();
    rightWing.append(primaries());
    eagle.append(rightWing);
    eagle.append(mirroredInZ(rightWing));
    MeshBuilder eye = ellipsoid(glm::vec3(-0.8f, 0.14f, 0.125f), glm::vec3(0.028f), kEyeArea);
    eagle.append(eye);
    eagle.append(mirroredInZ(eye));

    std::vector<ModelPart> parts = {{"eagle", eagle, "eagle.png"}};
    requireClosedSolids(parts);
    out.saveModel(parts, "models/eagle/eagle.dae");
}

} // namespace bake
