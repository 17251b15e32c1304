/*
 * Checks the light beams from the projection arithmetic up to the finished window image. The
 * projection is tested without GL, and the effect is then built on its own to check its images and
 * its report of an incomplete framebuffer. The scene fixtures build on one another: each SetUp
 * runs its base first, and the composite and glow fixtures then overwrite the occlusion texture
 * with a known pattern, so that the composed pixels can be predicted without rendering a scene.
 * Tests place the camera before they project or compose, since both depend on it.
 */
#include "effects/LightbeamsEffect.h"

#include "app/SceneSetup.h"
#include "core/RenderSettings.h"
#include "core/WindowPixels.h"
#include "gl/EffectTestSupport.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "scene/SkyLight.h"
#include "support/GlContext.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The expected values follow from x / -z scaled from -1..1 to 0..1. The sun at (-300, 0, -100) has
// x / -z = -3, so its position is -3 * 0.5 + 0.5 = -1, well outside the unit range and not
// clamped. A point behind the camera would give a mirrored position by the same division, so it
// has the fixed answer zero.
TEST(SunScreenPosition, MapsTheViewToTheUnitSquareUnclampedAndTheSunBehindToZero)
{
    // Looking along -Z from the origin with a 90 degree view: x = -z at the right edge.
    const glm::mat4 viewProjection = glm::perspective(glm::radians(90.0f), 1.0f, 0.5f, 500.0f);
    struct Case {
        const char* description;
        glm::vec3 sun;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {"middle of the view", {0.0f, 0.0f, -100.0f}, {0.5f, 0.5f}},
        {"upper right corner", {100.0f, 100.0f, -100.0f}, {1.0f, 1.0f}},
        {"left edge", {-100.0f, 0.0f, -100.0f}, {0.0f, 0.5f}},
        {"beside the view", {-300.0f, 0.0f, -100.0f}, {-1.0f, 0.5f}},
        {"behind the camera", {10.0f, 20.0f, 100.0f}, {0.0f, 0.0f}},
    };
    for (const Case& sunCase : cases) {
        const glm::vec2 position = sunScreenPosition(sunCase.sun, viewProjection);
        EXPECT_NEAR(position.x, sunCase.expected.x, 1e-5f) << sunCase.description;
        EXPECT_NEAR(position.y, sunCase.expected.y, 1e-5f) << sunCase.description;
    }
}

class LightbeamsEffectTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The window brings the GL context, so it must exist before any other GL call here. The
        // error is read and dropped so that the checks at the end of a test see only what that
        // test raised.
        sharedGlWindow();
        takeGlError();
    }
};

