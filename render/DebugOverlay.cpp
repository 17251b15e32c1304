#include "render/DebugOverlay.h"

#include "core/ApplicationState.h"
#include "core/DayClock.h"
#include "core/RenderSettings.h"
#include "core/Rounding.h"
#include "core/SceneObjects.h"
#include "resources/TextRenderer.h"
#include "scene/Geometry.h"

#include <GL/glew.h>

#include <cstdio>

namespace {

constexpr float statisticsX = 25.0f;
constexpr float statisticsScale = 0.35f;
const glm::vec3 statisticsColor(1.0f, 1.0f, 1.0f);

constexpr float pausedY = 150.0f;
constexpr float pausedScale = 0.7f;
const glm::vec3 pausedColor(1.0f, 0.35f, 0.7f);

constexpr float firstStatisticsY = 440.0f;
constexpr float countdownY = 520.0f;

// A dark shadow down and to the right of the text, spread so that it also rings the ink on
// its other sides: white text stays readable over the brightest cloud.
const glm::vec3 shadowColor(0.0f);
const glm::vec2 shadowOffset(1.0f, -1.0f);
constexpr float shadowReach = 4.0f;
constexpr float shadowOpacity = 1.0f;

OverlayLine statisticsLine(const std::string& text, float y)
{
    return OverlayLine{text, statisticsX, y, statisticsScale, statisticsColor};
}

} // namespace

std::string intToString(int value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::vector<OverlayLine> debugInfoLines(int surfaceCount, double frameTime, double clockTime, bool showStatistics,
                                        bool isPaused)
{
    std::vector<OverlayLine> lines;
    if (showStatistics) {
        const int frameMilliseconds = integerPartOfHalfUp(frameTime * 1000.0);
        lines.push_back(statisticsLine("drawn surface count: " + intToString(surfaceCount), firstStatisticsY));
        lines.push_back(statisticsLine("delta time: " + intToString(frameMilliseconds) + " ms", 460.0f));
        lines.push_back(statisticsLine("fps: " + intToString(framesPerSecond(frameTime)), 480.0f));
        if (!isPaused) {
            // Truncation toward zero: 0 is shown from 59 to 61 seconds, then the count goes negative.
            const int secondsLeft = static_cast<int>(static_cast<double>(dayLength) - clockTime);
            lines.push_back(statisticsLine("time until end of day: " + intToString(secondsLeft), countdownY));
        }
    }
    if (isPaused)
        lines.push_back(OverlayLine{"PAUSED", statisticsX, pausedY, pausedScale, pausedColor});
    return lines;
}

void drawDebugInfo()
{
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const std::vector<OverlayLine> lines =
        debugInfoLines(drawnSurfaceCount, deltaTime, dayClock(), showDebugInfo, paused);
    // Every shadow first, so that none falls on a line's ink.
    for (const OverlayLine& line : lines)
        textRenderer->renderTextShadow(line.text, line.x, line.y, line.scale, shadowColor, shadowOffset, shadowReach,
                                       shadowOpacity);
    for (const OverlayLine& line : lines)
        textRenderer->renderText(line.text, line.x, line.y, line.scale, line.color);

    // The next frame begins in this state.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

TextBand debugOverlayBand()
{
    // From the notice's descenders to the countdown's tallest glyphs, with their shadows.
    const float height = static_cast<float>(glyphPixelHeight);
    return TextBand{pausedY - 0.25f * height * pausedScale - shadowReach - 1.0f,
                    countdownY + height * statisticsScale + shadowReach + 1.0f};
}

int framesPerSecond(double frameTime)
{
    // 1 / 0 has no integer value; any rate above a million frames a second shows as a million.
    constexpr double highestShownRate = 1000000.0;
    const double rate = 1.0 / frameTime + 0.5;
    return static_cast<int>(frameTime > 0.0 && rate < highestShownRate ? rate : highestShownRate);
}
