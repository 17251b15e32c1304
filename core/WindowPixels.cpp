/*
 * Resolves the window's pixels into a temporary single-sampled image and reads them from there,
 * since glReadPixels cannot read a multisampled framebuffer.
 */
#include "core/WindowPixels.h"

void readWindowPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, void* pixels)
{
    GLint readFramebuffer = 0;
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);

    // A resolving blit keeps the rectangle where it is, so the image reaches from the origin.
    GLuint resolvedImage = 0;
    glCreateRenderbuffers(1, &resolvedImage);
    // A 100 by 50 rectangle at (20, 10) needs an image of 120 by 60.
    glNamedRenderbufferStorage(resolvedImage, GL_SRGB8_ALPHA8, x + width, y + height);
    GLuint resolvedFramebuffer = 0;
    glCreateFramebuffers(1, &resolvedFramebuffer);
    glNamedFramebufferRenderbuffer(resolvedFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedImage);
    glBlitNamedFramebuffer(0, resolvedFramebuffer, x, y, x + width, y + height, x, y, x + width, y + height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFramebuffer);
    glReadPixels(x, y, width, height, format, GL_UNSIGNED_BYTE, pixels);

    // The caller's read and draw framebuffers may differ, so each returns to its own target;
    // binding GL_FRAMEBUFFER would set both.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glDeleteFramebuffers(1, &resolvedFramebuffer);
    glDeleteRenderbuffers(1, &resolvedImage);
}
