#include "effects/LightbeamsEffect.h"

#include "app/Application.h"
#include "app/RenderSettings.h"
#include "app/SceneSetup.h"
#include "effects/FramebufferAttachments.h"
#include "render/FrameComposition.h"
#include "render/SceneDrawing.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Light.h"

#include <iostream>

glm::vec2 sunScreenPosition(const glm::vec3& sunPosition, const glm::mat4& viewProjection)
{
    const glm::vec4 clip = viewProjection * glm::vec4(sunPosition, 1.0f);
    if (clip.z < 0.0f)
        return glm::vec2(0.0f);
    return (glm::vec2(clip) / clip.w + 1.0f) * 0.5f;
}

namespace {

// Beyond this margin around the screen the sun is too far off to the side to cast rays into
// the view.
constexpr float offScreenMargin = 0.5f;

} // namespace

LightbeamsEffect::LightbeamsEffect(int width, int height) : occlusionWidth(width), occlusionHeight(height)
{
    occlusionFramebuffer = createBoundFramebuffer();
    occlusionTexture = createColorTextureAttachment(width, height);
    occlusionDepthBuffer = createDepthRenderbufferAttachment(width, height);
    finishFramebuffer("ERROR in LightbeamsEffect: Occlusion Framebuffer not complete", width, height);

    lightbeamsShader = new Shader("shaders/lightbeams.vert", "shaders/lightbeams.frag");
}

LightbeamsEffect::~LightbeamsEffect()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &occlusionFramebuffer);
    glDeleteTextures(1, &occlusionTexture);
    glDeleteRenderbuffers(1, &occlusionDepthBuffer);
    delete lightbeamsShader;
}

bool LightbeamsEffect::castsBeams(const glm::vec2& sunOnScreen) const
{
    const bool behindCamera = sunOnScreen == glm::vec2(0.0f);
    const bool farOffScreen = glm::any(glm::lessThan(sunOnScreen, glm::vec2(-offScreenMargin))) ||
                              glm::any(glm::greaterThan(sunOnScreen, glm::vec2(1.0f + offScreenMargin)));
    return !behindCamera && !farOffScreen && numSamples > 0;
}

Shader* LightbeamsEffect::prepareDraw(const glm::vec3& sunPosition, const glm::mat4& viewProjection)
{
    glUseProgram(lightbeamsShader->programHandle);
    glUniform1i(lightbeamsShader->getUniformLocation("occludedSkyTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, occlusionTexture);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);

    const glm::vec2 sunOnScreen = sunScreenPosition(sunPosition, viewProjection);
    glUniform2f(lightbeamsShader->getUniformLocation("sunPosScreenSpace"), sunOnScreen.x, sunOnScreen.y);
    glUniform1i(lightbeamsShader->getUniformLocation("castsBeams"), castsBeams(sunOnScreen) ? 1 : 0);
    glUniform1f(lightbeamsShader->getUniformLocation("sampleDensityBias"), sampleDensityBias);
    glUniform1f(lightbeamsShader->getUniformLocation("sampleWeight"), sampleWeight);
    glUniform1f(lightbeamsShader->getUniformLocation("decayFactor"), decayFactor);
    glUniform1f(lightbeamsShader->getUniformLocation("exposure"), exposure);
    glUniform1i(lightbeamsShader->getUniformLocation("numSamples"), numSamples);
    return lightbeamsShader;
}

void renderLightbeamOcclusion()
{
    currentShader = flatColorShader;
    glUseProgram(flatColorShader->programHandle);
    glEnable(GL_DEPTH_TEST);

    glBindFramebuffer(GL_FRAMEBUFFER, lightbeamsEffect->occlusionFramebuffer);
    glViewport(0, 0, lightbeamsEffect->occlusionWidth, lightbeamsEffect->occlusionHeight);
    glClearColor(sun->color.r, sun->color.g, sun->color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const glm::mat4 volume = cameraViewProjection();
    glUniform3f(flatColorShader->getUniformLocation("color"), 0.0f, 0.0f, 0.0f);
    drawSceneGeometry(volume);
    glUniform3f(flatColorShader->getUniformLocation("color"), 1.0f, 1.0f, 1.0f);
    drawModel(*sun, volume);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
}

void composeLightbeams()
{
    // Without beams the composite adds nothing; only the debug view, which replaces the frame,
    // still has to draw.
    const glm::mat4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    if (!debugLightbeams && !lightbeamsEffect->castsBeams(sunScreenPosition(sun->worldPosition(), viewProjection)))
        return;

    glEnable(GL_BLEND);
    if (debugLightbeams)
        glBlendFunc(GL_ONE, GL_ZERO);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    lightbeamsEffect->prepareDraw(sun->worldPosition(), viewProjection);
    drawScreenQuad();
    glDisable(GL_BLEND);
}
