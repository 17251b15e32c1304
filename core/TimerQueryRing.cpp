/*
 * Times slots on the GPU between begin and end, while endFrame moves the frame counter shared by
 * all slots and delivers the oldest results, all of it needing a current OpenGL context.
 */
#include "core/TimerQueryRing.h"

TimerQueryRing::TimerQueryRing(int slotCount) : queries(static_cast<size_t>(slotCount)), pending(queries.size())
{
    for (auto& ring : queries)
        glGenQueries(ringSize, ring.data());
}

TimerQueryRing::~TimerQueryRing()
{
    for (auto& ring : queries)
        glDeleteQueries(ringSize, ring.data());
}

void TimerQueryRing::begin(int slot)
{
    const int index = frame % ringSize;
    glBeginQuery(GL_TIME_ELAPSED, queries[static_cast<size_t>(slot)][index]);
    pending[static_cast<size_t>(slot)][index] = true;
}

void TimerQueryRing::end()
{
    glEndQuery(GL_TIME_ELAPSED);
}

void TimerQueryRing::endFrame(Results results, const std::function<void(int slot, double milliseconds)>& collected)
{
    // A query begun in frame 0 has index 0 and is read as frame 3 closes: the counter becomes 4,
    // and 4 % 4 is 0.
    ++frame;
    // The queries the next frame begins were begun ringSize - 1 frames ago.
    const int oldest = frame % ringSize;
    for (size_t slot = 0; slot < queries.size(); ++slot) {
        if (!pending[slot][oldest])
            continue;
        // Cleared before the availability check, since the next frame may reuse this query: a late
        // result is not asked for again.
        pending[slot][oldest] = false;
        const GLuint query = queries[slot][oldest];
        if (results == Results::availableOnly) {
            GLint available = 0;
            glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
            if (!available)
                continue;
        }
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
        collected(static_cast<int>(slot), static_cast<double>(nanoseconds) / 1.0e6);
    }
}
