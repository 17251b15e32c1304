#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <array>
#include <map>
#include <string>

class Shader;

// One rasterised character. A character that was never loaded reads as all zeros.
struct Glyph {
    GLuint texture = 0;        // GL_RED coverage bitmap, top row first
    glm::ivec2 size;           // bitmap width and height, pixels
    glm::ivec2 bearing;        // from the pen on the baseline to the bitmap's left and top edge
    unsigned int advance = 0;  // pen advance in 1/64 pixel
};

// Where one glyph lands on the pen line: two triangles of (x, y, u, v) in window pixels and
// the pen position after the glyph.
struct GlyphQuad {
    std::array<float, 24> vertices;
    float nextPenX;
};

GlyphQuad glyphQuad(const Glyph& glyph, float penX, float baselineY, float scale);

// Draws single lines of text in window pixels (origin at the lower left) with glyphs
// rasterised once from a font file. A font that cannot be read leaves the table empty and
// every text then draws nothing.
class TextRenderer {
public:
    TextRenderer(const std::string& fontPath, unsigned int width, unsigned int height);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Expects blending on and depth testing off; changes neither.
    void renderText(const std::string& text, float x, float y, float scale, const glm::vec3& color);

    Shader* shader = nullptr;
    GLuint vao = 0;
    GLuint vbo = 0;
    std::map<char, Glyph> glyphs;

private:
    void loadFont(const std::string& fontPath);
};
