#include "resources/TextRenderer.h"

#include "core/Bindings.h"
#include "core/DrawChecks.h"
#include "core/GlLabel.h"
#include "resources/Shader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

namespace {

constexpr unsigned long loadedCharacterCount = 128;

// Pixels of a bitmap row that packs several to a byte, leftmost in the highest bits, as
// coverage levels from 0 to 2^bits - 1.
unsigned int packedLevel(const unsigned char* row, unsigned int x, unsigned int bits)
{
    const unsigned int bit = x * bits;
    const unsigned int shift = 8 - bits - bit % 8;
    return (row[bit / 8] >> shift) & ((1u << bits) - 1u);
}

void reportGlyphFailure(char character)
{
    std::cerr << "ERROR FREETYPE: Failed to load glyph for character '" << character << "'." << std::endl;
}

// A font for other scripts or for pictures maps most of ASCII to no glyph (a colour emoji font
// has the digits and hardly anything else), and the overlay then shows figures without words:
// counts the printable characters, space to tilde, with no glyph in the table, and says so once
// a letter is among them.
void reportMissingPrintableGlyphs(FT_Face face, const std::map<char, Glyph>& glyphs, const std::string& fontPath)
{
    constexpr int firstPrintable = ' ';
    constexpr int lastPrintable = '~';
    int missing = 0;
    bool letterMissing = false;
    for (int code = firstPrintable; code <= lastPrintable; ++code) {
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) != 0 && glyphs.count(static_cast<char>(code)) != 0)
            continue;
        ++missing;
        letterMissing = letterMissing || std::isalpha(code);
    }
    if (letterMissing)
        std::cerr << "ERROR FREETYPE: font '" << fontPath << "' has no glyph for " << missing << " of the "
                  << lastPrintable - firstPrintable + 1 << " printable ASCII characters." << std::endl;
}

// A font of bitmap strikes only has no glyphs at the text's pixel height: its strike nearest to
// that height is chosen. Returns the scale from the strike to the text's height, or nothing
// when no strike can be chosen.
std::optional<float> selectNearestStrike(FT_Face face)
{
    if (!FT_HAS_FIXED_SIZES(face) || face->num_fixed_sizes <= 0)
        return std::nullopt;
    const auto pixelHeight = [face](int strike) {
        return static_cast<float>(face->available_sizes[strike].y_ppem) / 64.0f;
    };
    int nearest = 0;
    for (int strike = 1; strike < face->num_fixed_sizes; ++strike)
        if (std::abs(pixelHeight(strike) - glyphPixelHeight) < std::abs(pixelHeight(nearest) - glyphPixelHeight))
            nearest = strike;
    if (FT_Select_Size(face, nearest) != 0 || pixelHeight(nearest) <= 0.0f)
        return std::nullopt;
    return glyphPixelHeight / pixelHeight(nearest);
}

// Coverage of width x rows pixels scaled to the nearest pixel of the scaled size.
std::vector<unsigned char> scaledCoverage(const std::vector<unsigned char>& coverage, glm::ivec2 size,
                                          glm::ivec2 scaledSize)
{
    std::vector<unsigned char> scaled(static_cast<size_t>(scaledSize.x) * static_cast<size_t>(scaledSize.y));
    for (int y = 0; y < scaledSize.y; ++y) {
        const int sourceY = std::min(size.y - 1, y * size.y / scaledSize.y);
        for (int x = 0; x < scaledSize.x; ++x) {
            const int sourceX = std::min(size.x - 1, x * size.x / scaledSize.x);
            scaled[static_cast<size_t>(y) * static_cast<size_t>(scaledSize.x) + static_cast<size_t>(x)] =
                coverage[static_cast<size_t>(sourceY) * static_cast<size_t>(size.x) + static_cast<size_t>(sourceX)];
        }
    }
    return scaled;
}

} // namespace

std::optional<std::vector<unsigned char>> glyphCoverage(const FT_Bitmap& bitmap)
{
    const unsigned int width = bitmap.width;
    const unsigned int rows = bitmap.rows;
    std::vector<unsigned char> coverage(static_cast<size_t>(width) * rows);
    // Blank glyphs (a space) may come in any mode, even none.
    if (coverage.empty())
        return coverage;

    unsigned int bitsPerPixel = 0;
    unsigned int levels = 0;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        bitsPerPixel = 1;
        levels = 2;
        break;
    case FT_PIXEL_MODE_GRAY2:
        bitsPerPixel = 2;
        levels = 4;
        break;
    case FT_PIXEL_MODE_GRAY4:
        bitsPerPixel = 4;
        levels = 16;
        break;
    case FT_PIXEL_MODE_GRAY:
        bitsPerPixel = 8;
        levels = bitmap.num_grays >= 2 ? bitmap.num_grays : 256;
        break;
    // Premultiplied colour: the alpha byte is the coverage.
    case FT_PIXEL_MODE_BGRA:
        bitsPerPixel = 32;
        levels = 256;
        break;
    default:
        return std::nullopt;
    }

    const size_t rowBytes = static_cast<size_t>(std::abs(bitmap.pitch));
    if (!bitmap.buffer || rowBytes * 8 < static_cast<size_t>(width) * bitsPerPixel)
        return std::nullopt;

    for (unsigned int y = 0; y < rows; ++y) {
        // A negative pitch stores the rows bottom first.
        const unsigned char* row = bitmap.buffer + rowBytes * (bitmap.pitch >= 0 ? y : rows - 1 - y);
        unsigned char* target = coverage.data() + static_cast<size_t>(width) * y;
        for (unsigned int x = 0; x < width; ++x) {
            unsigned int level = 0;
            if (bitsPerPixel == 32)
                level = row[x * 4 + 3];
            else if (bitsPerPixel == 8)
                level = row[x];
            else
                level = packedLevel(row, x, bitsPerPixel);
            target[x] = static_cast<unsigned char>(std::min(level, levels - 1) * 255u / (levels - 1));
        }
    }
    return coverage;
}

