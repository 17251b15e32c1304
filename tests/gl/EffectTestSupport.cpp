/*
 * Gives effect tests a complete scene to draw and the means to check what was drawn. SetUp fills
 * the program's own global scene pointers and settings, and TearDown releases the scene and
 * restores the window size, so one test's scene does not reach the next. A test aims the camera
 * with placeCamera, draws, for instance into an ImageTarget, and reads the result back with
 * readTexture. imagePosition and TexelImage::atPosition share coordinates from 0 to 1, which ties
 * a world point to its texel. The level functions at the end compute expected values for the
 * colour comparisons.
 */
#include "gl/EffectTestSupport.h"

#include "app/Application.h"
#include "app/SceneSetup.h"
#include "core/RenderSettings.h"
#include "core/Tunables.h"
#include "effects/LightbeamsEffect.h"
#include "effects/WaterEffect.h"
#include "render/SceneUniforms.h"
#include "render/TunableUniforms.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Light.h"
#include "scene/Surface.h"
#include "support/GlContext.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

constexpr unsigned char tgaTrueColor = 2;
constexpr unsigned char tgaGrey = 3;

// The pixel holds bitsPerPixel / 8 bytes and is repeated size * size times behind the 18-byte
// header. Header fields left at zero mean no image ID and no colour map.
void writeTga(const std::string& path, unsigned size, unsigned char imageType, unsigned char bitsPerPixel,
              const std::vector<unsigned char>& pixel)
{
    std::vector<unsigned char> bytes(18, 0);
    bytes[2] = imageType;
    // Sizes are stored low byte first: 300 (0x012c) becomes 0x2c, 0x01.
    bytes[12] = static_cast<unsigned char>(size & 0xff);
    bytes[13] = static_cast<unsigned char>(size >> 8);
    bytes[14] = bytes[12];
    bytes[15] = bytes[13];
    bytes[16] = bitsPerPixel;
    for (unsigned i = 0; i < size * size; ++i)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT returns from this function only, so the caller carries on; it also requires
    // the void return type.
    ASSERT_TRUE(file.good()) << path;
}

} // namespace

void writeSolidTga(const std::string& path, unsigned size, const Rgb& color)
{
    // TGA stores true colour as blue, green, red.
    writeTga(path, size, tgaTrueColor, 24,
             {static_cast<unsigned char>(color[2]), static_cast<unsigned char>(color[1]),
              static_cast<unsigned char>(color[0])});
}

void writeGreyTga(const std::string& path, unsigned size, int grey)
{
    writeTga(path, size, tgaGrey, 8, {static_cast<unsigned char>(grey)});
}

Rgb TexelImage::at(int x, int y) const
{
    // Four bytes per texel, row by row: in an image 4 wide, texel (1, 2) starts at (2 * 4 + 1) * 4
    // = 36. The range is not checked here, and alpha is dropped.
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[offset], rgba[offset + 1], rgba[offset + 2]};
}

Rgb TexelImage::atPosition(const glm::vec2& position) const
{
    const int x = static_cast<int>(position.x * static_cast<float>(width));
    const int y = static_cast<int>(position.y * static_cast<float>(height));
    // A position of exactly 1 gives x == width and fails the test; the clamp below still keeps the
    // read inside the array.
    EXPECT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << "(" << position.x << ", " << position.y << ")";
    return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

// Reads mipmap level 0 only. The layer is the z offset, so it has to be 0 for a plain 2D texture.
TexelImage readTexture(GLuint texture, int layer)
{
    TexelImage image;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &image.width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &image.height);
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    glGetTextureSubImage(texture, 0, 0, 0, layer, image.width, image.height, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         static_cast<GLsizei>(image.rgba.size()), image.rgba.data());
    return image;
}

