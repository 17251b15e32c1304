#pragma once

#include "core/FramePass.h"

#include <vector>

// A note on the technique of each pass of the frame, for the panel's frame map: what the pass
// does, what to look for in the images it writes, and the settings (by their table names) that
// change it.
struct PassNote {
    const char* does;
    const char* lookFor;
    std::vector<const char*> settings;
};

const PassNote& passNote(FramePass pass);
