#include "resources/TextRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A bitmap as FreeType hands it out, over bytes this test owns.
FT_Bitmap bitmapOf(std::vector<unsigned char>& bytes, unsigned char mode, unsigned int width, unsigned int rows,
                   int pitch, unsigned short grays = 0)
{
    FT_Bitmap bitmap{};
    bitmap.pixel_mode = mode;
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = pitch;
    bitmap.num_grays = grays;
    // A negative pitch keeps the rows bottom first from the start of the buffer.
    bitmap.buffer = bytes.data();
    return bitmap;
}

// Every pixel mode a font may produce becomes width x rows coverage bytes, top row first,
// whatever the row padding; only the padding's bytes are never read into the result.
TEST(GlyphCoverage, EveryGreyOrMaskModeBecomesEightBitCoverageTopRowFirst)
{
    struct Case {
        const char* name;
        unsigned char mode;
        unsigned int width;
        int pitch;
        unsigned short grays;
        std::vector<unsigned char> bytes; // two rows
        std::vector<unsigned char> expected;
    };
    const std::vector<Case> cases = {
        {"8-bit grey, padded rows",
         FT_PIXEL_MODE_GRAY,
         3,
         4,
         256,
         {10, 20, 30, 99, 40, 50, 60, 99},
         {10, 20, 30, 40, 50, 60}},
        {"8-bit grey, bottom row first",
         FT_PIXEL_MODE_GRAY,
         3,
         -4,
         256,
         {40, 50, 60, 99, 10, 20, 30, 99},
         {10, 20, 30, 40, 50, 60}},
        {"monochrome, ten pixels in a 4-byte row",
         FT_PIXEL_MODE_MONO,
         10,
         4,
         1,
         {0b10100000, 0b01000000, 0xff, 0xff, 0b01111111, 0b11000000, 0xff, 0xff},
         {255, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"monochrome, bottom row first",
         FT_PIXEL_MODE_MONO,
         3,
         -1,
         1,
         {0b01100000, 0b10000000},
         {255, 0, 0, 0, 255, 255}},
        {"2-bit grey",
         FT_PIXEL_MODE_GRAY2,
         5,
         2,
         4,
         {0b00011011, 0b11000000, 0b11100100, 0b00000000},
         {0, 85, 170, 255, 255, 255, 170, 85, 0, 0}},
        {"4-bit grey", FT_PIXEL_MODE_GRAY4, 3, 2, 16, {0x0f, 0x80, 0x1e, 0x00}, {0, 255, 136, 17, 238, 0}},
        {"premultiplied colour: the alpha counts",
         FT_PIXEL_MODE_BGRA,
         2,
         8,
         0,
         {9, 9, 9, 200, 0, 0, 0, 0, 1, 2, 3, 255, 5, 5, 5, 64},
         {200, 0, 255, 64}},
        {"grey with 16 levels in bytes", FT_PIXEL_MODE_GRAY, 2, 2, 16, {15, 0, 5, 20}, {255, 0, 85, 255}},
    };
    for (Case testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const FT_Bitmap bitmap =
            bitmapOf(testCase.bytes, testCase.mode, testCase.width, 2, testCase.pitch, testCase.grays);
        const std::optional<std::vector<unsigned char>> coverage = glyphCoverage(bitmap);
        ASSERT_TRUE(coverage.has_value());
        EXPECT_EQ(*coverage, testCase.expected);
    }
}

// Colour strips and rows too short for their width carry no coverage the text can use.
TEST(GlyphCoverage, ModesWithoutOneCoverageValueAndShortRowsAreRefused)
{
    std::vector<unsigned char> bytes(64, 255);
    EXPECT_FALSE(glyphCoverage(bitmapOf(bytes, FT_PIXEL_MODE_LCD, 6, 2, 8)).has_value());
    EXPECT_FALSE(glyphCoverage(bitmapOf(bytes, FT_PIXEL_MODE_LCD_V, 2, 6, 2)).has_value());
    EXPECT_FALSE(glyphCoverage(bitmapOf(bytes, FT_PIXEL_MODE_GRAY, 9, 2, 8)).has_value());
    EXPECT_FALSE(glyphCoverage(bitmapOf(bytes, FT_PIXEL_MODE_MONO, 17, 2, -2)).has_value());
    // A blank glyph (a space) has no pixels in any mode.
    const std::optional<std::vector<unsigned char>> blank = glyphCoverage(bitmapOf(bytes, FT_PIXEL_MODE_NONE, 0, 0, 0));
    ASSERT_TRUE(blank.has_value());
    EXPECT_TRUE(blank->empty());
}

} // namespace
