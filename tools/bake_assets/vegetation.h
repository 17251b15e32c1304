#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "mesh.h"

namespace bake {

// Trees and bushes, gathered by material: every trunk and branch goes into `bark`, conifer
// foliage into `needles`, broadleaf crowns and bushes into `leaves`. Each plant stands at
// `base` (on the ground) and grows along +y; trunks reach half a unit below the base so they
// meet sloping ground without a gap.
struct VegetationMeshes {
    MeshBuilder bark;
    MeshBuilder needles;
    MeshBuilder leaves;
};

// A fir: tiers of drooping, jagged cones around a tapering trunk.
void addConifer(VegetationMeshes& out, glm::vec3 base, float height, uint32_t seed);
// A round-crowned tree: a short trunk with a few branches under a cluster of leafy lumps.
void addBroadleaf(VegetationMeshes& out, glm::vec3 base, float height, uint32_t seed);
// A low bush of two or three leafy lumps.
void addBush(VegetationMeshes& out, glm::vec3 base, float size, uint32_t seed);

} // namespace bake
