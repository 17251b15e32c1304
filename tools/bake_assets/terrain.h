#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace bake {

// Heights sampled on a square grid over [-halfExtent, halfExtent]^2 of the xz plane, with
// normals from the height differences. Between grid points it answers with the same bilinear
// blend the rendered mesh shows, so anything placed or painted from it matches the geometry.
class HeightField {
public:
    HeightField(int cells, float halfExtent, const std::function<float(glm::vec2 xz)>& heightAt);

    glm::vec2 gridPoint(int i, int j) const;
    float vertexHeight(int i, int j) const { return heights[index(i, j)]; }
    glm::vec3 vertexNormal(int i, int j) const { return normals[index(i, j)]; }

    float height(glm::vec2 xz) const;
    glm::vec3 normal(glm::vec2 xz) const;

private:
    size_t index(int i, int j) const { return size_t(j) * size_t(cellCount + 1) + size_t(i); }
    template <class T>
    T bilinear(const std::vector<T>& values, glm::vec2 xz) const;

    int cellCount;
    float extent;
    float spacing;
    std::vector<float> heights;
    std::vector<glm::vec3> normals;
};

// A smooth curve through (x, y) control points with increasing x that never overshoots between
// them (monotone cubic Hermite); constant beyond the first and last point.
class MonotoneCurve {
public:
    explicit MonotoneCurve(std::vector<glm::vec2> points);
    float operator()(float x) const;

private:
    std::vector<glm::vec2> knots;
    std::vector<float> slopes;
};

} // namespace bake
