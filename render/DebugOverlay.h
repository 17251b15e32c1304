#pragma once

#include "resources/TextRenderer.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// One line of overlay text at its place in the text renderer's pixel coordinates.
struct OverlayLine {
    std::string text;
    float x;
    float y;
    float scale;
    glm::vec3 color;
};

// The overlay's lines for the given frame values: the statistics when they are shown (the
// countdown only while not paused), then the pause notice while paused.
std::vector<OverlayLine> debugInfoLines(int surfaceCount, double frameTime, double clockTime, bool showStatistics,
                                        bool isPaused);

// The layout heights the overlay's lines and notice take, shadows included; the window keeps
// them inside (see textProjection).
TextBand debugOverlayBand();

// Draws the overlay over the finished frame with the scene's text renderer. Ends with depth
// testing on and blending off, drawn or not.
void drawDebugInfo();

// The frame rate shown for a frame time, rounded to the nearest integer. Rates above a million
// show as 1,000,000, and so does a frame time of 0 (possible right after the clock is set
// back), whose rate has no integer value.
int framesPerSecond(double frameTime);

// Decimal text of the value, with a minus sign for negative values.
std::string intToString(int value);
