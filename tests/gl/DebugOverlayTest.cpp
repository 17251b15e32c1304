/*
 * Draws the debug overlay for the four combinations of statistics and pause, then checks the GL
 * state it leaves and where ink appears. The text renderer is shared by the whole suite, while
 * each case sets the globals, the canvas and the GL state anew before calling drawDebugInfo.
 */
#include "render/DebugOverlay.h"

#include "TextCanvas.h"
#include "app/Application.h"
#include "app/SceneSetup.h"
#include "core/RenderSettings.h"
#include "resources/TextRenderer.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

namespace {

const int canvasWidth = 640;
const int canvasHeight = 600;

class DebugOverlayTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sharedGlWindow();
        textRenderer = new TextRenderer("data/fonts/cliff.ttf", canvasWidth, canvasHeight);
    }

    static void TearDownTestSuite()
    {
        delete textRenderer;
        textRenderer = nullptr;
        resetRenderSettings();
    }
};

// Starts from the opposite of what the overlay needs: depth testing on against a depth buffer
// that rejects everything, blending off with a blend function that ignores alpha. Text can
// only appear, antialiased, if the overlay switches both.
TEST_F(DebugOverlayTest, SwitchesBlendingAndDepthAroundWhatItDraws)
{
    const struct {
        bool showStatistics;
        bool isPaused;
        bool statisticsDrawn;
        bool noticeDrawn;
    } cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {true, true, true, true},
        {false, true, false, true},
    };
    deltaTime = 0.0166;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << testCase.showStatistics << ", paused " << testCase.isPaused);
        showDebugInfo = testCase.showStatistics;
        paused = testCase.isPaused;

        TextCanvas canvas(canvasWidth, canvasHeight);
        glDepthMask(GL_TRUE);
        // Filling the buffer with 0 makes GL_LESS fail for every fragment, as no window depth lies
        // below 0. The clear obeys the depth mask, hence the mask is set first; the later
        // glClearDepth(1.0) changes only the value for future clears.
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);

        drawDebugInfo();
        EXPECT_EQ(takeGlError(), 0u);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));

        const TextImage image = canvas.read();
        EXPECT_EQ(image.inkBox(430, 560).count > 0, testCase.statisticsDrawn);
        EXPECT_EQ(image.inkBox(140, 200).count > 0, testCase.noticeDrawn);
        // All the ink must lie in the two bands, so text drawn anywhere else fails the case.
        EXPECT_EQ(image.inkBox().count, image.inkBox(430, 560).count + image.inkBox(140, 200).count);

        bool partlyCovered = false;
        for (const glm::u8vec4& pixel : image.pixels)
            partlyCovered |= pixel.r > 0 && pixel.r < 255;
        // Values strictly between 0 and 255 come from glyph edges mixed by their alpha.
        EXPECT_EQ(partlyCovered, testCase.statisticsDrawn || testCase.noticeDrawn);
    }
}

} // namespace
