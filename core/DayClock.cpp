#include "core/DayClock.h"

#include <GLFW/glfw3.h>

namespace {

double pausedTime = 0.0;

} // namespace

double dayClock()
{
    return glfwGetTime() - pausedTime;
}

void startDayClock()
{
    glfwSetTime(0.0);
    pausedTime = 0.0;
}

void holdDayClock(double frameTime)
{
    pausedTime += frameTime;
}
