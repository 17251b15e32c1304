#pragma once

#include "core/ApplicationState.h"
#include "core/SceneObjects.h"
#include "scene/SceneConstants.h"

#include <glm/glm.hpp>

class Light;

// A new sun at the start of its day, as setup and a restart make it.
Light* createSun();

// The size the off-screen images, the camera's aspect and the text layout are made for: the
// framebuffer's, or the size the window was opened with while the framebuffer has no pixels
// yet (a minimised start). A size without pixels would leave the images empty for the whole
// run and the matrices infinite.
glm::ivec2 startupImageSize(glm::ivec2 framebufferSize, glm::ivec2 openedSize);

// The two programs that draw the scene's models: the lit scene program, made current and in
// use, and the flat-colour program (the sun sphere, the beams' occluders).
void createSceneShaders();

// Builds the whole scene in its fixed order; ends with the GLFW timer at 0.
void initScene();
// Releases what initScene built, skipping what is missing, and empties the model texture
// cache: every GL object goes while the context still exists.
void cleanupScene();
