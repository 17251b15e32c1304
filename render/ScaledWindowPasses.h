#pragma once

// The render scale: below 1, the window passes (sky to shadow debug) draw into an off-screen
// multisampled image of that fraction of the window's size, with the window's own sample count;
// it is resolved into a plain image and drawn up to the window with a filtered quad before the
// overlay and the panel, which stay at the window's size. The ambient occlusion images and the
// beam occlusion image then follow the scaled size, as the main pass reads the occlusion texel
// under each of its pixels. At 1 the window passes draw into the window itself and no image is
// kept.

// Takes the scale chosen since the last frame: reallocates the images it needs (the window's
// size may have changed too) and returns the scale in effect, the old one when the driver
// refused the memory (a line on standard error says so). Below 1 the scaled image is then the
// target every pass returns to (bindWindowFramebuffer), bound with its viewport. Call before any
// pass draws.
float followRenderScale(float renderScale);

// Below a scale of 1, resolves the image and draws it up to the window; then framebuffer 0 is
// bound with the window's viewport, blending and the depth test as they were, and is the
// passes' target again until the next frame.
void endWindowPasses();

// Deletes the images; the context must still be current.
void releaseScaledWindowPasses();
