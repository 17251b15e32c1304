#include "resources/Texture.h"

#include "core/Bindings.h"
#include "core/GlLabel.h"
#include "resources/ImageLoading.h"

#include <FreeImagePlus.h>

#include <array>
#include <iostream>

namespace {

struct TextureFilters {
    GLenum minification;
    GLenum magnification;
};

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
    labelGlObject(GL_TEXTURE, handle, "texture: " + path);

    fipImage image;
    loadImageForUpload(path, image);
    const bool withAlpha = hasAlphaChannel(image);
    uploadImage(GL_TEXTURE_2D, withAlpha ? GL_SRGB_ALPHA : GL_SRGB, image);
    if (withAlpha)
        std::cout << "found texture with alpha channel: " << path << std::endl;

    glGenerateMipmap(GL_TEXTURE_2D);
    setFilterMode(trilinearFilterMode);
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
    if (mode < 0 || mode >= static_cast<int>(filterModes.size()))
        return;
    const TextureFilters& filters = filterModes[static_cast<size_t>(mode)];
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(filters.minification));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(filters.magnification));
}
