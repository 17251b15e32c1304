#pragma once

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <glm/glm.hpp>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Shader;

// One rasterised character. A character that was never loaded reads as all zeros.
struct Glyph {
    GLuint texture = 0;       // GL_RED coverage bitmap, top row first
    glm::ivec2 size;          // bitmap width and height, pixels
    glm::ivec2 bearing;       // from the pen on the baseline to the bitmap's left and top edge
    unsigned int advance = 0; // pen advance in 1/64 pixel
};

// Where one glyph lands on the pen line: two triangles of (x, y, u, v) in window pixels and
// the pen position after the glyph.
struct GlyphQuad {
    std::array<float, 24> vertices;
    float nextPenX;
};

GlyphQuad glyphQuad(const Glyph& glyph, float penX, float baselineY, float scale);

// The bitmap as 8-bit coverage (0 to 255), top row first, width bytes a row, whatever its pixel
// mode and pitch (negative pitches store the bottom row first). Nothing for modes that carry
// no single coverage value (LCD strips) or that this code does not know.
std::optional<std::vector<unsigned char>> glyphCoverage(const FT_Bitmap& bitmap);

// Maps the text renderer's pixel coordinates to clip space for a window of the given size. The
// coordinates are those of a window layoutHeight pixels high, origin at its lower left; a
// window of another size keeps the text's shape and its distance from the top-left corner.
glm::mat4 textProjection(unsigned int layoutHeight, unsigned int width, unsigned int height);

// Draws single lines of text in window pixels (origin at the lower left) with glyphs
// rasterised once from a font file. A font that cannot be read leaves the table empty and
// every text then draws nothing.
class TextRenderer {
public:
    TextRenderer(const std::string& fontPath, unsigned int width, unsigned int height);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Follows a new window size (see textProjection); a size without pixels is ignored.
    void followWindowSize(unsigned int width, unsigned int height);

    // Expects blending on and depth testing off; changes neither.
    void renderText(const std::string& text, float x, float y, float scale, const glm::vec3& color);

    Shader* shader = nullptr;
    GLuint vao = 0;
    GLuint vbo = 0;
    std::map<char, Glyph> glyphs;

private:
    unsigned int layoutHeight;
    void loadFont(const std::string& fontPath);
};
