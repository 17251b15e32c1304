/*
 * Renders small sets of rectangles through the program's shadow pass and scene shader, then checks
 * the resulting texels and pixels. ShadowMappingTest examines the map itself: renderCasters
 * uploads a RectangleMesh, hands it to the pass through the file-level casters pointer, and
 * shadowTexel reads back the result. ShadowLookupTest builds on that fixture, drawing the same
 * rectangles with the scene shader into a RenderbufferTarget, with and without shadows, and
 * comparing pixels. The shadow objects and the scene program are shared between tests, while
 * useVSM and the window size are globals that the base fixture saves and restores around each
 * test.
 */
#include "render/ShadowMapping.h"

#include "app/Application.h"
#include "core/RenderSettings.h"
#include "effects/FramebufferAttachments.h"
#include "render/SceneUniforms.h"
#include "render/TunableUniforms.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "scene/SceneDrawing.h"
#include "support/GlContext.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A flat rectangle: its centre and half its two edges; the normal is halfEdgeA x halfEdgeB.
struct Rectangle {
    glm::vec3 centre;
    glm::vec3 halfEdgeA;
    glm::vec3 halfEdgeB;
};

// Rectangles as triangles with position, normal and texture coordinate (attributes 0, 1, 2),
// laid out like the scene's model vertices.
class RectangleMesh {
public:
    // Uploads six vertices of eight floats per rectangle, so two rectangles give 96 floats and a
    // vertexCount of 12. An empty list gives a count of 0 and draws nothing.
    explicit RectangleMesh(const std::vector<Rectangle>& rectangles)
    {
        std::vector<float> vertices;
        for (const Rectangle& r : rectangles) {
            // The half edges must be neither zero nor parallel: their cross product would be zero
            // and normalising it gives NaN.
            const glm::vec3 normal = glm::normalize(glm::cross(r.halfEdgeA, r.halfEdgeB));
            // Two triangles that share the diagonal from (-1, -1) to (1, 1). Both run
            // counter-clockwise when seen from the side the normal points to. Each corner holds
            // the signs of the half edges, so (1, -1) becomes centre + halfEdgeA - halfEdgeB.
            const glm::vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const glm::vec2& corner : corners) {
                const glm::vec3 position = r.centre + corner.x * r.halfEdgeA + corner.y * r.halfEdgeB;
                const float vertex[] = {position.x,
                                        position.y,
                                        position.z,
                                        normal.x,
                                        normal.y,
                                        normal.z,
                                        0.5f + 0.5f * corner.x,
                                        0.5f + 0.5f * corner.y};
                vertices.insert(vertices.end(), std::begin(vertex), std::end(vertex));
            }
        }
        vertexCount = static_cast<GLsizei>(vertices.size() / 8);
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        // The vertex array records the buffer bound to GL_ARRAY_BUFFER at each pointer call, so
        // vertexBuffer has to be bound by now. Position, normal and texture coordinate start at
        // bytes 0, 12 and 24 of a 32-byte vertex.
        for (GLuint attribute = 0; attribute < 3; ++attribute) {
            const GLint offsets[] = {0, 3, 6};
            glEnableVertexAttribArray(attribute);
            glVertexAttribPointer(attribute, attribute == 2 ? 2 : 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                  reinterpret_cast<const void*>(offsets[attribute] * sizeof(float)));
        }
        glBindVertexArray(0);
    }
    ~RectangleMesh()
    {
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    }
    // The destructor deletes the GL names, so a copy would delete the same names a second time.
    RectangleMesh(const RectangleMesh&) = delete;
    RectangleMesh& operator=(const RectangleMesh&) = delete;

    // Draws with currentShader, placed by an identity model matrix.
    void draw() const
    {
        const glm::mat4 identity(1.0f);
        const glm::mat3 identityNormal(1.0f);
        glUniformMatrix4fv(currentShader->getUniformLocation("modelMat"), 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(currentShader->getUniformLocation("normalMat"), 1, GL_FALSE, glm::value_ptr(identityNormal));
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        glBindVertexArray(0);
    }

private:
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLsizei vertexCount = 0;
};

