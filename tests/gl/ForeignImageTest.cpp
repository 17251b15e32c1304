// Image files as other tools write them, damaged or in layouts the project's own images never
// use, each loaded as a texture: what is printed and what the texture holds.

#include "resources/Texture.h"
#include "support/GlContext.h"
#include "support/ProcessRunner.h"
#include "support/RowNames.h"
#include "support/TemporaryDirectory.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// PNG stores its numbers with the highest byte first: 4 becomes 0, 0, 0, 4. The braces build the
// string from four separate characters, so zero bytes are kept.
std::string bigEndian32(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// The length counts the data alone, while the checksum covers the type and the data. Chunks built
// here are therefore consistent in themselves, even when a test gives them bad contents or puts
// them in the wrong order.
std::string pngChunk(const std::string& type, const std::string& data)
{
    const std::string typed = type + data;
    const auto checksum =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    return bigEndian32(static_cast<uint32_t>(data.size())) + typed + bigEndian32(checksum);
}

const std::string pngSignature = "\x89PNG\r\n\x1a\n";

// Describes an image one pixel high. Width and height take 8 bytes, depth and colour type 2, and
// the three zeros select the standard compression, the standard filtering and no interlacing: 13
// bytes of data, a count the CRC row below relies on.
std::string pngHeader(uint32_t width, unsigned bitDepth)
{
    const char greyColourType = 0;
    return pngChunk("IHDR", bigEndian32(width) + bigEndian32(1) + static_cast<char>(bitDepth) + greyColourType +
                                std::string(3, '\0'));
}

std::string compressedRow(const std::string& row)
{
    const std::string filtered = std::string(1, '\0') + row; // filter type 0: the bytes as they are
    // compressBound gives the largest possible result; compress then overwrites size with the
    // length really used, and the string is cut to that.
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    std::string compressed(size, '\0');
    compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
             static_cast<uLong>(filtered.size()));
    compressed.resize(size);
    return compressed;
}

// A grey PNG of one row of the given levels at 1, 2, 4 or 8 bits, optionally with one level
// transparent.
std::string greyPng(unsigned bitDepth, const std::vector<unsigned>& levels, std::optional<unsigned> transparentLevel)
{
    // Packs the levels into bytes, the first pixel in the highest bits. At 2 bits, the levels 0,
    // 3, 1, 3 become 00 11 01 11, or 0x37. Each depth offered divides 8, so bits hits 8 exactly,
    // and a level must fit its depth or it would spill into its neighbour.
    std::string row;
    unsigned bits = 0;
    unsigned pending = 0;
    for (const unsigned level : levels) {
        pending = (pending << bitDepth) | level;
        bits += bitDepth;
        if (bits == 8) {
            row += static_cast<char>(pending);
            pending = bits = 0;
        }
    }
    // An unfinished last byte is filled from the top: four 1-bit levels 0, 1, 0, 1 give 0101,
    // which is shifted to 0x50.
    if (bits > 0)
        row += static_cast<char>(pending << (8 - bits));
    std::string file = pngSignature + pngHeader(static_cast<uint32_t>(levels.size()), bitDepth);
    // For grey images this chunk holds one two-byte level, whatever the bit depth, and it has to
    // stand before the pixel data.
    if (transparentLevel)
        file += pngChunk("tRNS", {static_cast<char>(*transparentLevel >> 8), static_cast<char>(*transparentLevel)});
    return file + pngChunk("IDAT", compressedRow(row)) + pngChunk("IEND", "");
}

// Uses pngSignature while it is initialized, so it must stay below that constant: globals in one
// source file are initialized from top to bottom.
const std::string fourGreyLevels = greyPng(8, {0, 100, 200, 255}, std::nullopt);

// A 64 x 64 JPEG cut off halfway through its compressed pixels.
std::string cutOffJpeg(const TemporaryDirectory& files)
{
    fipImage image(FIT_BITMAP, 64, 64, 24);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            RGBQUAD colour = {static_cast<BYTE>(x * 4), static_cast<BYTE>(y * 4), 128, 0};
            image.setPixelColor(x, y, &colour);
        }
    const std::string path = files.filePath("whole.jpg");
    EXPECT_TRUE(image.save(path.c_str()));
    std::ifstream file(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(file)), {});
    // Finds the marker that starts the compressed scan. Cutting behind it keeps the size and
    // tables whole: with 1000 bytes and the marker at 600, the first 800 remain.
    const size_t scanStart = whole.find("\xff\xda");
    return whole.substr(0, scanStart + (whole.size() - scanStart) / 2);
}

