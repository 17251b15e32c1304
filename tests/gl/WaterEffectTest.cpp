#include "effects/WaterEffect.h"

#include "app/Application.h"
#include "app/SceneSetup.h"
#include "core/Bindings.h"
#include "core/RenderSettings.h"
#include "core/Tunables.h"
#include "effects/Skybox.h"
#include "gl/EffectTestSupport.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "scene/Surface.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The 2D binding belongs to the active unit, so the query has to select the unit first; that unit
// stays active afterwards.
GLuint textureOnUnit(GLenum unit)
{
    glActiveTexture(unit);
    return static_cast<GLuint>(integerState(GL_TEXTURE_BINDING_2D));
}

// Asks for level 0 by texture name, so no binding changes while the effect's state is under test.
GLint textureSize(GLuint texture, GLenum dimension)
{
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, 0, dimension, &value);
    return value;
}

GLint renderbufferSize(GLuint renderbuffer, GLenum dimension)
{
    GLint value = 0;
    glGetNamedRenderbufferParameteriv(renderbuffer, dimension, &value);
    return value;
}

// Needs only a GL context and a distortion image, with no scene, so a test can build the effect at
// a size of its choice.
class WaterEffectTest : public testing::Test {
protected:
    void SetUp() override
    {
        sharedGlWindow();
        // Errors left by an earlier test in the process would otherwise fail the first error check
        // here.
        takeGlError();
        writeSolidTga(dudvPath, 4, {128, 128, 128});
    }

    // The reflection takes 0.5 of each dimension and the refraction 0.8: for 1440 x 900 that gives
    // 720 x 450 and 1152 x 720.
    std::unique_ptr<WaterEffect> makeWater(int width, int height)
    {
        return std::make_unique<WaterEffect>(width, height, 0.5f, 0.8f, dudvPath);
    }

    // Has to stay declared before `dudvPath`, whose initialiser calls it; members are initialised
    // in the order of declaration.
    TemporaryDirectory files;
    const std::string dudvPath = files.filePath("dudv.tga");
};

TEST_F(WaterEffectTest, ImagesTakeTheirShareOfTheWindowAndFramebuffersAreComplete)
{
    struct Case {
        int width, height, reflectionWidth, reflectionHeight, refractionWidth, refractionHeight;
    };
    for (const Case& size : {Case{1440, 900, 720, 450, 1152, 720}, Case{800, 600, 400, 300, 640, 480}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        testing::internal::CaptureStdout();
        const auto water = makeWater(size.width, size.height);
        const std::string output = testing::internal::GetCapturedStdout();

        EXPECT_EQ(textureSize(water->reflectionColorTexture, GL_TEXTURE_WIDTH), size.reflectionWidth);
        EXPECT_EQ(textureSize(water->reflectionColorTexture, GL_TEXTURE_HEIGHT), size.reflectionHeight);
        EXPECT_EQ(renderbufferSize(water->reflectionDepthBuffer, GL_RENDERBUFFER_WIDTH), size.reflectionWidth);
        EXPECT_EQ(renderbufferSize(water->reflectionDepthBuffer, GL_RENDERBUFFER_HEIGHT), size.reflectionHeight);
        EXPECT_EQ(textureSize(water->refractionColorTexture, GL_TEXTURE_WIDTH), size.refractionWidth);
        EXPECT_EQ(textureSize(water->refractionColorTexture, GL_TEXTURE_HEIGHT), size.refractionHeight);
        EXPECT_EQ(textureSize(water->refractionDepthTexture, GL_TEXTURE_WIDTH), size.refractionWidth);
        EXPECT_EQ(textureSize(water->refractionDepthTexture, GL_TEXTURE_HEIGHT), size.refractionHeight);
        // Checked by name, so the binding tested further down is still the one the constructor
        // left.
        for (GLuint framebuffer : {water->reflectionFramebuffer, water->refractionFramebuffer})
            EXPECT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER),
                      static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_NE(output.find("loaded texture: " + dudvPath + "\n"), std::string::npos) << output;
        EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
        EXPECT_EQ(takeGlError(), 0u);
    }
}

