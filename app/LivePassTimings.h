#pragma once

#include "core/FramePass.h"
#include "core/TimerQueryRing.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The last values pushed, up to a fixed count, oldest first from offset(); for the panel's
// figures and graph.
class RecentSamples {
public:
    explicit RecentSamples(int capacity) : values(static_cast<size_t>(capacity)) {}
    void push(float value);
    void clear() { count = 0; }
    bool empty() const { return count == 0; }
    int size() const { return count; }
    float minimum() const;
    float mean() const;
    float maximum() const;
    // The storage as a ring: once full, the oldest value sits at offset().
    const float* data() const { return values.data(); }
    int offset() const { return count < static_cast<int>(values.size()) ? 0 : next; }

private:
    std::vector<float> values;
    int count = 0;
    int next = 0;
};

// Times every frame pass while the settings panel is shown: the processor's time submitting it,
// and the driver's time running it from a timer query read back a few frames later (a ring of
// queries; a result not there yet is dropped, never waited for). A software rasteriser that
// bins all draws into the window and runs them at the swap cannot time those passes: they get
// no query and no GPU figure.
class LivePassTimings : public FramePassObserver {
public:
    static constexpr int sampleCount = 120;

    explicit LivePassTimings(bool windowPassesTimed);

    void passBegins(FramePass pass) override;
    void passEnds(FramePass pass) override;
    // Closes a frame: records the time since the last one closed (the tools run frames of a fixed
    // length, so the clock is read here), collects the oldest frame's queries that have their
    // results, and forgets the figures of passes that did not run this frame.
    void endFrame();

    bool timesOnDriver(FramePass pass) const;
    bool ranLastFrame(FramePass pass) const { return passes[index(pass)].ran; }
    const RecentSamples& processorMs(FramePass pass) const { return passes[index(pass)].processorMs; }
    const RecentSamples& driverMs(FramePass pass) const { return passes[index(pass)].driverMs; }
    const RecentSamples& frameMs() const { return frames; }

private:
    struct PassRecord {
        std::chrono::steady_clock::time_point began;
        bool ran = false;
        bool runsThisFrame = false;
        RecentSamples processorMs{sampleCount};
        RecentSamples driverMs{sampleCount};
    };
    static size_t index(FramePass pass) { return static_cast<size_t>(pass); }

    bool windowPassesTimed;
    std::array<PassRecord, framePassCount> passes;
    TimerQueryRing driverTimes{framePassCount};
    RecentSamples frames{sampleCount};
    std::optional<std::chrono::steady_clock::time_point> lastFrameEnd;
};

// False on a driver that runs every draw into the window at once at the swap (llvmpipe, and
// zink on its Vulkan sibling, whose renderer names it): told by the renderer's name.
bool driverTimesWindowPasses(const std::string& rendererName);
