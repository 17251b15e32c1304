#pragma once

#include "gl/ModelTestFiles.h"

#include <GL/glew.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class Surface;

using Rgb = std::array<int, 3>;

// Writes an uncompressed TGA by hand, so the bytes on disk are known whatever the image
// library does: a square of one colour, 24 bits (B, G, R) or, for a grey value, 8 bits.
void writeSolidTga(const std::string& path, unsigned size, const Rgb& color);
void writeGreyTga(const std::string& path, unsigned size, int grey);

// Level 0 of a texture as RGBA bytes, bottom row first; layer picks a cube-map face.
struct TexelImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    Rgb at(int x, int y) const;
    // The texel under a position in [0, 1]^2, (0, 0) at the lower left.
    Rgb atPosition(const glm::vec2& position) const;
};
TexelImage readTexture(GLuint texture, int layer = 0);

// A framebuffer with a colour texture of the given format and a depth buffer, bound with its
// viewport while it lives; unbinds and puts the previous viewport back at the end.
class ImageTarget {
public:
    ImageTarget(int width, int height, GLenum colorFormat = GL_RGBA8);
    ~ImageTarget();
    ImageTarget(const ImageTarget&) = delete;
    ImageTarget& operator=(const ImageTarget&) = delete;

    void bind() const;
    TexelImage read() const { return readTexture(colorTexture); }

    int width;
    int height;
    GLuint framebuffer = 0;
    GLuint colorTexture = 0;
    GLuint depthBuffer = 0;

private:
    std::array<GLint, 4> previousViewport{};
};

// A one-sided quad from four corners, counter-clockwise as seen from its front.
std::shared_ptr<Surface> quadSurface(const std::array<glm::vec3, 4>& corners);

// The scene globals the effect passes read, built from hand-made quads instead of model files:
// the models start empty (their files do not exist) and tests give them surfaces. Also makes
// the water and light-beam effects at the window size, and the scene shaders and the uniform
// block through the program's own set-up, and sets the window size to a small image. Torn down
// by the program's own cleanupScene; starts and ends with the GL state at the context's defaults.
class EffectSceneTest : public testing::Test {
protected:
    static constexpr int viewWidth = 160;
    static constexpr int viewHeight = 100;
    static constexpr float waterHeight = 1.0f;

    void SetUp() override;
    void TearDown() override;

    // Points the camera from eye at target and writes the frame's scene uniforms.
    void placeCamera(const glm::vec3& eye, const glm::vec3& target);
    // Where a world point appears in the camera's images, (0, 0) at the lower left.
    glm::vec2 imagePosition(const glm::vec3& worldPoint) const;
    // The point's mirror image at the water plane.
    static glm::vec3 mirrored(const glm::vec3& worldPoint);

    TemporaryDirectory files;

private:
    int savedWindowWidth = 0;
    int savedWindowHeight = 0;
};

// An RGB byte value of a linear colour as the 8-bit images store it.
int storedLevel(float linear);

// The byte that an sRGB image stores for a linear colour channel, and the reverse.
int srgbLevel(float linear);
float linearFromSrgbLevel(int level);

void expectColorNear(const Rgb& actual, const Rgb& expected, int tolerance, const std::string& where);
// Every texel of the image within the tolerance of one colour; reports the first that is not.
void expectFilledWith(const TexelImage& image, const Rgb& expected, int tolerance, const std::string& where);