TEST_F(LightbeamsEffectTest, OcclusionImageHasTheGivenSizeAndIsComplete)
{
    const LightbeamsEffect beams(800, 600, 0.25f);

    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(beams.occlusionTexture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(beams.occlusionTexture, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // A failed query leaves width and height at the values read from the texture, so the sizes
    // alone would not show it; the error check at the end does.
    glGetNamedRenderbufferParameteriv(beams.occlusionDepthBuffer, GL_RENDERBUFFER_WIDTH, &width);
    glGetNamedRenderbufferParameteriv(beams.occlusionDepthBuffer, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(glCheckNamedFramebufferStatus(beams.occlusionFramebuffer, GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Building the effect binds its own framebuffer, and must leave the window bound for whoever
    // draws next.
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(LightbeamsEffectTest, IncompleteFramebufferIsReportedAndConstructionCarriesOn)
{
    // The capture has to start before the constructor runs, because the message is written during
    // construction.
    testing::internal::CaptureStderr();
    // Images of zero size are a case GL accepts without an error but treats as incomplete
    // attachments, so the constructor's own status check is what has to notice it.
    const LightbeamsEffect beams(0, 0, 0.25f);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors, "ERROR in LightbeamsEffect: Occlusion Framebuffer not complete\n");
    EXPECT_NE(beams.lightbeamsShader, nullptr);
    EXPECT_EQ(takeGlError(), 0u);
}

// The sun sits 30 units ahead of the camera, which stands at the fixture's place.
class LightbeamsSceneTest : public EffectSceneTest {
protected:
    // The base runs first because sun is used straight after it. The translation is the whole
    // model matrix, so the sun's world position is exactly sunAhead.
    void SetUp() override
    {
        EffectSceneTest::SetUp();
        sun->setModelMatrix(glm::translate(glm::mat4(1.0f), sunAhead));
    }

    // Computed afresh from the camera at each call, so it must be called after placeCamera and not
    // be kept across a camera move.
    glm::mat4 viewProjection() const { return camera->getProjectionMatrix() * camera->getViewMatrix(); }

    // Reads the uniform back from the program object itself, so it shows what prepareDraw really
    // sent. If the name is not an active uniform, GL raises an error and leaves the value at -1,
    // which matches neither position the test expects.
    glm::vec2 sentSunPosition() const
    {
        const GLuint program = lightbeamsEffect->lightbeamsShader->programHandle;
        glm::vec2 value(-1.0f);
        glGetUniformfv(program, glGetUniformLocation(program, "sunPosScreenSpace"), &value.x);
        return value;
    }

    // Both points share x and y, so looking from eye to sunAhead is looking along -Z and puts the
    // sun in the exact middle of the image.
    const glm::vec3 eye{0.0f, 10.0f, 10.0f};
    const glm::vec3 sunAhead{0.0f, 10.0f, -20.0f};
};

TEST_F(LightbeamsSceneTest, PrepareDrawSendsTheSunOnScreenAndTheBlurParameters)
{
    ImageTarget elsewhere(8, 8);
    // Unit 4 is made active first so that finding unit 0 active afterwards proves that prepareDraw
    // selected it.
    glActiveTexture(GL_TEXTURE4);
    placeCamera(eye, sunAhead);
    Shader* shader = lightbeamsEffect->prepareDraw(sun->worldPosition(), viewProjection());

    EXPECT_EQ(shader, lightbeamsEffect->lightbeamsShader);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), shader->programHandle);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, viewWidth, viewHeight}));
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    // This query reads the binding of the active unit, so it relies on the check before it that
    // unit 0 is the active one.
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_TEXTURE_BINDING_2D)), lightbeamsEffect->occlusionTexture);
    const glm::vec2 middle = sentSunPosition();
    EXPECT_NEAR(middle.x, 0.5f, 1e-4f);
    EXPECT_NEAR(middle.y, 0.5f, 1e-4f);

    const GLuint program = shader->programHandle;
    // Starts from -1, which none of the expected values equals, so a uniform that is missing or
    // was optimised away cannot pass.
    const auto floatUniform = [program](const char* name) {
        GLfloat value = -1.0f;
        glGetUniformfv(program, glGetUniformLocation(program, name), &value);
        return value;
    };
    const auto intUniform = [program](const char* name) {
        GLint value = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &value);
        return value;
    };
    // A sampler uniform holds the number of a texture unit: 0 stands for GL_TEXTURE0, where the
    // occlusion texture was found bound.
    EXPECT_EQ(intUniform("occludedSkyTexture"), 0);
    EXPECT_EQ(intUniform("numSamples"), 100);
    EXPECT_EQ(intUniform("sunOnScreen"), 1);
    EXPECT_FLOAT_EQ(floatUniform("sampleDensityBias"), 0.85f);
    EXPECT_FLOAT_EQ(floatUniform("sampleWeight"), 5.0f);
    EXPECT_FLOAT_EQ(floatUniform("decayFactor"), 0.98f);
    EXPECT_FLOAT_EQ(floatUniform("exposure"), 0.0035f);

    // The target is the sun mirrored through the eye: (0, 10, 10) + (0, 0, 30) = (0, 10, 40), so
    // the sun is straight behind.
    placeCamera(eye, eye + (eye - sunAhead));
    lightbeamsEffect->prepareDraw(sun->worldPosition(), viewProjection());
    // Compared exactly, since the position for a sun behind the camera is a fixed zero and not the
    // result of a division.
    EXPECT_EQ(sentSunPosition(), glm::vec2(0.0f));
    // The point the shader is given for a sun behind the camera counts as inside the window.
    EXPECT_EQ(intUniform("sunOnScreen"), 1);
    // The view turns about 76 degrees to the right. The sun is still in front of the camera, 300 /
    // 41.2 or about 7.3 units along the view direction, but four times as far to the side, so this
    // case is off screen without being behind.
    placeCamera(eye, eye + glm::vec3(40.0f, 0.0f, -10.0f));
    lightbeamsEffect->prepareDraw(sun->worldPosition(), viewProjection());
    EXPECT_EQ(intUniform("sunOnScreen"), 0);
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(LightbeamsSceneTest, OcclusionImageShowsTheSceneBlackTheSunBrightAndTheSkyInTheSunColour)
{
    // The square is 10 units ahead of the eye and covers the slopes x / distance from -0.4 to
    // -0.2. The sun's quad, 30 units ahead, covers -0.1 to 0.1, so the two never overlap in the
    // image and each can be sampled at its centre.
    const glm::vec3 occluderCentre(-3.0f, 10.0f, 0.0f);
    islandModel->surfaces.push_back(
        quadSurface({occluderCentre + glm::vec3(-1.0f, -1.0f, 0.0f), occluderCentre + glm::vec3(1.0f, -1.0f, 0.0f),
                     occluderCentre + glm::vec3(1.0f, 1.0f, 0.0f), occluderCentre + glm::vec3(-1.0f, 1.0f, 0.0f)}));
    // The sun model around its own origin, facing the camera.
    sun->surfaces.push_back(quadSurface({glm::vec3(-3.0f, -3.0f, 0.0f), glm::vec3(3.0f, -3.0f, 0.0f),
                                         glm::vec3(3.0f, 3.0f, 0.0f), glm::vec3(-3.0f, 3.0f, 0.0f)}));
    placeCamera(eye, sunAhead);
    // An otherwise unused texture on unit 1, there to show that rendering the occlusion image
    // leaves that unit's binding as it found it.
    GLuint shadowStandIn = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &shadowStandIn);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowStandIn);

    // By day the sun's disc is nearly white, in the sun's hue; by night it is no brighter than the
    // night sky around it, so that it casts no beams.
    const glm::vec3 noon(0.7f, 0.7f, 0.5f), night(0.1f, 0.1f, 0.2f);
    for (const glm::vec3& light : {noon, night}) {
        SCOPED_TRACE(light == noon ? "noon" : "night");
        sun->color = light;
        placeCamera(eye, sunAhead);
        renderLightbeamOcclusion();

        const TexelImage occlusion = readTexture(lightbeamsEffect->occlusionTexture);
        EXPECT_EQ(occlusion.width, viewWidth);
        // No tolerance: the geometry has to be fully black, or hidden parts of the sky would still
        // feed the beams.
        expectColorNear(occlusion.atPosition(imagePosition(occluderCentre)), {0, 0, 0}, 0, "scene geometry");
        // This position lies near a corner, clear of both quads, so only the sky can have coloured
        // it.
        const Rgb sky = occlusion.atPosition(glm::vec2(0.9f, 0.1f));
        expectColorNear(sky, {storedLevel(light.r), storedLevel(light.g), storedLevel(light.b)}, 1, "sky");
        const Rgb disc = occlusion.atPosition(imagePosition(sunAhead));
        if (light == noon) {
            expectColorNear(disc, {255, 255, 255}, 32, "sun");
            // The noon light has less blue than red (0.5 against 0.7), so a disc that is nearly
            // white must still not lean towards blue.
            EXPECT_GE(disc[0], disc[2]) << "the sun's yellow";
        } else {
            // Checked channel by channel, since a night disc brighter than the sky in just one
            // channel would cast coloured beams.
            for (size_t channel = 0; channel < 3; ++channel)
                EXPECT_LE(disc[channel], sky[channel] + 2) << "channel " << channel;
        }
    }

    // Both the tracked pointer and GL's own program are checked, because the pointer could name a
    // shader that GL is not using.
    EXPECT_EQ(currentShader, flatColorShader);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), flatColorShader->programHandle);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, viewWidth, viewHeight}));
    // The unit is selected again because the binding query reads only the active unit.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_TEXTURE_BINDING_2D)), shadowStandIn);
    EXPECT_EQ(takeGlError(), 0u);
    glDeleteTextures(1, &shadowStandIn);
}

