/*
 * Holds the observers and the running pass that every FramePassScope shares, passes on steps
 * within a pass, and names the passes.
 */
#include "core/FramePass.h"

#include <array>

FramePassObserver* framePassObserver = nullptr;
FramePassObserver* frameImageObserver = nullptr;
const FramePass* runningFramePass = nullptr;

void reportPassStep(PassStep step)
{
    if (framePassObserver)
        framePassObserver->stepEnds(step);
    if (!frameImageObserver)
        return;
    // What the image observer draws belongs to no pass.
    const FramePass* running = runningFramePass;
    // Cleared during the call so that the draw checks do not hold the observer's draws to this
    // pass, then restored for the rest of it.
    runningFramePass = nullptr;
    frameImageObserver->stepEnds(step);
    runningFramePass = running;
}

const char* framePassName(FramePass pass)
{
    // Indexed by the enum's value, so the order must match FramePass: Sky is 6 and finds "sky".
    static const std::array<const char*, framePassCount> names = {
        "shadow map",
        "VSM blur (2 passes)",
        "ambient occlusion",
        "water reflection",
        "water refraction",
        "beam occlusion",
        "sky",
        "main pass",
        "water surface",
        "smoke",
        "beam composite",
        "shadow debug",
        "overlay",
    };
    return names[static_cast<size_t>(pass)];
}
