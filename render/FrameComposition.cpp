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
#include "render/SkyCover.h"
#include "render/TunableUniforms.h"
#include "render/ViewModes.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "scene/Surface.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <optional>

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

// The water model's corners in the world, in order around it, when it is one flat level sheet
// that fills the rectangle they span.
std::optional<Polygon> waterSheet()
{
    if (!waterModel || waterModel->surfaces.size() != 1)
        return std::nullopt;
    const Surface& surface = *waterModel->surfaces.front();
    if (surface.boxMin.y != surface.boxMax.y)
        return std::nullopt;
    double area = 0.0;
    for (size_t i = 0; i + 2 < surface.indices.size(); i += 3) {
        const glm::dvec3 a(surface.vertices[surface.indices[i]].position);
        const glm::dvec3 b(surface.vertices[surface.indices[i + 1]].position);
        const glm::dvec3 c(surface.vertices[surface.indices[i + 2]].position);
        area += 0.5 * std::abs(glm::cross(b - a, c - a).y);
    }
    const glm::dvec3 low(surface.boxMin);
    const glm::dvec3 high(surface.boxMax);
    const double boxArea = (high.x - low.x) * (high.z - low.z);
    if (boxArea <= 0.0 || std::abs(area - boxArea) > 1e-4 * boxArea)
        return std::nullopt;
    Polygon sheet;
    for (const glm::dvec2& corner :
         {glm::dvec2(low.x, low.z), glm::dvec2(high.x, low.z), glm::dvec2(high.x, high.z), glm::dvec2(low.x, high.z)})
        sheet.push_back(glm::dvec3(glm::dmat4(waterModel->modelMatrix) * glm::dvec4(corner.x, low.y, corner.y, 1.0)));
    for (const glm::dvec3& corner : sheet)
        if (corner.y != sheet.front().y)
            return std::nullopt;
    return sheet;
}

// The water surface is opaque and drawn over the sky: from above the water, the band of the
// view the sea fills across its whole width never shows the sky, which is then drawn only
// above it. True when the scissor test was turned on for that.
bool limitSkyToWhatTheSeaLeavesOpen()
{
    if (windowPassIndex(FramePass::WaterSurface) > windowPassIndex(windowPassChoice.stopAfter))
        return false;
    const std::optional<Polygon> sheet = waterSheet();
    if (!sheet || camera->worldPosition().y <= sheet->front().y)
        return false;
    const int width = windowPassTarget.width > 0 ? windowPassTarget.width : windowWidth;
    const int height = windowPassTarget.width > 0 ? windowPassTarget.height : windowHeight;
    // Rows along the sea's edge are partly sky: two more rows of sky than the edge's pixels.
    constexpr int edgeRows = 2;
    const RowSpan open = rowsTheSeaLeavesOpen(cameraViewProjection(), *sheet, width, height, edgeRows);
    if (open.first == 0)
        return false;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, open.first, width, open.end - open.first);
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
        const bool limited = limitSkyToWhatTheSeaLeavesOpen();
        skybox->draw(camera->getViewMatrix(), camera->getProjectionMatrix());
        if (limited)
            glDisable(GL_SCISSOR_TEST);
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
