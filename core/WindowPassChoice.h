#pragma once

#include "core/FramePass.h"

#include <array>

// The passes that draw into the window, in their order.
constexpr std::array<FramePass, 7> windowPasses = {FramePass::Sky,    FramePass::MainPass,      FramePass::WaterSurface,
                                                   FramePass::Smoke,  FramePass::BeamComposite, FramePass::ShadowDebug,
                                                   FramePass::Overlay};

// Which window passes a frame draws, for looking inside it: every one up to and with
// `stopAfter` (the later ones are skipped), or with `alone` that one only, over black (the
// earlier ones still draw first, so that it meets the depth they leave). The start values
// draw the whole frame.
struct WindowPassChoice {
    FramePass stopAfter = FramePass::Overlay;
    bool alone = false;
};
extern WindowPassChoice windowPassChoice;

// The pass's place in windowPasses; -1 for an off-screen pass.
int windowPassIndex(FramePass pass);