// A TGA file: the header of the given image type, size, pixel depth and descriptor, then the
// colour map and pixel bytes as given.
struct TargaColourMap {
    unsigned first = 0;
    unsigned length = 0;
    unsigned entryBits = 0;
};

std::string targa(unsigned imageType, unsigned width, unsigned height, unsigned pixelBits, const std::string& body,
                  unsigned descriptor = 0, TargaColourMap map = {})
{
    const auto little16 = [](unsigned value) {
        return std::string{static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
    };
    return std::string{0, static_cast<char>(map.length > 0), static_cast<char>(imageType)} + little16(map.first) +
           little16(map.length) + static_cast<char>(map.entryBits) + little16(0) + little16(0) + little16(width) +
           little16(height) + static_cast<char>(pixelBits) + static_cast<char>(descriptor) + body;
}

constexpr unsigned colourMappedTarga = 1;
constexpr unsigned trueColourTarga = 2;
constexpr unsigned greyTarga = 3;
constexpr unsigned runLength = 8;

// A 10 x 10 image, pixel i (bottom row first) of colour (i, 2i, 255 - i).
unsigned gradientColour(unsigned i)
{
    return (i << 16) | ((2 * i) << 8) | (255 - i);
}

std::string gradientPixels()
{
    std::string pixels;
    for (unsigned i = 0; i < 100; ++i)
        pixels += {static_cast<char>(255 - i), static_cast<char>(2 * i), static_cast<char>(i)}; // B, G, R
    return pixels;
}

// The colours of the first `held` pixels of `colour`, black after them.
std::vector<unsigned> heldThenBlack(unsigned pixels, unsigned held, const std::function<unsigned(unsigned)>& colour)
{
    std::vector<unsigned> colours(pixels, 0);
    for (unsigned i = 0; i < held; ++i)
        colours[i] = colour(i);
    return colours;
}

// Ten by ten grey pixels in 20 run-length packets of 5, the j-th of level 10 j + 5.
std::string greyRuns()
{
    std::string packets;
    for (unsigned j = 0; j < 20; ++j)
        packets += {static_cast<char>(0x80 | 4), static_cast<char>(10 * j + 5)};
    return packets;
}

unsigned greyRunColour(unsigned i)
{
    const unsigned level = 10 * (i / 5) + 5;
    return level * 0x010101;
}

// 16-bit colour-map entries of red, green, blue and white, 5 bits a channel, with the top bit set
// or not.
std::string primaryEntries(bool topBit)
{
    std::string entries;
    for (const unsigned entry : {31u << 10, 31u << 5, 31u, 0x7fffu}) {
        const unsigned value = entry | (topBit ? 0x8000u : 0u);
        entries += {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
    }
    return entries;
}

const std::vector<unsigned> primaryColours = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};

// 64 entries of 24 bits, entry k of colour (4k, 255 - 4k, 128), for a colour map from index 39.
std::string sixtyFourEntries()
{
    std::string entries;
    for (unsigned k = 0; k < 64; ++k)
        entries += {static_cast<char>(128), static_cast<char>(255 - 4 * k), static_cast<char>(4 * k)};
    return entries;
}

unsigned sixtyFourEntryColour(unsigned k)
{
    return ((4 * k) << 16) | ((255 - 4 * k) << 8) | 128;
}

// A 16 x 8 JPEG, its left half white and its right half black, tagged in its EXIF data with the
// given orientation (3: turned half round, 6: to be turned a quarter clockwise).
std::string orientedJpeg(const TemporaryDirectory& files, unsigned orientation)
{
    fipImage image(FIT_BITMAP, 16, 8, 24);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 16; ++x) {
            const BYTE level = x < 8 ? 255 : 0;
            RGBQUAD colour = {level, level, level, 0};
            image.setPixelColor(x, y, &colour);
        }
    const std::string path = files.filePath("unturned.jpg");
    EXPECT_TRUE(image.save(path.c_str(), JPEG_QUALITYSUPERB));
    std::ifstream file(path, std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(file)), {});
    // A TIFF structure of one entry: the orientation tag (0x0112), a 16-bit number.
    const std::string tiff = std::string("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18) +
                             static_cast<char>(orientation) + std::string(7, '\0');
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const auto length = static_cast<unsigned>(exif.size() + 2);
    const std::string segment =
        std::string("\xff\xe1") + static_cast<char>(length >> 8) + static_cast<char>(length) + exif;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// The 16 x 8 JPEG with its frame header claiming 16000 x 16000 pixels.
std::string forgedJpeg(const TemporaryDirectory& files)
{
    std::string jpeg = orientedJpeg(files, 1);
    const size_t frame = jpeg.find("\xff\xc0");
    const std::string size = "\x3e\x80"; // 16000
    jpeg.replace(frame + 5, 2, size);
    jpeg.replace(frame + 7, 2, size);
    return jpeg;
}

// The colours of a black picture, white where `white` holds for the column and row (from the bottom).
std::vector<unsigned> whiteWhere(unsigned width, unsigned height, const std::function<bool(unsigned, unsigned)>& white)
{
    std::vector<unsigned> colours;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            colours.push_back(white(x, y) ? 0xffffff : 0);
    return colours;
}

struct ForeignImage {
    const char* name;
    std::function<std::optional<std::string>(const TemporaryDirectory&)> content; // nullopt: no file
    // What standard error shows, the file's path standing for "%".
    std::string expectedErrors;
    unsigned expectedWidth;
    std::vector<int> expectedAlphas; // of the bottom row, when it has alpha
    // 0xRRGGBB of every texel, bottom row first, when they are checked; within the tolerance.
    std::vector<unsigned> expectedColours = {};
    int tolerance = 0;
};

void PrintTo(const ForeignImage& row, std::ostream* stream)
{
    *stream << row.name;
}

// The search resumes behind the inserted path, so a '%' within the path itself is not replaced
// again and the loop ends.
std::string withPath(std::string text, const std::string& path)
{
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + path.size()))
        text.replace(at, 1, path);
    return text;
}