glm::mat4 textProjection(unsigned int layoutHeight, unsigned int width, unsigned int height, const TextBand& kept)
{
    // Layout pixels per window pixel: 1 unless the window is lower than the band.
    const float layoutPerPixel = std::max(1.0f, (kept.top - kept.bottom) / static_cast<float>(height));
    const float shownHeight = layoutPerPixel * static_cast<float>(height);
    const float top = std::max(kept.top, std::min(static_cast<float>(layoutHeight), kept.bottom + shownHeight));
    return glm::ortho(0.0f, layoutPerPixel * static_cast<float>(width), top - shownHeight, top, -1.0f, 1.0f);
}

GlyphQuad glyphQuad(const Glyph& glyph, float penX, float baselineY, float scale)
{
    const glm::vec2 size(glyph.size);
    const glm::vec2 bearing(glyph.bearing);
    const float left = penX + bearing.x * scale;
    const float bottom = baselineY - (size.y - bearing.y) * scale;
    const float right = left + size.x * scale;
    const float top = bottom + size.y * scale;
    // v runs downwards because the bitmaps are stored top row first.
    // clang-format off
    return GlyphQuad{
        {
            left, top, 0.0f, 0.0f,
            left, bottom, 0.0f, 1.0f,
            right, bottom, 1.0f, 1.0f,
            left, top, 0.0f, 0.0f,
            right, bottom, 1.0f, 1.0f,
            right, top, 1.0f, 0.0f,
        },
        // Whole pixels only: the 1/64 fraction is dropped before scaling.
        penX + static_cast<float>(glyph.advance >> 6) * scale,
    };
    // clang-format on
}

GlyphQuad widenedGlyphQuad(const Glyph& glyph, float penX, float baselineY, float scale, float margin)
{
    GlyphQuad quad = glyphQuad(glyph, penX, baselineY, scale);
    const glm::vec2 size = glm::vec2(glyph.size) * scale;
    // A glyph without a bitmap has nothing to spread.
    if (margin == 0.0f || size.x <= 0.0f || size.y <= 0.0f)
        return quad;
    const glm::vec2 marginInBitmap = margin / size;
    for (size_t at = 0; at < quad.vertices.size(); at += 4) {
        // u is 0 on the left edge and 1 on the right; v is 0 on the top edge and 1 at the bottom.
        const float outwardX = quad.vertices[at + 2] * 2.0f - 1.0f;
        const float downwardY = quad.vertices[at + 3] * 2.0f - 1.0f;
        quad.vertices[at] += outwardX * margin;
        quad.vertices[at + 1] -= downwardY * margin;
        quad.vertices[at + 2] += outwardX * marginInBitmap.x;
        quad.vertices[at + 3] += downwardY * marginInBitmap.y;
    }
    return quad;
}

