#include "render/ShadowReach.h"

#include "render/ViewVolumeClipping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

void WorldBox::include(const glm::vec3& point)
{
    if (empty()) {
        min = point;
        max = point;
        return;
    }
    min = glm::min(min, point);
    max = glm::max(max, point);
}

void WorldBox::include(const WorldBox& box)
{
    if (box.empty())
        return;
    include(box.min);
    include(box.max);
}

TexelRect wholeImage(int size)
{
    return {0, 0, size, size};
}

namespace {

// A convex solid with six quadrilateral faces: a box or a view volume. Corner i lies on the
// high side of axis a when bit a of i is set.
struct Solid {
    std::array<glm::dvec3, 8> corners;
    std::array<HalfSpace, 6> inside;
};

// The four corners on one side of an axis, in order around the face.
Polygon faceOf(const Solid& solid, int axis, int side)
{
    const int first = (axis + 1) % 3;
    const int second = (axis + 2) % 3;
    Polygon face;
    for (const auto& [a, b] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}})
        face.push_back(solid.corners[static_cast<size_t>((side << axis) | (a << first) | (b << second))]);
    return face;
}

// Each face of one solid, cut to the other: the corners of the pieces are the corners of where
// the two overlap.
void addCornersOfOverlap(const Solid& faces, const Solid& cutter, std::vector<glm::dvec3>& corners)
{
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const Polygon piece = clippedToVolume(faceOf(faces, axis, side), cutter.inside);
            corners.insert(corners.end(), piece.begin(), piece.end());
        }
    }
}

Solid boxSolid(const WorldBox& box)
{
    Solid solid{};
    const glm::dvec3 low(box.min);
    const glm::dvec3 high(box.max);
    for (size_t i = 0; i < solid.corners.size(); ++i)
        solid.corners[i] = glm::dvec3((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    for (size_t axis = 0; axis < 3; ++axis) {
        glm::dvec3 normal(0.0);
        normal[static_cast<glm::length_t>(axis)] = 1.0;
        solid.inside[2 * axis] = {normal, -low[static_cast<glm::length_t>(axis)]};
        solid.inside[2 * axis + 1] = {-normal, high[static_cast<glm::length_t>(axis)]};
    }
    return solid;
}

// The volume a view-projection renders: its corners are those of the clip cube taken back into
// the world.
Solid viewSolid(const glm::mat4& viewProjection)
{
    const glm::dmat4 matrix(viewProjection);
    const glm::dmat4 inverse = glm::inverse(matrix);
    Solid solid{};
    for (size_t i = 0; i < solid.corners.size(); ++i) {
        const glm::dvec4 clip((i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0, 1.0);
        const glm::dvec4 world = inverse * clip;
        solid.corners[i] = glm::dvec3(world) / world.w;
    }
    solid.inside = viewVolumeHalfSpaces(viewProjection);
    return solid;
}

} // namespace

TexelRect shadowTexelsReached(const glm::mat4& lightViewProjection, const std::vector<glm::mat4>& viewVolumes,
                              const WorldBox& models, int mapSize, int margin)
{
    if (models.empty())
        return {};
    const Solid box = boxSolid(models);
    std::vector<glm::dvec3> corners;
    for (const glm::mat4& volume : viewVolumes) {
        const Solid view = viewSolid(volume);
        addCornersOfOverlap(view, box, corners);
        addCornersOfOverlap(box, view, corners);
    }
    if (corners.empty())
        return {};

    const glm::dmat4 light(lightViewProjection);
    glm::dvec2 low(std::numeric_limits<double>::infinity());
    glm::dvec2 high(-std::numeric_limits<double>::infinity());
    for (const glm::dvec3& corner : corners) {
        const glm::dvec4 clip = light * glm::dvec4(corner, 1.0);
        const glm::dvec2 texel = (glm::dvec2(clip) / clip.w * 0.5 + 0.5) * static_cast<double>(mapSize);
        low = glm::min(low, texel);
        high = glm::max(high, texel);
    }
    const auto texelBound = [mapSize](double value) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(mapSize)));
    };
    const int left = texelBound(std::floor(low.x) - margin);
    const int bottom = texelBound(std::floor(low.y) - margin);
    const int right = texelBound(std::ceil(high.x) + margin);
    const int top = texelBound(std::ceil(high.y) + margin);
    if (right <= left || top <= bottom)
        return {};
    return {left, bottom, right - left, top - bottom};
}