// A size of 0 x 0 gives attachments without area, which GL counts as incomplete. The constructor
// only reports this, first for the reflection, then for the refraction, and the shader can still
// be prepared afterwards.
TEST_F(WaterEffectTest, IncompleteFramebuffersAreReportedAndTheEffectStillWorks)
{
    testing::internal::CaptureStderr();
    const auto water = makeWater(0, 0);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors, "ERROR in WaterEffect: Reflection Framebuffer not complete\n"
                      "ERROR in WaterEffect: Refraction Framebuffer not complete\n");
    EXPECT_EQ(water->prepareDraw(), water->waterShader);
    EXPECT_EQ(takeGlError(), 0u);
}

// Changes the framebuffer, the active unit and the window size beforehand, so that the expected
// state can only come from `prepareDraw`.
TEST_F(WaterEffectTest, PrepareDrawBindsTheImagesOnTheirUnitsAndSetsTheWaves)
{
    const auto water = makeWater(800, 600);
    water->wavePhase = 0.25f;
    const int savedWidth = windowWidth;
    const int savedHeight = windowHeight;
    // Differs from the 800 x 600 the effect was built with, which shows that the viewport follows
    // these globals and not the effect's own size.
    windowWidth = 320;
    windowHeight = 200;
    ImageTarget elsewhere(8, 8);
    // None of the three units the water samples from, so each binding has to select its own unit.
    glActiveTexture(GL_TEXTURE5);

    Shader* shader = water->prepareDraw();

    EXPECT_EQ(shader, water->waterShader);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), shader->programHandle);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 320, 200}));
    struct Binding {
        const char* sampler;
        GLenum unit;
        GLuint texture;
    };
    for (const Binding& binding : {Binding{"reflectionTexture", GL_TEXTURE0, water->reflectionColorTexture},
                                   Binding{"refractionTexture", GL_TEXTURE1, water->refractionColorTexture},
                                   Binding{"waterDistortionDuDvMap", GL_TEXTURE2, water->dudvTexture->handle}}) {
        // A sampler uniform holds a unit's index, not its enum: index 2 stands for GL_TEXTURE2.
        // The start value -1 matches no unit, so a sampler missing from the program fails the
        // comparison.
        GLint unitIndex = -1;
        glGetUniformiv(shader->programHandle, glGetUniformLocation(shader->programHandle, binding.sampler), &unitIndex);
        EXPECT_EQ(static_cast<GLenum>(GL_TEXTURE0 + unitIndex), binding.unit) << binding.sampler;
        EXPECT_EQ(textureOnUnit(binding.unit), binding.texture) << binding.sampler;
    }
    GLfloat amplitude = 0.0f;
    GLfloat phase = 0.0f;
    glGetUniformfv(shader->programHandle, glGetUniformLocation(shader->programHandle, "waveAmplitude"), &amplitude);
    glGetUniformfv(shader->programHandle, glGetUniformLocation(shader->programHandle, "waveTimeBasedShift"), &phase);
    EXPECT_FLOAT_EQ(amplitude, 0.02f);
    EXPECT_FLOAT_EQ(phase, 0.25f);
    EXPECT_EQ(takeGlError(), 0u);

    // Later tests in the process share these globals. The checks above are EXPECTs, which carry on
    // after a failure, so the restore is still reached.
    windowWidth = savedWidth;
    windowHeight = savedHeight;
}

// The camera stands 3 units above the water and looks level along -Z at a point 10 units ahead.
class WaterSceneTest : public EffectSceneTest {
protected:
    // One quad reaches from 1 to 3 units above the water, the other from 1.5 to 3.5 below it, so
    // neither crosses the surface. The shift of 4 in x keeps them apart after mirroring too: x
    // from -1 to 1 against 3 to 5.
    const glm::vec3 aboveWaterCentre{0.0f, waterHeight + 2.0f, 0.0f};
    const glm::vec3 belowWaterCentre{4.0f, waterHeight - 2.5f, 0.0f};

