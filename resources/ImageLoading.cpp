#include "resources/ImageLoading.h"

#include "core/FileBytes.h"
#include "core/LoadTimes.h"
#include "resources/TargaFile.h"

#include <FreeImagePlus.h>
#include <glm/glm.hpp>
#include <glm/gtc/color_space.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned opaqueBitsPerPixel = 24;
constexpr unsigned alphaBitsPerPixel = 32;

// FreeImage pads every row of pixels to a multiple of this many bytes.
constexpr GLint imageRowAlignment = 4;

bool convertToUploadLayout(fipImage& image)
{
    // 16-bit grey keeps its high byte this way; the 24- and 32-bit conversions do not take it.
    if (image.getImageType() == FIT_UINT16 && !image.convertTo8Bits())
        return false;
    const bool withAlpha = image.isTransparent() || image.getBitsPerPixel() == alphaBitsPerPixel;
    const unsigned targetBits = withAlpha ? alphaBitsPerPixel : opaqueBitsPerPixel;
    if (image.getImageType() == FIT_BITMAP && image.getBitsPerPixel() == targetBits)
        return true;
    return withAlpha ? image.convertTo32Bits() : image.convertTo24Bits();
}

// What a walk over a PNG file's chunk headers finds.
struct PngLayout {
    // The PNG reader fills a buffer of the length a chunk claims before it finds that the file
    // ends sooner: a 289-byte file claiming a chunk of almost 2 GB took 24 s and 1.9 GB. Every
    // chunk up to the end marker must fit in the file.
    bool chunksFitInFile = false;
    unsigned bitDepth = 0;
    unsigned colorType = 0;
    // The raw level that a grey image's transparency chunk names.
    std::optional<unsigned> transparentGreyLevel;
};

constexpr unsigned pngGreyColorType = 0;

