#pragma once

class LivePassTimings;

// The settings panel's "Frame" section, the frame map: every pass of the frame table in order
// with its time and a live thumbnail of each image it writes; a click on one opens it in the
// large view below, with its channel, range (and a fit to its own values), depth and sRGB
// choices, a zoom and a probe of the texel under the cursor. The section is open while the
// `panel.frame_map` setting is on; only then are the images looked at.

// The section, inside the panel's window.
void showFrameSection(const LivePassTimings& timings);
// Collects what the last frame read back; call once a frame before the panel is built.
void endFrameMapFrame();
// The frame no longer looked at (the panel hidden); its images stay made for the next time.
void hideFrameMap();
// Releases its GL objects; the context must still be current.
void releaseFrameMap();
