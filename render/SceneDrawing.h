#pragma once

class Shader;
class Geometry;

// The program on which scene drawing sets its per-object uniforms; each pass makes its own
// program current and stores it here before drawing the scene.
extern Shader* currentShader;

// Makes sceneShader current and in use, with every mode switch it reads set for the pass
// about to draw: shadows and variance mode as the user set them, occlusion when the pass
// asks for it.
void useSceneShader(bool withOcclusion);

// Draws a model with `currentShader`, the main camera's frustum test and the current
// texture filter mode, as every pass does.
void drawModel(Geometry& model);

// Island, campfire and eagle with their materials and culling, into whatever framebuffer is
// bound, with `currentShader` in use.
void drawSceneGeometry();

// The lit scene, the sun sphere and the smoke into the default framebuffer.
void drawMainPass();