// Keeps the '%' placeholder, because the table is built before a test has a path; withPath fills
// it in.
std::string refusal(const std::string& reason)
{
    return "ERROR: FreeImage could not load image file '%'.\nERROR: reason: " + reason + "\n";
}

std::string damage(const std::string& reason)
{
    return "WARNING: image file '%' is damaged: " + reason + "\n";
}

class ForeignImageTest : public testing::TestWithParam<ForeignImage> {
protected:
    void SetUp() override
    {
        sharedGlWindow();
        takeGlError();
    }
};

TEST_P(ForeignImageTest, LoadsWhatTheFileHoldsAndSaysWhy)
{
    const ForeignImage& entry = GetParam();
    const TemporaryDirectory files;
    const std::string path = files.filePath("image");
    if (const std::optional<std::string> content = entry.content(files))
        std::ofstream(path, std::ios::binary) << *content;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Texture texture(path);
    const std::string errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(errors, withPath(entry.expectedErrors, path));
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, static_cast<GLint>(entry.expectedWidth));
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<GLubyte> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    if (!entry.expectedAlphas.empty()) {
        ASSERT_GE(texels.size(), static_cast<size_t>(entry.expectedWidth) * 4)
            << "a texture of " << width << " x " << height;
        std::vector<int> alphas;
        for (size_t x = 0; x < entry.expectedWidth; ++x)
            alphas.push_back(texels[x * 4 + 3]);
        EXPECT_EQ(alphas, entry.expectedAlphas);
    }
    if (!entry.expectedColours.empty()) {
        ASSERT_EQ(texels.size(), entry.expectedColours.size() * 4) << "a texture of " << width << " x " << height;
        for (size_t i = 0; i < entry.expectedColours.size(); ++i)
            for (unsigned channel = 0; channel < 3; ++channel) {
                const int expected = static_cast<int>((entry.expectedColours[i] >> (16 - 8 * channel)) & 0xff);
                ASSERT_NEAR(texels[i * 4 + channel], expected, entry.tolerance)
                    << "texel " << i % static_cast<size_t>(width) << ", " << i / static_cast<size_t>(width)
                    << " channel " << channel;
            }
    }
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

using Content = std::function<std::optional<std::string>(const TemporaryDirectory&)>;

Content fixed(const std::string& content)
{
    // Captures the content by copy, since the function is called long after the argument has gone.
    return [content](const TemporaryDirectory&) { return std::optional<std::string>(content); };
}

