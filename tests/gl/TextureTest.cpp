/*
 * Checks how Texture turns image files into OpenGL textures, by writing small images to a
 * temporary directory, loading them and reading the result back from GL. Pixels are built in
 * memory with FreeImage, saved by savedImage, then handed to expectTextureOf, which compares the
 * format, the texels and the printed text. FreeImage and GL both put the bottom row first, so
 * expected bytes are compared without flipping. The query helpers bind the texture they ask about
 * and leave it bound, so a check of the binding itself must run before them. GL state and render
 * settings outlive a test, so tests put back the alignments and the filter mode they change.
 */
#include "resources/Texture.h"

#include "core/RenderSettings.h"
#include "gl/ModelTestFiles.h"
#include "support/GlContext.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class TextureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // GL calls need a current context, so the window comes before anything else.
        sharedGlWindow();
        // The result is dropped on purpose: an error still pending from earlier work would
        // otherwise be blamed on this test.
        takeGlError();
    }

    // GoogleTest builds a new fixture for each test, so this object lasts for one test only.
    TemporaryDirectory files;
};

// Binds the texture on the active unit and leaves it bound, which readLevelZero relies on. A level
// that was never defined reports width 0.
GLint levelParameter(GLuint texture, GLint level, GLenum parameter)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
    return value;
}

// Rebinds the texture as levelParameter does; the filters it reads belong to the texture object,
// not to a level.
GLint textureParameter(GLuint texture, GLenum parameter)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

// Level 0 as stored, in rows without padding, bottom row first.
Bytes readLevelZero(GLuint texture, GLenum format, size_t bytesPerPixel)
{
    // Besides giving the size, this call binds the texture that glGetTexImage reads below.
    const auto width = static_cast<size_t>(levelParameter(texture, 0, GL_TEXTURE_WIDTH));
    const auto height = static_cast<size_t>(levelParameter(texture, 0, GL_TEXTURE_HEIGHT));
    Bytes texels(width * height * bytesPerPixel);
    const GLint previousAlignment = integerState(GL_PACK_ALIGNMENT);
    // The vector has no room for row padding. A 5 x 3 BGR image takes 45 bytes, but at an
    // alignment of 4 its 15-byte rows would start 16 bytes apart and the last would end at byte
    // 47, past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    return texels;
}

// The pixels of a 24- or 32-bit image without FreeImage's row padding.
Bytes unpaddedPixels(const fipImage& image)
{
    // FreeImage pads each scan line to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes in
    // a 16-byte line, and only the 15 are copied.
    const size_t rowBytes = image.getWidth() * image.getBitsPerPixel() / 8;
    Bytes pixels;
    for (unsigned y = 0; y < image.getHeight(); ++y) {
        const BYTE* row = image.getScanLine(y);
        pixels.insert(pixels.end(), row, row + rowBytes);
    }
    return pixels;
}

// Every byte different, so a shifted row or a swapped channel shows.
fipImage patternImage(unsigned width, unsigned height, unsigned bitsPerPixel)
{
    fipImage image(FIT_BITMAP, width, height, bitsPerPixel);
    // Counts on across rows and would repeat after 256 bytes. The largest image made here, 4 x 4
    // at 24 bits, uses 48.
    unsigned char next = 1;
    for (unsigned y = 0; y < height; ++y) {
        BYTE* row = image.getScanLine(y);
        for (unsigned x = 0; x < width * bitsPerPixel / 8; ++x)
            row[x] = next++;
    }
    return image;
}

// FreeImage picks the file format from the extension in the name. A failed save is reported with
// EXPECT because ASSERT needs a function returning void; the path is returned either way.
std::string savedImage(const TemporaryDirectory& files, const std::string& name, fipImage& image)
{
    const std::string path = files.filePath(name);
    EXPECT_TRUE(image.save(path.c_str())) << path;
    return path;
}

