/*
 * Loads six images into a cube map and draws it on a cube that surrounds the eye. The constructor
 * needs a current GL context, because it creates the vertex data, the texture and the program
 * once; each draw only binds them and sets uniforms. Loading goes through the faces in order: the
 * first usable image fixes the size, and faces left without an image are filled at the end.
 * Loading and drawing both bind the cube map on the singleImage unit.
 */
#include "effects/Skybox.h"

#include "core/Bindings.h"
#include "core/DrawChecks.h"
#include "core/GlLabel.h"
#include "resources/ImageLoading.h"
#include "resources/Shader.h"

#include <FreeImagePlus.h>

#include <array>
#include <iostream>

namespace {

constexpr size_t cubeFaceCount = 6;
// 6 faces * 2 triangles * 3 corners; at three floats a corner the array holds 108 values.
constexpr GLsizei cubeVertexCount = 36;

// Two triangles per face, in the order -Z, -X, +X, +Z, +Y, -Y, each wound counter-clockwise
// as seen from inside the cube, so the inside survives back-face culling.
// clang-format off
constexpr std::array<float, static_cast<size_t>(cubeVertexCount) * 3> cubeVertices = {
    -1.0f, 1.0f, -1.0f,  -1.0f, -1.0f, -1.0f,  1.0f, -1.0f, -1.0f,
    1.0f, -1.0f, -1.0f,  1.0f, 1.0f, -1.0f,  -1.0f, 1.0f, -1.0f,

    -1.0f, -1.0f, 1.0f,  -1.0f, -1.0f, -1.0f,  -1.0f, 1.0f, -1.0f,
    -1.0f, 1.0f, -1.0f,  -1.0f, 1.0f, 1.0f,  -1.0f, -1.0f, 1.0f,

    1.0f, -1.0f, -1.0f,  1.0f, -1.0f, 1.0f,  1.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 1.0f,  1.0f, 1.0f, -1.0f,  1.0f, -1.0f, -1.0f,

    -1.0f, -1.0f, 1.0f,  -1.0f, 1.0f, 1.0f,  1.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 1.0f,  1.0f, -1.0f, 1.0f,  -1.0f, -1.0f, 1.0f,

    -1.0f, 1.0f, -1.0f,  1.0f, 1.0f, -1.0f,  1.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 1.0f,  -1.0f, 1.0f, 1.0f,  -1.0f, 1.0f, -1.0f,

    -1.0f, -1.0f, -1.0f,  -1.0f, -1.0f, 1.0f,  1.0f, -1.0f, -1.0f,
    1.0f, -1.0f, -1.0f,  -1.0f, -1.0f, 1.0f,  1.0f, -1.0f, 1.0f,
};
// clang-format on

// Mid-grey in sRGB, so a missing face shows as grey on screen.
constexpr GLubyte neutralFaceLevel = 128;

// Cube-map faces must be square and all of one size.
bool fitsCube(const fipImage& image, unsigned faceSize)
{
    // A faceSize of 0 means no face has been accepted yet, so any square image passes. Once a 512
    // x 512 face is in, a 256 x 256 one is refused.
    const unsigned width = image.getWidth();
    return width == image.getHeight() && (faceSize == 0 || width == faceSize);
}

void uploadNeutralFace(GLenum target, unsigned faceSize)
{
    // Four bytes a pixel keep every row aligned whatever GL_UNPACK_ALIGNMENT is.
    const std::vector<GLubyte> pixels(static_cast<size_t>(faceSize) * faceSize * 4, neutralFaceLevel);
    const GLsizei size = static_cast<GLsizei>(faceSize);
    // GL_SRGB8 stores no alpha, so the fourth byte of each pixel is dropped.
    glTexImage2D(target, 0, GL_SRGB8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

} // namespace

Skybox::Skybox(const std::vector<std::string>& facePaths)
{
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // A generated name becomes an object only when first bound, so the labels come after the
    // binds.
    labelGlObject(GL_VERTEX_ARRAY, vao, "sky cube");
    labelGlObject(GL_BUFFER, vbo, "sky cube");
    glBufferData(GL_ARRAY_BUFFER, sizeof cubeVertices, cubeVertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Records the buffer bound to GL_ARRAY_BUFFER in the vertex array, so vbo must still be bound
    // here.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);

    cubemapTexture = loadCubemap(facePaths);
    shader = new Shader("shaders/skybox.vert", "shaders/skybox.frag");
}

Skybox::~Skybox()
{
    glDeleteTextures(1, &cubemapTexture);
    delete shader;
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

// The caller owns the returned texture; cubemapTexture is not touched here.
GLuint Skybox::loadCubemap(const std::vector<std::string>& facePaths)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    labelGlObject(GL_TEXTURE, texture, "sky cube map");

    if (facePaths.size() > cubeFaceCount)
        std::cerr << "ERROR: a cubemap has " << cubeFaceCount << " faces; ignoring " << facePaths.size() - cubeFaceCount
                  << " more image file(s)" << std::endl;

    fipImage image;
    unsigned faceSize = 0;
    // Filled only after the loop, since the size may come from a later face than the one that
    // failed.
    std::vector<GLenum> facesWithoutImage;
    for (size_t i = 0; i < cubeFaceCount; ++i) {
        // The six face targets are consecutive values: i = 3 gives GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(i);
        if (i >= facePaths.size()) {
            std::cerr << "ERROR: no image file given for cubemap face " << i << std::endl;
            facesWithoutImage.push_back(target);
            continue;
        }
        const std::string& path = facePaths[i];
        if (!loadImageForUpload(path, image)) {
            facesWithoutImage.push_back(target);
            continue;
        }
        if (!fitsCube(image, faceSize)) {
            std::cerr << "ERROR: cubemap face '" << path << "' is " << image.getWidth() << " x " << image.getHeight()
                      << "; faces must be square and of one size." << std::endl;
            facesWithoutImage.push_back(target);
            continue;
        }
        // Set only after the check, so a refused 512 x 256 image does not fix the size for the
        // faces after it.
        faceSize = image.getWidth();
        std::cout << "loaded cubemap face " << i << ": " << path << std::endl;
        uploadImage(target, GL_SRGB8, image);
    }
    // With no usable image at all, six 1 x 1 grey faces still make a complete cube map.
    for (GLenum target : facesWithoutImage)
        uploadNeutralFace(target, faceSize == 0 ? 1 : faceSize);

    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter reads mipmaps; only level 0 is uploaded, so without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return texture;
}

void Skybox::draw(const glm::mat4& view, const glm::mat4& projection)
{
    // The cube's faces lie just one unit from the eye, so their depths, if stored, would hide
    // scenery farther away.
    glDepthMask(GL_FALSE);
    glUseProgram(shader->programHandle);

    // Without the translation the cube stays centred on the eye: the sky turns with the
    // camera but never comes closer.
    const glm::mat4 rotationOnly{glm::mat3(view)};
    shader->setMat4("viewMat", rotationOnly);
    shader->setMat4("projMat", projection);
    // The sampler takes the plain unit number, while glActiveTexture below needs the
    // GL_TEXTURE0-based value.
    shader->setInt("skybox", TextureUnit::singleImage);

    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubemapTexture);
    glBindVertexArray(vao);
    checkBeforeDraw();
    glDrawArrays(GL_TRIANGLES, 0, cubeVertexCount);
    glBindVertexArray(0);

    // The mask also governs glClear: left off, the next depth clear would have no effect.
    glDepthMask(GL_TRUE);
}
