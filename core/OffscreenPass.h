#pragma once

#include <GL/glew.h>

// Every pass that draws into an image of its own runs between these two calls: the begin binds
// its framebuffer with a viewport over the whole image; the end binds the window's framebuffer
// (0) with the window's viewport, the state every other pass of the frame starts from. Neither
// touches the clear colour, the program or the textures.
void beginOffscreenPass(GLuint framebuffer, GLsizei width, GLsizei height);
void endOffscreenPass();
// The window's framebuffer (0) with the window's viewport.
void bindWindowFramebuffer();
