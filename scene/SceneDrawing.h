#pragma once

#include "core/OffscreenPass.h"

#include <glm/glm.hpp>

class Shader;
class Geometry;

// The program on which scene drawing sets its per-object uniforms; each pass makes its own
// program current and stores it here before drawing the scene.
extern Shader* currentShader;

// The scene shader's mode switches for one pass; all off for a pass that shades nothing.
struct SceneShaderModes {
    bool shadows = false;
    bool occlusion = false;
    bool variance = false;
};
// Shadows and variance mode as the user set them, occlusion when the pass asks for it.
SceneShaderModes userSceneShaderModes(bool withOcclusion);
// Makes sceneShader current and in use, with every mode switch it reads set for the pass
// about to draw.
void useSceneShader(const SceneShaderModes& modes);

// The volume the camera renders, as its projection times its view.
glm::mat4 cameraViewProjection();

// Draws a model with `currentShader` and the current texture filter mode, as every pass does;
// with frustum culling on, surfaces wholly outside the volume the pass renders (given as its
// view-projection) are left out, and given the plane the pass clips at (see Geometry::draw),
// those it cuts away whole.
void drawModel(Geometry& model, const glm::mat4& passVolume, const glm::vec4* clippingPlane = nullptr);

// Island, campfire and eagle with their materials and culling against the pass's volume (and
// its clipping plane, when given), into whatever framebuffer is bound, with `currentShader` in
// use.
void drawSceneGeometry(const glm::mat4& passVolume, const glm::vec4* clippingPlane = nullptr);

// The sun's colour, opaque: the background of every view of the scene.
glm::vec4 sunClearColor();
// A view of the scene into an image of its own: the depth test on, the image cleared to the
// sun's colour.
OffscreenPass sceneViewPass(const char* name, GLuint framebuffer, GLsizei width, GLsizei height);
// Clears colour and depth of the bound framebuffer to the sun's colour. Leaves the sun's
// colour as the clear colour.
void clearToSunColor();
