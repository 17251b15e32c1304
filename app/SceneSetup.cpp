#include "app/SceneSetup.h"

#include "app/Application.h"
#include "app/SceneUpdate.h"
#include "core/DayClock.h"
#include "core/RenderSettings.h"
#include "core/ScreenQuad.h"
#include "core/Tunables.h"
#include "effects/LightbeamsEffect.h"
#include "effects/ParticleSystem.h"
#include "effects/SSAOEffect.h"
#include "effects/Skybox.h"
#include "effects/WaterEffect.h"
#include "render/DebugOverlay.h"
#include "render/FrameComparison.h"
#include "render/ScaledWindowPasses.h"
#include "render/SceneUniforms.h"
#include "render/ShadowMapping.h"
#include "render/TunableUniforms.h"
#include "resources/Shader.h"
#include "resources/TextRenderer.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/ModelImporterProcess.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include <iostream>

namespace {

// The fly-around: an approach from high above, then a loop around the island.
const std::vector<PathSegment> approachPath = {
    {glm::vec3(100.0f, 50.0f, 100.0f), glm::vec3(80.0f, 30.0f, 80.0f), glm::vec3(60.0f, 8.0f, 60.0f)},
};
const std::vector<PathSegment> loopPath = {
    {glm::vec3(50.0f, 5.0f, 0.0f), glm::vec3(50.0f, 5.0f, 50.0f), glm::vec3(0.0f, 5.0f, 50.0f)},
    {glm::vec3(0.0f, 5.0f, 50.0f), glm::vec3(-70.0f, 5.0f, 70.0f), glm::vec3(-70.0f, 5.0f, 0.0f)},
    {glm::vec3(-70.0f, 5.0f, 0.0f), glm::vec3(-70.0f, 20.0f, -70.0f), glm::vec3(0.0f, 20.0f, -70.0f)},
    {glm::vec3(0.0f, 20.0f, -70.0f), glm::vec3(70.0f, 20.0f, -70.0f), glm::vec3(70.0f, 20.0f, 0.0f)},
};

template <typename T>
void destroy(T*& object)
{
    delete object;
    object = nullptr;
}

} // namespace

Light* createSun()
{
    return new Light(glm::translate(glm::mat4(1.0f), sunStartPosition), "data/models/sphere.dae", sunEndPosition,
                     dayLength);
}

glm::ivec2 startupImageSize(glm::ivec2 framebufferSize, glm::ivec2 openedSize)
{
    const bool hasPixels = framebufferSize.x > 0 && framebufferSize.y > 0;
    return hasPixels ? framebufferSize : openedSize;
}

void createSceneShaders()
{
    flatColorShader = new Shader("shaders/flat_singlecolor.vert", "shaders/flat_singlecolor.frag");
    sceneShader = new Shader("shaders/textured_blinnphong.vert", "shaders/textured_blinnphong.frag");
    currentShader = sceneShader;
    glUseProgram(sceneShader->programHandle);
}

void initScene()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_CLIP_DISTANCE0);

    initShadowMapping();
    initFrameComparison();

    int framebufferWidth = 0;
    int framebufferHeight = 0;
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    const glm::ivec2 size =
        startupImageSize(glm::ivec2(framebufferWidth, framebufferHeight), glm::ivec2(windowWidth, windowHeight));
    const int width = size.x;
    const int height = size.y;
    // Frames are drawn once the framebuffer has pixels; the resize callback reports them.
    windowWidth = framebufferWidth;
    windowHeight = framebufferHeight;

    paused = false;
    textRenderer = new TextRenderer("data/fonts/cliff.ttf", width, height);
    textRenderer->keepInWindow(debugOverlayBand());
    ssaoEffect = new SSAOEffect(width, height);
    waterEffect = new WaterEffect(width, height, tunables.quality.reflectionScale, tunables.quality.refractionScale,
                                  "data/models/water/waterDistortionDuDv.png");
    lightbeamsEffect = new LightbeamsEffect(width, height, tunables.quality.beamScale);

    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    skybox = new Skybox({"data/skybox/right.tga", "data/skybox/left.tga", "data/skybox/top.tga",
                         "data/skybox/bottom.tga", "data/skybox/front.tga", "data/skybox/back.tga"});

    smokeParticles = new ParticleSystem(glm::mat4(1.0f), "data/particles/smoke.png", 30000, tunables.smoke.emissionRate,
                                        tunables.smoke.lifetime, -0.1f);
    smokeParticles->reset(smokeEmitterPosition);

    createSceneShaders();
    createSceneUniforms();
    createTunableUniforms();

    sun = createSun();
    // A time of day set from the settings shows the sun at that time in the next frame, a
    // paused one too: the light values are written again at once.
    dayClockSet = [](double seconds) {
        sun->placeInDay(seconds, sunColorChange);
        if (camera)
            writeSceneUniforms(*camera, *sun);
    };
    islandModel = new Geometry(glm::mat4(1.0f), "data/models/island/island.dae");
    // Scaled first, then raised in the scaled space: the campfire's origin lands at y = 6.84.
    const glm::mat4 campfireMatrix =
        glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(1.3f, 1.2f, 1.3f)), glm::vec3(0.0f, 5.7f, 0.0f));
    campfireModel = new Geometry(campfireMatrix, "data/models/campfire/campfire.dae");
    waterModel = new Geometry(glm::mat4(1.0f), "data/models/water/water.dae");

    camera = new Camera(window, 1.5707964f, static_cast<float>(width) / static_cast<float>(height), 0.2f, 600.0f);
    camera->addPathSegments(approachPath);
    camera->addPathSegments(loopPath);
    camera->lookAtTarget = glm::vec3(0.0f, 8.0f, 0.0f);

    eagle = new Eagle("data/models/eagle/eagle.dae");

    std::cout << "FINISHED MODEL LOADING" << std::endl;
    // Loading time counts neither as frame time nor as day time.
    startDayClock();
}

void cleanupScene()
{
    destroy(sceneShader);
    destroy(flatColorShader);
    releaseShadowMapping();
    releaseFrameComparison();
    releaseSceneUniforms();
    releaseTunableUniforms();
    releaseScreenQuad();
    releaseScaledWindowPasses();

    destroy(textRenderer);
    destroy(ssaoEffect);
    destroy(waterEffect);
    destroy(lightbeamsEffect);

    destroy(smokeParticles);
    destroy(skybox);

    destroy(camera);
    destroy(eagle);
    destroy(islandModel);
    destroy(campfireModel);
    destroy(waterModel);
    // The sun outlives the scene only until the context goes: release it with the rest.
    destroy(sun);
    dayClockSet = nullptr;
    // The models' textures go with their last user, now, and not in static destruction
    // after the context is gone.
    loadedTextures.clear();
    currentShader = nullptr;
    stopModelImporter();
}
