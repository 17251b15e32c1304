/*
 * Builds an sRGB texture from an image file or from one colour, and switches filters by mode
 * number. Both constructors bind the new handle first, because the upload, mipmap and filter calls
 * act on the bound texture, not on the object. The file path also yields facts measured on the
 * image in memory: cut-outs and the mean luminance of a corner.
 */
#include "resources/Texture.h"

#include "core/Bindings.h"
#include "core/GlLabel.h"
#include "resources/ImageLoading.h"

#include <FreeImagePlus.h>
#include <glm/gtc/color_space.hpp>

#include <array>
#include <iostream>

namespace {

struct TextureFilters {
    GLenum minification;
    GLenum magnification;
};

// Indexed by mode. Magnification has no mipmap variants, so modes 0 to 2 share GL_NEAREST and 3 to
// 5 GL_LINEAR.
constexpr std::array<TextureFilters, 6> filterModes = {{
    {GL_NEAREST, GL_NEAREST},
    {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
    {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
    {GL_LINEAR, GL_LINEAR},
    {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
    {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
}};

constexpr int trilinearFilterMode = 5;

} // namespace

Texture::Texture(const std::string& path) : path(path)
{
    glGenTextures(1, &handle);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, handle);
    // A generated name becomes a texture object only at its first bind, so labelling comes after
    // it.
    labelGlObject(GL_TEXTURE, handle, "texture: " + path);

    fipImage image;
    loadImageForUpload(path, image);
    const bool withAlpha = hasAlphaChannel(image);
    hasCutOuts = hasCutOutTexels(image);
    detailPatchLuminance = meanCornerLuminance(image, detailPatchShare);
    uploadImage(GL_TEXTURE_2D, withAlpha ? GL_SRGB_ALPHA : GL_SRGB, image);
    if (withAlpha)
        std::cout << "found texture with alpha channel: " << path << std::endl;

    // Derives the smaller levels from level 0, so it has to follow the upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    setFilterMode(trilinearFilterMode);
}

Texture::Texture(const glm::vec3& linearColor)
    : detailPatchLuminance(glm::dot(glm::clamp(linearColor, 0.0f, 1.0f), glm::vec3(0.299f, 0.587f, 0.114f)))
{
    glGenTextures(1, &handle);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, handle);
    // Clamping keeps the byte casts in range, and rounding picks the nearest code: linear 0.5
    // encodes to about 0.7354, times 255 is 187.5, stored as 188.
    const glm::vec3 encoded = glm::round(glm::convertLinearToSRGB(glm::clamp(linearColor, 0.0f, 1.0f)) * 255.0f);
    const std::array<GLubyte, 4> texel = {static_cast<GLubyte>(encoded.r), static_cast<GLubyte>(encoded.g),
                                          static_cast<GLubyte>(encoded.b), 255};
    labelGlObject(GL_TEXTURE, handle,
                  "colour: " + std::to_string(texel[0]) + " " + std::to_string(texel[1]) + " " +
                      std::to_string(texel[2]));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    // One texel needs no mipmaps; any filter reads it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

Texture::~Texture()
{
    glDeleteTextures(1, &handle);
}

std::string Texture::getPath() const
{
    return path;
}

void Texture::setFilterMode(int mode)
{
    // Tested while still signed: cast to size_t, -1 would become a huge index.
    if (mode < 0 || mode >= static_cast<int>(filterModes.size()))
        return;
    const TextureFilters& filters = filterModes[static_cast<size_t>(mode)];
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(filters.minification));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(filters.magnification));
}
