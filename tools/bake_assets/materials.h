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

using MaterialPattern = glm::vec3 (*)(glm::vec2 p, glm::ivec2 period);

// The alpha the scene's shaders read as a gloss from 0 (matte) to 1 (the full specified
// specular): one half to one. Below one half they cut the surface away.
float glossAlpha(float gloss);

// A square tile texture of `size` texels per side showing one period of the pattern, opaque.
Image tileTexture(int size, glm::ivec2 period, MaterialPattern pattern);
// The same with the gloss in its alpha.
Image glossyTileTexture(int size, glm::ivec2 period, MaterialPattern pattern, float gloss);

// Cards for the trees' crowns, `size` texels square, with their gaps cut away (alpha 0) and the
// gloss in the alpha elsewhere. A fir's spray of needles: u across the twig, v along it from
// the trunk (0) to the tip (1).
Image needleSprayTexture(int size, float gloss);
// A cluster of leaves round the card's centre.
Image leafClusterTexture(int size, float gloss);

} // namespace bake