    // Vertical quads facing the camera, centred on the points; the one above the water is
    // drawn with back faces culled.
    void placeQuadsAboveAndBelowTheWater()
    {
        // Mirroring reverses the winding on screen, so with culling on, this quad appears in the
        // reflection only if that pass allows for the reversal.
        campfireModel->surfaces.push_back(facingQuad(aboveWaterCentre));
        islandModel->surfaces.push_back(facingQuad(belowWaterCentre));
    }

    // The corners run anticlockwise seen from +Z, where the camera stands, which makes this the
    // front face under GL_CCW.
    static std::shared_ptr<Surface> facingQuad(const glm::vec3& centre)
    {
        return quadSurface({centre + glm::vec3(-1.0f, -1.0f, 0.0f), centre + glm::vec3(1.0f, -1.0f, 0.0f),
                            centre + glm::vec3(1.0f, 1.0f, 0.0f), centre + glm::vec3(-1.0f, 1.0f, 0.0f)});
    }

    // The levels the passes leave where nothing is drawn and the sky is off, since they clear to
    // the sun's colour.
    Rgb sunColorLevels() const
    {
        return {storedLevel(sun->color.r), storedLevel(sun->color.g), storedLevel(sun->color.b)};
    }
};

TEST_F(WaterSceneTest, ReflectionMirrorsWhatIsAboveTheWaterAndRefractionShowsWhatIsBelow)
{
    placeQuadsAboveAndBelowTheWater();
    // The quads have no texture of their own: the scene shader reads unit 0, which must hold
    // none (on zink a texture an earlier test in the process left there lit them).
    glBindTextureUnit(TextureUnit::surfaceTexture, 0);
    renderWaterTextures();
    const TexelImage reflection = readTexture(waterEffect->reflectionColorTexture);
    const TexelImage refraction = readTexture(waterEffect->refractionColorTexture);

    // The quads have no texture, so they come out nearly black against the sun's colour.
    const Rgb background = sunColorLevels();
    const auto expectQuad = [](const Rgb& color, const std::string& where) {
        EXPECT_LT(color[0] + color[1] + color[2], 60) << where;
    };
    expectQuad(reflection.atPosition(imagePosition(mirrored(aboveWaterCentre))), "mirrored quad above the water");
    expectColorNear(reflection.atPosition(imagePosition(aboveWaterCentre)), background, 1,
                    "unmirrored place in the reflection");
    expectColorNear(reflection.atPosition(imagePosition(mirrored(belowWaterCentre))), background, 1,
                    "quad below the water, clipped from the reflection");
    expectQuad(refraction.atPosition(imagePosition(belowWaterCentre)), "quad below the water");
    expectColorNear(refraction.atPosition(imagePosition(aboveWaterCentre)), background, 1,
                    "quad above the water, clipped from the refraction");
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(WaterSceneTest, PassesLeaveShadowUnitWindingAndWindowTargetAsTheyFoundThem)
{
    placeQuadsAboveAndBelowTheWater();
    GLuint shadowStandIn = 0;
    // Only the name is compared later, so the texture needs no storage.
    glCreateTextures(GL_TEXTURE_2D, 1, &shadowStandIn);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowStandIn);

    renderWaterTextures();

    EXPECT_EQ(textureOnUnit(GL_TEXTURE1), shadowStandIn);
    // A winding left reversed after the mirrored pass would make culling drop the visible sides in
    // the passes that follow.
    EXPECT_EQ(integerState(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, viewWidth, viewHeight}));
    // The main pass draws unmirrored.
    EXPECT_EQ(currentShader, sceneShader);
    // The first component switches the mirroring and the second holds the height of the mirror
    // plane. Starting at -1 keeps a failed query from passing as 0.
    GLfloat mirror[2] = {-1.0f, -1.0f};
    glGetUniformfv(sceneShader->programHandle, sceneShader->getUniformLocation("useYMirroredCamera"), mirror);
    EXPECT_EQ(mirror[0], 0.0f);
    EXPECT_EQ(mirror[1], waterHeight);
    EXPECT_EQ(takeGlError(), 0u);
    glDeleteTextures(1, &shadowStandIn);
}

