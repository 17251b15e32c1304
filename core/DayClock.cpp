/*
 * Keeps the day's time in two ways at once, as timer less paused time and as a sum of frame
 * lengths; a flag chooses which one is read.
 */
#include "core/DayClock.h"

#include <GLFW/glfw3.h>

namespace {

double pausedTime = 0.0;
double advancedTime = 0.0;
bool dayCountedInFrames = false;

} // namespace

const float dayLength = 60.0f;
std::function<void(double seconds)> dayClockSet;

double dayClock()
{
    return dayCountedInFrames ? advancedTime : glfwGetTime() - pausedTime;
}

void startDayClock()
{
    glfwSetTime(0.0);
    pausedTime = 0.0;
    advancedTime = 0.0;
}

void holdDayClock(double frameTime)
{
    pausedTime += frameTime;
}

void advanceDayClock(double frameTime)
{
    advancedTime += frameTime;
}

void countDayInFrames(bool counted)
{
    dayCountedInFrames = counted;
}

// With the timer at 100, setting 15 makes pausedTime 85, and it goes negative when the time set is
// ahead of the timer.
void setDayClock(double seconds)
{
    // The timer itself stays: the frame loop measures its frames on it.
    pausedTime = glfwGetTime() - seconds;
    advancedTime = seconds;
    if (dayClockSet)
        dayClockSet(seconds);
}
