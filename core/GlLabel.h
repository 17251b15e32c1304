#pragma once

#include <GL/glew.h>

#include <string>

// Names a GL object for GL debuggers and call traces (glObjectLabel), e.g. "shadow map" for a
// texture. identifier is the object's kind: GL_TEXTURE, GL_BUFFER, GL_VERTEX_ARRAY,
// GL_FRAMEBUFFER, GL_RENDERBUFFER, GL_PROGRAM or GL_SHADER. A name made by glGen* is an object
// only once it has been bound: label it after its first bind.
void labelGlObject(GLenum identifier, GLuint name, const std::string& label);