ImageTarget::ImageTarget(int width, int height, GLenum colorFormat) : width(width), height(height)
{
    // Has to come before bind(), which replaces the viewport that the destructor puts back.
    glGetIntegerv(GL_VIEWPORT, previousViewport.data());
    glCreateTextures(GL_TEXTURE_2D, 1, &colorTexture);
    glTextureStorage2D(colorTexture, 1, colorFormat, width, height);
    glCreateRenderbuffers(1, &depthBuffer);
    glNamedRenderbufferStorage(depthBuffer, GL_DEPTH_COMPONENT24, width, height);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, colorTexture, 0);
    glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    EXPECT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    bind();
}

// Binds the default framebuffer, not the one bound before construction; a test that goes on with
// another target has to call its bind() again.
ImageTarget::~ImageTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    glDeleteTextures(1, &colorTexture);
}

// The viewport belongs to the context, not to the framebuffer, so both are set together.
void ImageTarget::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

// Corners run around the quad, counterclockwise seen from the side the normal points to: (0,0,0),
// (1,0,0), (1,1,0) give +Z. The first three must not lie on one line, or the normal cannot be
// normalised.
std::shared_ptr<Surface> quadSurface(const std::array<glm::vec3, 4>& corners)
{
    const glm::vec3 normal = glm::normalize(glm::cross(corners[1] - corners[0], corners[2] - corners[0]));
    std::vector<Vertex> vertices;
    for (const glm::vec3& corner : corners)
        vertices.push_back({corner, normal, glm::vec2(0.0f)});
    return std::make_shared<Surface>(vertices, std::vector<GLuint>{0, 1, 2, 0, 2, 3}, nullptr, nullptr, nullptr);
}

void EffectSceneTest::SetUp()
{
    sharedGlWindow();
    takeGlError();
    resetGlStateToContextDefaults();
    savedWindowWidth = windowWidth;
    savedWindowHeight = windowHeight;
    windowWidth = viewWidth;
    windowHeight = viewHeight;
    resetRenderSettings();
    tunables = Tunables{};
    drawSkybox = false;
    // The scene's global switches but sRGB writes: the composite tests read the window's levels
    // as linear ones.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CLIP_DISTANCE0);

    const std::string dudvPath = files.filePath("dudv.tga");
    // A single colour throughout, so the place where the texture is sampled makes no difference.
    writeSolidTga(dudvPath, 4, {128, 128, 128});

    createSceneShaders();
    camera = new Camera(nullptr, glm::radians(90.0f), static_cast<float>(viewWidth) / viewHeight, 0.2f, 600.0f);
    sun = new Light(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 50.0f, -100.0f)), files.filePath("sun.dae"),
                    glm::vec3(0.0f, 50.0f, 100.0f), 60.0f);
    sun->color = glm::vec3(0.5f, 0.6f, 0.7f);
    islandModel = new Geometry(glm::mat4(1.0f), files.filePath("island.dae"));
    campfireModel = new Geometry(glm::mat4(1.0f), files.filePath("campfire.dae"));
    waterModel =
        new Geometry(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, waterHeight, 0.0f)), files.filePath("water.dae"));
    eagle = new Eagle(files.filePath("eagle.dae"));
    waterEffect = new WaterEffect(viewWidth, viewHeight, 0.5f, 0.8f, dudvPath);
    lightbeamsEffect = new LightbeamsEffect(viewWidth, viewHeight, 0.25f);
    createSceneUniforms();
    createTunableUniforms();
    writeTunableUniforms();
    // Comes last because placeCamera writes the scene uniforms from both the camera and the sun.
    placeCamera(glm::vec3(0.0f, waterHeight + 3.0f, 10.0f), glm::vec3(0.0f, waterHeight + 3.0f, 0.0f));
}

void EffectSceneTest::TearDown()
{
    // The program's own release: it has to take whatever a scene holds.
    cleanupScene();

    resetGlStateToContextDefaults();
    windowWidth = savedWindowWidth;
    windowHeight = savedWindowHeight;
    resetRenderSettings();
    tunables = Tunables{};
}

