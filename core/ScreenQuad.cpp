/*
 * Builds a quad on the first draw and keeps it for later ones. The vertex array's name doubles as
 * the built flag: while it is 0, the next draw makes the quad. Both functions need a current
 * OpenGL context.
 */
#include "core/ScreenQuad.h"

#include "core/DrawChecks.h"
#include "core/GlLabel.h"

GLuint screenQuadVertexArray = 0;
GLuint screenQuadVertexBuffer = 0;

void drawScreenQuad()
{
    if (screenQuadVertexArray == 0) {
        // x, y, z, u, v for a strip covering the viewport, (0, 0) at the lower left.
        // clang-format off
        const float vertices[] = {
            -1.0f, 1.0f, 0.0f, 0.0f, 1.0f,
            -1.0f, -1.0f, 0.0f, 0.0f, 0.0f,
            1.0f, 1.0f, 0.0f, 1.0f, 1.0f,
            1.0f, -1.0f, 0.0f, 1.0f, 0.0f,
        };
        // clang-format on
        glGenVertexArrays(1, &screenQuadVertexArray);
        glGenBuffers(1, &screenQuadVertexBuffer);
        glBindVertexArray(screenQuadVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, screenQuadVertexBuffer);
        labelGlObject(GL_VERTEX_ARRAY, screenQuadVertexArray, "screen quad");
        labelGlObject(GL_BUFFER, screenQuadVertexBuffer, "screen quad");
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        // Each vertex is five floats, a stride of 20 bytes; x, y and z fill the first 12, so u and
        // v start at byte 12.
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    glBindVertexArray(screenQuadVertexArray);
    checkBeforeDraw();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void releaseScreenQuad()
{
    glDeleteBuffers(1, &screenQuadVertexBuffer);
    glDeleteVertexArrays(1, &screenQuadVertexArray);
    // Back at 0, the names make a repeated release do nothing, as OpenGL ignores 0 in deletes, and
    // send the next draw through the build again.
    screenQuadVertexBuffer = 0;
    screenQuadVertexArray = 0;
}
