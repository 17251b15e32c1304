#include "resources/ImageLoading.h"

#include <FreeImagePlus.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string_view>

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

// The PNG reader fills a buffer of the length a chunk claims before it finds that the file ends
// sooner: a 289-byte file claiming a chunk of almost 2 GB took 24 s and 1.9 GB. Every chunk up to
// the end marker must fit in the file.
bool pngChunksFitInFile(const std::string& path)
{
    // Only the chunk headers are read: the walk seeks past each chunk's data.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto fileSize = static_cast<unsigned long long>(std::max<std::streamoff>(file.tellg(), 0));
    constexpr unsigned long long signatureSize = 8;
    constexpr unsigned long long chunkFrameSize = 12; // length, type and checksum around the data
    for (unsigned long long at = signatureSize; at + chunkFrameSize <= fileSize;) {
        std::array<char, 8> header{};
        file.seekg(static_cast<std::streamoff>(at));
        if (!file.read(header.data(), header.size()))
            return false;
        uint32_t length = 0;
        for (size_t i = 0; i < 4; ++i)
            length = (length << 8) | static_cast<unsigned char>(header[i]);
        if (length > fileSize - at - chunkFrameSize)
            return false;
        if (std::string_view(header.data() + 4, 4) == "IEND")
            return true;
        at += chunkFrameSize + length;
    }
    return false;
}

// A TGA file holds its pixels plainly or in run-length packets of at most 128 pixels; a cut-off
// file is decoded as far as it goes. But a header claiming far more pixels than the file can
// hold (22 bytes claiming 6235 x 15104) would have the decoder fill hundreds of megabytes.
bool targaHoldsItsPixels(const std::string& path, const fipImage& header)
{
    constexpr unsigned long long largestShortfall = 64ull << 20;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto fileSize = static_cast<unsigned long long>(file.tellg());
    file.seekg(2);
    const bool runLength = (file.get() & 8) != 0;
    const unsigned long long pixels = static_cast<unsigned long long>(header.getWidth()) * header.getHeight();
    const unsigned long long pixelBytes = std::max(1u, header.getBitsPerPixel() / 8);
    const unsigned long long leastSize = runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    return leastSize <= fileSize + largestShortfall;
}

// Only a file whose content names its format is decoded. Otherwise FreeImage guesses the format
// from the file name, and its TGA reader then takes an empty or foreign file's missing header
// from uninitialised memory (seen as runs that hang or allocate at random).
bool decodable(const std::string& path, FREE_IMAGE_FORMAT format)
{
    return format != FIF_UNKNOWN && (format != FIF_PNG || pngChunksFitInFile(path));
}

} // namespace

bool loadImageForUpload(const std::string& path, fipImage& image)
{
    const auto couldNotLoad = [&path, &image] {
        std::cerr << "ERROR: FreeImage could not load image file '" << path << "'." << std::endl;
        image.clear();
        return false;
    };
    // The header comes first: a forged size (24 bytes of TGA claiming 18011 x 32848) would have
    // the decoder fill gigabytes before the size is checked. Formats that cannot read their
    // header alone decode in full here.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (!decodable(path, format) || !image.load(path.c_str(), FIF_LOAD_NOPIXELS))
        return couldNotLoad();
    // The driver refuses larger levels with an error and leaves the texture undefined.
    GLint largestSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestSize);
    const auto largest = static_cast<unsigned>(largestSize);
    if (image.getWidth() > largest || image.getHeight() > largest) {
        std::cerr << "ERROR: image file '" << path << "' is " << image.getWidth() << " x " << image.getHeight()
                  << "; the largest texture is " << largestSize << " x " << largestSize << "." << std::endl;
        image.clear();
        return false;
    }
    if (format == FIF_TARGA && !targaHoldsItsPixels(path, image))
        return couldNotLoad();
    if ((!FreeImage_HasPixels(image) && !image.load(path.c_str(), 0)) || !convertToUploadLayout(image))
        return couldNotLoad();
    return true;
}

bool hasAlphaChannel(const fipImage& image)
{
    return image.getBitsPerPixel() == alphaBitsPerPixel;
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
