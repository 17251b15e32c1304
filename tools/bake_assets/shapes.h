#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "mesh.h"

// Primitive shapes. The solids are closed and wound counter-clockwise seen from outside.
namespace bake {

// A rectangle of texture space: (u0, v0, u1, v1).
using UvRect = glm::vec4;
constexpr UvRect kWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

// A cross-section of a lofted shape: a closed loop of points, or a single point (a pole) that
// closes the shape at its first or last section. `v` places the section along the texture.
struct LoftSection {
    std::vector<glm::vec3> points;
    float v;
};

// Skins the sections (all loops of equal size) into a closed solid with smooth sides. Loops at
// the ends are closed by flat caps; u runs around the loops across `sideUv`, v along them, and
// each cap maps its loop onto the ellipse inscribed in `capUv`.
MeshBuilder loft(const std::vector<LoftSection>& sections, const UvRect& sideUv, const UvRect& capUv = kWholeTexture);

// A loop of `count` points at `radius` around `axis` through `center`, starting at startAngle.
std::vector<glm::vec3> ringAround(glm::vec3 center, glm::vec3 axis, float radius, int count, float startAngle = 0.0f);

// A grid of quads over the rectangle [minCorner, maxCorner] of the xz plane, `cells` quads along
// each side, facing up. vertexAt fills position, normal and texture coordinate of the vertex at
// xz; cells for which skipCell(cell centre) is true are left out.
using GridVertexFunction = std::function<void(glm::vec2 xz, glm::vec3& position, glm::vec3& normal, glm::vec2& uv)>;
MeshBuilder grid(glm::ivec2 cells, glm::vec2 minCorner, glm::vec2 maxCorner, const GridVertexFunction& vertexAt,
                 const std::function<bool(glm::vec2 cellCenter)>& skipCell = nullptr);

// Sphere from slices and stacks, with per-vertex normals and longitude/latitude texture coordinates.
MeshBuilder uvSphere(float radius, int slices, int stacks);

// Unit sphere from a subdivided icosahedron: evenly spread vertices, shared between triangles.
MeshBuilder icosphere(int subdivisions);

// An irregular stone of about unit radius: a noisy sphere with a few flat cleavage planes and a
// flattened underside. Smooth normals; facet it for the look of cut rock.
MeshBuilder boulder(uint32_t seed, int subdivisions);

// A lumpy ball of about unit radius for foliage and bushes, smooth normals.
MeshBuilder blob(uint32_t seed, int subdivisions, float lumpiness);

} // namespace bake
