/*
 * Tests a mesh surface on a live GL context: the bounds it computes from its vertices, and the
 * texture, sampler and filter state its draw sets and leaves behind. Most draws paint a quad over
 * a tiny off-screen image through a probe shader that turns vertex attributes into a colour, so
 * one pixel tells whether attributes and texture arrived. The tests first leave misleading state
 * on the texture units, then draw, then check the pixel and the bindings. The off-screen target
 * must be constructed before the draw it records and stays bound until it goes out of scope.
 */
#include "scene/Surface.h"

#include "gl/ModelTestFiles.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "support/GlContext.h"

#include <FreeImagePlus.h>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

// Where the draws go, so that a pixel can be read back.
class OffscreenTarget {
public:
    static constexpr GLsizei size = 4;

    // Leaves its framebuffer bound and the viewport matched to it, so later draws land here
    // without further setup. Depth test, culling and blending go off so that the shader's output
    // reaches the pixel unchanged.
    OffscreenTarget()
    {
        glGetIntegerv(GL_VIEWPORT, previousViewport.data());
        glGenRenderbuffers(1, &colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        glViewport(0, 0, size, size);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        // Alpha 0 tells an untouched pixel (0, 0, 0, 0) from one painted opaque black (0, 0, 0,
        // 255); two tests below depend on that difference.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    ~OffscreenTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colorBuffer);
    }

    // Reads pixel (2, 2) of the 4 x 4 image from the framebuffer bound at that moment, so it must
    // be called while this target is still the bound one.
    std::array<int, 4> centrePixel() const
    {
        std::array<GLubyte, 4> pixel{};
        glReadPixels(size / 2, size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

private:
    std::array<GLint, 4> previousViewport{};
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
};

// A quad over the whole viewport whose attributes are the same at every corner, so the
// probe shader paints it in one colour that names them: (u, v, normal z) tinted by the texture.
const glm::vec3 quadNormal(0.1f, 0.2f, 0.5f);
const glm::vec2 quadTexCoords(0.25f, 0.75f);
// 0.25, 0.75 and 0.5 times 255 give 63.75, 191.25 and 127.5, rounded to the nearest level; the
// texture is white and leaves them as they are.
const std::array<int, 4> quadColour = {64, 191, 128, 255};

// With identity matrices the positions are already clip coordinates, so corners at -1 and 1 fill
// the viewport whatever its size.
std::vector<Vertex> screenQuad()
{
    std::vector<Vertex> quad;
    for (const glm::vec2& corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
        quad.push_back({glm::vec3(corner, 0.0f), quadNormal, quadTexCoords});
    return quad;
}

const std::vector<GLuint> quadIndices = {0, 1, 2, 0, 2, 3};

// One level of slack covers rounding: 127.5, for example, may be stored as 127 or 128.
void expectColourNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected)
{
    for (size_t channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(actual[channel], expected[channel], 1) << "channel " << channel;
}

class SurfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        sharedGlWindow();
        takeGlError();
    }
};

// Draws go through the probe shader with identity matrices and a white diffuse texture.
class SurfaceDrawTest : public SurfaceTest {
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        shader = std::make_unique<Shader>(meshProbeVertexShader, meshProbeFragmentShader);
        // glUniform calls write to the program in use, so this has to come before the matrices are
        // set.
        glUseProgram(shader->programHandle);
        const glm::mat4 identity(1.0f);
        glUniformMatrix4fv(shader->getUniformLocation("modelMat"), 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(shader->getUniformLocation("normalMat"), 1, GL_FALSE, glm::value_ptr(glm::mat3(identity)));
        writeSolidImage(files.filePath("white.png"), 255, 255, 255);
        white = std::make_shared<Texture>(files.filePath("white.png"));
    }

    // Runs before the fixture's members are destroyed, so the program is no longer in use when the
    // shader goes.
    void TearDown() override { glUseProgram(0); }

    // Reads the unit from the program object itself, whichever program is in use. It starts at -1
    // so that a failed query cannot pass for unit 0.
    GLint diffuseSampler() const
    {
        GLint unit = -1;
        glGetUniformiv(shader->programHandle, shader->getUniformLocation("material.diffuse"), &unit);
        return unit;
    }

    TemporaryDirectory files;
    std::unique_ptr<Shader> shader;
    std::shared_ptr<Texture> white;
};

// The centre is the mean of the vertices, and the point is the position of the vertex farthest
// from it. In the first case the squared distances from (4/3, 2/3, 0) are 20/9, 68/9 and 32/9, so
// (4, 0, 0) wins. When every vertex lies on the centre, none is farther than zero and the point
// stays at the origin.
TEST_F(SurfaceTest, BoundsAreTheCentroidAndTheFarthestVertex)
{
    struct Case {
        const char* name;
        std::vector<glm::vec3> positions;
        glm::vec3 center;
        glm::vec3 point;
    };
    const Case cases[] = {
        {"one triangle", {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}}, {4.0f / 3.0f, 2.0f / 3.0f, 0}, {4, 0, 0}},
        {"equal distances keep the first", {{1, 5, 0}, {-1, 5, 0}, {0, 6, 0}, {0, 4, 0}}, {0, 5, 0}, {1, 5, 0}},
        {"every vertex on the centre", {{2, 3, 4}, {2, 3, 4}, {2, 3, 4}}, {2, 3, 4}, {0, 0, 0}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::vector<Vertex> vertices;
        for (const glm::vec3& position : entry.positions)
            vertices.push_back({position, glm::vec3(0.0f), glm::vec2(0.0f)});

        // The indices name only three vertices even where a case has four. The second case's
        // centre of y = 5 needs the fourth vertex, so the bounds follow the vertex list and not
        // the indices.
        const Surface surface(vertices, {0, 1, 2}, nullptr, nullptr, nullptr);

        // The mean may carry rounding, so it gets a tolerance; the point is a vertex's own
        // position or zero and must match exactly.
        EXPECT_LT(glm::distance(surface.boundingCenter, entry.center), 1e-5f);
        EXPECT_EQ(surface.boundingPoint, entry.point);
    }
}

TEST_F(SurfaceDrawTest, VertexArrayKeepsItsIndexBufferAndFeedsEveryAttribute)
{
    OffscreenTarget target;
    Surface surface(screenQuad(), quadIndices, white, nullptr, nullptr);
    // The index buffer binding is part of the vertex array's state, so binding the array alone
    // must bring it back.
    glBindVertexArray(surface.vao);
    ASSERT_EQ(integerState(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(surface.ebo));
    // Unbound again, so that the draw has to bind the array itself.
    glBindVertexArray(0);
    // Unit 3 holds no texture: a draw that sampled it would come out black.
    glUniform1i(shader->getUniformLocation("material.diffuse"), 3);
    glActiveTexture(GL_TEXTURE3);

    surface.draw(shader.get(), 5);

    expectColourNear(target.centrePixel(), quadColour);
    EXPECT_EQ(diffuseSampler(), 0);
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(white->handle));
    EXPECT_EQ(integerState(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

// A surface with no texture at all reads an empty unit 0 (opaque black), whatever an earlier
// draw left on the units: a texture left there could cut it away where its alpha is low.
TEST_F(SurfaceDrawTest, DrawWithoutAnyTextureReadsAnEmptyUnitZero)
{
    // The sampler is aimed at unit 2 and white textures sit on units 0 and 2. The draw has to move
    // the sampler to unit 0 and empty that unit; missing either step would show the quad's colours
    // instead of black.
    OffscreenTarget target;
    Surface surface(screenQuad(), quadIndices, nullptr, nullptr, nullptr);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white->handle);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, white->handle);
    glUniform1i(shader->getUniformLocation("material.diffuse"), 2);

    surface.draw(shader.get(), 0);

    // Alpha 255 shows that the quad was painted; the clear would have left 0.
    expectColourNear(target.centrePixel(), {0, 0, 0, 255});
    EXPECT_EQ(diffuseSampler(), 0);
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), 0);
    // Only unit 0 is emptied; what other units hold is left alone.
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(white->handle));
    glActiveTexture(GL_TEXTURE0);
}