TextRenderer::TextRenderer(const std::string& fontPath, unsigned int width, unsigned int height)
    : layoutHeight(height),
      keptBand{static_cast<float>(height), static_cast<float>(height)}
{
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    shader = new Shader("shaders/text.vert", "shaders/text.frag");

    glUseProgram(shader->programHandle);
    // The projection is the program's only set-up; a rebuilt program takes it again.
    shader->setUp([this] { applyProjection(); });
    followWindowSize(width, height);

    loadFont(fontPath);

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    labelGlObject(GL_VERTEX_ARRAY, vao, "text glyph quad");
    labelGlObject(GL_BUFFER, vbo, "text glyph quad");
    glBufferData(GL_ARRAY_BUFFER, sizeof(GlyphQuad::vertices), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

TextRenderer::~TextRenderer()
{
    delete shader;
    for (const auto& [code, glyph] : glyphs)
        glDeleteTextures(1, &glyph.texture);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

void TextRenderer::followWindowSize(unsigned int width, unsigned int height)
{
    // A window without pixels has no shape to keep; the next size with pixels sets it again.
    if (width == 0 || height == 0)
        return;
    windowSize = glm::uvec2(width, height);
    applyProjection();
}

void TextRenderer::keepInWindow(const TextBand& band)
{
    keptBand = band;
    applyProjection();
}

void TextRenderer::applyProjection()
{
    if (windowSize.y == 0)
        return;
    // Set without binding the program: this runs between frames, from the resize callback.
    glProgramUniformMatrix4fv(shader->programHandle, shader->getUniformLocation("projMat"), 1, GL_FALSE,
                              glm::value_ptr(textProjection(layoutHeight, windowSize.x, windowSize.y, keptBand)));
}

void TextRenderer::loadFont(const std::string& fontPath)
{
    // Glyph bitmap rows are tightly packed. The alignment stays 1 afterwards, also when the
    // font cannot be read; image uploads set their own and put this one back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        std::cerr << "ERROR FREETYPE: Could not init FreeType Library." << std::endl;
        return;
    }
    FT_Face face;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        std::cerr << "ERROR FREETYPE: Failed to load font '" << fontPath << "'." << std::endl;
        FT_Done_FreeType(library);
        return;
    }
    float strikeScale = 1.0f;
    if (FT_Set_Pixel_Sizes(face, 0, glyphPixelHeight) != 0)
        strikeScale = selectNearestStrike(face).value_or(1.0f);

    bool printableGlyphHasPixels = false;
    for (unsigned long code = 0; code < loadedCharacterCount; ++code) {
        const char character = static_cast<char>(code);
        // Colour fonts give their bitmaps only when asked; their alpha is the coverage.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_COLOR)) {
            reportGlyphFailure(character);
            continue;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Bitmap fonts hand out packed or padded rows; GL reads width x rows bytes.
        std::optional<std::vector<unsigned char>> coverage = glyphCoverage(bitmap);
        if (!coverage) {
            reportGlyphFailure(character);
            continue;
        }
        Glyph glyph;
        glyph.size = glm::ivec2(bitmap.width, bitmap.rows);
        glyph.bearing = glm::ivec2(face->glyph->bitmap_left, face->glyph->bitmap_top);
        glyph.advance = static_cast<unsigned int>(face->glyph->advance.x);
        if (strikeScale != 1.0f) {
            const glm::ivec2 scaledSize = glm::ivec2(glm::round(glm::vec2(glyph.size) * strikeScale));
            if (!coverage->empty())
                coverage = scaledCoverage(*coverage, glyph.size, scaledSize);
            glyph.size = coverage->empty() ? glm::ivec2(0) : scaledSize;
            glyph.bearing = glm::ivec2(glm::round(glm::vec2(glyph.bearing) * strikeScale));
            glyph.advance = static_cast<unsigned int>(std::lround(static_cast<float>(glyph.advance) * strikeScale));
        }
        if (std::isgraph(static_cast<unsigned char>(character)) &&
            std::any_of(coverage->begin(), coverage->end(), [](unsigned char level) { return level > 0; }))
            printableGlyphHasPixels = true;
        glGenTextures(1, &glyph.texture);
        glBindTexture(GL_TEXTURE_2D, glyph.texture);
        // Control characters have glyphs too; their labels give the code.
        labelGlObject(GL_TEXTURE, glyph.texture,
                      std::isprint(static_cast<unsigned char>(character)) ? std::string("glyph '") + character + "'"
                                                                          : "glyph " + std::to_string(code));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, glyph.size.x, glyph.size.y, 0, GL_RED, GL_UNSIGNED_BYTE,
                     coverage->data());
        // The text shader averages each pixel's whole footprint in the bitmap, which reaches
        // past the bitmap's edges: there the glyph is empty.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glyphs[character] = glyph;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // A font that opens but draws nothing (no outlines left, or no glyphs for these characters)
    // would leave the overlay blank without a word.
    if (!printableGlyphHasPixels)
        std::cerr << "ERROR FREETYPE: no printable character of font '" << fontPath << "' has pixels." << std::endl;
    reportMissingPrintableGlyphs(face, glyphs, fontPath);

    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void TextRenderer::renderText(const std::string& text, float x, float y, float scale, const glm::vec3& color)
{
    glUseProgram(shader->programHandle);
    shader->setVec3("textColor", color);
    drawGlyphs(text, x, y, scale, 0.0f);
}

void TextRenderer::renderTextShadow(const std::string& text, float x, float y, float scale, const glm::vec3& color,
                                    glm::vec2 offset, float reach, float opacity)
{
    glUseProgram(shader->programHandle);
    shader->setVec3("textColor", color);
    shader->setVec2("shadowSpread", glm::vec2(reach, opacity));
    drawGlyphs(text, x + offset.x, y + offset.y, scale, reach);
    // The ink that follows is drawn unspread.
    shader->setVec2("shadowSpread", glm::vec2(0.0f));
}

void TextRenderer::drawGlyphs(const std::string& text, float x, float y, float scale, float margin)
{
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindVertexArray(vao);

    for (const char character : text) {
        // A code outside the table gets an empty glyph: no visible quad, no pen movement.
        const Glyph& glyph = glyphs[character];
        const GlyphQuad quad = widenedGlyphQuad(glyph, x, y, scale, margin);
        glBindTexture(GL_TEXTURE_2D, glyph.texture);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad.vertices), quad.vertices.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        checkBeforeDraw();
        glDrawArrays(GL_TRIANGLES, 0, 6);
        x = quad.nextPenX;
    }

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}
