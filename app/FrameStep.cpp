#include "app/FrameStep.h"

#include "app/Application.h"
#include "app/SceneUpdate.h"
#include "app/SettingsPanel.h"
#include "render/FrameComposition.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>

FrameStepTimes runFrameStep(double frameTime, const std::function<void()>& beforePresent)
{
    using Clock = std::chrono::steady_clock;
    FrameStepTimes times;
    times.started = Clock::now();
    deltaTime = frameTime;
    advanceScene(frameTime);
    times.updated = Clock::now();
    drawFrame([&] {
        // The panel draws over the finished frame, after the overlay.
        drawSettingsPanel();
        times.composed = Clock::now();
        if (beforePresent)
            beforePresent();
    });
    times.presented = Clock::now();

    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::cerr << "ERROR: OpenGL Error " << static_cast<unsigned int>(error) << "\n";

    // Key callbacks run here; a tap shorter than a frame is over before this poll. A window
    // without pixels draws and swaps nothing, so the step waits for events there instead of
    // spinning.
    if (windowWidth > 0 && windowHeight > 0)
        glfwPollEvents();
    else
        glfwWaitEventsTimeout(0.1);
    return times;
}

void fastForwardDay(double seconds, double frameTime)
{
    if (frameTime <= 0.0)
        return;
    for (double elapsed = 0.0; elapsed + frameTime <= seconds; elapsed += frameTime)
        updateScene(static_cast<float>(frameTime));
}
