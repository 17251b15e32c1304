#include "render/FrameComposition.h"

#include "app/Application.h"
#include "app/DebugOverlay.h"
#include "app/RenderSettings.h"
#include "app/SceneSetup.h"
#include "effects/LightbeamsEffect.h"
#include "effects/SSAOEffect.h"
#include "effects/Skybox.h"
#include "effects/WaterEffect.h"
#include "render/SceneDrawing.h"
#include "render/ShadowMapping.h"
#include "resources/DrawChecks.h"
#include "resources/GlLabel.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/type_ptr.hpp>

#include <array>

FramePassObserver* framePassObserver = nullptr;

const char* framePassName(FramePass pass)
{
    static const std::array<const char*, framePassCount> names = {
        "shadow map",
        "VSM blur (2 passes)",
        "ambient occlusion",
        "water reflection",
        "water refraction",
        "beam occlusion",
        "sky",
        "main pass",
        "water surface",
        "beam composite",
        "shadow debug",
        "overlay",
    };
    return names[static_cast<size_t>(pass)];
}
GLuint screenQuadVertexArray = 0;
GLuint screenQuadVertexBuffer = 0;

void drawScreenQuad()
{
    if (screenQuadVertexArray == 0) {
        // x, y, z, u, v for a strip covering the viewport, (0, 0) at the lower left.
        // clang-format off
        const float vertices[] = {
            -1.0f, 1.0f, 0.0f, 0.0f, 1.0f,
            -1.0f, -1.0f, 0.0f, 0.0f, 0.0f,
            1.0f, 1.0f, 0.0f, 1.0f, 1.0f,
            1.0f, -1.0f, 0.0f, 1.0f, 0.0f,
        };
        // clang-format on
        glGenVertexArrays(1, &screenQuadVertexArray);
        glGenBuffers(1, &screenQuadVertexBuffer);
        glBindVertexArray(screenQuadVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, screenQuadVertexBuffer);
        labelGlObject(GL_VERTEX_ARRAY, screenQuadVertexArray, "screen quad");
        labelGlObject(GL_BUFFER, screenQuadVertexBuffer, "screen quad");
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    glBindVertexArray(screenQuadVertexArray);
    checkBeforeDraw();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void composeFrame()
{
    // Shadow map, then the scene shader reads it on unit 1 until the main pass has drawn.
    glm::mat4 lightVPMatrix(1.0f);
    if (useShadows) {
        renderShadowMap(lightVPMatrix);
        currentShader = sceneShader;
        glUseProgram(sceneShader->programHandle);
        glUniformMatrix4fv(sceneShader->getUniformLocation("lightVPMat"), 1, GL_FALSE, glm::value_ptr(lightVPMatrix));
        glUniform1i(sceneShader->getUniformLocation("shadowMap"), 1);
    }
    // Bound with shadows off too: unit 1 must not keep the refraction image the water surface
    // left there, which the refraction pass draws into.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);

    // A minimised window (0 x 0) leaves the occlusion images without texels and their
    // framebuffers incomplete; there is nothing on screen to shade then.
    if (ssaoEnabled && windowWidth > 0 && windowHeight > 0) {
        const FramePassScope scope(FramePass::AmbientOcclusion);
        renderSSAOPass();
    }

    renderWaterTextures();
    {
        const FramePassScope scope(FramePass::BeamOcclusion);
        renderLightbeamOcclusion();
    }

    // The visible image: background in the sun's colour, sky, scene, water, smoke, beams, debug
    // views.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(sun->color.r, sun->color.g, sun->color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (drawSkybox) {
        const FramePassScope scope(FramePass::Sky);
        skybox->draw(camera->getViewMatrix(), camera->getProjectionMatrix());
    }
    {
        const FramePassScope scope(FramePass::MainPass);
        drawMainPass();
    }
    {
        const FramePassScope scope(FramePass::WaterSurface);
        Shader* waterShader = waterEffect->prepareDraw();
        const glm::mat4 volume = cameraViewProjection();
        waterModel->draw(waterShader, frustumCulling ? &volume : nullptr, textureFilterMode);
    }
    drawSmoke();
    {
        const FramePassScope scope(FramePass::BeamComposite);
        composeLightbeams();
    }
    if (useShadows && debugShadowMap) {
        const FramePassScope scope(FramePass::ShadowDebug);
        drawShadowMapDebug();
    }
    const FramePassScope scope(FramePass::Overlay);
    drawDebugInfo();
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