void EffectSceneTest::placeCamera(const glm::vec3& eye, const glm::vec3& target)
{
    const glm::vec3 forward = glm::normalize(target - eye);
    // Looking almost straight up or down, the Y axis would be parallel to the view direction and
    // lookAt would divide by zero, so -Z serves as up within about 8 degrees of the vertical.
    const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    // lookAt maps world to camera, while the camera takes its own placement in the world, hence
    // the inverse.
    camera->setModelMatrix(glm::inverse(glm::lookAt(eye, target, up)));
    writeSceneUniforms(*camera, *sun);
}

// Dividing by w gives -1 to 1, which is then moved to 0 to 1: the centre of the view becomes (0.5,
// 0.5). The point must lie in front of the camera, since w is not checked.
glm::vec2 EffectSceneTest::imagePosition(const glm::vec3& worldPoint) const
{
    const glm::vec4 clip = camera->getProjectionMatrix() * camera->getViewMatrix() * glm::vec4(worldPoint, 1.0f);
    return (glm::vec2(clip) / clip.w + 1.0f) * 0.5f;
}

// Reflects in the plane y = waterHeight: a point 3 above it lands 3 below.
glm::vec3 EffectSceneTest::mirrored(const glm::vec3& worldPoint)
{
    return glm::vec3(worldPoint.x, 2.0f * waterHeight - worldPoint.y, worldPoint.z);
}

// Rounds to nearest, so 0.5 gives 127.5 and then 128. Nothing is clamped; the input should be
// within 0 to 1.
int storedLevel(float linear)
{
    return static_cast<int>(std::lround(linear * 255.0f));
}

// Linear 0.5 encodes to about 0.735, level 188, where storedLevel alone gives 128.
int srgbLevel(float linear)
{
    const float encoded = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return storedLevel(encoded);
}

// Undoes srgbLevel up to its rounding: level 188 returns about 0.503. Levels up to 10 fall on the
// straight segment.
float linearFromSrgbLevel(int level)
{
    const float encoded = static_cast<float>(level) / 255.0f;
    return encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

// The toe factor is scaled to be 1 at light 1, so that input is exposed to 1.9. Above the knee the
// curve bends towards white without reaching it: 0.8 + 1.1 / (1 + 1.1 / 0.15) is about 0.932.
// Negative light counts as 0.
float tonedInDaylight(float linear)
{
    constexpr float exposure = 1.9f, toeLift = 0.23f, toeBend = 0.39f, knee = 0.8f, white = 0.95f;
    const float light = std::max(linear, 0.0f);
    const float exposed =
        exposure * (1.0f + toeBend) / (1.0f + toeLift) * light * (light + toeLift) / (light + toeBend);
    if (exposed <= knee)
        return exposed;
    return knee + (exposed - knee) / (1.0f + (exposed - knee) / (white - knee));
}

void expectColorNear(const Rgb& actual, const Rgb& expected, int tolerance, const std::string& where)
{
    for (size_t channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(actual[channel], expected[channel], tolerance)
            << where << ": (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") against (" << expected[0]
            << ", " << expected[1] << ", " << expected[2] << ")";
}

// Stops at the first texel outside the tolerance, so a wholly wrong image does not report every
// texel. A difference equal to the tolerance passes, and so does an image without texels.
void expectFilledWith(const TexelImage& image, const Rgb& expected, int tolerance, const std::string& where)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Rgb actual = image.at(x, y);
            for (size_t channel = 0; channel < 3; ++channel)
                if (std::abs(actual[channel] - expected[channel]) > tolerance) {
                    // Repeats the comparison with the same tolerance, so it is certain to fail and
                    // prints both colours with the texel's position.
                    expectColorNear(actual, expected, tolerance,
                                    where + " at " + std::to_string(x) + ", " + std::to_string(y));
                    return;
                }
        }
}
