/*
 * Cuts a convex polygon down to the part a view-projection shows, by turning the matrix into six
 * half-spaces and clipping against them one after another.
 */
#include "render/ViewVolumeClipping.h"

Polygon clipped(const Polygon& polygon, const HalfSpace& inside)
{
    Polygon kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::dvec3& from = polygon[i];
        const glm::dvec3& to = polygon[(i + 1) % polygon.size()];
        const double fromSide = glm::dot(inside.normal, from) + inside.offset;
        const double toSide = glm::dot(inside.normal, to) + inside.offset;
        if (fromSide >= 0.0)
            kept.push_back(from);
        // The side value changes linearly along the edge: 3 at one end and -1 at the other cut it
        // 3/4 of the way. The signs differ here, so the divisor is not zero. A corner exactly on
        // the plane can come out twice.
        if ((fromSide >= 0.0) != (toSide >= 0.0))
            kept.push_back(from + (to - from) * (fromSide / (fromSide - toSide)));
    }
    return kept;
}

std::array<HalfSpace, 6> viewVolumeHalfSpaces(const glm::mat4& viewProjection)
{
    // Row i of the matrix gives clip coordinate i.
    const glm::dmat4 rows = glm::transpose(glm::dmat4(viewProjection));
    std::array<HalfSpace, 6> volume{};
    for (size_t axis = 0; axis < 3; ++axis) {
        for (size_t side = 0; side < 2; ++side) {
            // The normal is left unnormalised, so side values are scaled distances; the scale
            // cancels in the cut's ratio.
            const glm::dvec4 plane = rows[3] + (side == 0 ? 1.0 : -1.0) * rows[static_cast<glm::length_t>(axis)];
            volume[2 * axis + side] = {glm::dvec3(plane), plane.w};
        }
    }
    return volume;
}

Polygon clippedToVolume(Polygon polygon, const std::array<HalfSpace, 6>& volume)
{
    // A polygon wholly outside one half-space becomes empty and stays so through the rest.
    for (const HalfSpace& inside : volume)
        polygon = clipped(polygon, inside);
    return polygon;
}