// The composite draws into the window. The occlusion image is dark but for a bright column
// through the sun, so beams must come from sampling toward the sun.
class LightbeamsCompositeTest : public LightbeamsSceneTest {
protected:
    // Shared by the clear in composedRow and the levels the tests expect, so the two must stay the
    // same value.
    static constexpr float frameGrey = 0.2f;

    void SetUp() override
    {
        LightbeamsSceneTest::SetUp();
        // Three bytes per texel, starting black. The loops then fill the middle tenth of every row
        // with white: for a width of 200 that would be columns 90 to 109, around the sun at column
        // 100.
        std::vector<unsigned char> image(static_cast<size_t>(viewWidth * viewHeight) * 3, 0);
        for (int y = 0; y < viewHeight; ++y)
            for (int x = viewWidth * 9 / 20; x < viewWidth * 11 / 20; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    image[static_cast<size_t>((y * viewWidth + x) * 3 + channel)] = 255;
        // Rows of three-byte texels need not be a multiple of four bytes long. With the default
        // alignment of 4, GL would skip padding that the vector does not have; the default is put
        // back after the upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage2D(lightbeamsEffect->occlusionTexture, 0, 0, 0, viewWidth, viewHeight, GL_RGB,
                            GL_UNSIGNED_BYTE, image.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // composedRow clears only the colour, so depth left in the window could otherwise reject
        // the composite.
        glDisable(GL_DEPTH_TEST);
    }

    // The middle row of the window's image after composing over a grey frame.
    std::vector<int> composedRow()
    {
        // Binding, viewport and clear are repeated on each call, so that a second composite in the
        // same test starts from the plain grey frame and not from the first result.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, viewWidth, viewHeight);
        glClearColor(frameGrey, frameGrey, frameGrey, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        composeLightbeams();
        std::vector<unsigned char> rgba(static_cast<size_t>(viewWidth) * 4);
        readWindowPixels(0, viewHeight / 2, viewWidth, 1, GL_RGBA, rgba.data());
        // One channel is enough, because the grey frame and the white column both have equal
        // channels.
        std::vector<int> reds;
        for (int x = 0; x < viewWidth; ++x)
            reds.push_back(rgba[static_cast<size_t>(x) * 4]);
        return reds;
    }
};

TEST_F(LightbeamsCompositeTest, BeamsAreAddedTowardTheSunOrReplaceTheFrameInTheDebugView)
{
    const int frameLevel = storedLevel(frameGrey);
    // At 0.375 of the width this is left of the column, which starts at 0.45. The occlusion image
    // is black here, so light can only come from samples taken on the way to the sun.
    const int besideTheColumn = viewWidth * 3 / 8;
    const int inTheColumn = viewWidth / 2;
    placeCamera(eye, sunAhead);

    const std::vector<int> added = composedRow();
    EXPECT_GT(added[besideTheColumn], frameLevel + 10) << "light streams out from the bright column";
    EXPECT_GT(added[inTheColumn], added[besideTheColumn]);
    // Blending must be off again afterwards, or later opaque drawing would mix with what is
    // already in the window.
    EXPECT_EQ(integerState(GL_BLEND), GL_FALSE);

    // The beams come in a screen blend, frame + beams x (1 - frame), which never passes white; the
    // debug view shows the beams alone.
    debugLightbeams = true;
    // Only the debug flag differs from the first row, so the two rows can be related pixel by
    // pixel.
    const std::vector<int> alone = composedRow();
    for (int x : {besideTheColumn, inTheColumn}) {
        // With a beam level of 0.5 the sum is 0.2 + 0.5 * 0.8 = 0.6. The tolerance of one level
        // covers rounding in the two stored rows.
        const float beams = static_cast<float>(alone[x]) / 255.0f;
        EXPECT_NEAR(added[x], storedLevel(frameGrey + beams * (1.0f - frameGrey)), 1) << "at " << x;
    }
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(LightbeamsCompositeTest, SunBehindTheCameraOrFarBesideTheViewOrTheNightCastsNoBeams)
{
    const int frameLevel = storedLevel(frameGrey);
    // Turned 75 degrees from the sun: it is in front of the camera but far left of the view.
    const float turn = glm::radians(75.0f);
    // A turn of 0 would look along -Z, straight at the sun. Turning right moves the sun to the
    // left, to x below 0.
    const glm::vec3 besideTheView = eye + glm::vec3(std::sin(turn), 0.0f, -std::cos(turn));
    const glm::vec3 dayColor = sun->color;
    const struct {
        const char* description;
        glm::vec3 target;
        glm::vec3 sunColor;
    } cases[] = {{"behind the camera", eye + (eye - sunAhead), dayColor},
                 {"beside the view", besideTheView, dayColor},
                 {"by night, ahead", sunAhead, nightSunColor}};
    for (const auto& sunCase : cases) {
        SCOPED_TRACE(sunCase.description);
        placeCamera(eye, sunCase.target);
        sun->color = sunCase.sunColor;
        // Confirms the premise of this row: the sun lies more than half a window width past the
        // left edge, beyond the margin where the beams end.
        if (sunCase.target == besideTheView) {
            ASSERT_LT(sunScreenPosition(sunAhead, viewProjection()).x, -0.5f);
        }
        // Needs the debug flag to be off, which is why each round ends by clearing it.
        EXPECT_FALSE(beamsShowThisFrame());
        // The debug view comes last so that its flag is still set for the check after this loop.
        for (bool debugView : {false, true}) {
            debugLightbeams = debugView;
            // With no beams the blend leaves the frame's grey as it is, while the debug view,
            // which shows beams alone, is black.
            const int expected = debugView ? 0 : frameLevel;
            for (int level : composedRow())
                ASSERT_EQ(level, expected) << "debug view " << debugView;
        }
        EXPECT_TRUE(beamsShowThisFrame()) << "the debug view needs the occlusion image";
        debugLightbeams = false;
    }
    sun->color = dayColor;
    placeCamera(eye, sunAhead);
    // The counterpart to the rows above: with the day colour and the sun ahead the answer is true,
    // so the function cannot pass by always saying no.
    EXPECT_TRUE(beamsShowThisFrame());
    EXPECT_EQ(takeGlError(), 0u);
}

// The occlusion image all sky: the beams then show the glow and its fade alone.
class LightbeamsGlowTest : public LightbeamsSceneTest {
protected:
    void SetUp() override
    {
        LightbeamsSceneTest::SetUp();
        // Grey, so that the beams stay clear of white where they are strongest.
        const float grey[3] = {0.25f, 0.25f, 0.25f};
        glClearTexImage(lightbeamsEffect->occlusionTexture, 0, GL_RGB, GL_FLOAT, grey);
        glDisable(GL_DEPTH_TEST);
        debugLightbeams = true;
    }

    // The beam image as the debug view shows it in the window.
    TexelImage beamImage()
    {
        ImageTarget window(viewWidth, viewHeight);
        // The window is bound once the target exists, since the composite is meant for the window.
        // The blit names both framebuffers, so it does not depend on this binding.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        composeLightbeams();
        glBlitNamedFramebuffer(0, window.framebuffer, 0, 0, viewWidth, viewHeight, 0, 0, viewWidth, viewHeight,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return window.read();
    }

    // Turns the camera right of the sun until the sun stands at this x on screen.
    void turnUntilTheSunIsAt(float screenX)
    {
        // Bisection works because x falls steadily from 0.5 as the camera turns away. The upper
        // bound stays below 90 degrees: from there on the sun is no longer in front, the position
        // becomes zero, and x would stop falling.
        float nearer = 0.0f;
        float further = glm::radians(89.0f);
        // Forty halvings shrink the 89 degree range below the precision of a float, and the camera
        // is left at the last turn tried.
        for (int step = 0; step < 40; ++step) {
            const float turn = 0.5f * (nearer + further);
            placeCamera(eye, eye + glm::vec3(std::sin(turn), 0.0f, -std::cos(turn)));
            (sunScreenPosition(sunAhead, viewProjection()).x > screenX ? nearer : further) = turn;
        }
    }
};

// The glow's radius is the same across and up the window, measured in pixels.
TEST_F(LightbeamsGlowTest, GlowIsRoundInWindowPixels)
{
    placeCamera(eye, sunAhead);
    const TexelImage image = beamImage();
    const int sunX = viewWidth / 2;
    const int sunY = viewHeight / 2;
    // A radius measured in fractions of the image would make the glow an ellipse in any window
    // that is not square, and these pairs would differ.
    for (int distance : {15, 30, 45}) {
        SCOPED_TRACE(distance);
        const int across = image.at(sunX + distance, sunY)[0];
        const int up = image.at(sunX, sunY + distance)[0];
        EXPECT_LT(across, image.at(sunX, sunY)[0]);
        EXPECT_NEAR(across, up, 2);
    }
    EXPECT_EQ(takeGlError(), 0u);
}

// Beams fade as the sun leaves the view: a turn by a fraction of a degree never makes them
// jump, least of all where they end.
TEST_F(LightbeamsGlowTest, BeamsFadeOutSmoothlyAsTheSunLeavesTheView)
{
    // The camera turns right, so the sun leaves on the left and the leftmost tenth of the window
    // keeps the beams longest.
    const auto leftColumnsMean = [this] {
        const TexelImage image = beamImage();
        double sum = 0.0;
        for (int y = 0; y < viewHeight; ++y)
            for (int x = 0; x < viewWidth / 10; ++x)
                sum += image.at(x, y)[0];
        // The inner brackets repeat the loop's integer bound, so the divisor is exactly the number
        // of pixels summed.
        return sum / (viewHeight * (viewWidth / 10));
    };
    // No mean can exceed this, so the first position passes the comparison with its predecessor.
    double previous = 255.0;
    // The steps narrow towards -0.5, half a window width outside the left edge, and -0.499 and
    // -0.501 lie on either side of it.
    for (float sunX : {-0.05f, -0.15f, -0.25f, -0.35f, -0.45f, -0.49f, -0.499f, -0.501f, -0.51f}) {
        SCOPED_TRACE(sunX);
        turnUntilTheSunIsAt(sunX);
        const double mean = leftColumnsMean();
        if (sunX == -0.05f) {
            EXPECT_GT(mean, 3.0) << "beams while the sun is just off screen";
        }
        // Each mean may rise by at most half a level over the one before, which leaves room for
        // rounding in the stored pixels.
        EXPECT_LE(mean, previous + 0.5);
        // The predecessor here is the mean at -0.499, so a sudden cut at the margin would show as
        // a jump between the two.
        if (sunX == -0.501f) {
            EXPECT_NEAR(mean, previous, 1.0) << "a turn of a fraction of a degree";
        }
        if (sunX < -0.49f) {
            EXPECT_LT(mean, 2.0) << "nearly gone at the margin";
        }
        previous = mean;
    }
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
