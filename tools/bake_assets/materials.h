#pragma once

#include <glm/glm.hpp>

#include "image.h"

// Colour patterns of natural materials, as sRGB colours. Each takes a position p in pattern
// units (one unit is about the size of the material's coarse features) and a period: where a
// period component is > 0 the pattern repeats every that many units along that axis, so a
// texture spanning [0, period) tiles seamlessly. A period of 0 gives the endless pattern, used
// where a material is painted into the island's terrain texture.
namespace bake {

glm::vec3 sandColor(glm::vec2 p, glm::ivec2 period);
glm::vec3 wetSandColor(glm::vec2 p, glm::ivec2 period);
glm::vec3 seabedColor(glm::vec2 p, glm::ivec2 period);
glm::vec3 grassColor(glm::vec2 p, glm::ivec2 period);
glm::vec3 dirtColor(glm::vec2 p, glm::ivec2 period);
glm::vec3 rockColor(glm::vec2 p, glm::ivec2 period);
// Bark: x runs around the trunk, y along it.
glm::vec3 barkColor(glm::vec2 p, glm::ivec2 period);
glm::vec3 needleColor(glm::vec2 p, glm::ivec2 period);
glm::vec3 leafColor(glm::vec2 p, glm::ivec2 period);

using MaterialPattern = glm::vec3 (*)(glm::vec2 p, glm::ivec2 period);

// A square tile texture of `size` texels per side showing one period of the pattern.
Image tileTexture(int size, glm::ivec2 period, MaterialPattern pattern);

} // namespace bake
