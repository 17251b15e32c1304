#pragma once

#include <glm/glm.hpp>

#include <array>
#include <vector>

// Points p with dot(normal, p) + offset >= 0.
struct HalfSpace {
    glm::dvec3 normal;
    double offset;
};

// A convex polygon, its corners in order around it.
using Polygon = std::vector<glm::dvec3>;

// The part of the polygon inside the half-space.
Polygon clipped(const Polygon& polygon, const HalfSpace& inside);

// The volume a view-projection renders, as the six half-spaces w + x >= 0, w - x >= 0 and so on.
std::array<HalfSpace, 6> viewVolumeHalfSpaces(const glm::mat4& viewProjection);

// The part of the polygon inside the volume.
Polygon clippedToVolume(Polygon polygon, const std::array<HalfSpace, 6>& volume);
