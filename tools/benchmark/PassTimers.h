#pragma once

#include "core/FramePass.h"
#include "core/Milliseconds.h"
#include "core/TimerQueryRing.h"
#include "tools/benchmark/Measures.h"

#include <GL/glew.h>

#include <array>
#include <vector>

// The times of named slots, each run at most once a frame: the driver's from timer queries read
// back a few frames later, the clock's between two waits for the driver, the processor's, and
// the slot's work counts.
class SlotTimers {
public:
    explicit SlotTimers(int slotCount)
        : timerQueries(slotCount),
          queryTimes(slotCount),
          finishedTimes(slotCount),
          cpuTimes(slotCount),
          workCounts(slotCount)
    {
        glGenQueries(static_cast<GLsizei>(workQueries.size()), workQueries.data());
    }
    ~SlotTimers() { glDeleteQueries(static_cast<GLsizei>(workQueries.size()), workQueries.data()); }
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
        if (recording)
            timerQueries.begin(slot);
        glBeginQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB, workQueries[0]);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, workQueries[1]);
    }
    void end()
    {
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        glEndQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB);
        if (recording)
            TimerQueryRing::end();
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

    // Opens a frame whose times are kept or dropped; a dropped frame runs no timer query.
    void startFrame(bool record) { recording = record; }
    // Closes the frame and collects the query results of the frame TimerQueryRing::ringSize - 1
    // frames back.
    void endFrame()
    {
        timerQueries.endFrame(TimerQueryRing::Results::waitedFor, [this](int slot, double milliseconds) {
            queryTimes[static_cast<size_t>(slot)].push_back(milliseconds);
        });
    }
    // Collects what is still in flight, waiting for it.
    void finish()
    {
        startFrame(false);
        for (int i = 0; i < TimerQueryRing::ringSize - 1; ++i)
            endFrame();
    }

    const std::vector<double>& queryTimesMs(int slot) const { return queryTimes[slot]; }
    const std::vector<double>& finishedTimesMs(int slot) const { return finishedTimes[slot]; }
    const std::vector<double>& cpuTimesMs(int slot) const { return cpuTimes[slot]; }
    // Vertex and fragment shader invocations of the slot's last recorded pass.
    const std::array<GLuint64, 2>& lastWorkCounts(int slot) const { return workCounts[slot]; }

private:
    TimerQueryRing timerQueries;
    std::vector<std::vector<double>> queryTimes;
    std::vector<std::vector<double>> finishedTimes;
    std::vector<std::vector<double>> cpuTimes;
    std::vector<std::array<GLuint64, 2>> workCounts;
    std::array<GLuint, 2> workQueries{};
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
