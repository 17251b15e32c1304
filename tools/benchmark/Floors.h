#pragma once

#include "core/FramePass.h"
#include "tools/benchmark/PassTimers.h"

#include <vector>

// The floor of a pass: the cheapest program that writes the pass's target, drawn with the
// pass's own geometry, framebuffer and viewport, and timed in the pass's slot.

// What the floor of the pass draws ("constant colour", "copy", ...); null for a pass without one.
const char* floorProgramName(FramePass pass);

// Times the floors of the passes that ran (those with times in passTimers) over that many
// frames, after a first one that compiles the floor programs' code in the driver.
void timeFloors(const SlotTimers& passTimers, SlotTimers& floorTimers, int frames);

// Times that many frames of a clear and a swap only, in milliseconds from swap to swap.
std::vector<double> timeClearAndSwap(int frames);
