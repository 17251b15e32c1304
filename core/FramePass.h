#pragma once

#include <GL/glew.h>

// The passes of a frame in their order.
enum class FramePass {
    ShadowMap,
    ShadowBlur,
    AmbientOcclusion,
    WaterReflection,
    WaterRefraction,
    BeamOcclusion,
    Sky,
    MainPass,
    WaterSurface,
    Smoke,
    BeamComposite,
    ShadowDebug,
    Overlay,
};
constexpr int framePassCount = static_cast<int>(FramePass::Overlay) + 1;

// The pass as a reader names it ("shadow map", "main pass", ...).
const char* framePassName(FramePass pass);

// Told where each pass begins and ends, for profiling; the program runs without one.
class FramePassObserver {
public:
    virtual ~FramePassObserver() = default;
    virtual void passBegins(FramePass pass) = 0;
    virtual void passEnds(FramePass pass) = 0;
};
extern FramePassObserver* framePassObserver;

// Reports the pass to the observer, if any, from construction to the end of the scope, and
// puts its GL calls in a debug group of the pass's name, as GL debuggers and traces show them.
class FramePassScope {
public:
    explicit FramePassScope(FramePass pass) : pass(pass)
    {
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, static_cast<GLuint>(pass), -1, framePassName(pass));
        if (framePassObserver)
            framePassObserver->passBegins(pass);
    }
    ~FramePassScope()
    {
        if (framePassObserver)
            framePassObserver->passEnds(pass);
        glPopDebugGroup();
    }
    FramePassScope(const FramePassScope&) = delete;
    FramePassScope& operator=(const FramePassScope&) = delete;

private:
    FramePass pass;
};
