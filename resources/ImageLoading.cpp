#include "resources/ImageLoading.h"

#include <FreeImagePlus.h>

#include <iostream>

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

// Only a file whose content names its format is decoded. Otherwise FreeImage guesses the format
// from the file name, and its TGA reader then takes an empty or foreign file's missing header
// from uninitialised memory (seen as runs that hang or allocate at random).
bool decodable(const std::string& path)
{
    return FreeImage_GetFileType(path.c_str(), 0) != FIF_UNKNOWN;
}

} // namespace

bool loadImageForUpload(const std::string& path, fipImage& image)
{
    // The header comes first: a forged size (24 bytes of TGA claiming 18011 x 32848) would have
    // the decoder fill gigabytes before the size is checked. Formats that cannot read their
    // header alone decode in full here.
    if (!decodable(path) || !image.load(path.c_str(), FIF_LOAD_NOPIXELS)) {
        std::cerr << "ERROR: FreeImage could not load image file '" << path << "'." << std::endl;
        image.clear();
        return false;
    }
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
    if ((!FreeImage_HasPixels(image) && !image.load(path.c_str(), 0)) || !convertToUploadLayout(image)) {
        std::cerr << "ERROR: FreeImage could not load image file '" << path << "'." << std::endl;
        image.clear();
        return false;
    }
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
