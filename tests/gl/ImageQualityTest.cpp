#include "app/FrameStep.h"
#include "app/SceneSetup.h"
#include "app/WindowResize.h"
#include "core/DrawChecks.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "core/Settings.h"
#include "core/Tunables.h"
#include "effects/LightbeamsEffect.h"
#include "effects/SSAOEffect.h"
#include "effects/WaterEffect.h"
#include "gl/EffectTestSupport.h"
#include "render/FrameComposition.h"
#include "render/ShadowMapping.h"
#include "support/GlContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

glm::ivec2 textureSize(GLuint texture)
{
    glm::ivec2 size(-1);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &size.x);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &size.y);
    return size;
}

glm::ivec2 renderbufferSize(GLuint renderbuffer)
{
    glm::ivec2 size(-1);
    glGetNamedRenderbufferParameteriv(renderbuffer, GL_RENDERBUFFER_WIDTH, &size.x);
    glGetNamedRenderbufferParameteriv(renderbuffer, GL_RENDERBUFFER_HEIGHT, &size.y);
    return size;
}

// The whole scene at noon, built once for the suite at the test window's start-up size of
// 1440 x 900; the frames are drawn into a smaller window, which the off-screen images ignore.
class ImageQualityTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sharedGlWindow();
        resetRenderSettings();
        tunables.quality = ImageQuality{};
        testing::internal::CaptureStdout();
        initScene();
        framebufferSizeCallback(nullptr, 320, 200);
        testing::internal::GetCapturedStdout();
        fastForwardDay(30.0, 0.5);
    }

    static void TearDownTestSuite()
    {
        testing::internal::CaptureStdout();
        framebufferSizeCallback(nullptr, 1440, 900);
        testing::internal::GetCapturedStdout();
        cleanupScene();
        tunables.quality = ImageQuality{};
    }

    void SetUp() override
    {
        resetRenderSettings();
        savedChecksEnabled = drawChecksEnabled;
        savedHandler = drawCheckFailed;
        drawChecksEnabled = true;
        drawCheckFailed = [this](const std::string& fault) { faults.insert(fault); };
    }

    void TearDown() override
    {
        drawChecksEnabled = savedChecksEnabled;
        drawCheckFailed = savedHandler;
        tunables.quality = ImageQuality{};
    }

    // One frame; what it printed on standard error.
    std::string drawFrameReportingErrors(const std::string& where)
    {
        testing::internal::CaptureStderr();
        composeFrame();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(takeGlError(), 0u) << where;
        for (const std::string& fault : faults)
            ADD_FAILURE() << where << ": " << fault;
        faults.clear();
        return errors;
    }

    std::set<std::string> faults;
    bool savedChecksEnabled = false;
    std::function<void(const std::string&)> savedHandler;
};

