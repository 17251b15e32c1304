#pragma once

#include <glm/glm.hpp>

class TextRenderer;
class SSAOEffect;
class WaterEffect;
class LightbeamsEffect;
class Skybox;
class ParticleSystem;
class Shader;
class Light;
class Geometry;
class Camera;
class Eagle;

// The scene's objects: one owning pointer each, null before initScene.
extern TextRenderer* textRenderer;
extern SSAOEffect* ssaoEffect;
extern WaterEffect* waterEffect;
extern LightbeamsEffect* lightbeamsEffect;
extern Skybox* skybox;
extern ParticleSystem* smokeParticles;
extern Shader* flatColorShader;
extern Shader* sceneShader;
extern Light* sun;
extern Geometry* islandModel;
extern Geometry* campfireModel;
extern Geometry* waterModel;
extern Camera* camera;
extern Eagle* eagle;

// Constants of the scene.
extern const glm::vec3 sunStartPosition;
extern const glm::vec3 sunEndPosition;
extern const float dayLength;
extern const glm::mat4 cameraStartTransform;
extern const glm::mat4 eagleStartTransform;
extern const glm::vec3 smokeEmitterPosition; // the campfire's smoke starts here

// A new sun at the start of its day, as setup and a restart make it.
Light* createSun();

// The size the off-screen images, the camera's aspect and the text layout are made for: the
// framebuffer's, or the size the window was opened with while the framebuffer has no pixels
// yet (a minimised start). A size without pixels would leave the images empty for the whole
// run and the matrices infinite.
glm::ivec2 startupImageSize(glm::ivec2 framebufferSize, glm::ivec2 openedSize);

// Builds the whole scene in its fixed order; ends with the GLFW timer at 0.
void initScene();
// Releases what initScene built, skipping what is missing, and empties the model texture
// cache: every GL object goes while the context still exists.
void cleanupScene();
