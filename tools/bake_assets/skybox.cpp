#include <cmath>
#include <string>

#include "assets.h"
#include "noise.h"

namespace bake {

namespace {

// The sky seen in direction d (unit length, y up): a gradient from a pale hazy horizon to a deep
// zenith, clouds on a flat layer overhead, and the sky's own reflection in a deep sea below the
// horizon. Every texel of every face is computed from its direction alone, so the faces meet
// without seams.
glm::vec3 skyColor(glm::vec3 d)
{
    const float elevation = d.y;
    // Below the horizon the sky is only ever seen through the water, whose reflection pass looks
    // along the unmirrored view: there it shows the sky above, mirrored and sunk into sea blue.
    if (elevation < 0.0f) {
        const glm::vec3 deepSea = rgb(34, 72, 92);
        return glm::mix(skyColor(glm::vec3(d.x, -elevation, d.z)), deepSea,
                        0.35f + 0.4f * ramp(0.0f, -0.6f, elevation));
    }
    const glm::vec3 horizon = rgb(200, 218, 232), zenith = rgb(60, 116, 196);
    // Towards the sun's side of the sky (-z) the haze is a little brighter and warmer.
    float sunSide = ramp(0.2f, 1.0f, -d.z) * ramp(0.5f, 0.0f, std::fabs(elevation));
    glm::vec3 haze = glm::mix(horizon, rgb(226, 226, 220), sunSide * 0.6f);

    glm::vec3 sky = glm::mix(
        haze, zenith, std::pow(ramp(0.0f, 1.0f, elevation), 0.55f) * 0.85f + 0.15f * ramp(0.3f, 1.0f, elevation));

    // Clouds on a plane above the viewer: the projection stretches them towards the horizon,
    // where they thin out into the haze. Cloud tops facing the sun (-z) are lit, the rest greyer.
    glm::vec2 q = glm::vec2(d.x, d.z) / (elevation + 0.12f) * 1.3f;
    glm::vec2 warp(fbm(q * 0.5f, 401, 3), fbm(q * 0.5f + 17.0f, 402, 3));
    auto densityAt = [&](glm::vec2 at) {
        glm::vec2 w = at + 0.35f * warp;
        return fbm(w, 403, 3) + 0.3f * std::fabs(fbm(w * 4.0f, 405, 4));
    };
    float density = densityAt(q);
    float towardsSun = densityAt(q + glm::vec2(0.0f, -0.12f));
    float coverage = ramp(0.04f, 0.36f, density) * ramp(0.015f, 0.18f, elevation);
    float shadow = ramp(-0.02f, 0.12f, towardsSun - density) * 0.6f + ramp(0.3f, 0.9f, density) * 0.4f;
    glm::vec3 cloud = glm::mix(rgb(252, 251, 248), rgb(160, 170, 188), shadow);
    cloud = glm::mix(cloud, haze, ramp(0.35f, 0.02f, elevation) * 0.6f);

    // High streaks of cirrus where the cumulus leaves the sky open.
    float streak = fbm(glm::vec2(q.x * 0.35f, q.y * 2.2f) + warp * 0.3f, 404, 5);
    float cirrus = ramp(0.15f, 0.55f, streak) * 0.35f * ramp(0.03f, 0.3f, elevation);
    sky = glm::mix(sky, rgb(238, 242, 248), cirrus);
    return glm::mix(sky, cloud, coverage);
}

// Direction through texel coordinates (s, t) in [0, 1] of a cube-map face, in OpenGL's face
// order (+X, -X, +Y, -Y, +Z, -Z) and orientation: t = 0 is the face's first row.
glm::vec3 cubeFaceDirection(int face, float s, float t)
{
    float sc = 2.0f * s - 1.0f, tc = 2.0f * t - 1.0f;
    switch (face) {
    case 0:
        return {1.0f, -tc, -sc};
    case 1:
        return {-1.0f, -tc, sc};
    case 2:
        return {sc, 1.0f, tc};
    case 3:
        return {sc, -1.0f, -tc};
    case 4:
        return {sc, -tc, 1.0f};
    default:
        return {-sc, -tc, -1.0f};
    }
}

} // namespace

void bakeSkybox(BakeOutput& out)
{
    const int size = 512;
    const char* faceNames[6] = {"right", "left", "top", "bottom", "front", "back"};
    for (int face = 0; face < 6; ++face) {
        Image image(size, size, false);
        // The first uploaded row is the image's first scan line, which is row 0 here.
        image.fill([&](int x, int y) {
            glm::vec3 d = cubeFaceDirection(face, (float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            return glm::vec4(skyColor(glm::normalize(d)), 1.0f);
        });
        out.saveImage(image, std::string("skybox/") + faceNames[face] + ".tga");
    }
}

} // namespace bake