TEST_F(WaterSceneTest, UncoveredPartsShowTheSkyOrWithoutItTheSunColour)
{
    const Rgb skyLevels{40, 90, 160};
    std::vector<std::string> facePaths;
    for (int face = 0; face < 6; ++face) {
        facePaths.push_back(files.filePath("sky" + std::to_string(face) + ".tga"));
        writeSolidTga(facePaths.back(), 2, skyLevels);
    }
    testing::internal::CaptureStdout();
    skybox = new Skybox(facePaths);
    testing::internal::GetCapturedStdout();
    // The images hold linear colour: the sky as the sRGB faces decode, the clear colour as is.
    // The sky shader tones what it writes.
    Rgb linearSky{};
    for (size_t channel = 0; channel < 3; ++channel)
        linearSky[channel] = storedLevel(tonedInDaylight(linearFromSrgbLevel(skyLevels[channel])));

    // Under noon's light, looking up and away from the horizon, the sky shows its images as they
    // are: no haze and no tint.
    sun->color = glm::vec3(0.7f, 0.7f, 0.5f);
    const glm::vec3 eye(0.0f, waterHeight + 3.0f, 10.0f);
    placeCamera(eye, eye + glm::vec3(0.0f, 2.0f, -1.0f));
    for (bool withSky : {false, true}) {
        drawSkybox = withSky;
        renderWaterTextures();
        const Rgb expected = withSky ? linearSky : sunColorLevels();
        const std::string setting = withSky ? "with the sky" : "without the sky";
        expectFilledWith(readTexture(waterEffect->reflectionColorTexture), expected, 1, "reflection " + setting);
        expectFilledWith(readTexture(waterEffect->refractionColorTexture), expected, 1, "refraction " + setting);
    }
    EXPECT_EQ(takeGlError(), 0u);
}

// The water surface alone, seen without a sun highlight.
class WaterSurfaceTest : public WaterSceneTest {
protected:
    void SetUp() override
    {
        WaterSceneTest::SetUp();
        // Large enough to reach the probe 40 units beyond the origin and to fill the window in the
        // views 45 degrees down.
        constexpr float reach = 500.0f;
        waterModel->surfaces.push_back(quadSurface({glm::vec3(-reach, 0.0f, reach), glm::vec3(reach, 0.0f, reach),
                                                    glm::vec3(reach, 0.0f, -reach), glm::vec3(-reach, 0.0f, -reach)}));
        // A black sun adds no highlight, which would otherwise raise the channels the tests
        // compare.
        sun->color = glm::vec3(0.0f);
    }

    // Fills the image, or with a width only its left part.
    static void fillImage(GLuint framebuffer, const glm::vec3& color, int width = 0)
    {
        // The framebuffer stays bound on return; `prepareDraw` binds the window again before the
        // surface is drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (width > 0) {
            glEnable(GL_SCISSOR_TEST);
            // The height of 16384 is simply taller than the images, so the strip runs from bottom
            // to top whatever their size.
            glScissor(0, 0, width, 1 << 14);
        }
        glClearColor(color.r, color.g, color.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Clears obey the scissor, so leaving it on would cut later ones down to the strip.
        glDisable(GL_SCISSOR_TEST);
    }

