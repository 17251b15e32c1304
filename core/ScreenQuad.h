#pragma once

#include <GL/glew.h>

// The full-screen quad of the post passes, made on first use.
extern GLuint screenQuadVertexArray;
extern GLuint screenQuadVertexBuffer;

// Draws the quad as a 4-vertex strip over the whole viewport; the caller has set the
// program, textures, framebuffer and viewport.
void drawScreenQuad();

// Deletes the quad; the next draw makes it again.
void releaseScreenQuad();
