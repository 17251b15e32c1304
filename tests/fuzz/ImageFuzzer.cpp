// Outside bytes as an image file: decoding, conversion to the upload layout and the upload of
// a texture with its mipmaps, under AddressSanitizer.

#include "FuzzSupport.h"

#include "resources/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    prepareFuzzing();
    // No known extension: the content alone decides the format.
    const Texture texture(writeInput("input.image", data, size));
    abortOnGlError("loading a texture");
    return 0;
}
