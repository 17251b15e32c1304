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

// A point inside a pass where an image holds what a later step of the same pass overwrites.
enum class PassStep {
    RawOcclusion, // the occlusion image before its blur writes back into it
};

// Told where each pass begins and ends, for profiling; the program runs without one.
class FramePassObserver {
public:
    virtual ~FramePassObserver() = default;
    virtual void passBegins(FramePass pass) = 0;
    virtual void passEnds(FramePass pass) = 0;
    virtual void stepEnds(PassStep) {}
};
extern FramePassObserver* framePassObserver;
// Told after framePassObserver, so that what it draws stays out of the passes' timings: the
// panel's frame map, which looks at the images each pass wrote.
extern FramePassObserver* frameImageObserver;
// The pass whose scope is open, for the draw checks; nullptr between passes.
extern const FramePass* runningFramePass;

// Tells the observers that the step has ended.
void reportPassStep(PassStep step);

// Reports the pass to the observer, if any, from construction to the end of the scope, and
// puts its GL calls in a debug group of the pass's name, as GL debuggers and traces show them.
class FramePassScope {
public:
    explicit FramePassScope(FramePass pass) : pass(pass)
    {
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, static_cast<GLuint>(pass), -1, framePassName(pass));
        runningFramePass = &this->pass;
        if (framePassObserver)
            framePassObserver->passBegins(pass);
        if (frameImageObserver)
            frameImageObserver->passBegins(pass);
    }
    ~FramePassScope()
    {
        if (framePassObserver)
            framePassObserver->passEnds(pass);
        runningFramePass = nullptr;
        if (frameImageObserver)
            frameImageObserver->passEnds(pass);
        glPopDebugGroup();
    }
    FramePassScope(const FramePassScope&) = delete;
    FramePassScope& operator=(const FramePassScope&) = delete;

private:
    FramePass pass;
};
