#pragma once

// The scene's owning globals, one pointer per object, with the window, its framebuffer size
// and the last frame time: what the passes of a frame read of the application. The
// application opens the window, keeps the size current and builds and releases the objects;
// the passes only read them. The run-time switches are in core/RenderSettings.h.

struct GLFWwindow;
class TextRenderer;
class SSAOEffect;
class WaterEffect;
class LightbeamsEffect;
class Skybox;
class ParticleSystem;
class CampfireFlame;
class Shader;
class Light;
class Geometry;
class Camera;
class Eagle;

// The window the frame is presented in, and its framebuffer size in pixels: the viewport of
// every pass that draws into the window.
extern GLFWwindow* window;
extern int windowWidth;
extern int windowHeight;
// Seconds the last frame took.
extern double deltaTime;

// The scene's objects: one owning pointer each, null before the scene is built.
extern TextRenderer* textRenderer;
extern SSAOEffect* ssaoEffect;
extern WaterEffect* waterEffect;
extern LightbeamsEffect* lightbeamsEffect;
extern Skybox* skybox;
extern ParticleSystem* smokeParticles;
extern CampfireFlame* campfireFlame;
extern Shader* flatColorShader;
extern Shader* sceneShader;
extern Light* sun;
extern Geometry* islandModel;
extern Geometry* campfireModel;
extern Geometry* waterModel;
extern Camera* camera;
extern Eagle* eagle;
