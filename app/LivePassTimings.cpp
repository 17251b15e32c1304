/*
 * Measures how long frame passes take, on the processor with the steady clock and on the driver
 * with GL timer queries. A pass's begin and end calls bracket its drawing and share one
 * PassRecord; endFrame then reads back the oldest slot of queries and moves the run flags on. The
 * frame counter modulo ringSize picks the slot for both writing and reading, so endFrame has to
 * come once a frame, after the last pass. Construction and destruction need a current GL context.
 */
#include "app/LivePassTimings.h"

#include <algorithm>
#include <numeric>

void RecentSamples::push(float value)
{
    // With 120 values, a write at index 119 takes next back to 0; count then stays at 120 and
    // later pushes overwrite the oldest values.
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

float millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

bool driverTimesWindowPasses(const std::string& rendererName)
{
    return rendererName.find("llvmpipe") == std::string::npos;
}

LivePassTimings::LivePassTimings(bool windowPassesTimed) : windowPassesTimed(windowPassesTimed)
{
    for (PassRecord& record : passes)
        glGenQueries(ringSize, record.queries.data());
}

LivePassTimings::~LivePassTimings()
{
    for (PassRecord& record : passes)
        glDeleteQueries(ringSize, record.queries.data());
}

bool LivePassTimings::timesOnDriver(FramePass pass) const
{
    return windowPassesTimed || !drawsIntoWindow(pass);
}

void LivePassTimings::passBegins(FramePass pass)
{
    PassRecord& record = passes[index(pass)];
    record.runsThisFrame = true;
    if (timesOnDriver(pass)) {
        const int slot = frame % ringSize;
        // GL allows one active GL_TIME_ELAPSED query at a time, so timed passes may follow one
        // another but not nest.
        glBeginQuery(GL_TIME_ELAPSED, record.queries[slot]);
        record.pending[slot] = true;
    }
    // Read after the query has begun, and passEnds reads the clock before ending it, so the query
    // calls stay out of the processor's figure.
    record.began = std::chrono::steady_clock::now();
}

void LivePassTimings::passEnds(FramePass pass)
{
    PassRecord& record = passes[index(pass)];
    record.processorMs.push(millisecondsSince(record.began));
    if (timesOnDriver(pass))
        glEndQuery(GL_TIME_ELAPSED);
}

void LivePassTimings::endFrame()
{
    if (lastFrameEnd)
        frames.push(millisecondsSince(*lastFrameEnd));
    lastFrameEnd = std::chrono::steady_clock::now();
    ++frame;
    // The slot the next frame writes into was filled ringSize - 1 frames ago.
    const int oldest = frame % ringSize;
    // Closing frame 5 raises the counter to 6 and picks slot 2, last due for writing in frame 2.
    for (PassRecord& record : passes) {
        record.ran = record.runsThisFrame;
        record.runsThisFrame = false;
        if (!record.ran) {
            record.processorMs.clear();
            record.driverMs.clear();
        }
        if (!record.pending[oldest])
            continue;
        // Cleared before the result is asked for: a late result is given up, as the next frame may
        // begin this query again.
        record.pending[oldest] = false;
        GLint available = 0;
        glGetQueryObjectiv(record.queries[oldest], GL_QUERY_RESULT_AVAILABLE, &available);
        // A pass that did not run had its figures cleared above; a result from an earlier frame
        // must not bring one back.
        if (!available || !record.ran)
            continue;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(record.queries[oldest], GL_QUERY_RESULT, &nanoseconds);
        record.driverMs.push(static_cast<float>(static_cast<double>(nanoseconds) / 1.0e6));
    }
}
