/*
 * Brackets a draw into an off-screen image: beginOffscreenPass applies the row's depth test,
 * viewport, set-up, draw buffers and clear around the bind, and endOffscreenPass goes back to the
 * target held in windowPassTarget. Nothing is remembered between the two calls, so the end needs
 * the same row as the begin. windowPassTarget is read at each call, so a change to it takes effect
 * the next time a pass ends.
 */
#include "core/OffscreenPass.h"

#include "core/ApplicationState.h"

#include <glm/gtc/type_ptr.hpp>

#include <vector>

WindowPassTarget windowPassTarget;

namespace {

void setViewport(const OffscreenPass& pass)
{
    glViewport(0, 0, pass.width, pass.height);
}

void setWindowPassViewport()
{
    // A width of 0 stands for the window, whose size is read at each call, so a resize needs
    // nothing here.
    if (windowPassTarget.width > 0)
        glViewport(0, 0, windowPassTarget.width, windowPassTarget.height);
    else
        glViewport(0, 0, windowWidth, windowHeight);
}

void setDrawBuffers(GLsizei count)
{
    std::vector<GLenum> buffers(static_cast<size_t>(count));
    for (size_t index = 0; index < buffers.size(); ++index)
        buffers[index] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index);
    glDrawBuffers(count, buffers.data());
}

void clearTarget(const OffscreenPass& pass)
{
    const glm::vec4& color = pass.clearColor;
    switch (pass.clear) {
    case PassClear::none:
        return;
    case PassClear::current:
        break;
    case PassClear::toColor:
        glClearColor(color.r, color.g, color.b, color.a);
        break;
    case PassClear::toColorAndBack: {
        glm::vec4 found;
        // Read before glClearColor replaces it; GL itself holds the only copy of the colour to put
        // back.
        glGetFloatv(GL_COLOR_CLEAR_VALUE, glm::value_ptr(found));
        glClearColor(color.r, color.g, color.b, color.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(found.r, found.g, found.b, found.a);
        return;
    }
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

OffscreenPass offscreenPassInto(const char* name, GLuint framebuffer, GLsizei width, GLsizei height)
{
    OffscreenPass pass;
    pass.name = name;
    pass.framebuffer = framebuffer;
    pass.width = width;
    pass.height = height;
    return pass;
}

void beginOffscreenPass(const OffscreenPass& pass, const std::function<void()>& setUp)
{
    if (pass.depthTest == PassDepthTest::enabled)
        glEnable(GL_DEPTH_TEST);
    else if (pass.depthTest == PassDepthTest::disabled)
        glDisable(GL_DEPTH_TEST);

    if (pass.viewport == PassViewport::beforeTarget)
        setViewport(pass);
    if (setUp && pass.setUp == PassSetUp::beforeTarget)
        setUp();
    glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
    if (pass.viewport == PassViewport::afterTarget)
        setViewport(pass);
    // Draw buffers are state of the bound framebuffer object, so this has to follow the bind;
    // earlier, it would change the previous target.
    if (pass.drawBuffers > 0)
        setDrawBuffers(pass.drawBuffers);
    if (setUp && pass.setUp == PassSetUp::afterTarget)
        setUp();
    clearTarget(pass);
}

void bindSecondTarget(const OffscreenPass& pass)
{
    glBindFramebuffer(GL_FRAMEBUFFER, pass.secondFramebuffer);
}

void endOffscreenPass(const OffscreenPass& pass)
{
    // The test goes on without asking how the begin found it, so a row that disables it counts on
    // it having been on.
    if (pass.depthTest == PassDepthTest::disabled)
        glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, windowPassTarget.framebuffer);
    if (pass.viewport != PassViewport::none)
        setWindowPassViewport();
}

void bindWindowFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, windowPassTarget.framebuffer);
    setWindowPassViewport();
}
