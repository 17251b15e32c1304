/*
 * Samples a height function once on a square grid and answers later queries by blending the stored
 * values; separately, turns control points into a smooth curve. Both constructors do the costly
 * work and the queries only read the result. Heights are filled first, normals are derived from
 * them, and `height` and `normal` share one bilinear lookup. The curve keeps one slope per knot,
 * fitted once and then evaluated piece by piece.
 */
#include "terrain.h"

#include <cmath>
#include <stdexcept>

namespace bake {

HeightField::HeightField(int cells, float halfExtent, const std::function<float(glm::vec2 xz)>& heightAt)
    : cellCount(cells),
      extent(halfExtent),
      spacing(2.0f * halfExtent / float(cells))
{
    const int side = cells + 1;
    heights.resize(size_t(side) * size_t(side));
    normals.resize(heights.size());
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            heights[index(i, j)] = heightAt(gridPoint(i, j));
    // Needs a second pass, since each normal reads neighbours on both sides. At the border the
    // missing neighbour is replaced by the point itself, so the difference spans one cell instead
    // of two and the divisor shrinks with it.
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            int left = std::max(i - 1, 0), right = std::min(i + 1, cells);
            int back = std::max(j - 1, 0), front = std::min(j + 1, cells);
            float dx = (heights[index(right, j)] - heights[index(left, j)]) / (float(right - left) * spacing);
            float dz = (heights[index(i, front)] - heights[index(i, back)]) / (float(front - back) * spacing);
            normals[index(i, j)] = glm::normalize(glm::vec3(-dx, 1.0f, -dz));
        }
    }
}

glm::vec2 HeightField::gridPoint(int i, int j) const
{
    // Index arithmetic rather than accumulated steps: the centre lands exactly on 0.
    return glm::vec2(float(2 * i - cellCount), float(2 * j - cellCount)) * (extent / float(cellCount));
}

template <class T>
T HeightField::bilinear(const std::vector<T>& values, glm::vec2 xz) const
{
    // Positions outside the field take the value at its edge. The small margin keeps i + 1 on the
    // grid: with 4 cells, g stops at 3.9999, so i is 3 and i + 1 is the last column, 4.
    glm::vec2 g = glm::clamp((xz + extent) / spacing, glm::vec2(0.0f), glm::vec2(float(cellCount) - 1e-4f));
    int i = int(g.x), j = int(g.y);
    glm::vec2 f = g - glm::vec2(float(i), float(j));
    T bottom = values[index(i, j)] * (1.0f - f.x) + values[index(i + 1, j)] * f.x;
    T top = values[index(i, j + 1)] * (1.0f - f.x) + values[index(i + 1, j + 1)] * f.x;
    return bottom * (1.0f - f.y) + top * f.y;
}

float HeightField::height(glm::vec2 xz) const
{
    return bilinear(heights, xz);
}

glm::vec3 HeightField::normal(glm::vec2 xz) const
{
    // A blend of differing unit vectors is shorter than 1.
    return glm::normalize(bilinear(normals, xz));
}

MonotoneCurve::MonotoneCurve(std::vector<glm::vec2> points) : knots(std::move(points))
{
    const size_t n = knots.size();
    if (n < 2)
        throw std::logic_error("a curve needs two points");
    std::vector<float> secant(n - 1);
    for (size_t k = 0; k + 1 < n; ++k) {
        if (knots[k + 1].x <= knots[k].x)
            throw std::logic_error("curve points must have increasing x");
        secant[k] = (knots[k + 1].y - knots[k].y) / (knots[k + 1].x - knots[k].x);
    }
    slopes.resize(n);
    slopes[0] = secant[0];
    slopes[n - 1] = secant[n - 2];
    // A knot where the direction turns gets a level tangent, so the curve peaks exactly there:
    // secants 1 and -2 give 0, while 1 and 3 give 2.
    for (size_t k = 1; k + 1 < n; ++k)
        slopes[k] = secant[k - 1] * secant[k] <= 0.0f ? 0.0f : (secant[k - 1] + secant[k]) * 0.5f;
    // Fritsch-Carlson limit: keeps each piece monotone.
    for (size_t k = 0; k + 1 < n; ++k) {
        // A level piece must stay level, and the division below needs a nonzero secant.
        if (secant[k] == 0.0f) {
            slopes[k] = slopes[k + 1] = 0.0f;
            continue;
        }
        float a = slopes[k] / secant[k], b = slopes[k + 1] / secant[k];
        float length = std::sqrt(a * a + b * b);
        // Scaling both slopes by one factor keeps their ratio: a = b = 3 has length 4.24, so each
        // becomes about 2.12.
        if (length > 3.0f) {
            slopes[k] = 3.0f * a / length * secant[k];
            slopes[k + 1] = 3.0f * b / length * secant[k];
        }
    }
}

float MonotoneCurve::operator()(float x) const
{
    // With both ends answered here, the search below is sure to stop at a valid piece.
    if (x <= knots.front().x)
        return knots.front().y;
    if (x >= knots.back().x)
        return knots.back().y;
    size_t k = 0;
    while (x > knots[k + 1].x)
        ++k;
    float width = knots[k + 1].x - knots[k].x;
    float t = (x - knots[k].x) / width, t2 = t * t, t3 = t2 * t;
    // Slopes are per unit of x but t runs from 0 to 1, hence the factor `width`.
    return (2 * t3 - 3 * t2 + 1) * knots[k].y + (t3 - 2 * t2 + t) * width * slopes[k] +
           (-2 * t3 + 3 * t2) * knots[k + 1].y + (t3 - t2) * width * slopes[k + 1];
}

} // namespace bake
