#pragma once

// A/B comparison of two frames: frame A, the window's finished frame kept as it was resolved,
// drawn over a later frame. The wipe shows A left of a divider and the later frame right of
// it; the difference shows |A - frame| times a gain over the whole window, on the stored
// (sRGB-encoded) values. Both draw over the finished frame, before the settings panel, and
// leave the GL state as they found it.

enum class ComparisonView { wipe, difference };

// Builds the program the comparison draws with (the scene's start-up).
void initFrameComparison();
// Releases the program and the kept frames.
void releaseFrameComparison();

// Keeps the window's finished frame (in the back buffer now) as frame A.
void takeComparisonFrame();
// Whether A is kept and the window still has its size, so that a comparison can draw.
bool comparisonFrameFits();

// Draws the view of A over the window's finished frame; dividerColumn is the wipe's first
// column of the later frame, in window pixels from the left edge. Does nothing unless A fits.
void drawFrameComparison(ComparisonView view, int dividerColumn, float gain);
