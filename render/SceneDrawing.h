#pragma once

class Shader;
class Geometry;

// The program on which scene drawing sets its per-object uniforms; each pass makes its own
// program current and stores it here before drawing the scene.
extern Shader* currentShader;

// Draws a model with `currentShader`, the main camera's frustum test and the current
// texture filter mode, as every pass does.
void drawModel(Geometry& model);

// Island, campfire and eagle with their materials and culling, into whatever framebuffer is
// bound, with `currentShader` in use.
void drawSceneGeometry();

// The lit scene and the sun sphere into the default framebuffer.
void drawMainPass();

// The campfire smoke into the default framebuffer, after everything opaque including the
// water surface: the sprites are tested against its depth but leave it unchanged.
void drawSmoke();