// Share of a grid of places where two pictures of the same view at different sizes differ by
// more than a few levels: a pass drawing with another image's size shifts and scales the view.
double shareOfDifferingPlaces(const TexelImage& expected, const TexelImage& actual)
{
    const int places = 32;
    const int levels = 24;
    int differing = 0;
    for (int row = 0; row < places; ++row) {
        for (int column = 0; column < places; ++column) {
            const glm::vec2 position((column + 0.5f) / places, (row + 0.5f) / places);
            const Rgb a = expected.atPosition(position);
            const Rgb b = actual.atPosition(position);
            for (int channel = 0; channel < 3; ++channel) {
                if (std::abs(a[channel] - b[channel]) > levels) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return static_cast<double>(differing) / (places * places);
}

struct QualityChoice {
    const char* name;
    const char* assignment;                         // as the tools take it
    std::function<GLuint()> drawnImage;             // the image the frame draws, compared with its default-size picture
    std::function<std::vector<glm::ivec2>()> sizes; // every image and depth buffer that follows the choice
    glm::ivec2 expectedSize;
};

// CTest lists each case by its assignment.
void PrintTo(const QualityChoice& choice, std::ostream* out)
{
    *out << choice.assignment;
}

std::vector<glm::ivec2> shadowMapSizes()
{
    return {textureSize(shadowTexture), textureSize(shadowBlurTexture), renderbufferSize(shadowDepthRenderbuffer)};
}

// The test window's start-up size is 1440 x 900.
const QualityChoice qualityChoices[] = {
    {"ShadowMap1024", "quality.shadow_map_size=1024", [] { return shadowTexture; }, shadowMapSizes, {1024, 1024}},
    {"Reflection075",
     "quality.reflection_scale=0.75",
     [] { return waterEffect->reflectionColorTexture; },
     [] {
         return std::vector{textureSize(waterEffect->reflectionColorTexture),
                            renderbufferSize(waterEffect->reflectionDepthBuffer)};
     },
     {1080, 675}},
    {"Refraction03",
     "quality.refraction_scale=0.3",
     [] { return waterEffect->refractionColorTexture; },
     [] {
         return std::vector{textureSize(waterEffect->refractionColorTexture),
                            textureSize(waterEffect->refractionDepthTexture)};
     },
     {432, 270}},
    {"BeamImage0125",
     "quality.beam_scale=0.125",
     [] { return lightbeamsEffect->beamTexture; },
     [] { return std::vector{textureSize(lightbeamsEffect->beamTexture)}; },
     {180, 113}},
};

class ImageQualityChoiceTest : public ImageQualityTest, public testing::WithParamInterface<QualityChoice> {};

// The choice reallocates its images at the start of the next frame; the frame draws the same
// view into them without a GL error, an incomplete framebuffer or a pass sampling its own target.
TEST_P(ImageQualityChoiceTest, ReallocatesTheImagesAndTheFrameDrawsTheSameViewIntoThem)
{
    const QualityChoice& choice = GetParam();
    // Raw depths in the shadow map (no blur whose width is counted in texels); the beam image
    // drawn whether or not the sun casts beams.
    useVSM = false;
    debugLightbeams = true;
    drawFrameReportingErrors("default sizes");
    const TexelImage atDefaultSize = readTexture(choice.drawnImage());

    SettingChange change;
    std::string reason;
    ASSERT_TRUE(parseSettingAssignment(choice.assignment, change, reason)) << reason;
    changeSetting(*change.row, change.value);
    EXPECT_EQ(drawFrameReportingErrors("after the change"), "");
    for (const glm::ivec2& size : choice.sizes())
        EXPECT_EQ(size, choice.expectedSize);
    EXPECT_LE(shareOfDifferingPlaces(atDefaultSize, readTexture(choice.drawnImage())), 0.05);

    testing::internal::CaptureStdout();
    resetSettingsToDefaults();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(drawFrameReportingErrors("back at the defaults"), "");
    EXPECT_EQ(textureSize(shadowTexture), glm::ivec2(2048, 2048));
    EXPECT_EQ(textureSize(waterEffect->reflectionColorTexture), glm::ivec2(720, 450));
    EXPECT_EQ(textureSize(waterEffect->refractionColorTexture), glm::ivec2(1152, 720));
    EXPECT_EQ(textureSize(lightbeamsEffect->beamTexture), glm::ivec2(360, 225));
}

INSTANTIATE_TEST_SUITE_P(EachChoice, ImageQualityChoiceTest, testing::ValuesIn(qualityChoices),
                         [](const testing::TestParamInfo<QualityChoice>& info) { return info.param.name; });

// A 16384 x 16384 RGBA32F map is 4 GiB: within the largest texture size GL 4.5 guarantees, so
// the driver cannot call it an invalid value, but more than llvmpipe allocates for one image,
// so it answers GL_OUT_OF_MEMORY, every time and without touching the machine's memory. The
// proxy target asks the same question without allocating; a driver that would try skips.
TEST_F(ImageQualityTest, ShadowMapTheDriverRefusesKeepsTheOldOneAndSaysSo)
{
    const GLsizei refusedSize = 16384;
    ASSERT_GE(integerState(GL_MAX_TEXTURE_SIZE), refusedSize);
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA32F, refusedSize, refusedSize, 0, GL_RGBA, GL_FLOAT, nullptr);
    GLint proxyWidth = -1;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
    if (proxyWidth != 0)
        GTEST_SKIP() << "this driver would try to allocate a 4 GiB texture";

    ASSERT_EQ(shadowMapSize, 2048);
    const GLuint keptTexture = shadowTexture;
    tunables.quality.shadowMapSize = refusedSize;
    const std::string errors = drawFrameReportingErrors("refused size");

    EXPECT_EQ(errors, "ERROR: the driver refused a 16384 x 16384 shadow map (GL error 0x505); it stays 2048 x 2048\n");
    EXPECT_EQ(tunables.quality.shadowMapSize, 2048);
    EXPECT_EQ(findSetting("quality.shadow_map_size")->read(), 2.0); // the choice "2048"
    EXPECT_EQ(shadowMapSize, 2048);
    EXPECT_EQ(shadowTexture, keptTexture);
    EXPECT_EQ(textureSize(shadowTexture), glm::ivec2(2048, 2048));
    EXPECT_EQ(drawFrameReportingErrors("next frame"), "");
}

// The render scale, with the occlusion on (its images follow the scale too).

// The window as it stands, 320 x 200 RGB.
std::vector<unsigned char> windowPixels()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(windowWidth) * windowHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

size_t pixelsDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int levels)
{
    size_t count = 0;
    for (size_t pixel = 0; pixel + 2 < a.size(); pixel += 3) {
        const auto differs = [&](size_t channel) { return std::abs(a[pixel + channel] - b[pixel + channel]) > levels; };
        count += differs(0) || differs(1) || differs(2) ? 1 : 0;
    }
    return count;
}

class RenderScaleTest : public ImageQualityTest {
protected:
    void SetUp() override
    {
        ImageQualityTest::SetUp();
        ssaoEnabled = ssaoBlurEnabled = true;
    }

    std::vector<unsigned char> frame(const std::string& where)
    {
        EXPECT_EQ(drawFrameReportingErrors(where), "");
        return windowPixels();
    }

    static void setRenderScale(const char* value)
    {
        SettingChange change;
        std::string reason;
        ASSERT_TRUE(parseSettingAssignment(std::string("quality.render_scale=") + value, change, reason)) << reason;
        changeSetting(*change.row, change.value);
    }

    size_t framePixels() const { return static_cast<size_t>(windowWidth) * windowHeight; }
};

// Back at 1 after a scaled frame, the images are the window's and the start-up sizes again, and
// the frame is the one drawn before, byte for byte.
TEST_F(RenderScaleTest, BackAtOneTheFrameIsByteIdentical)
{
    // The first frame with the occlusion on differs from the next in a few pixels.
    frame("first");
    const std::vector<unsigned char> before = frame("at 1");
    setRenderScale("0.5");
    const std::vector<unsigned char> scaled = frame("at 0.5");
    setRenderScale("1");
    const std::vector<unsigned char> after = frame("at 1 again");

    EXPECT_GT(pixelsDiffering(before, scaled, 0), framePixels() / 10);
    EXPECT_EQ(pixelsDiffering(before, after, 0), 0u);
    EXPECT_EQ(glm::ivec2(ssaoEffect->imageWidth, ssaoEffect->imageHeight), glm::ivec2(windowWidth, windowHeight));
    EXPECT_EQ(textureSize(lightbeamsEffect->occlusionTexture), glm::ivec2(1440, 900));
    EXPECT_EQ(textureSize(lightbeamsEffect->beamTexture), glm::ivec2(360, 225));
}

// Below 1 the occlusion images follow the scale and the frame shows the same view, only
// softer; the overlay, drawn after the draw-up at the window's size, keeps its every pixel.
TEST_F(RenderScaleTest, BelowOneTheViewIsDrawnUpAndTheOverlayStaysSharp)
{
    const std::vector<unsigned char> full = frame("at 1");
    showDebugInfo = true;
    const std::vector<unsigned char> fullWithOverlay = frame("at 1 with the overlay");
    showDebugInfo = false;

    setRenderScale("0.5");
    const std::vector<unsigned char> half = frame("at 0.5");
    EXPECT_EQ(glm::ivec2(ssaoEffect->imageWidth, ssaoEffect->imageHeight), glm::ivec2(160, 100));
    EXPECT_EQ(textureSize(lightbeamsEffect->occlusionTexture), glm::ivec2(720, 450));
    EXPECT_EQ(textureSize(lightbeamsEffect->beamTexture), glm::ivec2(180, 113));
    // The same view: a few per cent of the pixels differ by more than a few levels, along edges.
    EXPECT_LT(pixelsDiffering(full, half, 24), framePixels() / 10);
    EXPECT_GT(pixelsDiffering(full, half, 0), framePixels() / 10);

    showDebugInfo = true;
    const std::vector<unsigned char> halfWithOverlay = frame("at 0.5 with the overlay");
    // The overlay's glyphs cover the same pixels at either scale.
    const size_t overlayAtFull = pixelsDiffering(full, fullWithOverlay, 24);
    const size_t overlayAtHalf = pixelsDiffering(half, halfWithOverlay, 24);
    EXPECT_GT(overlayAtFull, 300u);
    EXPECT_NEAR(static_cast<double>(overlayAtHalf), static_cast<double>(overlayAtFull), 0.05 * overlayAtFull);
}

// Each preset but high (its 4096 map takes 576 MiB) draws into images of its sizes without a GL
// error; default then draws the first frame again, byte for byte.
TEST_F(RenderScaleTest, PresetsDrawIntoTheirSizesAndDefaultGivesTheFrameBack)
{
    frame("first");
    const std::vector<unsigned char> before = frame("default");
    const SettingRow& preset = *findSetting("quality.preset");
    struct Sizes {
        const char* preset;
        int shadowMap;
        glm::ivec2 reflection;
        glm::ivec2 occlusion; // the ambient occlusion's, at the scaled window size
    };
    for (const Sizes& expected :
         {Sizes{"low", 512, {144, 90}, {128, 80}}, Sizes{"medium", 1024, {432, 270}, {240, 150}},
          Sizes{"default", 2048, {720, 450}, {320, 200}}}) {
        SCOPED_TRACE(expected.preset);
        double choice = 0.0;
        std::string reason;
        ASSERT_TRUE(parseSettingValue(preset, expected.preset, choice, reason)) << reason;
        changeSetting(preset, choice);
        frame(expected.preset);
        EXPECT_EQ(textureSize(shadowTexture), glm::ivec2(expected.shadowMap));
        EXPECT_EQ(textureSize(waterEffect->reflectionColorTexture), expected.reflection);
        EXPECT_EQ(glm::ivec2(ssaoEffect->imageWidth, ssaoEffect->imageHeight), expected.occlusion);
    }
    EXPECT_EQ(pixelsDiffering(before, windowPixels(), 0), 0u);
}

} // namespace
