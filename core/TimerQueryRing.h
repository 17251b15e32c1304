#pragma once

#include <GL/glew.h>

#include <array>
#include <functional>
#include <vector>

// GL_TIME_ELAPSED queries for a fixed number of slots, each timed at most once a frame: a ring
// of queries per slot, so that a frame's results are read some frames later, when the driver
// has them, while the next frames time into the ring's other queries.
class TimerQueryRing {
public:
    static constexpr int ringSize = 4;

    explicit TimerQueryRing(int slotCount);
    ~TimerQueryRing();
    TimerQueryRing(const TimerQueryRing&) = delete;
    TimerQueryRing& operator=(const TimerQueryRing&) = delete;

    // Times the slot in this frame from begin to end; one slot at a time.
    void begin(int slot);
    static void end();

    enum class Results { waitedFor, availableOnly };
    // Closes the frame and hands `collected` the slot and milliseconds of every query begun
    // ringSize - 1 frames before it, waiting for each result or taking only those the driver
    // has already (a result not there yet is dropped).
    void endFrame(Results results, const std::function<void(int slot, double milliseconds)>& collected);

private:
    std::vector<std::array<GLuint, ringSize>> queries;
    std::vector<std::array<bool, ringSize>> pending;
    int frame = 0;
};
