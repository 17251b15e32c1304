#pragma once

#include <GL/glew.h>

// Reads a rectangle of the window's back buffer like glReadPixels (unsigned bytes, bottom row
// first, the current pack alignment), after resolving it into a single-sample sRGB image. Read
// directly, a multisampled buffer gives each pixel without its edge smoothing; resolved into a
// plain RGBA8 image, the colours would be stored as the linear values GL_FRAMEBUFFER_SRGB
// encodes from, and every picture would come out darker. Leaves the framebuffer bindings as
// they were.
void readWindowPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, void* pixels);