// A colour and a depth renderbuffer of one size in a framebuffer, made by the program's makers;
// bound to GL_FRAMEBUFFER when made.
class RenderbufferTarget {
public:
    RenderbufferTarget(int width, int height)
        : framebuffer(createBoundFramebuffer("test target")),
          color(createRenderbuffer(GL_RGBA8, width, height, GL_COLOR_ATTACHMENT0, "test target colour")),
          depth(createRenderbuffer(GL_DEPTH_COMPONENT24, width, height, GL_DEPTH_ATTACHMENT, "test target depth"))
    {
    }
    ~RenderbufferTarget()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
    RenderbufferTarget(const RenderbufferTarget&) = delete;
    RenderbufferTarget& operator=(const RenderbufferTarget&) = delete;

    // Members are initialised in the order declared here, not in the order of the constructor's
    // list. The framebuffer has to stay first, since createRenderbuffer is given only an
    // attachment point and no framebuffer to attach to.
    const GLuint framebuffer;
    const GLuint color;
    const GLuint depth;
};

// What the shadow pass draws as casters in a test.
const RectangleMesh* casters = nullptr;
// The pass takes a callback with no room for extra data, so the mesh arrives through casters,
// which must be set before the pass runs. The matrix argument is ignored because the rectangles
// are already in world space.
void drawCasters(const glm::mat4&)
{
    casters->draw();
}

// Reads one texel of level 0 straight from the texture, without binding it or a framebuffer.
// Coordinates count from the lower left corner and must stay within 0 to 2047; outside that range
// GL raises an error and leaves texel unset.
glm::vec4 shadowTexel(int x, int y)
{
    glm::vec4 texel;
    glGetTextureSubImage(shadowTexture, 0, x, y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof texel, glm::value_ptr(texel));
    return texel;
}

// An axis-aligned square of the light's clip space at one depth; with an identity light
// matrix these are the shadow map's own coordinates.
Rectangle clipSquare(glm::vec2 lower, glm::vec2 upper, float depth)
{
    // A clip coordinate c lands at texel (0.5 * c + 0.5) * 2048, so a square from -0.5 to 0.5
    // covers texels 512 to 1535. Depth is mapped to 0..1 in the same way: -0.5 is stored as 0.25.
    const glm::vec2 centre = 0.5f * (lower + upper);
    const glm::vec2 half = 0.5f * (upper - lower);
    return {glm::vec3(centre, depth), glm::vec3(half.x, 0.0f, 0.0f), glm::vec3(0.0f, half.y, 0.0f)};
}

class ShadowMappingTest : public testing::Test {
protected:
    void SetUp() override
    {
        sharedGlWindow();
        // The shadow objects are built by the first test that needs them and kept for the later
        // ones; TearDown does not release them. A null depth shader is the sign that they are
        // absent.
        if (shadowDepthShader == nullptr)
            initShadowMapping();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CLIP_DISTANCE0);
        // With culling off, rectangles are drawn whichever way they face the light or the camera,
        // so a test can choose normals without regard to winding.
        glDisable(GL_CULL_FACE);
        savedUseVSM = useVSM;
        savedWidth = windowWidth;
        savedHeight = windowHeight;
    }

    void TearDown() override
    {
        useVSM = savedUseVSM;
        windowWidth = savedWidth;
        windowHeight = savedHeight;
        casters = nullptr;
        // Collects GL errors raised anywhere in the test body, so single calls need no check of
        // their own.
        EXPECT_EQ(takeGlError(), 0u);
    }

    // Fills the shadow map with the given rectangles, in the mode useVSM selects at the time of
    // the call. The mesh lives only for this call, so casters is cleared before the pointer could
    // dangle.
    void renderCasters(const std::vector<Rectangle>& rectangles, const glm::mat4& lightMatrix)
    {
        const RectangleMesh mesh(rectangles);
        casters = &mesh;
        renderShadowCasters(lightMatrix, drawCasters);
        casters = nullptr;
    }

    bool savedUseVSM = false;
    int savedWidth = 0;
    int savedHeight = 0;
};

TEST_F(ShadowMappingTest, ImagesAreFixedSizeFloatMapsWithCompleteFramebuffers)
{
    for (const GLuint texture : {shadowTexture, shadowBlurTexture}) {
        GLint width = 0, height = 0, format = 0;
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(width, 2048);
        EXPECT_EQ(height, 2048);
        EXPECT_EQ(format, GLint(GL_RGBA32F));
    }
    for (const GLuint framebuffer : {shadowFramebuffer, shadowBlurFramebuffer})
        EXPECT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
}

