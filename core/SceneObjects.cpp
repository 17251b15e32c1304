/*
 * Defines the scene's object pointers, null from constant initialization, so that code running
 * before the scene is built can already test them.
 */
#include "core/SceneObjects.h"

TextRenderer* textRenderer = nullptr;
SSAOEffect* ssaoEffect = nullptr;
WaterEffect* waterEffect = nullptr;
LightbeamsEffect* lightbeamsEffect = nullptr;
Skybox* skybox = nullptr;
ParticleSystem* smokeParticles = nullptr;
Shader* flatColorShader = nullptr;
Shader* sceneShader = nullptr;
Light* sun = nullptr;
Geometry* islandModel = nullptr;
Geometry* campfireModel = nullptr;
Geometry* waterModel = nullptr;
Camera* camera = nullptr;
Eagle* eagle = nullptr;
