#pragma once

#include <GL/glew.h>

#include <functional>
#include <string>

// The images the off-screen passes draw into, all made here. Each maker leaves its new object
// bound (a texture to GL_TEXTURE_2D on the active unit, a renderbuffer to GL_RENDERBUFFER, a
// framebuffer to GL_FRAMEBUFFER) and names it for GL debuggers with its label.

// How a render texture is stored and read.
struct RenderTextureFormat {
    GLint internalFormat;
    GLenum format; // format and type of the allocation, which carries no data
    GLenum type;
    GLint filter; // minification and magnification
    GLint wrap;   // S and T; GL_REPEAT, a new texture's own, is left unset
};

// A width x height texture, allocated and given its filter and wrap, then attached at
// `attachment` (level 0) of the framebuffer bound to GL_FRAMEBUFFER; GL_NONE attaches nothing.
GLuint createRenderTexture(const RenderTextureFormat& format, int width, int height, GLenum attachment,
                           const std::string& label);
// A renderbuffer with storage of internalFormat, attached as createRenderTexture attaches.
GLuint createRenderbuffer(GLenum internalFormat, int width, int height, GLenum attachment, const std::string& label);
// A new framebuffer, bound to GL_FRAMEBUFFER.
GLuint createBoundFramebuffer(const std::string& label);

// An RGB8 colour texture with linear filtering at GL_COLOR_ATTACHMENT0.
GLuint createColorTextureAttachment(int width, int height, const std::string& label);
// A 32-bit depth texture with linear filtering at GL_DEPTH_ATTACHMENT.
GLuint createDepthTextureAttachment(int width, int height, const std::string& label);

// Prints the line on standard error when the bound framebuffer is not complete.
void reportIncompleteFramebuffer(const std::string& errorLine);
// Reports an incomplete framebuffer, then binds framebuffer 0 with a width x height viewport.
void finishFramebuffer(const std::string& errorLine, int width, int height);

// Runs the GL calls of an allocation and returns the first error the driver reported for them
// (GL_OUT_OF_MEMORY when it has no memory for the images), GL_NO_ERROR when there was none.
// Error flags still set before the calls are cleared first: a driver that keeps one flag would
// otherwise record nothing for them.
GLenum allocationError(const std::function<void()>& allocate);
// The line on standard error for a reallocation the driver refused: the image, the size asked
// for, the error and the size kept.
void reportRefusedImage(const std::string& image, int width, int height, GLenum error, int keptWidth, int keptHeight);
