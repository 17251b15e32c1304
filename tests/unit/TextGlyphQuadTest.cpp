#include "resources/TextRenderer.h"

#include <gtest/gtest.h>

namespace {

// 20 x 30 bitmap reaching 5 pixels below the baseline; advance 24 and 40/64 pixels.
Glyph descendingGlyph()
{
    Glyph glyph;
    glyph.texture = 7;
    glyph.size = glm::ivec2(20, 30);
    glyph.bearing = glm::ivec2(2, 25);
    glyph.advance = (24u << 6) + 40u;
    return glyph;
}

TEST(TextGlyphQuad, PlacesTheBitmapByItsBearingAndAdvancesWholePixels)
{
    const GlyphQuad quad = glyphQuad(descendingGlyph(), 100.0f, 50.0f, 1.0f);
    const std::array<float, 24> expected = {
        102.0f, 75.0f, 0.0f, 0.0f, 102.0f, 45.0f, 0.0f, 1.0f, 122.0f, 45.0f, 1.0f, 1.0f,
        102.0f, 75.0f, 0.0f, 0.0f, 122.0f, 45.0f, 1.0f, 1.0f, 122.0f, 75.0f, 1.0f, 0.0f,
    };
    EXPECT_EQ(quad.vertices, expected);
    EXPECT_EQ(quad.nextPenX, 124.0f);
}

TEST(TextGlyphQuad, HalfScaleHalvesTheQuadAndTheAdvance)
{
    const float penX = 100.0f;
    const float baseline = 50.0f;
    const GlyphQuad full = glyphQuad(descendingGlyph(), penX, baseline, 1.0f);
    const GlyphQuad half = glyphQuad(descendingGlyph(), penX, baseline, 0.5f);
    for (size_t vertex = 0; vertex < 6; ++vertex) {
        SCOPED_TRACE(vertex);
        const size_t at = 4 * vertex;
        EXPECT_FLOAT_EQ(half.vertices[at] - penX, 0.5f * (full.vertices[at] - penX));
        EXPECT_FLOAT_EQ(half.vertices[at + 1] - baseline, 0.5f * (full.vertices[at + 1] - baseline));
        EXPECT_EQ(half.vertices[at + 2], full.vertices[at + 2]);
        EXPECT_EQ(half.vertices[at + 3], full.vertices[at + 3]);
    }
    EXPECT_FLOAT_EQ(half.nextPenX - penX, 0.5f * (full.nextPenX - penX));
}

// A space and a character missing from the table both have no bitmap: the quad collapses
// onto the pen, which moves by the advance alone.
TEST(TextGlyphQuad, GlyphWithoutBitmapHasNoAreaAndMovesThePenByItsAdvance)
{
    Glyph space;
    space.advance = 15u << 6;
    const struct {
        const char* name;
        Glyph glyph;
        float expectedPenX;
    } cases[] = {
        {"space", space, 45.0f},
        {"missing", Glyph{}, 30.0f},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const GlyphQuad quad = glyphQuad(testCase.glyph, 30.0f, 12.0f, 1.0f);
        for (size_t at = 0; at < quad.vertices.size(); at += 4) {
            EXPECT_EQ(quad.vertices[at], 30.0f);
            EXPECT_EQ(quad.vertices[at + 1], 12.0f);
        }
        EXPECT_EQ(quad.nextPenX, testCase.expectedPenX);
    }
}

// Window pixels from the top-left corner of a layout point under a projection.
glm::vec2 fromTopLeft(const glm::mat4& projection, glm::ivec2 window, glm::vec2 point)
{
    const glm::vec4 clip = projection * glm::vec4(point, 0.0f, 1.0f);
    return glm::vec2((clip.x + 1.0f) * 0.5f * window.x, (1.0f - clip.y) * 0.5f * window.y);
}

// The overlay's pixel coordinates are those of the start-up window, origin at its lower left.
// In any later window tall enough for the kept band a point keeps its distance from the
// top-left corner and a pixel stays a pixel, so text neither stretches nor wanders.
TEST(TextGlyphQuad, ProjectionKeepsTextShapeAndPlaceFromTheTopLeft)
{
    const unsigned int layoutHeight = 900;
    const TextBand band{140.0f, 540.0f};
    const glm::vec2 textPoint(25.0f, 440.0f); // 460 pixels below the top of the start-up window
    const glm::ivec2 windows[] = {{1440, 900}, {800, 900}, {800, 760}, {2000, 1200}, {300, 1000}};
    for (const glm::ivec2& window : windows) {
        SCOPED_TRACE(testing::Message() << window.x << " x " << window.y);
        const glm::mat4 projection = textProjection(layoutHeight, window.x, window.y, band);
        const glm::vec2 place = fromTopLeft(projection, window, textPoint);
        EXPECT_NEAR(place.x, 25.0f, 1e-3f);
        EXPECT_NEAR(place.y, 460.0f, 1e-3f);
        const glm::vec2 across = fromTopLeft(projection, window, textPoint + glm::vec2(10.0f, 0.0f)) - place;
        const glm::vec2 up = fromTopLeft(projection, window, textPoint + glm::vec2(0.0f, 10.0f)) - place;
        EXPECT_NEAR(across.x, 10.0f, 1e-3f);
        EXPECT_NEAR(up.y, -10.0f, 1e-3f);
    }
}

// A window too low for the band at its place moves the layout down, and one lower than the
// band shrinks it, keeping its shape: the whole band shows, at any start-up height.
TEST(TextGlyphQuad, ProjectionKeepsTheBandInsideLowWindows)
{
    const TextBand band{140.0f, 540.0f};
    const struct {
        unsigned int layoutHeight;
        glm::ivec2 window;
        float expectedPixelsPerUnit;
    } cases[] = {
        {900, {800, 600}, 1.0f}, {900, {640, 400}, 1.0f}, {400, {640, 400}, 1.0f},
        {900, {320, 200}, 0.5f}, {200, {320, 200}, 0.5f}, {900, {1440, 100}, 0.25f},
    };
    for (const auto& testCase : cases) {
        const glm::ivec2 window = testCase.window;
        SCOPED_TRACE(testing::Message() << "layout " << testCase.layoutHeight << ", " << window.x << " x " << window.y);
        const glm::mat4 projection = textProjection(testCase.layoutHeight, window.x, window.y, band);
        const glm::vec2 bottom = fromTopLeft(projection, window, glm::vec2(0.0f, band.bottom));
        const glm::vec2 top = fromTopLeft(projection, window, glm::vec2(0.0f, band.top));
        EXPECT_GE(top.y, -1e-3f);
        EXPECT_LE(bottom.y, window.y + 1e-3f);
        EXPECT_NEAR(bottom.y - top.y, (band.top - band.bottom) * testCase.expectedPixelsPerUnit, 1e-2f);
        const glm::vec2 across = fromTopLeft(projection, window, glm::vec2(10.0f, 0.0f)) -
                                 fromTopLeft(projection, window, glm::vec2(0.0f, 0.0f));
        EXPECT_NEAR(across.x, 10.0f * testCase.expectedPixelsPerUnit, 1e-3f);
    }
}

} // namespace