// The release takes every object the init made, and the init can build them again.
TEST_F(ShadowMappingTest, ReleaseDeletesEveryObjectAndInitBuildsThemAgain)
{
    // The handles are copied first because the release sets the globals to 0, and the old names
    // are needed to ask GL whether the objects are gone.
    const GLuint framebuffers[] = {shadowFramebuffer, shadowBlurFramebuffer};
    const GLuint textures[] = {shadowTexture, shadowBlurTexture};
    const GLuint renderbuffer = shadowDepthRenderbuffer;
    releaseShadowMapping();

    for (const GLuint framebuffer : framebuffers)
        EXPECT_FALSE(glIsFramebuffer(framebuffer)) << framebuffer;
    for (const GLuint texture : textures)
        EXPECT_FALSE(glIsTexture(texture)) << texture;
    EXPECT_FALSE(glIsRenderbuffer(renderbuffer));
    EXPECT_EQ(shadowDepthShader, nullptr);
    EXPECT_EQ(shadowBlurShader, nullptr);
    EXPECT_EQ(shadowDebugShader, nullptr);
    EXPECT_EQ(shadowFramebuffer, 0u);
    EXPECT_EQ(shadowTexture, 0u);

    initShadowMapping();
    EXPECT_NE(shadowDepthShader, nullptr);
    EXPECT_TRUE(glIsFramebuffer(shadowFramebuffer));
    EXPECT_TRUE(glIsTexture(shadowTexture));
}

TEST_F(ShadowMappingTest, TexelKeepsTheCasterNearestTheSunWhateverTheDrawOrder)
{
    useVSM = false;
    // Clip depths -0.5 and 0.5 become 0.25 and 0.75 in the map. The nearer caster must win in both
    // orders, so a pass that merely kept the last drawn value would fail in the "near first" case.
    const Rectangle nearCaster = clipSquare({-0.5f, -0.5f}, {0.5f, 0.5f}, -0.5f);
    const Rectangle farCaster = clipSquare({-0.5f, -0.5f}, {0.5f, 0.5f}, 0.5f);
    const struct {
        const char* order;
        std::vector<Rectangle> rectangles;
    } cases[] = {{"near first", {nearCaster, farCaster}}, {"far first", {farCaster, nearCaster}}};

    for (const auto& drawing : cases) {
        SCOPED_TRACE(drawing.order);
        // A recognisable colour serves two checks: it would show up as 0.3 in an uncovered texel
        // if the pass cleared the map with it, and it must still be the clear colour afterwards.
        glClearColor(0.3f, 0.4f, 0.5f, 1.0f);
        renderCasters(drawing.rectangles, glm::mat4(1.0f));

        // The red channel holds the depth and the green channel its square: 0.25 * 0.25 = 0.0625.
        // Texel 1024 lies inside the squares and texel 100 outside them.
        const glm::vec4 covered = shadowTexel(1024, 1024);
        EXPECT_FLOAT_EQ(covered.r, 0.25f);
        EXPECT_FLOAT_EQ(covered.g, 0.0625f);
        // Where nothing was drawn the map says "nothing in the way", not the clear colour.
        const glm::vec4 uncovered = shadowTexel(100, 100);
        EXPECT_FLOAT_EQ(uncovered.r, 1.0f);
        EXPECT_FLOAT_EQ(uncovered.g, 1.0f);

        glm::vec4 clearColor;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, glm::value_ptr(clearColor));
        EXPECT_EQ(clearColor, glm::vec4(0.3f, 0.4f, 0.5f, 1.0f));
    }
}

