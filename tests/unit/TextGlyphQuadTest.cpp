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
        102.0f, 75.0f, 0.0f, 0.0f,
        102.0f, 45.0f, 0.0f, 1.0f,
        122.0f, 45.0f, 1.0f, 1.0f,
        102.0f, 75.0f, 0.0f, 0.0f,
        122.0f, 45.0f, 1.0f, 1.0f,
        122.0f, 75.0f, 1.0f, 0.0f,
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

}