// The shadow map's program reads only where a surface is cut away: a cut-out texture's gaps drop
// its fragments, and a solid surface, textured or not, reads an empty unit 0 (opaque) whatever
// an earlier draw left there.
TEST_F(SurfaceDrawTest, CutOutProgramDropsOnlyTheGapsOfCutOutTextures)
{
    OffscreenTarget target;
    Shader depthProgram("shaders/depth_shader_vsm.vert", "shaders/depth_shader_vsm.frag");
    glUseProgram(depthProgram.programHandle);
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(depthProgram.getUniformLocation("modelMat"), 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix4fv(depthProgram.getUniformLocation("lightVPMat"), 1, GL_FALSE, glm::value_ptr(identity));
    fipImage gapImage(FIT_BITMAP, 1, 1, 32);
    // The last member is alpha: a white texel that is fully transparent, so the whole quad is a
    // gap.
    RGBQUAD gapTexel = {255, 255, 255, 0};
    gapImage.setPixelColor(0, 0, &gapTexel);
    ASSERT_TRUE(gapImage.save(files.filePath("gap.png").c_str()));
    const auto gap = std::make_shared<Texture>(files.filePath("gap.png"));
    // The cases below mean something only if the two textures really fall on different sides of
    // this flag.
    ASSERT_TRUE(gap->hasCutOuts);
    ASSERT_FALSE(white->hasCutOuts);

    Surface cutOut(screenQuad(), quadIndices, gap, nullptr, nullptr);
    cutOut.draw(&depthProgram, 5);
    // The cleared value, alpha included: no fragment got through.
    expectColourNear(target.centrePixel(), {0, 0, 0, 0});
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(gap->handle));

    // The window depth of the quad, 0.5, and its square: (128, 64, 0, 255).
    for (const std::shared_ptr<Texture>& texture : {white, std::shared_ptr<Texture>()}) {
        SCOPED_TRACE(texture ? "solid texture" : "no texture");
        // Without this clear, the second round could pass on the pixel painted by the first.
        glClear(GL_COLOR_BUFFER_BIT);
        // If the draw left this texture in place, its zero alpha would drop the quad and the pixel
        // would stay at the cleared value.
        glBindTexture(GL_TEXTURE_2D, gap->handle);
        Surface solid(screenQuad(), quadIndices, texture, nullptr, nullptr);
        solid.draw(&depthProgram, 5);
        expectColourNear(target.centrePixel(), {128, 64, 0, 255});
        EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), 0);
    }
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

