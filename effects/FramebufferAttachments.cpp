/*
 * Allocates the textures, renderbuffers and framebuffers for off-screen drawing and reports the
 * ones that fail. The makers communicate through GL's binding state: an image attaches to
 * whichever framebuffer is bound at that moment, so the framebuffer has to come first unless
 * GL_NONE defers the attachment. The caller owns every name returned and has to delete it.
 */
#include "effects/FramebufferAttachments.h"

#include "core/GlLabel.h"

#include <iostream>

GLuint createRenderTexture(const RenderTextureFormat& format, int width, int height, GLenum attachment,
                           const std::string& label)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The label follows the bind because glGenTextures only reserves a name; the texture object
    // exists from its first bind.
    labelGlObject(GL_TEXTURE, texture, label);
    glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, width, height, 0, format.format, format.type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, format.filter);
    // Only level 0 is allocated, and a new texture's default minification filter reads mipmaps, so
    // without this line the texture would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, format.filter);
    if (format.wrap != GL_REPEAT) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, format.wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, format.wrap);
    }
    if (attachment != GL_NONE)
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    return texture;
}

GLuint createRenderbuffer(GLenum internalFormat, int width, int height, GLenum attachment, const std::string& label)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    labelGlObject(GL_RENDERBUFFER, renderbuffer, label);
    glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    if (attachment != GL_NONE)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
    return renderbuffer;
}

GLuint createBoundFramebuffer(const std::string& label)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    labelGlObject(GL_FRAMEBUFFER, framebuffer, label);
    return framebuffer;
}

GLuint createColorTextureAttachment(int width, int height, const std::string& label)
{
    const RenderTextureFormat rgb8 = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR, GL_REPEAT};
    return createRenderTexture(rgb8, width, height, GL_COLOR_ATTACHMENT0, label);
}

GLuint createDepthTextureAttachment(int width, int height, const std::string& label)
{
    const RenderTextureFormat depth32 = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_FLOAT, GL_LINEAR, GL_REPEAT};
    return createRenderTexture(depth32, width, height, GL_DEPTH_ATTACHMENT, label);
}

void reportIncompleteFramebuffer(const std::string& errorLine)
{
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::cerr << errorLine << std::endl;
}

void finishFramebuffer(const std::string& errorLine, int width, int height)
{
    // The check looks at the bound framebuffer, so it has to run before framebuffer 0 replaces it.
    reportIncompleteFramebuffer(errorLine);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

namespace {

void clearErrorFlags()
{
    // A lost context may report its error on every call: the flags are read a bounded number of times.
    const int mostFlags = 8;
    // The condition does the work: each glGetError call returns one flag and clears it.
    for (int read = 0; read < mostFlags && glGetError() != GL_NO_ERROR; ++read) {
    }
}

} // namespace

GLenum allocationError(const std::function<void()>& allocate)
{
    clearErrorFlags();
    allocate();
    const GLenum error = glGetError();
    // Only the first error is returned; clearing the rest keeps them from being blamed on later
    // calls.
    clearErrorFlags();
    return error;
}

void reportRefusedImage(const std::string& image, int width, int height, GLenum error, int keptWidth, int keptHeight)
{
    // std::hex stays in force on the stream, so without std::dec a kept width of 1280 would print
    // as 500.
    std::cerr << "ERROR: the driver refused a " << width << " x " << height << " " << image << " (GL error 0x"
              << std::hex << error << std::dec << "); it stays " << keptWidth << " x " << keptHeight << std::endl;
}
