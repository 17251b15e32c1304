#include "assets.h"
#include "noise.h"

namespace bake {

// One soft puff of smoke: greyish white, billowy, fading to fully transparent well inside the
// sprite's square so no edge ever shows.
void bakeSmoke(BakeOutput& out)
{
    const int size = 128;
    Image puff(size, size, true);
    puff.fill([&](int x, int y) {
        glm::vec2 p = (glm::vec2(float(x), float(y)) + 0.5f) / float(size) * 2.0f - 1.0f; // [-1, 1]
        float r = glm::length(p);
        float billow = fbm(p * 2.5f, 301, 4);
        float density = ramp(1.0f, 0.25f, r + 0.22f * billow) * (0.7f + 0.3f * fbm(p * 5.0f, 302, 3));
        float alpha = glm::clamp(density, 0.0f, 1.0f) * ramp(0.98f, 0.8f, r);
        float grey = 0.84f + 0.1f * fbm(p * 4.0f, 303, 3);
        return glm::vec4(glm::vec3(grey), alpha);
    });
    out.saveImage(puff, "particles/smoke.png");
}

} // namespace bake
