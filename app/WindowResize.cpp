#include "app/WindowResize.h"

#include "core/ApplicationState.h"
#include "core/SceneObjects.h"
#include "effects/SSAOEffect.h"
#include "render/SceneUniforms.h"
#include "resources/TextRenderer.h"
#include "scene/Camera.h"

#include <GL/glew.h>

#include <iostream>

void framebufferSizeCallback(GLFWwindow*, int width, int height)
{
    std::cout << "FRAMEBUFFER RESIZED: " << width << ", " << height << std::endl;
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    if (ssaoEffect)
        ssaoEffect->resize(width, height);
    // The picture keeps its proportions in the new shape. A minimised window (no pixels) is
    // not drawn, and keeps the last shape until it has pixels again.
    if (width > 0 && height > 0) {
        if (camera) {
            camera->aspectRatio = static_cast<float>(width) / static_cast<float>(height);
            writeSceneProjection(*camera);
        }
        if (textRenderer)
            textRenderer->followWindowSize(width, height);
    }
}