// Loads the file as a texture and checks its sRGB format, its texels (B, G, R(, A), rows
// unpadded, bottom first) and whether it was announced as having alpha.
void expectTextureOf(const std::string& path, bool withAlpha, const Bytes& expectedTexels)
{
    // The announcement is printed during construction, so capturing starts before it. It ends
    // before the checks, because GoogleTest writes its failure messages to stdout too.
    testing::internal::CaptureStdout();
    const Texture texture(path);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(levelParameter(texture.handle, 0, GL_TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(withAlpha ? GL_SRGB_ALPHA : GL_SRGB));
    // Asks for the channels in the order FreeImage keeps 24- and 32-bit pixels, so the bytes
    // compare directly. The format and the byte count must change together, as the buffer is sized
    // from the count.
    EXPECT_EQ(readLevelZero(texture.handle, withAlpha ? GL_BGRA : GL_BGR, withAlpha ? 4 : 3), expectedTexels);
    EXPECT_EQ(printed, withAlpha ? "found texture with alpha channel: " + path + "\n" : "");
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

TEST_F(TextureTest, StoresOpaqueAndTransparentImagesInSrgbFormats)
{
    // Rows of 4 pixels take 12 or 16 bytes, so padding plays no part here. In the 32-bit image the
    // alpha bytes are 4, 8 and so on up to 32, none of them opaque.
    for (unsigned bitsPerPixel : {24u, 32u}) {
        SCOPED_TRACE(bitsPerPixel);
        fipImage image = patternImage(4, 2, bitsPerPixel);
        const std::string path = savedImage(files, "image" + std::to_string(bitsPerPixel) + ".png", image);

        expectTextureOf(path, bitsPerPixel == 32, unpaddedPixels(image));
    }
}

TEST_F(TextureTest, RowsOfAnyWidthLandRightWhateverTheUnpackAlignment)
{
    // Five pixels of 3 bytes make 15-byte rows, which are a multiple of none of the alignments 2,
    // 4 and 8, so a wrong row stride shifts the second and third rows.
    fipImage image = patternImage(5, 3, 24);
    const std::string path = savedImage(files, "five_by_three.png", image);
    const GLint startAlignment = integerState(GL_UNPACK_ALIGNMENT);

    for (GLint alignment : {1, 2, 4, 8}) {
        SCOPED_TRACE(alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

        expectTextureOf(path, false, unpaddedPixels(image));
        // Loading must also hand back the caller's unpack alignment; the read-back in
        // expectTextureOf touches only the pack alignment.
        EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), alignment);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, startAlignment);
}

TEST_F(TextureTest, OtherPixelLayoutsArriveAsTheirColours)
{
    // RGBQUAD lists blue, green, red, so the entries are red, green, blue and a dark mixed colour
    // whose three channels all differ.
    const RGBQUAD palette[] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {30, 20, 10, 0}};
    const auto palettised = [&palette]() {
        fipImage image(FIT_BITMAP, 3, 2, 8);
        std::memcpy(image.getPalette(), palette, sizeof palette);
        const BYTE indices[2][3] = {{0, 1, 2}, {3, 2, 1}};
        for (unsigned y = 0; y < 2; ++y)
            std::memcpy(image.getScanLine(y), indices[y], 3);
        return image;
    };
    // Each sample is 0x0811 above the last, so both bytes change: 0x1000, 0x1811, 0x2022. Their
    // high bytes 0x10, 0x18, 0x20 are the first R, G, B of the 48-bit image, expected as 0x20,
    // 0x18, 0x10.
    const auto sixteenBitChannels = [](FREE_IMAGE_TYPE type, unsigned channels) {
        fipImage image(type, 3, 2, 16 * channels);
        unsigned short next = 0x1000;
        for (unsigned y = 0; y < 2; ++y) {
            // The row pointer is fetched anew for each row because lines are padded: three 16-bit
            // greys take 6 bytes of an 8-byte line.
            auto* row = reinterpret_cast<unsigned short*>(image.getScanLine(y));
            for (unsigned i = 0; i < 3 * channels; ++i, next += 0x0811)
                row[i] = next;
        }
        return image;
    };

    struct Case {
        const char* name;
        std::function<fipImage()> makeImage;
        bool withAlpha;
        Bytes expected; // B, G, R(, A) per pixel, bottom row first
    };
    const std::vector<Case> cases = {
        {"grey.png",
         [] {
             fipImage image(FIT_BITMAP, 3, 2, 8); // FreeImage gives 8-bit images a grey ramp
             const BYTE levels[2][3] = {{0, 100, 200}, {50, 150, 255}};
             for (unsigned y = 0; y < 2; ++y)
                 std::memcpy(image.getScanLine(y), levels[y], 3);
             return image;
         },
         false, Bytes{0, 0, 0, 100, 100, 100, 200, 200, 200, 50, 50, 50, 150, 150, 150, 255, 255, 255}},
        {"palettised.png", palettised, false, Bytes{0, 0, 255, 0, 255, 0, 255, 0, 0, 30, 20, 10, 255, 0, 0, 0, 255, 0}},
        {"palettised_transparent.png",
         [&palettised] {
             fipImage image = palettised();
             // One opacity per palette index. The bottom row uses indices 0, 1, 2 and so gets
             // alpha 255, 0, 128; the green pixel keeps its colour although its alpha is 0.
             BYTE opacities[] = {255, 0, 128, 255};
             image.setTransparencyTable(opacities, 4);
             return image;
         },
         true, Bytes{0, 0, 255, 255, 0, 255, 0, 0, 255, 0, 0, 128, 30, 20, 10, 255, 255, 0, 0, 128, 0, 255, 0, 0}},
        {"rgb565.bmp",
         [] {
             fipImage image;
             // setSize accepts the channel masks that mark the 16 bits as 5-6-5. The colours below
             // have each channel at zero or full, so widening to 8 bits gives exactly 0 or 255.
             image.setSize(FIT_BITMAP, 3, 2, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK);
             const unsigned short colours[2][3] = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0xF81F}};
             for (unsigned y = 0; y < 2; ++y)
                 std::memcpy(image.getScanLine(y), colours[y], sizeof colours[y]);
             return image;
         },
         false, Bytes{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255}},
        // 16 bits a channel keep their high byte; FreeImage keeps these as R, G, B(, A).
        {"grey16.png", [&] { return sixteenBitChannels(FIT_UINT16, 1); }, false,
         Bytes{0x10, 0x10, 0x10, 0x18, 0x18, 0x18, 0x20, 0x20, 0x20, 0x28, 0x28, 0x28, 0x30, 0x30, 0x30, 0x38, 0x38,
               0x38}},
        {"rgb48.png", [&] { return sixteenBitChannels(FIT_RGB16, 3); }, false,
         Bytes{0x20, 0x18, 0x10, 0x38, 0x30, 0x28, 0x50, 0x48, 0x40, 0x68, 0x60, 0x58, 0x80, 0x78, 0x70, 0x99, 0x91,
               0x88}},
        {"rgba64.png", [&] { return sixteenBitChannels(FIT_RGBA16, 4); }, true,
         Bytes{0x20, 0x18, 0x10, 0x28, 0x40, 0x38, 0x30, 0x48, 0x60, 0x58, 0x50, 0x68,
               0x80, 0x78, 0x70, 0x88, 0xa1, 0x99, 0x91, 0xa9, 0xc1, 0xb9, 0xb1, 0xc9}},
    };

    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        fipImage image = entry.makeImage();
        const std::string path = savedImage(files, entry.name, image);

        expectTextureOf(path, entry.withAlpha, entry.expected);
    }
}

