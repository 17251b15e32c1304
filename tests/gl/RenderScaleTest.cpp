#include "app/FrameStep.h"
#include "app/SceneSetup.h"
#include "app/WindowResize.h"
#include "core/RenderSettings.h"
#include "core/SceneGlobals.h"
#include "core/Settings.h"
#include "core/Tunables.h"
#include "effects/LightbeamsEffect.h"
#include "effects/SSAOEffect.h"
#include "render/FrameComposition.h"
#include "scene/Camera.h"
#include "support/GlContext.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int frameWidth = 320;
constexpr int frameHeight = 200;

// The whole scene at sunset, the sun in view behind the island, built once for the suite at the
// test window's start-up size of 1440 x 900 and drawn into a 320 x 200 window.
class RenderScaleTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sharedGlWindow();
        resetRenderSettings();
        tunables.quality = ImageQuality{};
        testing::internal::CaptureStdout();
        initScene();
        framebufferSizeCallback(nullptr, frameWidth, frameHeight);
        testing::internal::GetCapturedStdout();
        fastForwardDay(44.0, 0.5);
        camera->setModelMatrix(glm::inverse(
            glm::lookAt(glm::vec3(-30.0f, 4.0f, 40.0f), glm::vec3(10.0f, 12.0f, -60.0f), glm::vec3(0.0f, 1.0f, 0.0f))));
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
        // Occlusion on: its images follow the scale too.
        ssaoEnabled = ssaoBlurEnabled = true;
    }
    void TearDown() override
    {
        tunables.quality = ImageQuality{};
        composeFrame();
        resetRenderSettings();
    }

    // One frame of the scene as it stands (nothing advances), read from the single-sample window.
    static std::vector<unsigned char> frame()
    {
        composeFrame();
        EXPECT_EQ(takeGlError(), 0u);
        std::vector<unsigned char> pixels(static_cast<size_t>(frameWidth) * frameHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, frameWidth, frameHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static size_t pixelsDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int levels)
    {
        size_t count = 0;
        for (size_t pixel = 0; pixel < a.size(); pixel += 3) {
            for (size_t channel = 0; channel < 3; ++channel) {
                if (std::abs(a[pixel + channel] - b[pixel + channel]) > levels) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    static void setRenderScale(const char* value)
    {
        SettingChange change;
        std::string reason;
        ASSERT_TRUE(parseSettingAssignment(std::string("quality.render_scale=") + value, change, reason)) << reason;
        changeSetting(*change.row, change.value);
    }
};

constexpr size_t framePixels = static_cast<size_t>(frameWidth) * frameHeight;

// Back at 1 after a scaled frame, the images are the window's and the start-up sizes again, and
// the frame is the one drawn before, byte for byte.
TEST_F(RenderScaleTest, BackAtOneTheFrameIsByteIdentical)
{
    // The first frame with the occlusion on differs from the next in a few pixels.
    frame();
    const std::vector<unsigned char> before = frame();
    setRenderScale("0.5");
    const std::vector<unsigned char> scaled = frame();
    setRenderScale("1");
    const std::vector<unsigned char> after = frame();

    EXPECT_GT(pixelsDiffering(before, scaled, 0), framePixels / 10);
    EXPECT_EQ(pixelsDiffering(before, after, 0), 0u);
    EXPECT_EQ(ssaoEffect->imageWidth, frameWidth);
    EXPECT_EQ(ssaoEffect->imageHeight, frameHeight);
    EXPECT_EQ(lightbeamsEffect->occlusionWidth, 1440);
    EXPECT_EQ(lightbeamsEffect->occlusionHeight, 900);
    EXPECT_EQ(lightbeamsEffect->beamWidth, 360);
}

// Below 1 the occlusion images follow the scale and the frame shows the same view, only
// softer; the overlay, drawn after the draw-up at the window's size, keeps its every pixel.
TEST_F(RenderScaleTest, BelowOneTheViewIsDrawnUpAndTheOverlayStaysSharp)
{
    const std::vector<unsigned char> full = frame();
    showDebugInfo = true;
    const std::vector<unsigned char> fullWithOverlay = frame();
    showDebugInfo = false;

    setRenderScale("0.5");
    const std::vector<unsigned char> half = frame();
    EXPECT_EQ(ssaoEffect->imageWidth, frameWidth / 2);
    EXPECT_EQ(ssaoEffect->imageHeight, frameHeight / 2);
    EXPECT_EQ(lightbeamsEffect->occlusionWidth, 720);
    EXPECT_EQ(lightbeamsEffect->occlusionHeight, 450);
    EXPECT_EQ(lightbeamsEffect->beamWidth, 180);
    // The same view: a few per cent of the pixels differ by more than a few levels, along edges.
    EXPECT_LT(pixelsDiffering(full, half, 24), framePixels / 10);
    EXPECT_GT(pixelsDiffering(full, half, 0), framePixels / 10);

    showDebugInfo = true;
    const std::vector<unsigned char> halfWithOverlay = frame();
    // The overlay's glyphs cover the same pixels at either scale.
    const size_t overlayAtFull = pixelsDiffering(full, fullWithOverlay, 24);
    const size_t overlayAtHalf = pixelsDiffering(half, halfWithOverlay, 24);
    EXPECT_GT(overlayAtFull, 300u);
    EXPECT_NEAR(static_cast<double>(overlayAtHalf), static_cast<double>(overlayAtFull), 0.05 * overlayAtFull);
}

} // namespace
