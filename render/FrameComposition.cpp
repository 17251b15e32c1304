#include "render/FrameComposition.h"

#include "core/ApplicationState.h"
#include "core/Bindings.h"
#include "core/DrawChecks.h"
#include "core/OffscreenPass.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "core/Tunables.h"
#include "core/WindowPassChoice.h"
#include "effects/LightbeamsEffect.h"
#include "effects/SSAOEffect.h"
#include "effects/Skybox.h"
#include "effects/WaterEffect.h"
#include "render/DebugOverlay.h"
#include "render/MainPass.h"
#include "render/ScaledWindowPasses.h"
#include "render/ShadowMapping.h"
#include "render/TunableUniforms.h"
#include "render/ViewModes.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"

#include <GLFW/glfw3.h>

namespace {

// Image sizes chosen since the last frame take effect before any pass draws. An image the driver
// refuses stays as it was (its owner says so), and its setting goes back to what it still is.
void followImageQuality(ImageQuality& quality)
{
    if (!followShadowMapSize(quality.shadowMapSize))
        quality.shadowMapSize = shadowMapSize;
    if (!waterEffect->followReflectionScale(quality.reflectionScale))
        quality.reflectionScale = waterEffect->reflectionScale;
    if (!waterEffect->followRefractionScale(quality.refractionScale))
        quality.refractionScale = waterEffect->refractionScale;
    if (!lightbeamsEffect->followBeamScale(quality.beamScale))
        quality.beamScale = lightbeamsEffect->beamScale;
    quality.renderScale = followRenderScale(quality.renderScale);
}

// Whether the window pass draws under the chosen window passes; the one shown alone starts
// from black, over the depth the passes before it left.
bool windowPassDraws(FramePass pass)
{
    if (windowPassIndex(pass) > windowPassIndex(windowPassChoice.stopAfter))
        return false;
    if (windowPassChoice.alone && pass == windowPassChoice.stopAfter) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

} // namespace

void composeFrame()
{
    writeTunableUniforms();
    followImageQuality(tunables.quality);

    // Shadow map, then the scene shader reads it on its unit until the main pass has drawn; the
    // debug draw checks hold every scene-shader draw until then to that.
    glm::mat4 lightVPMatrix(1.0f);
    if (useShadows) {
        renderShadowMap(lightVPMatrix);
        currentShader = sceneShader;
        glUseProgram(sceneShader->programHandle);
        sceneShader->setMat4("lightVPMat", lightVPMatrix);
        sceneShader->setInt("shadowMap", TextureUnit::shadowMap);
    }
    // Bound with shadows off too: the unit must not keep the refraction image the water surface
    // left there, which the refraction pass draws into.
    glActiveTexture(textureUnitEnum(TextureUnit::shadowMap));
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    if (useShadows)
        requireSampledTexture(sceneShader->programHandle, "shadowMap", shadowTexture);

    // A minimised window (0 x 0) leaves the occlusion images without texels and their
    // framebuffers incomplete; there is nothing on screen to shade then.
    if (ssaoEnabled && windowWidth > 0 && windowHeight > 0) {
        const FramePassScope scope(FramePass::AmbientOcclusion);
        renderSSAOPass();
    }

    renderWaterTextures();
    // Only the beam composite reads the occlusion image, and it draws nothing by night or with the
    // sun out of the view.
    if (beamsShowThisFrame()) {
        const FramePassScope scope(FramePass::BeamOcclusion);
        renderLightbeamOcclusion();
    }

    // The visible image: background in the sun's colour, sky, scene, water, smoke and flames,
    // beams, debug views (below a render scale of 1 into the scaled image, drawn up to the window
    // after them).
    bindWindowFramebuffer();
    clearWindowForView();

    if (windowPassDraws(FramePass::Sky) && drawSkybox && showsFinalView()) {
        const FramePassScope scope(FramePass::Sky);
        skybox->draw(camera->getViewMatrix(), camera->getProjectionMatrix());
    }
    if (windowPassDraws(FramePass::MainPass)) {
        const FramePassScope scope(FramePass::MainPass);
        drawMainPass();
    }
    dropRequiredTexture(sceneShader->programHandle, "shadowMap");
    if (windowPassDraws(FramePass::WaterSurface)) {
        const FramePassScope scope(FramePass::WaterSurface);
        Shader* waterShader = waterEffect->prepareDraw();
        const ViewModeProgramScope viewProgram(waterShader);
        const glm::mat4 volume = cameraViewProjection();
        waterModel->draw(waterShader, frustumCulling ? &volume : nullptr, textureFilterMode);
    }
    if (windowPassDraws(FramePass::Smoke)) {
        const FramePassScope scope(FramePass::Smoke);
        drawSmoke();
        drawFlame();
    }
    if (windowPassDraws(FramePass::BeamComposite)) {
        const FramePassScope scope(FramePass::BeamComposite);
        if (showsFinalView())
            composeLightbeams();
    }
    if (windowPassDraws(FramePass::ShadowDebug) && useShadows && debugShadowMap) {
        const FramePassScope scope(FramePass::ShadowDebug);
        drawShadowMapDebug();
    }
    endWindowPasses();
    if (windowPassDraws(FramePass::Overlay)) {
        const FramePassScope scope(FramePass::Overlay);
        drawDebugInfo();
    }
}

void drawFrame(const std::function<void()>& beforePresent)
{
    // A window without pixels (minimised, or not yet given a size) has nothing to show.
    if (windowWidth <= 0 || windowHeight <= 0)
        return;
    composeFrame();
    if (beforePresent)
        beforePresent();
    glfwSwapBuffers(window);
}
