#pragma once

#include "core/FramePass.h"

// Renders every pass of one frame into the default framebuffer, without presenting it.
void composeFrame();

// Renders one frame and presents it; a window without pixels gets neither.
void drawFrame();
