// Image files as other tools write them, damaged or in layouts the project's own images never
// use, each loaded as a texture: what is printed and what the texture holds.

#include "resources/Texture.h"
#include "support/GlContext.h"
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

// One case of the test. The content function receives the test's own directory, so it can create
// helper files that go away with it.
struct ForeignImage {
    const char* name;
    std::function<std::optional<std::string>(const TemporaryDirectory&)> content; // nullopt: no file
    // What standard error shows, the file's path standing for "%".
    std::string expectedErrors;
    // Zero where loading is refused, as the texture then has no image at level 0.
    unsigned expectedWidth;
    std::vector<int> expectedAlphas; // of the bottom row, when it has alpha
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

class ForeignImageTest : public testing::TestWithParam<ForeignImage> {
protected:
    void SetUp() override
    {
        sharedGlWindow();
        takeGlError();
    }
};

// Writes the entry's bytes, loads them with both output streams captured, then compares the
// messages, the width and, where listed, the alphas.
TEST_P(ForeignImageTest, LoadsWhatTheFileHoldsAndSaysWhy)
{
    const ForeignImage& entry = GetParam();
    const TemporaryDirectory files;
    const std::string path = files.filePath("image");
    // Without content no file is created, and the load meets a missing path. Otherwise the
    // temporary stream closes the file before the texture is loaded.
    if (const std::optional<std::string> content = entry.content(files))
        std::ofstream(path, std::ios::binary) << *content;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Texture texture(path);
    const std::string errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(errors, withPath(entry.expectedErrors, path));
    GLint width = 0;
    // Queries whatever is bound to GL_TEXTURE_2D, so the test depends on the constructor leaving
    // the new texture bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, static_cast<GLint>(entry.expectedWidth));
    if (!entry.expectedAlphas.empty()) {
        // Room for a single row only, while glGetTexImage returns the whole level. An entry may
        // list alphas only if its image is one pixel high; the 64 x 64 JPEG therefore lists none.
        std::vector<GLubyte> texels(static_cast<size_t>(entry.expectedWidth) * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        std::vector<int> alphas;
        for (size_t x = 0; x < entry.expectedWidth; ++x)
            alphas.push_back(texels[x * 4 + 3]);
        EXPECT_EQ(alphas, entry.expectedAlphas);
    }
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

using Content = std::function<std::optional<std::string>(const TemporaryDirectory&)>;

Content fixed(const std::string& content)
{
    // Captures the content by copy, since the function is called long after the argument has gone.
    return [content](const TemporaryDirectory&) { return std::optional<std::string>(content); };
}

// Four pixels at the given depth, the brightest level transparent: the second and fourth.
ForeignImage greyWithTransparentLevel(const char* name, unsigned bitDepth)
{
    // At 2 bits the top level is 3 and the row is 0, 3, 1, 3; at 8 bits it is 0, 255, 85, 255. At
    // 1 bit top / 3 is 0, so the third pixel is still opaque.
    const unsigned top = (1u << bitDepth) - 1;
    return {name, fixed(greyPng(bitDepth, {0, top, top / 3, top}, top)), "", 4, {255, 0, 255, 0}};
}

// The damaged PNGs each differ from a valid one in a single respect, so that the expected reason
// is the one reported. The CRC row skips the 8-byte signature, 8 bytes of length and type and 13
// bytes of data, and so changes the first checksum byte. The bad header has a depth of 3, which
// PNG does not allow, under a correct checksum.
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
        greyWithTransparentLevel("8-bit grey with a transparent level", 8)),
    nameOfRow<ForeignImage>);

} // namespace