unsigned bigEndian(const unsigned char* bytes, size_t count)
{
    unsigned value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

PngLayout readPngLayout(const std::string& path)
{
    // Only the chunk headers and the two small chunks read here are read: the walk seeks past
    // every other chunk's data.
    PngLayout layout;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto fileSize = static_cast<unsigned long long>(std::max<std::streamoff>(file.tellg(), 0));
    constexpr unsigned long long signatureSize = 8;
    constexpr unsigned long long chunkFrameSize = 12; // length, type and checksum around the data
    for (unsigned long long at = signatureSize; at + chunkFrameSize <= fileSize;) {
        std::array<unsigned char, 8> header{};
        file.seekg(static_cast<std::streamoff>(at));
        if (!file.read(reinterpret_cast<char*>(header.data()), header.size()))
            return layout;
        const unsigned length = bigEndian(header.data(), 4);
        if (length > fileSize - at - chunkFrameSize)
            return layout;
        const std::string_view type(reinterpret_cast<const char*>(header.data() + 4), 4);
        std::array<unsigned char, 13> data{};
        if (type == "IHDR" && length == data.size() && file.read(reinterpret_cast<char*>(data.data()), data.size())) {
            layout.bitDepth = data[8];
            layout.colorType = data[9];
        } else if (type == "tRNS" && layout.colorType == pngGreyColorType && length == 2 &&
                   file.read(reinterpret_cast<char*>(data.data()), 2)) {
            layout.transparentGreyLevel = bigEndian(data.data(), 2);
        } else if (type == "IEND") {
            layout.chunksFitInFile = true;
            return layout;
        }
        at += chunkFrameSize + length;
    }
    return layout;
}

// The image library hands out the levels of 1-, 2- and 4-bit grey images expanded to 8 bits,
// but keys their transparency on the raw level (level 1 of a 1-bit image instead of 255), so
// the transparent pixels came out opaque. PNG optimisers write exactly such files.
void keyTheExpandedGreyLevel(fipImage& image, const PngLayout& png)
{
    const unsigned rawLevels = 1u << png.bitDepth;
    if (png.colorType != pngGreyColorType || png.bitDepth >= 8 || !png.transparentGreyLevel ||
        *png.transparentGreyLevel >= rawLevels || image.getBitsPerPixel() != 8)
        return;
    std::array<BYTE, 256> transparency{};
    transparency.fill(255);
    transparency[*png.transparentGreyLevel * 255 / (rawLevels - 1)] = 0;
    image.setTransparencyTable(transparency.data(), static_cast<int>(transparency.size()));
}

// A JPEG header claiming far more pixels than the file holds (300 bytes claiming 16384 x 16384)
// decodes into a grey image of gigabytes. With Huffman coding every 8 x 8 block of every
// component costs at least a bit, and no component is sampled at less than a quarter of the
// image's width and height: a byte holds at most 8 blocks of 32 x 32 pixels. Arithmetic coding
// has no such floor, and such files are not checked.
bool jpegCanHoldItsPixels(const std::string& path, const fipImage& header)
{
    const std::string bytes = wholeFile(path);
    const auto byteAt = [&bytes](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    constexpr unsigned startOfScan = 0xda;
    constexpr unsigned fill = 0xff;
    for (size_t at = 2; at + 4 <= bytes.size() && byteAt(at) == 0xff;) {
        const unsigned marker = byteAt(at + 1);
        if (marker == fill) {
            ++at;
            continue;
        }
        if (marker == startOfScan)
            break;
        // The frame markers of arithmetic coding; 0xcc defines its conditioning.
        if (marker >= 0xc9 && marker <= 0xcf && marker != 0xcc)
            return true;
        at += 2 + ((byteAt(at + 2) << 8) | byteAt(at + 3));
    }
    constexpr unsigned long long mostPixelsInByte = 8ull * 32 * 32;
    const unsigned long long pixels = static_cast<unsigned long long>(header.getWidth()) * header.getHeight();
    return pixels <= bytes.size() * mostPixelsInByte + mostMissingPixels;
}

// What the image library reports while it reads a file. Its message handler is one for the
// whole process; images are loaded on the GL thread only.
std::vector<std::string> libraryMessages;

void collectLibraryMessage(FREE_IMAGE_FORMAT, const char* message)
{
    const std::string text = message ? message : "";
    // Both the header read and the full read may say the same.
    if (std::find(libraryMessages.begin(), libraryMessages.end(), text) == libraryMessages.end())
        libraryMessages.push_back(text);
}

std::string joinedLibraryMessages()
{
    std::string joined;
    for (const std::string& message : libraryMessages)
        joined += (joined.empty() ? "" : "; ") + message;
    return joined;
}

} // namespace

bool loadImageForUpload(const std::string& path, fipImage& image)
{
    const LoadTimer timer(LoadWork::imageDecoding);
    FreeImage_SetOutputMessage(collectLibraryMessage);
    libraryMessages.clear();
    // The reason is the library's own where it gave one.
    const auto refuse = [&path, &image](const std::string& ownReason) {
        std::cerr << "ERROR: FreeImage could not load image file '" << path << "'." << std::endl;
        std::cerr << "ERROR: reason: " << (libraryMessages.empty() ? ownReason : joinedLibraryMessages()) << std::endl;
        image.clear();
        return false;
    };
    if (!std::filesystem::exists(path))
        return refuse("not found");
    // Only a file whose content names its format is decoded. Otherwise FreeImage guesses the
    // format from the file name, and its TGA reader then takes an empty or foreign file's
    // missing header from uninitialised memory (seen as runs that hang or allocate at random).
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    // The driver refuses larger levels with an error and leaves the texture undefined.
    GLint largestSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestSize);
    const auto largest = static_cast<unsigned>(largestSize);
    // TGA files are checked, rewritten where the library would decode them wrong, and decoded
    // from memory. The library takes a TGA whose colour map starts past its length for no
    // image at all; the rewrite mends that too.
    std::optional<TargaForDecoding> targa;
    std::optional<fipMemoryIO> targaMemory;
    if (format == FIF_TARGA || format == FIF_UNKNOWN) {
        targa = prepareTargaForDecoding(wholeFile(path), format == FIF_UNKNOWN, largest);
        targaMemory.emplace(reinterpret_cast<BYTE*>(targa->bytes.data()), static_cast<DWORD>(targa->bytes.size()));
        if (format == FIF_UNKNOWN && !targa->bytes.empty() && targaMemory->getFileType() == FIF_TARGA)
            format = FIF_TARGA;
        if (format != FIF_TARGA) {
            targaMemory.reset();
            targa.reset();
        }
    }
    if (format == FIF_UNKNOWN)
        return refuse("not an image format the image library reads");
    const PngLayout png = format == FIF_PNG ? readPngLayout(path) : PngLayout{};
    if (format == FIF_PNG && !png.chunksFitInFile)
        return refuse("a chunk runs past the end of the file");
    const auto load = [&](int flags) {
        if (!targaMemory)
            return image.load(path.c_str(), flags) != FALSE;
        targaMemory->seek(0, SEEK_SET);
        return image.loadFromMemory(FIF_TARGA, *targaMemory, flags) != FALSE;
    };
    // The header comes first: a forged size (24 bytes of TGA claiming 18011 x 32848) would have
    // the decoder fill gigabytes before the size is checked. Formats that cannot read their
    // header alone decode in full here.
    if (!load(FIF_LOAD_NOPIXELS))
        return refuse("its header cannot be read");
    if (image.getWidth() > largest || image.getHeight() > largest) {
        std::cerr << "ERROR: image file '" << path << "' is " << image.getWidth() << " x " << image.getHeight()
                  << "; the largest texture is " << largestSize << " x " << largestSize << "." << std::endl;
        image.clear();
        return false;
    }
    if (targa && !targa->refusal.empty())
        return refuse(targa->refusal);
    if (format == FIF_JPEG && !jpegCanHoldItsPixels(path, image))
        return refuse("its header claims " + std::to_string(image.getWidth()) + " x " +
                      std::to_string(image.getHeight()) + " pixels, far more than the file can hold");
    // Phones and cameras store a photo as the sensor saw it and name the turn in its EXIF data.
    const int decodingFlags = format == FIF_JPEG ? JPEG_EXIFROTATE : 0;
    if (!FreeImage_HasPixels(image) && !load(decodingFlags))
        return refuse("its pixels cannot be decoded");
    keyTheExpandedGreyLevel(image, png);
    if (!convertToUploadLayout(image))
        return refuse("its pixels cannot be converted to 24 or 32 bits");
    // A damaged file that still decodes (a JPEG cut off partway, a TGA that lacks pixels) keeps
    // the pixels it holds; what the decoder said, or what the file lacks, is passed on.
    if (targa && !targa->damage.empty())
        libraryMessages.push_back(targa->damage);
    if (!libraryMessages.empty())
        std::cerr << "WARNING: image file '" << path << "' is damaged: " << joinedLibraryMessages() << std::endl;
    return true;
}

