#include "assets.h"
#include "noise.h"

namespace bake {

// One tongue of flame, base at the bottom of the square: yellow in its core, orange
// outwards, a deep red at its ragged edge, narrowing to a flickering tip. The alpha weighs what
// the additive blend adds, so the edge fades to nothing well inside the square.
void bakeFlame(BakeOutput& out)
{
    const int size = 128;
    Image tongue(size, size, true);
    tongue.fill([&](int x, int y) {
        glm::vec2 p = (glm::vec2(float(x), float(y)) + 0.5f) / float(size); // [0, 1], y up from the base
        float height = p.y;
        // The tongue's half width: round at the base, drawn in to a point at the top.
        float halfWidth =
            0.34f * glm::pow(glm::max(1.0f - height, 0.0f), 0.7f) * glm::smoothstep(0.0f, 0.18f, height + 0.06f);
        float ragged = 0.09f * fbm(glm::vec2(p.x * 4.0f, p.y * 2.5f), 401, 3);
        float across = glm::abs(p.x - 0.5f + 0.05f * fbm(glm::vec2(p.y * 3.0f, 0.0f), 402, 2)) /
                       glm::max(halfWidth + ragged, 1e-3f);
        float body = ramp(1.0f, 0.55f, across) * ramp(0.98f, 0.75f, height) * ramp(0.0f, 0.06f, height);
        float heat = glm::clamp((1.0f - across) * (1.15f - height), 0.0f, 1.0f);
        glm::vec3 colour = glm::mix(glm::vec3(0.75f, 0.12f, 0.02f), glm::vec3(1.0f, 0.55f, 0.12f),
                                    glm::smoothstep(0.05f, 0.45f, heat));
        colour = glm::mix(colour, glm::vec3(1.0f, 0.8f, 0.45f), glm::smoothstep(0.5f, 0.9f, heat));
        return glm::vec4(colour, glm::clamp(body, 0.0f, 1.0f));
    });
    out.saveImage(tongue, "particles/flame.png");
}

} // namespace bake
