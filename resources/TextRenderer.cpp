#include "resources/TextRenderer.h"

#include "resources/DrawChecks.h"
#include "resources/Shader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <iostream>

namespace {

constexpr FT_UInt glyphPixelHeight = 48;
constexpr unsigned long loadedCharacterCount = 128;

}

GlyphQuad glyphQuad(const Glyph& glyph, float penX, float baselineY, float scale)
{
    const float left = penX + glyph.bearing.x * scale;
    const float bottom = baselineY - (glyph.size.y - glyph.bearing.y) * scale;
    const float right = left + glyph.size.x * scale;
    const float top = bottom + glyph.size.y * scale;
    // v runs downwards because the bitmaps are stored top row first.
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
}

TextRenderer::TextRenderer(const std::string& fontPath, unsigned int width, unsigned int height)
{
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    shader = new Shader("shaders/text.vert", "shaders/text.frag");

    // Set once: text keeps the pixel layout of this size when the window changes.
    const glm::mat4 projection =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    glUseProgram(shader->programHandle);
    glUniformMatrix4fv(shader->getUniformLocation("projMat"), 1, GL_FALSE, glm::value_ptr(projection));

    loadFont(fontPath);

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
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

void TextRenderer::loadFont(const std::string& fontPath)
{
    // Glyph bitmap rows are tightly packed. Texture uploads after start-up rely on this
    // alignment too, so it is set even when the font cannot be read.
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
    FT_Set_Pixel_Sizes(face, 0, glyphPixelHeight);

    for (unsigned long code = 0; code < loadedCharacterCount; ++code) {
        const char character = static_cast<char>(code);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER)) {
            std::cerr << "ERROR FREETYPE: Failed to load glyph for character '" << character << "'." << std::endl;
            continue;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        Glyph glyph;
        glGenTextures(1, &glyph.texture);
        glBindTexture(GL_TEXTURE_2D, glyph.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, bitmap.width, bitmap.rows, 0, GL_RED, GL_UNSIGNED_BYTE,
                     bitmap.buffer);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glyph.size = glm::ivec2(bitmap.width, bitmap.rows);
        glyph.bearing = glm::ivec2(face->glyph->bitmap_left, face->glyph->bitmap_top);
        glyph.advance = static_cast<unsigned int>(face->glyph->advance.x);
        glyphs[character] = glyph;
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void TextRenderer::renderText(const std::string& text, float x, float y, float scale, const glm::vec3& color)
{
    glUseProgram(shader->programHandle);
    glUniform3f(shader->getUniformLocation("textColor"), color.r, color.g, color.b);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);

    for (const char character : text) {
        // A code outside the table gets an empty glyph: no visible quad, no pen movement.
        const Glyph& glyph = glyphs[character];
        const GlyphQuad quad = glyphQuad(glyph, x, y, scale);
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