bool hasAlphaChannel(const fipImage& image)
{
    return image.getBitsPerPixel() == alphaBitsPerPixel;
}

bool hasCutOutTexels(const fipImage& image)
{
    if (!hasAlphaChannel(image))
        return false;
    constexpr BYTE cutOutBelow = 128;
    for (unsigned y = 0; y < image.getHeight(); ++y) {
        const BYTE* row = image.getScanLine(y);
        for (unsigned x = 0; x < image.getWidth(); ++x)
            if (row[4 * x + FI_RGBA_ALPHA] < cutOutBelow)
                return true;
    }
    return false;
}

float meanCornerLuminance(const fipImage& image, float share)
{
    const unsigned bytesPerTexel = image.getBitsPerPixel() / 8;
    const unsigned width = std::max(1u, static_cast<unsigned>(static_cast<float>(image.getWidth()) * share));
    const unsigned height = std::max(1u, static_cast<unsigned>(static_cast<float>(image.getHeight()) * share));
    if (bytesPerTexel < 3 || image.getWidth() == 0 || image.getHeight() == 0)
        return 0.0f;
    double sum = 0.0;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* row = image.getScanLine(y);
        for (unsigned x = 0; x < width; ++x) {
            const BYTE* texel = row + static_cast<size_t>(bytesPerTexel) * x;
            const glm::vec3 encoded(texel[FI_RGBA_RED], texel[FI_RGBA_GREEN], texel[FI_RGBA_BLUE]);
            sum += glm::dot(glm::convertSRGBToLinear(encoded / 255.0f), glm::vec3(0.299f, 0.587f, 0.114f));
        }
    }
    return static_cast<float>(sum / (static_cast<double>(width) * height));
}

void uploadImage(GLenum target, GLint internalFormat, const fipImage& image)
{
    GLint previousAlignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, imageRowAlignment);
    glTexImage2D(target, 0, internalFormat, static_cast<GLsizei>(image.getWidth()),
                 static_cast<GLsizei>(image.getHeight()), 0, hasAlphaChannel(image) ? GL_BGRA : GL_BGR,
                 GL_UNSIGNED_BYTE, image.accessPixels());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
}
