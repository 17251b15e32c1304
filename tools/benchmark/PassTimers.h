#pragma once

#include "core/FramePass.h"
#include "tools/benchmark/Measures.h"

#include <GL/glew.h>

#include <array>
#include <vector>

// Timer queries for named slots, a ring of them per slot so that a frame's results are read a
// few frames later, when the driver has them, without waiting.
class SlotTimers {
public:
    static constexpr int ringSize = 4;

    explicit SlotTimers(int slotCount)
        : queries(slotCount),
          used(slotCount),
          times(slotCount),
          finishedTimes(slotCount),
          cpuTimes(slotCount),
          workCounts(slotCount)
    {
        for (auto& ring : queries)
            glGenQueries(ringSize, ring.data());
        glGenQueries(static_cast<GLsizei>(workQueries.size()), workQueries.data());
    }
    ~SlotTimers()
    {
        for (auto& ring : queries)
            glDeleteQueries(ringSize, ring.data());
        glDeleteQueries(static_cast<GLsizei>(workQueries.size()), workQueries.data());
    }
    SlotTimers(const SlotTimers&) = delete;
    SlotTimers& operator=(const SlotTimers&) = delete;

    // The software rasteriser bins a framebuffer's draws and runs them all at once, so the
    // pass is also timed on the clock between two waits for the driver to finish.
    void begin(int slot)
    {
        glFinish();
        openSlot = slot;
        openedAt = Clock::now();
        openedAtCpuMs = processCpuMs();
        glBeginQuery(GL_TIME_ELAPSED, queries[slot][frame % ringSize]);
        used[slot][frame % ringSize] = true;
        glBeginQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB, workQueries[0]);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, workQueries[1]);
    }
    void end()
    {
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        glEndQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB);
        glEndQuery(GL_TIME_ELAPSED);
        glFinish();
        if (recording) {
            finishedTimes[openSlot].push_back(millisecondsSince(openedAt));
            cpuTimes[openSlot].push_back(processCpuMs() - openedAtCpuMs);
            // The pass has finished, so its counts are there without a wait.
            GLuint64 vertices = 0;
            GLuint64 fragments = 0;
            glGetQueryObjectui64v(workQueries[0], GL_QUERY_RESULT, &vertices);
            glGetQueryObjectui64v(workQueries[1], GL_QUERY_RESULT, &fragments);
            workCounts[openSlot] = {vertices, fragments};
        }
    }

    // Opens a frame whose times are kept or dropped.
    void startFrame(bool record)
    {
        recording = record;
        recordedFrames[frame % ringSize] = record;
    }
    // Closes the frame and collects the query results of the frame ringSize - 1 frames back.
    void endFrame()
    {
        ++frame;
        collect(frame % ringSize);
    }
    // Collects what is still in flight, waiting for it.
    void finish()
    {
        for (int i = 0; i < ringSize - 1; ++i) {
            startFrame(false);
            endFrame();
        }
    }

    const std::vector<double>& queryTimesMs(int slot) const { return times[slot]; }
    const std::vector<double>& finishedTimesMs(int slot) const { return finishedTimes[slot]; }
    const std::vector<double>& cpuTimesMs(int slot) const { return cpuTimes[slot]; }
    // Vertex and fragment shader invocations of the slot's last recorded pass.
    const std::array<GLuint64, 2>& lastWorkCounts(int slot) const { return workCounts[slot]; }

private:
    void collect(int ringIndex)
    {
        for (size_t slot = 0; slot < queries.size(); ++slot) {
            if (!used[slot][ringIndex])
                continue;
            used[slot][ringIndex] = false;
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(queries[slot][ringIndex], GL_QUERY_RESULT, &nanoseconds);
            if (recordedFrames[ringIndex])
                times[slot].push_back(static_cast<double>(nanoseconds) / 1.0e6);
        }
    }

    std::vector<std::array<GLuint, ringSize>> queries;
    std::vector<std::array<bool, ringSize>> used;
    std::vector<std::vector<double>> times;
    std::vector<std::vector<double>> finishedTimes;
    std::vector<std::vector<double>> cpuTimes;
    std::vector<std::array<GLuint64, 2>> workCounts;
    std::array<GLuint, 2> workQueries{};
    std::array<bool, ringSize> recordedFrames{};
    int frame = 0;
    bool recording = false;
    int openSlot = 0;
    Clock::time_point openedAt;
    double openedAtCpuMs = 0.0;
};

class PassTimers : public FramePassObserver {
public:
    explicit PassTimers(SlotTimers& timers) : timers(timers) {}
    void passBegins(FramePass pass) override { timers.begin(static_cast<int>(pass)); }
    void passEnds(FramePass) override { timers.end(); }

private:
    SlotTimers& timers;
};