TEST_F(TextureTest, UnreadableFileLeavesAnEmptyUsableTexture)
{
    const std::string garbage = files.filePath("not_an_image.png");
    std::ofstream(garbage) << "no pixels in here";
    // TGA files carry no signature; an empty one must not reach the TGA reader by its name.
    const std::string emptyTarga = files.filePath("empty.tga");
    // Creates an empty file and closes it at once. With parentheses the line would declare a
    // variable named emptyTarga instead.
    std::ofstream{emptyTarga};
    const GLint largestSize = integerState(GL_MAX_TEXTURE_SIZE);
    // One pixel over the limit in width and only one row high, so the image stays small: for a
    // limit of 16384 it is 16385 x 1, about 49 KB.
    fipImage tooWide(FIT_BITMAP, static_cast<unsigned>(largestSize) + 1, 1, 24);
    const std::string tooWidePath = savedImage(files, "too_wide.png", tooWide);
    const std::string tooWideError = "ERROR: image file '" + tooWidePath + "' is " + std::to_string(largestSize + 1) +
                                     " x 1; the largest texture is " + std::to_string(largestSize) + " x " +
                                     std::to_string(largestSize) + ".\n";

    // 24 bytes of TGA header claiming 18011 x 32848 (found by the fuzzer): refused by the
    // header, before the decoder fills gigabytes.
    const std::string forgedPath = files.filePath("forged.tga");
    // The length must be given, since the literal begins with a zero byte and would otherwise give
    // an empty string. The height of 32848 exceeds even a limit of 32768, which the width alone
    // would not.
    std::ofstream(forgedPath, std::ios::binary)
        << std::string("\0\0\2\0\0\0RNS\x80\xad^[FP\x80\x10\x80\0\0\0\0\x80\0", 24);
    const std::string forgedError = "ERROR: image file '" + forgedPath + "' is 18011 x 32848; the largest texture is " +
                                    std::to_string(largestSize) + " x " + std::to_string(largestSize) + ".\n";

    for (const std::string& path : {files.filePath("missing.png"), garbage, emptyTarga, tooWidePath, forgedPath}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        const Texture texture(path);
        // Used only for the three files that fail to load; the two oversized ones have a whole
        // message of their own.
        const std::string reason =
            path == files.filePath("missing.png") ? "not found" : "not an image format the image library reads";
        const std::string expected = path == tooWidePath  ? tooWideError
                                     : path == forgedPath ? forgedError
                                                          : "ERROR: FreeImage could not load image file '" + path +
                                                                "'.\nERROR: reason: " + reason + "\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);

        EXPECT_EQ(texture.getPath(), path);
        // A generated name counts as a texture only once it has been bound, so this runs before
        // the helpers below bind it.
        EXPECT_TRUE(glIsTexture(texture.handle));
        EXPECT_EQ(levelParameter(texture.handle, 0, GL_TEXTURE_WIDTH), 0);
        // GL's default here is GL_NEAREST_MIPMAP_LINEAR, so this value shows that the filter is
        // set even when loading fails.
        EXPECT_EQ(textureParameter(texture.handle, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(takeGlError(), GL_NO_ERROR);
    }
}

TEST_F(TextureTest, ConstructionLeavesATrilinearMipmappedTextureOnUnitZero)
{
    fipImage image = patternImage(4, 4, 24);
    const std::string path = savedImage(files, "plain.png", image);
    // Mode 0 means GL_NEAREST for both filters and unit 3 is not the expected one, so a
    // constructor that followed either would fail the checks below.
    textureFilterMode = 0;
    glActiveTexture(GL_TEXTURE3);

    const Texture texture(path);

    // These two checks come first, because textureParameter and levelParameter bind the texture
    // themselves.
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.handle));
    EXPECT_EQ(textureParameter(texture.handle, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(texture.handle, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // A 4 x 4 image halves to 2 and then 1, so width 1 at level 2 shows that the chain reaches its
    // end.
    EXPECT_EQ(levelParameter(texture.handle, 2, GL_TEXTURE_WIDTH), 1);
    resetRenderSettings();
}

TEST_F(TextureTest, FilterModesSetBothFiltersOfTheBoundTexture)
{
    // Neither filter pair below is one of the modes, so a mode that changes nothing shows.
    constexpr GLint untouchedMin = GL_NEAREST_MIPMAP_LINEAR;
    // Mode 2 shares this minifying filter and modes 3 to 5 share this magnifying one, but no mode
    // has both, so each valid mode changes at least one.
    constexpr GLint untouchedMag = GL_LINEAR;
    struct Case {
        int mode;
        GLint min;
        GLint mag;
    };
    // The last two rows lie just outside the range 0 to 5 and must leave both filters alone.
    const Case cases[] = {
        {0, GL_NEAREST, GL_NEAREST},
        {1, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {2, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
        {3, GL_LINEAR, GL_LINEAR},
        {4, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {5, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {6, untouchedMin, untouchedMag},
        {-1, untouchedMin, untouchedMag},
    };
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    // setFilterMode receives only a mode, so it acts on whatever is bound; a bare texture without
    // an image is enough, as filters can be set and read without one.
    glBindTexture(GL_TEXTURE_2D, texture);

    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.mode);
        // Set again for each row, so that a mode that does nothing cannot pass on the filters of
        // the row before.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, untouchedMin);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, untouchedMag);

        Texture::setFilterMode(entry.mode);

        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), entry.min);
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), entry.mag);
    }
    glDeleteTextures(1, &texture);
}

} // namespace
