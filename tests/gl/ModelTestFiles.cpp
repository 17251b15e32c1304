/*
 * Writes a one-pixel image, enough for a texture of one colour, and fails the running test if
 * saving fails.
 */
#include "gl/ModelTestFiles.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>

void writeSolidImage(const std::string& path, unsigned char red, unsigned char green, unsigned char blue)
{
    fipImage image(FIT_BITMAP, 1, 1, 24);
    // RGBQUAD stores blue first.
    RGBQUAD colour = {blue, green, red, 0};
    image.setPixelColor(0, 0, &colour);
    ASSERT_TRUE(image.save(path.c_str())) << path;
}