TEST_F(SurfaceDrawTest, UntexturedSurfaceShowsItsMaterialColourWhereTheProgramSamplesIt)
{
    OffscreenTarget target;
    writeSolidImage(files.filePath("red.png"), 255, 0, 0);
    const auto red = std::make_shared<Texture>(files.filePath("red.png"));
    // Linear 0.5 is stored as sRGB 188: stored unencoded (128), it would read back as 0.22.
    const auto green = std::make_shared<Texture>(glm::vec3(0.0f, 0.5f, 0.0f));
    // The material colour is the sixth argument, a one-colour texture that stands in when there is
    // no diffuse texture.
    Surface textured(screenQuad(), quadIndices, red, nullptr, nullptr);
    Surface untextured(screenQuad(), quadIndices, nullptr, nullptr, nullptr, green);

    // Drawn first so that red is left bound: the second draw has to replace it, and the quad
    // covers the viewport, so no clear is needed between them.
    textured.draw(shader.get(), 5);
    expectColourNear(target.centrePixel(), {64, 0, 0, 255});
    untextured.draw(shader.get(), 5);

    // (u, v, normal z) times the texel: green 0.5 under v = 0.75.
    expectColourNear(target.centrePixel(), {0, 96, 0, 255});
    // 0.75 x 0.5 x 255 = 95.6 gives the 96 above. A texel read back as 0.22 would have given about
    // 42.
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(green->handle));
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

TEST_F(SurfaceTest, ProgramThatSamplesNoMaterialKeepsItsTextureOnUnitZero)
{
    // The water program reads its reflection on unit 0.
    Shader water("shaders/water.vert", "shaders/water.frag");
    // The test rests on this: with no such uniform in the program, the draw has no sampler to
    // serve and must leave unit 0 alone.
    ASSERT_EQ(water.getUniformLocation("material.diffuse"), -1);
    glUseProgram(water.programHandle);
    const auto colour = std::make_shared<Texture>(glm::vec3(0.3f));
    Surface untextured(screenQuad(), quadIndices, nullptr, nullptr, nullptr, colour);
    // The texture gets no image, because only its binding is checked and no pixel is read.
    GLuint reflection = 0;
    glGenTextures(1, &reflection);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, reflection);

    untextured.draw(&water, 5);

    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(reflection));
    // This fixture has no TearDown that resets the program, so the test does it before the water
    // shader is destroyed.
    glUseProgram(0);
    glDeleteTextures(1, &reflection);
}

// Modes 0 and 4 set their own filter pair, while 6 and the largest unsigned value must change
// nothing. The largest value would become -1 if converted to a signed index, so it also catches a
// check that tests only the upper end.
TEST_F(SurfaceDrawTest, FilterModesPastTheTableLeaveTheDiffuseFilters)
{
    struct Case {
        unsigned int mode;
        GLint min;
        GLint mag;
    };
    const Case cases[] = {
        {0, GL_NEAREST, GL_NEAREST},
        {4, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {6, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},
        {std::numeric_limits<unsigned int>::max(), GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},
    };
    Surface surface(screenQuad(), quadIndices, white, nullptr, nullptr);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.mode);
        glBindTexture(GL_TEXTURE_2D, white->handle);
        // Filters belong to the texture object and outlast a draw, so each round starts from the
        // same known pair. Its minifying filter differs from those of modes 0 and 4, so a draw
        // that set nothing would fail there.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        surface.draw(shader.get(), entry.mode);

        GLint min = 0;
        GLint mag = 0;
        // Asks about the texture bound on the active unit, which after the draw is the surface's
        // own.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        EXPECT_EQ(min, entry.min);
        EXPECT_EQ(mag, entry.mag);
    }
}

} // namespace
