/*
 * Measures each frame pass twice, by a processor clock read at its begin and end and by a timer
 * query around it where the driver can time it. Begin and end calls come in pairs within a frame,
 * and endFrame then closes the frame by turning the marks of passes that ran into last frame's
 * state. Driver results arrive later than the frame they belong to, so they are collected there
 * too.
 */
#include "app/LivePassTimings.h"

#include "core/Milliseconds.h"

#include <algorithm>
#include <numeric>

// Overwrites the oldest value once full: with a capacity of 120, a push at index 119 sets next to
// 0 and count stays at 120.
void RecentSamples::push(float value)
{
    values[static_cast<size_t>(next)] = value;
    next = (next + 1) % static_cast<int>(values.size());
    count = std::min(count + 1, static_cast<int>(values.size()));
}

// The filled values are the first count ones until the ring is full, and all of them after.
float RecentSamples::minimum() const
{
    return empty() ? 0.0f : *std::min_element(values.begin(), values.begin() + count);
}

float RecentSamples::mean() const
{
    return empty() ? 0.0f : std::accumulate(values.begin(), values.begin() + count, 0.0f) / static_cast<float>(count);
}

float RecentSamples::maximum() const
{
    return empty() ? 0.0f : *std::max_element(values.begin(), values.begin() + count);
}

namespace {

// Lists the passes that get no query on a driver that defers window draws; a new pass drawing into
// the window belongs here, as the default is false.
bool drawsIntoWindow(FramePass pass)
{
    switch (pass) {
    case FramePass::Sky:
    case FramePass::MainPass:
    case FramePass::WaterSurface:
    case FramePass::Smoke:
    case FramePass::BeamComposite:
    case FramePass::ShadowDebug:
    case FramePass::Overlay:
        return true;
    default:
        return false;
    }
}

} // namespace

bool driverTimesWindowPasses(const std::string& rendererName)
{
    return rendererName.find("llvmpipe") == std::string::npos;
}

LivePassTimings::LivePassTimings(bool windowPassesTimed) : windowPassesTimed(windowPassesTimed) {}

bool LivePassTimings::timesOnDriver(FramePass pass) const
{
    return windowPassesTimed || !drawsIntoWindow(pass);
}

void LivePassTimings::passBegins(FramePass pass)
{
    PassRecord& record = passes[index(pass)];
    record.runsThisFrame = true;
    if (timesOnDriver(pass))
        driverTimes.begin(static_cast<int>(pass));
    // Read after the query is started, and in passEnds before it is ended, so the query calls stay
    // out of the processor's time.
    record.began = std::chrono::steady_clock::now();
}

void LivePassTimings::passEnds(FramePass pass)
{
    PassRecord& record = passes[index(pass)];
    record.processorMs.push(static_cast<float>(millisecondsSince(record.began)));
    if (timesOnDriver(pass))
        TimerQueryRing::end();
}

void LivePassTimings::endFrame()
{
    // The first frame has no earlier end to measure from and adds no sample.
    if (lastFrameEnd)
        frames.push(static_cast<float>(millisecondsSince(*lastFrameEnd)));
    lastFrameEnd = std::chrono::steady_clock::now();
    for (PassRecord& record : passes) {
        // Must precede the query collection below, whose callback checks ran: a late result for a
        // pass now off is dropped instead of refilling its cleared samples.
        record.ran = record.runsThisFrame;
        record.runsThisFrame = false;
        if (!record.ran) {
            record.processorMs.clear();
            record.driverMs.clear();
        }
    }
    driverTimes.endFrame(TimerQueryRing::Results::availableOnly, [this](int pass, double milliseconds) {
        PassRecord& record = passes[static_cast<size_t>(pass)];
        if (record.ran)
            record.driverMs.push(static_cast<float>(milliseconds));
    });
}