// A 10 x 10 TGA of the given type and depth whose pixel bytes are cut to `kept`, holding `held`
// pixels of `colour`: the rest must come out black, with the damage line.
ForeignImage cutTarga(const char* name, unsigned imageType, unsigned pixelBits, const std::string& pixelBytes,
                      size_t kept, unsigned held, const std::function<unsigned(unsigned)>& colour)
{
    const bool whole = kept == pixelBytes.size();
    return {name,
            fixed(targa(imageType, 10, 10, pixelBits, pixelBytes.substr(0, kept))),
            whole ? ""
                  : damage("the file holds " + std::to_string(held) + " of its 10 x 10 pixels; the rest are zeros"),
            10,
            {},
            heldThenBlack(100, held, colour)};
}

// Four pixels at the given depth, the brightest level transparent: the second and fourth.
ForeignImage greyWithTransparentLevel(const char* name, unsigned bitDepth)
{
    // At 2 bits the top level is 3 and the row is 0, 3, 1, 3; at 8 bits it is 0, 255, 85, 255. At
    // 1 bit top / 3 is 0, so the third pixel is still opaque.
    const unsigned top = (1u << bitDepth) - 1;
    return {name, fixed(greyPng(bitDepth, {0, top, top / 3, top}, top)), "", 4, {255, 0, 255, 0}};
}

