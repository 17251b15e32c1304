#include "core/OffscreenPass.h"

#include "core/SceneGlobals.h"

void beginOffscreenPass(GLuint framebuffer, GLsizei width, GLsizei height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

void endOffscreenPass()
{
    bindWindowFramebuffer();
}

void bindWindowFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
}
