#pragma once

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <glm/glm.hpp>

namespace bake {

// An image being authored: colours are sRGB-encoded values in [0, 1] (what an artist would
// pick), alpha is linear. Row 0 is the bottom row, which is both FreeImage's first scan line
// and the row OpenGL places at texture coordinate v = 0, so texel (x, y) covers
// u = (x + 0.5) / width, v = (y + 0.5) / height.
class Image {
public:
    Image(int width, int height, bool withAlpha);

    glm::vec4 texel(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
    void setTexel(int x, int y, glm::vec4 value) { pixels[size_t(y) * size_t(w) + size_t(x)] = value; }
    // Bilinear lookup at texture coordinates uv, repeating the image outside [0, 1).
    glm::vec4 sampleRepeating(glm::vec2 uv) const;

    // Sets every texel to shade(x, y). Rows are shared out between threads; each texel depends
    // only on its coordinates, so the result does not depend on the scheduling.
    template <class Shader>
    void fill(Shader shade);

    // Writes the image with FreeImage, as PNG or TGA by the file extension: 24-bit RGB, or 32-bit
    // RGBA when the image has alpha. Throws on failure.
    void save(const std::string& path) const;

private:
    int w, h;
    bool alpha;
    std::vector<glm::vec4> pixels;
};

// Runs body(row) for every row in [0, rowCount) on all cores.
template <class Body>
void forEachRowInParallel(int rowCount, Body body)
{
    unsigned threadCount = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::atomic<int> nextRow{0};
    auto worker = [&] {
        for (int row = nextRow++; row < rowCount; row = nextRow++)
            body(row);
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < threadCount; ++i)
        threads.emplace_back(worker);
    worker();
    for (auto& thread : threads)
        thread.join();
}

template <class Shader>
void Image::fill(Shader shade)
{
    forEachRowInParallel(h, [&](int y) {
        for (int x = 0; x < w; ++x)
            setTexel(x, y, shade(x, y));
    });
}

// An sRGB colour given as 0..255 components.
inline glm::vec3 rgb(int r, int g, int b)
{
    return glm::vec3(r, g, b) / 255.0f;
}

// Smooth ramp from 0 at edge0 to 1 at edge1; edge0 may be greater than edge1 for a falling ramp.
inline float ramp(float edge0, float edge1, float x)
{
    float t = glm::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace bake
