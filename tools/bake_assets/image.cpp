/*
 * Stores colours as floats while an image is being authored and turns them into bytes only when it
 * is saved. Lookups wrap around the edges so a tile can cover any area, and saving throws on an
 * unknown extension, a failed allocation or a failed write.
 */
#include "image.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include <FreeImage.h>

namespace bake {

// Every texel starts opaque black. Widening to size_t before multiplying keeps large dimensions
// from overflowing int.
Image::Image(int width, int height, bool withAlpha)
    : w(width),
      h(height),
      alpha(withAlpha),
      pixels(size_t(width) * size_t(height), glm::vec4(0, 0, 0, 1))
{
}

glm::vec4 Image::sampleRepeating(glm::vec2 uv) const
{
    // Texel centres lie at half-integers, so the shift makes whole numbers fall on centres: with w
    // = 4, u = 0.125 gives t.x = 0 and column 0 comes back unblended in x.
    glm::vec2 t = uv * glm::vec2(float(w), float(h)) - 0.5f;
    glm::vec2 cell = glm::floor(t);
    glm::vec2 f = t - cell;
    // The % operator keeps the dividend's sign, hence the second step: i = -1 with n = 4 gives -1,
    // then 3.
    auto wrapped = [](int i, int n) { return ((i % n) + n) % n; };
    int x0 = wrapped(int(cell.x), w), x1 = wrapped(int(cell.x) + 1, w);
    int y0 = wrapped(int(cell.y), h), y1 = wrapped(int(cell.y) + 1, h);
    glm::vec4 bottom = glm::mix(texel(x0, y0), texel(x1, y0), f.x);
    glm::vec4 top = glm::mix(texel(x0, y1), texel(x1, y1), f.x);
    return glm::mix(bottom, top, f.y);
}

namespace {

BYTE toByte(float value)
{
    // Clamping comes first because a value outside 0..255 would wrap in the cast to BYTE.
    return BYTE(std::lround(glm::clamp(value, 0.0f, 1.0f) * 255.0f));
}

FREE_IMAGE_FORMAT formatFor(const std::string& path)
{
    auto endsWith = [&](const char* suffix) {
        std::string s(suffix);
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    // The comparison is case-sensitive, so ".PNG" ends in the exception below.
    if (endsWith(".png"))
        return FIF_PNG;
    if (endsWith(".tga"))
        return FIF_TARGA;
    throw std::runtime_error("cannot tell the image format of '" + path + "' (expected .png or .tga)");
}

} // namespace

void Image::save(const std::string& path) const
{
    FREE_IMAGE_FORMAT format = formatFor(path);
    const int bytesPerPixel = alpha ? 4 : 3;
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bitmap(
        FreeImage_Allocate(w, h, bytesPerPixel * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK),
        &FreeImage_Unload);
    if (!bitmap)
        throw std::runtime_error("FreeImage could not allocate a " + std::to_string(w) + "x" + std::to_string(h) +
                                 " image for '" + path + "'");
    for (int y = 0; y < h; ++y) {
        // FreeImage pads scan lines to 32-bit boundaries, so each row's start is asked for instead
        // of computed from the width.
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
        for (int x = 0; x < w; ++x) {
            glm::vec4 c = texel(x, y);
            BYTE* px = line + static_cast<ptrdiff_t>(x) * bytesPerPixel;
            // The FI_RGBA_ indices follow the platform's channel order, which is blue first on
            // little-endian machines.
            px[FI_RGBA_RED] = toByte(c.r);
            px[FI_RGBA_GREEN] = toByte(c.g);
            px[FI_RGBA_BLUE] = toByte(c.b);
            if (alpha)
                px[FI_RGBA_ALPHA] = toByte(c.a);
        }
    }
    // Fast zlib level: the textures are noisy, so harder compression buys little and costs seconds.
    int flags = format == FIF_PNG ? PNG_Z_BEST_SPEED : TARGA_DEFAULT;
    if (!FreeImage_Save(format, bitmap.get(), path.c_str(), flags))
        throw std::runtime_error("FreeImage could not write '" + path + "'");
}

} // namespace bake
