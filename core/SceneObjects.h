#pragma once

// The scene's objects, one owning pointer each, null before the scene is built: the
// application builds and releases them (app/SceneSetup), the passes read them. The window and
// the frame time are in core/ApplicationState.h.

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
