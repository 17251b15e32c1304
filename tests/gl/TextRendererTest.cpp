#include "resources/TextRenderer.h"

#include "TextCanvas.h"
#include "resources/Shader.h"
#include "support/GlContext.h"
#include "support/RowNames.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char* const fontPath = "data/fonts/cliff.ttf";
const int canvasWidth = 400;
const int canvasHeight = 100;

// One renderer for the suite, its projection matching the canvas pixel for pixel.
class TextRendererTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sharedGlWindow();
        renderer = new TextRenderer(fontPath, canvasWidth, canvasHeight);
    }

    static void TearDownTestSuite()
    {
        delete renderer;
        renderer = nullptr;
    }

    void SetUp() override
    {
        // The state the overlay sets around its text.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        takeGlError();
    }

    TextImage draw(const std::string& text, float x, float y, float scale, const glm::vec3& color)
    {
        TextCanvas canvas(canvasWidth, canvasHeight);
        renderer->renderText(text, x, y, scale, color);
        return canvas.read();
    }

    static TextRenderer* renderer;
};

TextRenderer* TextRendererTest::renderer = nullptr;

TEST_F(TextRendererTest, LoadsEveryAsciiCodeAsARedBitmapOfItsSize)
{
    ASSERT_EQ(renderer->glyphs.size(), 128u);
    for (const auto& [code, glyph] : renderer->glyphs) {
        SCOPED_TRACE(static_cast<int>(code));
        ASSERT_NE(glyph.texture, 0u);
        GLint width = -1, height = -1, format = 0;
        glBindTexture(GL_TEXTURE_2D, glyph.texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(width, glyph.size.x);
        EXPECT_EQ(height, glyph.size.y);
        // A bitmap without pixels (the space) leaves the level undefined.
        if (width > 0) {
            EXPECT_EQ(format, GL_RED);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    // Capitals of a 48-pixel font stand on the baseline and are a good deal smaller than 48.
    const Glyph& capital = renderer->glyphs.at('H');
    EXPECT_EQ(capital.bearing.y, capital.size.y);
    EXPECT_GT(capital.size.y, 24);
    EXPECT_LT(capital.size.y, 48);
    EXPECT_GT(capital.advance >> 6, static_cast<unsigned>(capital.size.x));

    const Glyph& space = renderer->glyphs.at(' ');
    EXPECT_EQ(space.size, glm::ivec2(0, 0));
    EXPECT_GT(space.advance >> 6, 0u);
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(TextRendererTest, DrawsTextInItsColourWhereTheGlyphsPlaceIt)
{
    const std::string text = "VELDRANE";
    const float penX = 10.0f;
    const float baseline = 30.0f;
    const TextImage image = draw(text, penX, baseline, 1.0f, glm::vec3(1.0f, 0.5f, 0.25f));
    ASSERT_EQ(takeGlError(), 0u);

    // Expected extent from the font's metrics: the pen walks whole-pixel advances.
    int lastPen = static_cast<int>(penX);
    int tallest = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        lastPen += static_cast<int>(renderer->glyphs.at(text[i]).advance >> 6);
    for (const char character : text)
        tallest = std::max(tallest, renderer->glyphs.at(character).bearing.y);
    const Glyph& first = renderer->glyphs.at(text.front());
    const Glyph& last = renderer->glyphs.at(text.back());

    const InkBox box = image.inkBox();
    ASSERT_GT(box.count, 100);
    EXPECT_NEAR(box.left, penX + first.bearing.x, 1);
    EXPECT_NEAR(box.right, lastPen + last.bearing.x + last.size.x - 1, 1);
    EXPECT_NEAR(box.bottom, baseline, 1);
    EXPECT_NEAR(box.top, baseline + tallest - 1, 1);

    // Fully covered pixels carry the text colour; blending scales it down at the edges.
    glm::u8vec4 brightest(0);
    bool partlyCovered = false;
    for (const glm::u8vec4& pixel : image.pixels) {
        if (pixel.r > brightest.r)
            brightest = pixel;
        partlyCovered |= pixel.r > 0 && pixel.r < 255;
    }
    EXPECT_EQ(brightest.r, 255);
    EXPECT_NEAR(brightest.g, 128, 1);
    EXPECT_NEAR(brightest.b, 64, 1);
    EXPECT_TRUE(partlyCovered);
}

TEST_F(TextRendererTest, GlyphsStandUpright)
{
    const TextImage image = draw("V", 20.0f, 20.0f, 1.0f, glm::vec3(1.0f));
    const InkBox whole = image.inkBox();
    ASSERT_GT(whole.count, 0);

    // A V is wide at the top and narrow at the bottom.
    const InkBox top = image.inkBox(whole.top - 2, whole.top);
    const InkBox bottom = image.inkBox(whole.bottom, whole.bottom + 2);
    EXPECT_GT(top.right - top.left, 3 * (bottom.right - bottom.left));
}

TEST_F(TextRendererTest, BytesOutsideTheTableAddEmptyGlyphsAndLeaveThePen)
{
    const TextImage plain = draw("VE", 10.0f, 30.0f, 1.0f, glm::vec3(1.0f));
    const TextImage withUnknown = draw("V\x80\xff"
                                       "E",
                                       10.0f, 30.0f, 1.0f, glm::vec3(1.0f));
    EXPECT_EQ(takeGlError(), 0u);
    ASSERT_GT(plain.inkBox().count, 0);
    EXPECT_TRUE(plain.pixels == withUnknown.pixels);

    for (const char code : {'\x80', '\xff'}) {
        const auto entry = renderer->glyphs.find(code);
        ASSERT_NE(entry, renderer->glyphs.end());
        EXPECT_EQ(entry->second.texture, 0u);
        EXPECT_EQ(entry->second.size, glm::ivec2(0, 0));
        EXPECT_EQ(entry->second.bearing, glm::ivec2(0, 0));
        EXPECT_EQ(entry->second.advance, 0u);
    }
}

TEST_F(TextRendererTest, SetsTheColourAndLeavesNothingBound)
{
    const glm::vec3 color(0.25f, 0.5f, 0.75f);
    for (const std::string text : {"", "VELDRANE"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(draw(text, 10.0f, 30.0f, 1.0f, color).inkBox().count > 0, !text.empty());

        GLint program = 0, vertexArray = -1, texture = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        EXPECT_EQ(static_cast<GLuint>(program), renderer->shader->programHandle);
        EXPECT_EQ(vertexArray, 0);
        EXPECT_EQ(texture, 0);
        glm::vec3 textColor(0.0f);
        glGetUniformfv(renderer->shader->programHandle, renderer->shader->getUniformLocation("textColor"),
                       &textColor.x);
        EXPECT_EQ(textColor, color);
        EXPECT_EQ(takeGlError(), 0u);
    }
}

// The coverage of a bitmap averaged over a rectangle of it, in texels (x from the left, y from
// the top), with partly covered texels counted by their covered part.
double boxAverage(const std::vector<unsigned char>& bitmap, glm::ivec2 size, glm::dvec2 from, glm::dvec2 to)
{
    double sum = 0.0;
    for (int y = std::max(0, int(std::floor(from.y))); y < std::min(size.y, int(std::ceil(to.y))); ++y)
        for (int x = std::max(0, int(std::floor(from.x))); x < std::min(size.x, int(std::ceil(to.x))); ++x) {
            const double overlapX = std::min(to.x, x + 1.0) - std::max(from.x, double(x));
            const double overlapY = std::min(to.y, y + 1.0) - std::max(from.y, double(y));
            sum += overlapX * overlapY * bitmap[static_cast<size_t>(y) * size.x + x] / 255.0;
        }
    return sum / ((to.x - from.x) * (to.y - from.y));
}

// Text drawn at the overlay's third of its rasterised size shows, in every pixel, the coverage
// of the bitmap averaged over that pixel's footprint, as the glyph rasterised at the drawn size
// would, wherever the pen stands between two pixels. A bitmap read at one point per pixel
// instead breaks strokes up or doubles them, depending on where the point lands.
TEST_F(TextRendererTest, SmallTextShowsEachPixelsAverageCoverage)
{
    const float scale = 0.35f;
    const float baseline = 30.0f;
    const int penSteps = 8;
    double worstError = 0.0;
    std::string worstCase;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const char character : std::string("drawn surface count:0123456789")) {
        const Glyph& glyph = renderer->glyphs.at(character);
        if (glyph.size.x == 0)
            continue;
        std::vector<unsigned char> bitmap(static_cast<size_t>(glyph.size.x) * glyph.size.y);
        glBindTexture(GL_TEXTURE_2D, glyph.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
        glBindTexture(GL_TEXTURE_2D, 0);

        for (int step = 0; step < penSteps; ++step) {
            const float penX = 20.0f + static_cast<float>(step) / penSteps;
            const TextImage image = draw(std::string(1, character), penX, baseline, scale, glm::vec3(1.0f));
            const GlyphQuad quad = glyphQuad(glyph, penX, baseline, scale);
            const double left = quad.vertices[4], bottom = quad.vertices[5];
            const double right = quad.vertices[8], top = quad.vertices[1];
            // Over the pixels the quad covers (their centres inside it), the drawn coverage
            // against the footprint's average.
            double difference = 0.0, expectedInk = 0.0;
            for (int y = int(bottom); y <= int(top); ++y)
                for (int x = int(left); x <= int(right); ++x) {
                    if (x + 0.5 < left || x + 0.5 >= right || y + 0.5 < bottom || y + 0.5 >= top)
                        continue;
                    const glm::dvec2 footprintFrom = glm::dvec2(x - left, top - (y + 1)) / double(scale);
                    const glm::dvec2 footprintTo = glm::dvec2(x + 1 - left, top - y) / double(scale);
                    const double expected = boxAverage(bitmap, glyph.size, footprintFrom, footprintTo);
                    const double drawn = image.pixels[static_cast<size_t>(y) * image.width + x].r / 255.0;
                    difference += std::abs(drawn - expected);
                    expectedInk += expected;
                }
            const double error = difference / expectedInk;
            if (error > worstError) {
                worstError = error;
                worstCase = std::string(1, character) + " at pen x " + std::to_string(penX);
            }
        }
    }
    EXPECT_EQ(takeGlError(), 0u);
    EXPECT_LT(worstError, 0.08) << worstCase;
}

// A font that cannot be read leaves an empty table; the renderer still sets the global state
// the rest of the program expects and draws nothing.
TEST(TextRendererFontFailure, PrintsOneLineAndDrawsNothing)
{
    sharedGlWindow();
    for (const std::string path : {"data/fonts/no_such_font.ttf", "shaders/text.frag"}) {
        SCOPED_TRACE(path);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

        testing::internal::CaptureStderr();
        const auto renderer = std::make_unique<TextRenderer>(path, canvasWidth, canvasHeight);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR FREETYPE: Failed to load font '" + path + "'.\n");
        EXPECT_TRUE(renderer->glyphs.empty());

        GLint source = 0, destination = 0, alignment = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(alignment, 1);

        TextCanvas canvas(canvasWidth, canvasHeight);
        renderer->renderText("VELDRANE", 10.0f, 30.0f, 1.0f, glm::vec3(1.0f));
        EXPECT_EQ(canvas.read().inkBox().count, 0);
        EXPECT_EQ(takeGlError(), 0u);
    }
}

// A 12-pixel bitmap font in BDF text (at 72 dots an inch, 12 pixels a line) with a glyph for
// each of the characters, every one the same capital A of 9 rows above the baseline.
std::string twelvePixelBitmapFont(const std::string& characters)
{
    std::string font = "STARTFONT 2.1\nFONT -misc-test-medium-r-normal--12-120-72-72-c-80-iso10646-1\nSIZE 12 72 72\n"
                       "FONTBOUNDINGBOX 8 12 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 10\nFONT_DESCENT 2\nENDPROPERTIES\n"
                       "CHARS " +
                       std::to_string(characters.size()) + "\n";
    for (const char character : characters)
        font += "STARTCHAR c" + std::to_string(character) + "\nENCODING " + std::to_string(character) +
                "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 9 0 0\nBITMAP\n18\n24\n42\n42\n7E\n42\n42\n42\n42\nENDCHAR\n";
    return font + "ENDFONT\n";
}

const std::string everyLetter = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string fileContent(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The shipped font with the bytes of every outline zeroed: each glyph is then an outline of no
// contours, and the font still opens.
std::string fontWithoutOutlines()
{
    std::string font = fileContent(fontPath);
    const auto bigEndian = [&font](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(font[at + i]);
        return value;
    };
    const size_t tableCount = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    for (size_t table = 0; table < tableCount; ++table) {
        const size_t record = 12 + 16 * table;
        if (font.compare(record, 4, "glyf") == 0)
            std::fill_n(font.begin() + bigEndian(record + 8), bigEndian(record + 12), '\0');
    }
    return font;
}

struct ForeignFont {
    const char* name;
    std::function<std::string()> content;
    std::string expectedErrors; // the font's path standing for "%"
    char sample;                // a character the font draws, or 0 when it draws none
    int sampleHeight;           // its bitmap's height in pixels
};

void PrintTo(const ForeignFont& row, std::ostream* stream)
{
    *stream << row.name;
}

class ForeignFontTest : public testing::TestWithParam<ForeignFont> {};

TEST_P(ForeignFontTest, DrawsAtTheTextHeightOrSaysWhyNot)
{
    sharedGlWindow();
    const ForeignFont& entry = GetParam();
    const TemporaryDirectory files;
    const std::string path = files.filePath("font");
    std::ofstream(path, std::ios::binary) << entry.content();

    testing::internal::CaptureStderr();
    const auto renderer = std::make_unique<TextRenderer>(path, canvasWidth, canvasHeight);
    std::string expected = entry.expectedErrors;
    if (const size_t at = expected.find('%'); at != std::string::npos)
        expected.replace(at, 1, path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);

    TextCanvas canvas(canvasWidth, canvasHeight);
    glDisable(GL_DEPTH_TEST);
    renderer->renderText(entry.sample ? std::string(1, entry.sample) : "Hello 123", 10.0f, 20.0f, 1.0f,
                         glm::vec3(1.0f));
    const int inkedPixels = canvas.read().inkBox().count;
    if (entry.sample) {
        EXPECT_EQ(renderer->glyphs.at(entry.sample).size.y, entry.sampleHeight);
        EXPECT_GT(inkedPixels, 0);
    } else {
        EXPECT_EQ(inkedPixels, 0);
    }
    EXPECT_EQ(takeGlError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    OtherTools, ForeignFontTest,
    testing::Values(
        ForeignFont{"the shipped font", [] { return fileContent(fontPath); }, "", 'H', 35},
        // Its one strike scaled from 12 to 48 pixels: four times as high.
        ForeignFont{"a bitmap font of one strike", [] { return twelvePixelBitmapFont("A"); },
                    "ERROR FREETYPE: font '%' has no glyph for 94 of the 95 printable ASCII characters.\n", 'A', 36},
        // Missing digits and punctuation alone leave the words readable.
        ForeignFont{"every letter and nothing else", [] { return twelvePixelBitmapFont(everyLetter); }, "", 'A', 36},
        ForeignFont{"every letter but one",
                    [] {
                        std::string letters = everyLetter;
                        letters.erase(letters.find('q'), 1);
                        return twelvePixelBitmapFont(letters + "0123456789");
                    },
                    "ERROR FREETYPE: font '%' has no glyph for 34 of the 95 printable ASCII characters.\n", 'A', 36},
        // Bitmaps of 128 rows in a strike of 109 pixels a line: 128 x 48 / 109. Keycap
        // pictures for the digits, no letter at all.
        ForeignFont{"colour bitmaps", [] { return fileContent("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"); },
                    "ERROR FREETYPE: font '%' has no glyph for 82 of the 95 printable ASCII characters.\n", '1', 56},
        ForeignFont{"outlines gone", fontWithoutOutlines,
                    "ERROR FREETYPE: no printable character of font '%' has pixels.\n", 0, 0}),
    nameOfRow<ForeignFont>);

} // namespace
