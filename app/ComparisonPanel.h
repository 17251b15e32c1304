#pragma once

// The settings panel's section for comparing and stepping: "Take A" keeps the next finished
// frame as frame A; a wipe then shows A left of a divider the mouse drags (outside the panel)
// and the live frame right of it, or the difference of the two times a gain; and, while
// paused, a button steps the scene by one frame (as N does).

// The section's controls, inside the panel's window; the divider follows the mouse here.
void showComparisonSection();
// Before the panel draws: takes A if asked for, then draws the chosen view over the frame.
void drawComparisonOverFrame();
