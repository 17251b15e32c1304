#pragma once

#include <glm/glm.hpp>

#include <vector>

// A box in the world, min to max on each axis; empty when min exceeds max on an axis.
struct WorldBox {
    glm::vec3 min{1.0f};
    glm::vec3 max{-1.0f};

    bool empty() const { return glm::any(glm::greaterThan(min, max)); }
    void include(const glm::vec3& point);
    void include(const WorldBox& box);
};

// A rectangle of a square image's texels: lower left corner and size; no texel when either
// size is 0.
struct TexelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The whole of a square image of that many texels a side.
TexelRect wholeImage(int size);

// The shadow-map texels a lookup can reach from a surface seen in the frame. A receiver lies
// inside the box around the models and inside one of the volumes the frame's scene images
// render (each given by its view-projection), so its place in the light's view lies in the
// light's view of where the two overlap. Around that, `margin` texels more for the reach of
// the lookups and of the blur that feeds them. Empty when no volume meets the box.
TexelRect shadowTexelsReached(const glm::mat4& lightViewProjection, const std::vector<glm::mat4>& viewVolumes,
                              const WorldBox& models, int mapSize, int margin);
