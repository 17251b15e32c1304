#pragma once

#include <chrono>
#include <functional>

// When each part of a frame step ended, for a caller that times them.
struct FrameStepTimes {
    std::chrono::steady_clock::time_point started;   // before the scene update
    std::chrono::steady_clock::time_point updated;   // the scene has advanced; composing begins
    std::chrono::steady_clock::time_point composed;  // every pass submitted, not yet presented
    std::chrono::steady_clock::time_point presented; // after the swap
};

// One frame of the given length, as the program and the tools run it: the scene advances (or,
// while paused, stands still), every pass is composed, the settings panel drawn over it when
// shown, and the frame presented (a window without pixels gets neither), a GL error left by the
// frame is reported on standard error, and the window's events are handled. beforePresent, when given, runs with the
// finished frame in the back buffer.
FrameStepTimes runFrameStep(double frameTime, const std::function<void()>& beforePresent = {});

// Advances the scene by whole steps of frameTime until the next step would pass the given
// seconds, without drawing: a run that starts later in the day.
void fastForwardDay(double seconds, double frameTime);
