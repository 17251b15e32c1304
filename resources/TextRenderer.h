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

// Height of the rasterised glyphs, pixels: text at scale s stands about s times this high.
constexpr unsigned int glyphPixelHeight = 48;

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

// The same quad grown by `margin` pixels on every side, its texture coordinates running on
// past 0 and 1 at the bitmap's own rate, so that a shader can spread the ink beyond it.
GlyphQuad widenedGlyphQuad(const Glyph& glyph, float penX, float baselineY, float scale, float margin);

// The bitmap as 8-bit coverage (0 to 255), top row first, width bytes a row, whatever its pixel
// mode and pitch (negative pitches store the bottom row first). Nothing for modes that carry
// no single coverage value (LCD strips) or that this code does not know.
std::optional<std::vector<unsigned char>> glyphCoverage(const FT_Bitmap& bitmap);

// A band of layout heights, from bottom to top, that has to stay inside the window.
struct TextBand {
    float bottom;
    float top;
};

// Maps the text renderer's pixel coordinates to clip space for a window of the given size. The
// coordinates are those of a window layoutHeight pixels high, origin at its lower left; a
// window of another size keeps the text's shape and its distance from the top-left corner as
// long as the kept band stays inside. A lower window moves the layout down until the band's
// bottom is in; one lower than the band shrinks the layout to fit it.
glm::mat4 textProjection(unsigned int layoutHeight, unsigned int width, unsigned int height, const TextBand& kept);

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
    // Keeps the band of layout heights inside every window from now on (none at first).
    void keepInWindow(const TextBand& band);

    // Expects blending on and depth testing off; changes neither.
    void renderText(const std::string& text, float x, float y, float scale, const glm::vec3& color);
    // The soft shadow of a text drawn with the same place and scale: the ink spread by `reach`
    // pixels all round and moved by `offset` pixels, in the colour at the given opacity. Drawn
    // for a whole line before its ink, it never covers a neighbouring glyph's ink.
    void renderTextShadow(const std::string& text, float x, float y, float scale, const glm::vec3& color,
                          glm::vec2 offset, float reach, float opacity);

    Shader* shader = nullptr;
    GLuint vao = 0;
    GLuint vbo = 0;
    std::map<char, Glyph> glyphs;

private:
    unsigned int layoutHeight;
    TextBand keptBand;
    glm::uvec2 windowSize{0};
    void loadFont(const std::string& fontPath);
    void applyProjection();
    // Draws each glyph's quad, widened by the margin, with the program's colour as it is set.
    void drawGlyphs(const std::string& text, float x, float y, float scale, float margin);
};
