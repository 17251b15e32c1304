#include "app/SceneUpdate.h"

#include "app/SceneSetup.h"
#include "core/RenderSettings.h"
#include "core/Tunables.h"
#include "effects/ParticleSystem.h"
#include "effects/WaterEffect.h"
#include "render/SceneUniforms.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Light.h"

#include <GLFW/glfw3.h>

#include <cmath>

void updateScene(float dt)
{
    camera->update(dt, 0.3f);
    sun->update(dt, sunColorChange);

    // The eagle circles over the camera's head; with attacks blocked it never dives.
    const glm::vec3 eagleTarget = camera->worldPosition() + glm::vec3(0.0f, 2.0f, 0.0f);
    eagle->update(dt, eagleTarget, true, false);

    // The smoke follows its settings, which it was made with.
    smokeParticles->emissionRate = tunables.smoke.emissionRate;
    smokeParticles->lifetime = tunables.smoke.lifetime;
    smokeParticles->update(dt, camera->getViewMatrix());

    // The sum in float, the remainder in double: the phase stays in [0, 1).
    const float advancedPhase = tunables.water.waveSpeed * dt + waterEffect->wavePhase;
    // A phase of 0.98 advanced by 0.05 wraps from 1.03 to 0.03.
    waterEffect->wavePhase = static_cast<float>(std::fmod(static_cast<double>(advancedPhase), 1.0));

    writeSceneUniforms(*camera, *sun);
    advanceDayClock(dt);
}

namespace {

int requestedFrameSteps = 0;

} // namespace

bool requestFrameStep()
{
    if (!paused)
        return false;
    ++requestedFrameSteps;
    return true;
}

void advanceScene(double frameTime)
{
    if (!paused) {
        // Steps asked for before a resume have nothing left to step.
        requestedFrameSteps = 0;
        updateScene(static_cast<float>(frameTime));
        return;
    }
    camera->dropCursorMovement();
    if (requestedFrameSteps == 0) {
        holdDayClock(frameTime);
        return;
    }
    --requestedFrameSteps;
    // The timer ran on by the whole frame, the day by the step alone.
    holdDayClock(frameTime - fixedFrameTime);
    updateScene(static_cast<float>(fixedFrameTime));
}

void restartGame()
{
    startDayClock();
    delete sun;
    // The dayClockSet callback reads this global when it runs, so it finds the new sun.
    sun = createSun();
    camera->setModelMatrix(cameraStartTransform);
    eagle->reset();
    smokeParticles->reset(smokeEmitterPosition);
    paused = false;
}
