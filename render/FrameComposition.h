#pragma once

#include "core/FramePass.h"

#include <functional>

// Renders every pass of one frame into the default framebuffer, without presenting it.
void composeFrame();

// Renders one frame and presents it; a window without pixels gets neither. beforePresent, when
// given, runs between the two.
void drawFrame(const std::function<void()>& beforePresent = {});
