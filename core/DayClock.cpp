#include "core/DayClock.h"

#include <GLFW/glfw3.h>

namespace {

double pausedTime = 0.0;
double advancedTime = 0.0;
bool dayCountedInFrames = false;

} // namespace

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