    // Puts the sea floor of the refraction depth image at this distance from the camera all
    // over: water shallower than a fifth of a unit fades into the floor.
    static void setFloorDistance(float distance)
    {
        // The distance counts along the view axis, not along a slanted ray. Dividing by w gives -1
        // at the near plane and 1 at the far plane, which the next step maps to the depths 0 and
        // 1.
        const glm::vec4 clip = camera->getProjectionMatrix() * glm::vec4(0.0f, 0.0f, -distance, 1.0f);
        const float depth = clip.z / clip.w * 0.5f + 0.5f;
        glClearTexImage(waterEffect->refractionDepthTexture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    }

    // The colour of the water point on screen after drawing the surface.
    Rgb drawAndProbe(const glm::vec3& probe)
    {
        // Has to come before the target is created: it binds the window's framebuffer and
        // viewport, and would otherwise send the drawing away from the target that is read back.
        Shader* shader = waterEffect->prepareDraw();
        ImageTarget target(viewWidth, viewHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        waterModel->draw(shader, nullptr, textureFilterMode);
        return target.read().atPosition(imagePosition(probe));
    }
};

// The reflection is plain red and the refraction plain blue, so comparing the two channels of a
// water pixel shows which image dominates.
TEST_F(WaterSurfaceTest, ShowsRefractionFromAboveAndReflectionAtGrazingAngles)
{
    fillImage(waterEffect->reflectionFramebuffer, glm::vec3(1.0f, 0.0f, 0.0f));
    fillImage(waterEffect->refractionFramebuffer, glm::vec3(0.0f, 0.0f, 1.0f));

    struct View {
        const char* description;
        glm::vec3 eye;
        glm::vec3 target;
        glm::vec3 probe; // the water point whose pixel is read
        float floorDistance;
        bool reflectionWins;
    };
    // In the first view the water is 10 units away and the floor 11, a unit of depth that is
    // enough to prevent fading. The second looks from 3 units up at a point 50 units ahead, an
    // angle of about 3 degrees, where the reflection has to dominate.
    const View views[] = {
        {"straight down", glm::vec3(0.0f, waterHeight + 10.0f, 0.0f), glm::vec3(0.0f, waterHeight, 0.0f),
         glm::vec3(0.0f, waterHeight, 0.0f), 11.0f, false},
        {"level, far ahead", glm::vec3(0.0f, waterHeight + 3.0f, 10.0f), glm::vec3(0.0f, waterHeight + 3.0f, 0.0f),
         glm::vec3(0.0f, waterHeight, -40.0f), 100.0f, true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.description);
        // The camera comes first, because the floor's depth value and the probe's pixel are both
        // worked out from it.
        placeCamera(view.eye, view.target);
        setFloorDistance(view.floorDistance);
        const Rgb color = drawAndProbe(view.probe);
        const int reflected = color[0];
        const int refracted = color[2];
        if (view.reflectionWins)
            EXPECT_GT(reflected, 3 * refracted) << reflected << " against " << refracted;
        else
            EXPECT_GT(refracted, 3 * reflected) << refracted << " against " << reflected;
    }
    EXPECT_EQ(takeGlError(), 0u);
}

// Where the floor comes up to the surface the water fades out into it: the floor alone shows,
// without the reflection; a unit deeper the reflection is back. Seen 45 degrees down.
TEST_F(WaterSurfaceTest, WaterFadesOutWhereTheFloorMeetsTheSurface)
{
    fillImage(waterEffect->reflectionFramebuffer, glm::vec3(1.0f, 0.0f, 0.0f));
    fillImage(waterEffect->refractionFramebuffer, glm::vec3(0.0f, 0.0f, 1.0f));
    placeCamera(glm::vec3(0.0f, waterHeight + 10.0f, 10.0f), glm::vec3(0.0f, waterHeight, 0.0f));
    const float surfaceDistance = std::sqrt(200.0f);
    const glm::vec3 probe(0.0f, waterHeight, 0.0f);

    setFloorDistance(surfaceDistance);
    const Rgb atTheShore = drawAndProbe(probe);
    EXPECT_LE(atTheShore[0], 1) << "reflection at the shore";
    // The floor image is read back into linear light and toned again, which stops short of white.
    EXPECT_GE(atTheShore[2], storedLevel(tonedInDaylight(1.0f)) - 2) << "floor at the shore";

    // One unit straight down: the ray runs sqrt(2) units through the water. Seen 45 degrees down,
    // water mirrors a little more than it does straight down, about 1/20 of the light (measured:
    // 15 levels).
    setFloorDistance(surfaceDistance + std::sqrt(2.0f));
    EXPECT_GT(drawAndProbe(probe)[0], 10) << "reflection a unit deep";
    EXPECT_EQ(takeGlError(), 0u);
}

// The refraction is blue on the left and green on the right. A lookup that stays in place finds
// each colour on its own side, while a shift of half the repeating image would swap them.
TEST_F(WaterSurfaceTest, NeutralDistortionMapLeavesTheLookupInPlace)
{
    // The map holds mid-grey, no offset. Read as decoded sRGB it would shift every lookup by
    // about half the image at this amplitude.
    tunables.water.waveAmplitude = 1.0f;
    fillImage(waterEffect->refractionFramebuffer, glm::vec3(0.0f, 1.0f, 0.0f));
    fillImage(waterEffect->refractionFramebuffer, glm::vec3(0.0f, 0.0f, 1.0f), waterEffect->refractionWidth / 2);
    placeCamera(glm::vec3(0.0f, waterHeight + 10.0f, 0.0f), glm::vec3(0.0f, waterHeight, 0.0f));
    setFloorDistance(11.0f);

    const Rgb right = drawAndProbe(glm::vec3(5.0f, waterHeight, 0.0f));
    const Rgb left = drawAndProbe(glm::vec3(-5.0f, waterHeight, 0.0f));
    EXPECT_GT(right[1], 3 * right[2]) << "right half: " << right[1] << " green, " << right[2] << " blue";
    EXPECT_GT(left[2], 3 * left[1]) << "left half: " << left[2] << " blue, " << left[1] << " green";
    EXPECT_EQ(takeGlError(), 0u);
}

// The images repeat, so a lookup at the window's edge must not blend in the image's opposite
// edge. Each case marks one edge of one image and compares the window's opposite edge with an
// unmarked draw; the effect is built at 800 x 600 and drawn into windows of its own size and,
// as after a resize, of another.
TEST_F(WaterSurfaceTest, WindowEdgesNeverShowTheOppositeEdgeOfAnImage)
{
    // The new effect goes into the same global, which the lambdas below draw with. The old texture
    // names are gone with the old effect, so `images` has to be filled after this point.
    delete waterEffect;
    testing::internal::CaptureStdout();
    waterEffect = new WaterEffect(800, 600, 0.5f, 0.8f, files.filePath("dudv.tga"));
    testing::internal::GetCapturedStdout();
    // Looking 45 degrees down: both images show, and the whole window is water.
    placeCamera(glm::vec3(0.0f, waterHeight + 10.0f, 10.0f), glm::vec3(0.0f, waterHeight, 0.0f));

    // The trace below prints these as numbers: 0 bottom, 1 top, 2 left, 3 right.
    enum class Edge { Bottom, Top, Left, Right };
    // The refraction shows white over black water (the sun is out), unless the depth image puts
    // the sea floor far below the surface. Each image is filled with its plain value but for
    // the marked edge.
    struct Image {
        const char* name;
        GLuint texture;
        GLenum format;
        float plain;
        float mark;
    };
    // The order matters: the loops reset the images by index and recognise the depth image as the
    // third.
    const Image images[] = {{"reflection", waterEffect->reflectionColorTexture, GL_RGB, 0.0f, 1.0f},
                            {"refraction", waterEffect->refractionColorTexture, GL_RGB, 1.0f, 0.0f},
                            {"refraction depth", waterEffect->refractionDepthTexture, GL_DEPTH_COMPONENT, 1.0f, 0.0f}};
    const auto fill = [](const Image& image, float plain, const float* mark, Edge edge) {
        // One array serves both formats: a colour takes three values, a depth only the first.
        const float plainValue[3] = {plain, plain, plain};
        glClearTexImage(image.texture, 0, image.format, GL_FLOAT, plainValue);
        if (!mark)
            return;
        const GLint width = textureSize(image.texture, GL_TEXTURE_WIDTH);
        const GLint height = textureSize(image.texture, GL_TEXTURE_HEIGHT);
        const float markValue[3] = {*mark, *mark, *mark};
        // Texel row 0 is the bottom one. In the 400 x 300 reflection the right edge starts at
        // (399, 0) and covers 1 x 300 texels; the top edge starts at (0, 299) and covers 400 x 1.
        const GLint x = edge == Edge::Right ? width - 1 : 0;
        const GLint y = edge == Edge::Top ? height - 1 : 0;
        const bool row = edge == Edge::Bottom || edge == Edge::Top;
        glClearTexSubImage(image.texture, 0, x, y, 0, row ? width : 1, row ? 1 : height, 1, image.format, GL_FLOAT,
                           markValue);
    };
    // The window's pixels along the edge opposite the marked one.
    const auto oppositeEdge = [](int width, int height, Edge marked) {
        Shader* shader = waterEffect->prepareDraw();
        ImageTarget target(width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        waterModel->draw(shader, nullptr, textureFilterMode);
        const TexelImage frame = target.read();
        std::vector<Rgb> pixels;
        const bool row = marked == Edge::Bottom || marked == Edge::Top;
        // With the left edge marked, a 1000 x 500 window gives the 500 pixels at x = 999; with the
        // bottom edge marked, the 1000 pixels at y = 499.
        for (int i = 0; i < (row ? width : height); ++i) {
            const int x = row ? i : (marked == Edge::Left ? width - 1 : 0);
            const int y = row ? (marked == Edge::Bottom ? height - 1 : 0) : i;
            pixels.push_back(frame.at(x, y));
        }
        return pixels;
    };

    // The second window changes the proportions as well as the size, from 4:3 to 2:1, so its
    // pixels map to image texels at different rates in x and y.
    const std::pair<int, int> windows[] = {{800, 600}, {1000, 500}};
    for (const auto& [width, height] : windows)
        for (const Image& image : images)
            for (Edge edge : {Edge::Bottom, Edge::Top, Edge::Left, Edge::Right}) {
                SCOPED_TRACE(std::string(image.name) + ", edge " + std::to_string(static_cast<int>(edge)) +
                             ", window " + std::to_string(width) + " x " + std::to_string(height));
                // The floor lies right under the surface but when the depth image is tested.
                const float floorDepth = &image == &images[2] ? image.plain : 0.0f;
                // The previous round left its mark in one image, so all three go back to their
                // plain values before the reference draw.
                fill(images[0], images[0].plain, nullptr, edge);
                fill(images[1], images[1].plain, nullptr, edge);
                fill(images[2], floorDepth, nullptr, edge);
                const std::vector<Rgb> plain = oppositeEdge(width, height, edge);
                // Only the mark sets this draw apart from the reference: the camera, the floor and
                // the wave phase stay as they were.
                fill(image, &image == &images[2] ? floorDepth : image.plain, &image.mark, edge);
                const std::vector<Rgb> marked = oppositeEdge(width, height, edge);
                int worst = 0;
                for (size_t i = 0; i < plain.size(); ++i)
                    for (size_t channel = 0; channel < 3; ++channel)
                        worst = std::max(worst, std::abs(marked[i][channel] - plain[i][channel]));
                // This is the largest difference over all pixels and channels. Equal input gives
                // equal pixels, so there is no tolerance: a single level already means that the
                // mark reached the opposite edge.
                EXPECT_EQ(worst, 0);
            }
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