INSTANTIATE_TEST_SUITE_P(
    OtherTools, ForeignImageTest,
    testing::Values(
        ForeignImage{"missing",
                     [](const TemporaryDirectory&) { return std::optional<std::string>(); },
                     refusal("not found"),
                     0,
                     {}},
        ForeignImage{"not an image",
                     fixed("plain text, no pixels\n"),
                     refusal("not an image format the image library reads"),
                     0,
                     {}},
        ForeignImage{"broken signature",
                     fixed("\x89QNG" + fourGreyLevels.substr(4)),
                     refusal("not an image format the image library reads"),
                     0,
                     {}},
        ForeignImage{"CRC error",
                     fixed(std::string(fourGreyLevels).replace(pngSignature.size() + 8 + 13, 1, "\x55")),
                     refusal("IHDR: CRC error"),
                     0,
                     {}},
        ForeignImage{
            "bad header data",
            fixed(pngSignature + pngHeader(4, 3) + pngChunk("IDAT", compressedRow("\1\2")) + pngChunk("IEND", "")),
            refusal("Invalid IHDR data"),
            0,
            {}},
        ForeignImage{
            "chunk out of place",
            fixed(pngSignature + pngChunk("IDAT", compressedRow("\1\2\3\4")) + pngHeader(4, 8) + pngChunk("IEND", "")),
            refusal("IDAT: Missing IHDR before IDAT"),
            0,
            {}},
        // Kept with the rows it holds, as a cut-off TGA is, and said so.
        ForeignImage{
            "cut-off JPEG", cutOffJpeg, "WARNING: image file '%' is damaged: Premature end of JPEG file\n", 64, {}},
        greyWithTransparentLevel("1-bit grey with a transparent level", 1),
        greyWithTransparentLevel("2-bit grey with a transparent level", 2),
        greyWithTransparentLevel("4-bit grey with a transparent level", 4),
        greyWithTransparentLevel("8-bit grey with a transparent level", 8),
        // A run-length header claiming far more pixels than its 4-byte body can hold even in
        // packets of 128 pixels (it took 37 s to decode), and a plain one likewise.
        ForeignImage{"forged run-length TGA header",
                     fixed(targa(greyTarga | runLength, 8192, 8192, 8, "\xff\x01\xff\x02")),
                     refusal("its header claims 8192 x 8192 pixels; the file can hold at most 256 of them"),
                     0,
                     {}},
        ForeignImage{"forged plain TGA header",
                     fixed(targa(trueColourTarga, 4096, 4096, 24, "\x01\x02\x03\x04")),
                     refusal("its header claims 4096 x 4096 pixels; the file can hold at most 1 of them"),
                     0,
                     {}},
        ForeignImage{"forged JPEG header",
                     [](const TemporaryDirectory& files) { return std::optional<std::string>(forgedJpeg(files)); },
                     refusal("its header claims 16000 x 16000 pixels, far more than the file can hold"),
                     0,
                     {}},
        ForeignImage{"TGA header alone",
                     fixed(targa(trueColourTarga, 128, 128, 24, "")),
                     damage("the file holds 0 of its 128 x 128 pixels; the rest are zeros"),
                     128,
                     {},
                     std::vector<unsigned>(128 * 128, 0)},
        cutTarga("plain TGA cut to a tenth", trueColourTarga, 24, gradientPixels(), 30, 10, gradientColour),
        cutTarga("plain TGA cut in half, inside a pixel", trueColourTarga, 24, gradientPixels(), 152, 50,
                 gradientColour),
        cutTarga("plain TGA cut to nine tenths", trueColourTarga, 24, gradientPixels(), 270, 90, gradientColour),
        cutTarga("whole plain TGA", trueColourTarga, 24, gradientPixels(), 300, 100, gradientColour),
        cutTarga("8-bit run-length TGA cut to a tenth", greyTarga | runLength, 8, greyRuns(), 4, 10, greyRunColour),
        cutTarga("8-bit run-length TGA cut in half, inside a packet", greyTarga | runLength, 8, greyRuns(), 21, 50,
                 greyRunColour),
        cutTarga("8-bit run-length TGA cut to nine tenths", greyTarga | runLength, 8, greyRuns(), 36, 90,
                 greyRunColour),
        cutTarga("whole 8-bit run-length TGA", greyTarga | runLength, 8, greyRuns(), 40, 100, greyRunColour),
        // The project's own sky face cut in half (it showed half a sky and said nothing).
        ForeignImage{"sky face cut in half",
                     [](const TemporaryDirectory&) {
                         std::ifstream file(repositoryPath("data/skybox/top.tga"), std::ios::binary);
                         const std::string whole((std::istreambuf_iterator<char>(file)), {});
                         return std::optional<std::string>(whole.substr(0, 393225));
                     },
                     damage("the file holds 131069 of its 512 x 512 pixels; the rest are zeros"),
                     512,
                     {}},
        ForeignImage{
            "TGA colour map of 15-bit entries",
            fixed(targa(colourMappedTarga, 4, 1, 8, primaryEntries(false) + std::string("\0\1\2\3", 4), 0, {0, 4, 15})),
            "",
            4,
            {},
            primaryColours},
        ForeignImage{
            "TGA colour map of 16-bit entries",
            fixed(targa(colourMappedTarga, 4, 1, 8, primaryEntries(true) + std::string("\0\1\2\3", 4), 0, {0, 4, 16})),
            "",
            4,
            {},
            primaryColours},
        ForeignImage{
            "TGA colour map from index 39",
            fixed(targa(colourMappedTarga, 4, 1, 8, sixtyFourEntries() + "\x27\x3c\x50\x66", 0, {39, 64, 24})),
            "",
            4,
            {},
            {sixtyFourEntryColour(0), sixtyFourEntryColour(21), sixtyFourEntryColour(41), sixtyFourEntryColour(63)}},
        ForeignImage{
            "TGA colour map from index 39, shorter than its start",
            fixed(targa(colourMappedTarga, 4, 1, 8, primaryEntries(true) + "\x27\x28\x29\x2a", 0, {39, 4, 16})),
            "",
            4,
            {},
            primaryColours},
        ForeignImage{"TGA of grey and alpha",
                     fixed(targa(greyTarga, 4, 1, 16, std::string("\x00\xff\x64\x80\xc8\x00\xff\xff", 8), 8)),
                     "",
                     4,
                     {255, 128, 0, 255},
                     {0x000000, 0x646464, 0xc8c8c8, 0xffffff}},
        ForeignImage{
            "run-length TGA of grey and alpha",
            fixed(targa(greyTarga | runLength, 4, 1, 16, std::string("\x81\x64\x80\x01\x00\xff\xff\xff", 8), 8)),
            "",
            4,
            {128, 128, 255, 255},
            {0x646464, 0x646464, 0x000000, 0xffffff}},
        // Turned to stand as the EXIF data says: a quarter clockwise puts the white half on top.
        ForeignImage{"JPEG turned a quarter by its EXIF orientation",
                     [](const TemporaryDirectory& files) { return std::optional<std::string>(orientedJpeg(files, 6)); },
                     "",
                     8,
                     {},
                     whiteWhere(8, 16, [](unsigned, unsigned y) { return y >= 8; }),
                     24},
        ForeignImage{"JPEG turned half round by its EXIF orientation",
                     [](const TemporaryDirectory& files) { return std::optional<std::string>(orientedJpeg(files, 3)); },
                     "",
                     16,
                     {},
                     whiteWhere(16, 8, [](unsigned x, unsigned) { return x >= 8; }),
                     24},
        ForeignImage{"JPEG without an orientation",
                     [](const TemporaryDirectory& files) { return std::optional<std::string>(orientedJpeg(files, 1)); },
                     "",
                     16,
                     {},
                     whiteWhere(16, 8, [](unsigned x, unsigned) { return x < 8; }),
                     24}),
    nameOfRow<ForeignImage>);

} // namespace
