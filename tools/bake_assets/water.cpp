#include <cmath>

#include "assets.h"
#include "noise.h"
#include "shapes.h"

namespace bake {

namespace {

constexpr float kWaterHalfSize = 600.0f;
// One repeat of the distortion map covers this many units of water.
constexpr float kDistortionTileSize = 20.0f;

// Red and green hold the distortion in x and y around 0.5; smooth swirls, tileable.
Image distortionMap()
{
    const int size = 512;
    const glm::ivec2 period(8);
    Image image(size, size, false);
    image.fill([&](int x, int y) {
        glm::vec2 p = glm::vec2(float(x) + 0.5f, float(y) + 0.5f) / float(size) * glm::vec2(period);
        glm::vec2 warp(fbm(p, 201, 3, period), fbm(p + 5.2f, 202, 3, period));
        glm::vec2 q = p + 0.6f * warp;
        float u = fbm(q, 203, 4, period), v = fbm(q, 204, 4, period);
        return glm::vec4(0.5f + 0.45f * u, 0.5f + 0.45f * v, 0.0f, 1.0f);
    });
    return image;
}

} // namespace

// The sea: one flat plane at y = 0, facing up. Its material has no texture, because the water
// shader samples the reflection and refraction images on the texture units a diffuse texture
// would take.
void bakeWater(BakeOutput& out)
{
    out.saveImage(distortionMap(), "models/water/waterDistortionDuDv.png");
    MeshBuilder plane = grid(glm::ivec2(12), glm::vec2(-kWaterHalfSize), glm::vec2(kWaterHalfSize),
                             [](glm::vec2 xz, glm::vec3& position, glm::vec3& normal, glm::vec2& uv) {
                                 position = glm::vec3(xz.x, 0.0f, xz.y);
                                 normal = glm::vec3(0, 1, 0);
                                 uv = xz / kDistortionTileSize;
                             });
    out.saveModel({{"water", plane, ""}}, "models/water/water.dae");
}

} // namespace bake
