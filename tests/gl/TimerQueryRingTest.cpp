#include "core/TimerQueryRing.h"

#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A slot timed in one frame is handed over once, at the end of the frame ringSize - 1 frames
// later, when the next frame is about to time into its query again; a slot not timed never is.
TEST(TimerQueryRingTest, EachTimedSlotArrivesOnceWhenItsQueryComesRoundAgain)
{
    sharedGlWindow();
    for (const TimerQueryRing::Results results :
         {TimerQueryRing::Results::waitedFor, TimerQueryRing::Results::availableOnly}) {
        SCOPED_TRACE(results == TimerQueryRing::Results::waitedFor ? "waited for" : "available only");
        TimerQueryRing ring(3);
        std::vector<std::vector<int>> slotsPerFrame;
        for (int frame = 0; frame < 2 * TimerQueryRing::ringSize; ++frame) {
            if (frame == 0)
                for (const int slot : {2, 0}) {
                    ring.begin(slot);
                    glClear(GL_COLOR_BUFFER_BIT);
                    TimerQueryRing::end();
                }
            // Whatever the driver has not finished by the end of a few frames, it has now.
            glFinish();
            std::vector<int> slots;
            ring.endFrame(results, [&slots](int slot, double milliseconds) {
                slots.push_back(slot);
                EXPECT_GE(milliseconds, 0.0);
            });
            slotsPerFrame.push_back(slots);
        }

        for (int frame = 0; frame < static_cast<int>(slotsPerFrame.size()); ++frame)
            EXPECT_EQ(slotsPerFrame[static_cast<size_t>(frame)],
                      frame == TimerQueryRing::ringSize - 1 ? std::vector<int>({0, 2}) : std::vector<int>())
                << "frame " << frame;
    }
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
