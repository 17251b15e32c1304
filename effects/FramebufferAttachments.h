#pragma once

#include <GL/glew.h>

#include <string>

// Images attached to the framebuffer bound to GL_FRAMEBUFFER, shared by the effects that
// render the scene off screen. The new texture stays bound to GL_TEXTURE_2D on the active
// unit; the new renderbuffer stays bound to GL_RENDERBUFFER.

// An RGB8 colour texture with linear filtering at GL_COLOR_ATTACHMENT0.
GLuint createColorTextureAttachment(int width, int height);
// A 32-bit depth texture with linear filtering at GL_DEPTH_ATTACHMENT.
GLuint createDepthTextureAttachment(int width, int height);
// A depth renderbuffer at GL_DEPTH_ATTACHMENT.
GLuint createDepthRenderbufferAttachment(int width, int height);

// Prints the line on standard error when the bound framebuffer is not complete.
void reportIncompleteFramebuffer(const std::string& errorLine);

// A new framebuffer, bound to GL_FRAMEBUFFER and drawing into GL_COLOR_ATTACHMENT0.
GLuint createBoundFramebuffer();
// Reports an incomplete framebuffer, then binds framebuffer 0 with a width x height viewport.
void finishFramebuffer(const std::string& errorLine, int width, int height);