// A caster over the lower left quarter of the map: its edges run through texel 1024 on
// both axes.
TEST_F(ShadowMappingTest, VarianceModeBlursTheMapAlongBothAxesAndRestoresTheWindowState)
{
    for (const bool variance : {false, true}) {
        SCOPED_TRACE(variance ? "variance" : "percentage-closer");
        useVSM = variance;
        windowWidth = 640;
        windowHeight = 360;
        renderCasters({clipSquare({-1.0f, -1.0f}, {0.0f, 0.0f}, -0.5f)}, glm::mat4(1.0f));

        // Far from the edges the neighbours all hold the same depth, so blurring leaves 0.25
        // unchanged.
        EXPECT_NEAR(shadowTexel(512, 512).r, 0.25f, 1e-6f);
        // Clip coordinate 0 maps to 1024.0, the border between texels 1023 and 1024. The first
        // pair straddles the edge along x, the second the one along y, so a blur that skipped one
        // axis would leave its pair at exactly 0.25 and 1.0.
        const glm::ivec2 besideEdges[] = {{1023, 512}, {1024, 512}, {512, 1023}, {512, 1024}};
        for (const glm::ivec2& texel : besideEdges) {
            SCOPED_TRACE(testing::Message() << "texel " << texel.x << ", " << texel.y);
            const float depth = shadowTexel(texel.x, texel.y).r;
            if (variance) {
                EXPECT_GT(depth, 0.26f);
                EXPECT_LT(depth, 0.99f);
            } else {
                EXPECT_FLOAT_EQ(depth, texel.x < 1024 && texel.y < 1024 ? 0.25f : 1.0f);
            }
        }

        // Starting at -1 keeps a failed query from passing as framebuffer 0.
        GLint framebuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
        glm::ivec4 viewport;
        glGetIntegerv(GL_VIEWPORT, glm::value_ptr(viewport));
        EXPECT_EQ(viewport, glm::ivec4(0, 0, 640, 360));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
}

TEST_F(ShadowMappingTest, DebugViewShowsTheDepthAsGreyOverEverythingDrawnBefore)
{
    useVSM = false;
    renderCasters({clipSquare({-1.0f, -1.0f}, {0.0f, 1.0f}, -0.5f)}, glm::mat4(1.0f));

    // Created after the shadow pass, which leaves framebuffer 0 bound; the constructor binds the
    // new target, so the clear, the debug draw and the pixel reads below all use it.
    const RenderbufferTarget target(64, 32);
    glViewport(0, 0, 64, 32);
    // What the frame holds by then: a full-screen quad at depth 0 in clip space (the light beams).
    glClearDepth(0.5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear depth is global state, so it goes back to 1.0 before other passes clear with it.
    glClearDepth(1.0);
    drawShadowMapDebug();

    unsigned char casterPixel[4] = {}, emptyPixel[4] = {};
    // The caster fills the left half of the map at full height, so x = 16 of 64 shows it and x =
    // 48 shows an empty part. Depth 0.25 gives 0.25 * 255 = 63.75, hence 64 with a tolerance of
    // one; the empty depth 1.0 gives 255.
    glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, casterPixel);
    glReadPixels(48, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, emptyPixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    EXPECT_NEAR(casterPixel[0], 64, 1);
    EXPECT_EQ(casterPixel[1], casterPixel[0]);
    EXPECT_EQ(casterPixel[2], casterPixel[0]);
    EXPECT_EQ(emptyPixel[0], 255);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

// The scene shader's shadow lookup, seen from straight above with an orthographic camera,
// with white surfaces under a grey sun at the start of the day.
class ShadowLookupTest : public ShadowMappingTest {
protected:
    static constexpr int imageSize = 256;
    const glm::vec3 sunPosition = glm::vec3(-20.0f, 30.0f, -100.0f);
    // The camera looks straight down with -z as the top of the image. The 50 units of the
    // orthographic view spread over 256 pixels, about 5 pixels per unit.
    const glm::mat4 cameraView = glm::lookAt(glm::vec3(0, 60, 0), glm::vec3(0.0f), glm::vec3(0, 0, -1));
    const glm::mat4 cameraProjection = glm::ortho(-25.0f, 25.0f, -25.0f, 25.0f, 1.0f, 120.0f);
    static constexpr float ambient = 0.2f;

    void SetUp() override
    {
        ShadowMappingTest::SetUp();
        if (sceneProgram == nullptr)
            sceneProgram = new Shader("shaders/textured_blinnphong.vert", "shaders/textured_blinnphong.frag");

        createSceneUniforms();
        // Ambient 0.2 and sun 0.8 add up to 1.0, so a white surface does not saturate and hide a
        // loss of light. Specular is zeroed to keep the result independent of the viewing
        // direction.
        LightBlock light = lightBlockFor(sunPosition, glm::vec3(1.0f - ambient), glm::vec3(0, 60, 0));
        light.lightAmbient = glm::vec4(ambient);
        light.lightSpecular = glm::vec4(0.0f);
        writeSceneUniforms(cameraView, cameraProjection, light);
        createTunableUniforms();
        writeTunableUniforms();

        whiteTexture = std::make_unique<Texture>(glm::vec3(1.0f));
        target = std::make_unique<RenderbufferTarget>(imageSize, imageSize);
        // Creating the target left it bound; the tests start from the default framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The program is built once for all the cases; a program left alive would be rebuilt by a
    // later shader reload in the same process.
    static void TearDownTestSuite()
    {
        delete sceneProgram;
        sceneProgram = nullptr;
    }

    void TearDown() override
    {
        target.reset();
        whiteTexture.reset();
        releaseSceneUniforms();
        releaseTunableUniforms();
        // The base runs last so that its GL error check also covers the releases above.
        ShadowMappingTest::TearDown();
    }

    // The red channel of the lit rectangles, with the shadow map of the same rectangles when
    // shadows are on.
    std::vector<unsigned char> renderLit(const std::vector<Rectangle>& rectangles, bool shadows, bool variance)
    {
        // The global selects how the map is made and the uniform of the same name how it is read,
        // so both get the same value.
        useVSM = variance;
        const glm::mat4 lightMatrix = lightViewProjection(sunPosition);
        // The shadow pass comes first because it changes the framebuffer, the viewport and the
        // program; everything the lit draw needs is set after it. It runs even with shadows off,
        // when the shader is told not to use the map.
        renderCasters(rectangles, lightMatrix);

        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        glViewport(0, 0, imageSize, imageSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        currentShader = sceneProgram;
        glUseProgram(sceneProgram->programHandle);
        const auto location = [](const char* name) { return sceneProgram->getUniformLocation(name); };
        glUniformMatrix4fv(location("lightVPMat"), 1, GL_FALSE, glm::value_ptr(lightMatrix));
        glUniform1i(location("shadowMap"), 1);
        glUniform1i(location("useShadows"), shadows ? 1 : 0);
        glUniform1i(location("useVSM"), variance ? 1 : 0);
        glUniform1i(location("useSSAO"), 0);
        glUniform1i(location("material.diffuse"), 0);
        glUniform3f(location("material.specular"), 0.0f, 0.0f, 0.0f);
        glUniform1f(location("material.shininess"), 1.0f);
        glUniform1f(location("drawTransparent"), 0.0f);
        glUniform4f(location("clippingPlane"), 0.0f, 0.0f, 0.0f, 0.0f);
        glUniform2f(location("useYMirroredCamera"), 0.0f, 0.0f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, whiteTexture->handle);

        const RectangleMesh mesh(rectangles);
        mesh.draw();

        std::vector<unsigned char> pixels(imageSize * imageSize * 4);
        glReadPixels(0, 0, imageSize, imageSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Surface and light are both colourless, so one channel is enough. Rows run from the
        // bottom up, as in pixelOf.
        std::vector<unsigned char> red(imageSize * imageSize);
        for (size_t i = 0; i < red.size(); ++i)
            red[i] = pixels[4 * i];
        return red;
    }

    // Index of the pixel that shows a world point.
    int pixelOf(const glm::vec3& point) const
    {
        // An orthographic projection leaves w at 1, so no division is needed. The point (-15, 0,
        // -15) has clip position (-0.6, 0.6) and falls on pixel (51, 204), index 204 * 256 + 51 =
        // 52275. Points must lie inside the view, as the index is not range-checked.
        const glm::vec4 clip = cameraProjection * cameraView * glm::vec4(point, 1.0f);
        const int x = static_cast<int>((clip.x * 0.5f + 0.5f) * imageSize);
        const int y = static_cast<int>((clip.y * 0.5f + 0.5f) * imageSize);
        return y * imageSize + x;
    }

    // Share of the sun's direct light in a shadowed image compared with the unshadowed one.
    static float sunShare(unsigned char shadowed, unsigned char unshadowed)
    {
        // The ambient level is 51, so 66 against an unshadowed 151 gives 15 / 100 = 0.15. The
        // unshadowed pixel must be brighter than 51, or the divisor is zero or negative.
        const float ambientLevel = 255.0f * ambient;
        return (shadowed - ambientLevel) / (unshadowed - ambientLevel);
    }

    static Shader* sceneProgram;
    std::unique_ptr<Texture> whiteTexture;
    std::unique_ptr<RenderbufferTarget> target;
};

Shader* ShadowLookupTest::sceneProgram = nullptr;

const bool shadowModes[] = {false, true};

// A plane tilted about the x axis: positive angles lean it towards the sun (at -z).
Rectangle receiverPlane(float tiltDegrees)
{
    const float tilt = glm::radians(tiltDegrees);
    // The edge order makes the normal (0, cos, -sin), which points up for tilts below 90 degrees.
    return {glm::vec3(0.0f), glm::vec3(20, 0, 0), 20.0f * glm::vec3(0.0f, -std::sin(tilt), -std::cos(tilt))};
}

// Two 20-unit wide strips rising at the given angle from a crease along the x axis, one towards
// the sun and one away from it: a shallow valley that the low sun still lights throughout.
std::vector<Rectangle> valley(float riseDegrees)
{
    const float rise = glm::radians(riseDegrees);
    const glm::vec3 towardsSun(0.0f, std::sin(rise), -std::cos(rise));
    const glm::vec3 awayFromSun(0.0f, std::sin(rise), std::cos(rise));
    // The second strip's edge is negated so that its normal also points up; with the sign kept,
    // the cross product would point down and the strip would count as unlit.
    return {{10.0f * towardsSun, glm::vec3(20, 0, 0), 10.0f * towardsSun},
            {10.0f * awayFromSun, glm::vec3(20, 0, 0), -10.0f * awayFromSun}};
}

TEST_F(ShadowLookupTest, LitSurfacesDoNotShadowThemselves)
{
    // Along z the sun climbs 30 units per 100, about 16.7 degrees. The -10 degree slope and the 8
    // degree valley stay below that, so they are lit at a shallow angle where false self-shadowing
    // shows most easily.
    const struct {
        const char* name;
        std::vector<Rectangle> rectangles;
    } surfaces[] = {{"flat ground", {receiverPlane(0.0f)}},
                    {"slope facing the sun", {receiverPlane(35.0f)}},
                    {"slope grazed by the sun", {receiverPlane(-10.0f)}},
                    {"shallow valley", valley(8.0f)}};

    for (const auto& surface : surfaces) {
        const std::vector<unsigned char> unshadowed = renderLit(surface.rectangles, false, false);
        for (const bool variance : shadowModes) {
            SCOPED_TRACE(std::string(surface.name) + (variance ? ", variance" : ", percentage-closer"));
            const std::vector<unsigned char> shadowed = renderLit(surface.rectangles, true, variance);
            int darkened = 0;
            int covered = 0;
            for (size_t i = 0; i < shadowed.size(); ++i) {
                // Counting covered pixels keeps the test from passing on an empty image. A pixel
                // counts as darkened only when it loses more than two of 255 levels, which allows
                // for rounding.
                covered += unshadowed[i] > 0;
                darkened += shadowed[i] + 2 < unshadowed[i];
            }
            EXPECT_GT(covered, 10000);
            EXPECT_EQ(darkened, 0);
        }
    }
}

TEST_F(ShadowLookupTest, CastersDarkenTheGroundBehindThemInBothModes)
{
    // A square hovering 5 units above the origin and a wall standing on the ground.
    const std::vector<Rectangle> scene = {
        receiverPlane(0.0f),
        {glm::vec3(0, 5, 0), glm::vec3(2, 0, 0), glm::vec3(0, 0, -2)},
        {glm::vec3(0, 2, -8), glm::vec3(5, 0, 0), glm::vec3(0, 2, 0)},
    };
    const glm::vec3 lightDirection = glm::normalize(-sunPosition);
    // Follows the light from the square's centre down 5 units to the ground: (20, -30, 100) / 6
    // added to (0, 5, 0) gives about (3.3, 0, 16.7), still on the 40-unit ground plane.
    const glm::vec3 squareShadowCentre = glm::vec3(0, 5, 0) + lightDirection * (5.0f / -lightDirection.y);
    const glm::vec3 alongGround = glm::normalize(glm::vec3(lightDirection.x, 0.0f, lightDirection.z));
    // A point 1.5 units behind the wall's foot, well within the roughly 13.6 units of shadow that
    // a 4-unit wall casts. Being close to the foot, it also catches a shadow that starts detached
    // from its caster.
    const glm::vec3 behindWallFoot = glm::vec3(0, 0, -8) + 1.5f * alongGround;
    const glm::vec3 inTheOpen(-15, 0, -15);

    const std::vector<unsigned char> unshadowed = renderLit(scene, false, false);
    for (const bool variance : shadowModes) {
        SCOPED_TRACE(variance ? "variance" : "percentage-closer");
        const std::vector<unsigned char> shadowed = renderLit(scene, true, variance);
        for (const glm::vec3& point : {squareShadowCentre, behindWallFoot}) {
            const int pixel = pixelOf(point);
            // A shadowed point may keep up to 15 percent of the sun's light and an open one must
            // keep over 95 percent, which leaves room for filtering in either mode.
            EXPECT_LT(sunShare(shadowed[pixel], unshadowed[pixel]), 0.15f) << "at " << point.x << ", " << point.z;
        }
        const int openPixel = pixelOf(inTheOpen);
        EXPECT_GT(sunShare(shadowed[openPixel], unshadowed[openPixel]), 0.95f);
    }
}

} // namespace
