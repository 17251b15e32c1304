#pragma once

#include <GL/glew.h>

#include <string>

class fipImage;

// Decodes an image file into `image` in one of the two layouts the GL uploads take: 32 bits a
// pixel (B, G, R, A) when the image carries transparency or an alpha channel, 24 bits (B, G, R)
// otherwise. Grey, palettised, 16-bit and 16-bit-per-channel images are converted on the way.
// When the file cannot be decoded or converted, or is larger than the driver's largest
// texture, prints the error line, leaves `image` empty and returns false.
bool loadImageForUpload(const std::string& path, fipImage& image);

// True for an image that loadImageForUpload left at 32 bits a pixel.
bool hasAlphaChannel(const fipImage& image);
// Whether any texel of an image in the layout above has an alpha below one half: the texture
// cuts holes into the surfaces it covers.
bool hasCutOutTexels(const fipImage& image);
// Mean linear luminance of the sRGB texels of an image in the layout above, over the square
// from its (0, 0) corner that covers `share` of each side.
float meanCornerLuminance(const fipImage& image, float share);

// Uploads level 0 of the bound texture target from an image in the layout above (GL_BGRA or
// GL_BGR bytes), rows bottom first. The image's padded rows are read right whatever
// GL_UNPACK_ALIGNMENT is current; that setting is the same afterwards. An empty image gives a
// 0 x 0 level.
void uploadImage(GLenum target, GLint internalFormat, const fipImage& image);
