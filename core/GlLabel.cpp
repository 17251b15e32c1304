/*
 * Hands GL the label with its length given explicitly.
 */
#include "core/GlLabel.h"

void labelGlObject(GLenum identifier, GLuint name, const std::string& label)
{
    glObjectLabel(identifier, name, static_cast<GLsizei>(label.size()), label.c_str());
}
