#include "render/SceneDrawing.h"

#include "app/RenderSettings.h"
#include "app/SceneSetup.h"
#include "effects/ParticleSystem.h"
#include "effects/SSAOEffect.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Geometry.h"
#include "scene/Light.h"

#include <glm/gtc/type_ptr.hpp>

Shader* currentShader = nullptr;

void useSceneShader(bool withOcclusion)
{
    currentShader = sceneShader;
    glUseProgram(sceneShader->programHandle);
    glUniform1i(sceneShader->getUniformLocation("useShadows"), useShadows ? 1 : 0);
    glUniform1i(sceneShader->getUniformLocation("useVSM"), useVSM ? 1 : 0);
    glUniform1i(sceneShader->getUniformLocation("useSSAO"), withOcclusion ? 1 : 0);
}

glm::mat4 cameraViewProjection()
{
    return camera->getProjectionMatrix() * camera->getViewMatrix();
}

void drawModel(Geometry& model, const glm::mat4& passVolume)
{
    model.draw(currentShader, frustumCulling ? &passVolume : nullptr, textureFilterMode);
}

void drawSceneGeometry(const glm::mat4& passVolume)
{
    drawnSurfaceCount = 0;
    if (drawWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    glUniform1f(currentShader->getUniformLocation("drawTransparent"), 0.0f);
    glUniform3f(currentShader->getUniformLocation("material.specular"), 0.2f, 0.2f, 0.2f);

    // The island is seen from both sides; the closed models cull their back faces.
    glDisable(GL_CULL_FACE);
    glUniform1f(currentShader->getUniformLocation("material.shininess"), 64.0f);
    drawModel(*islandModel, passVolume);

    glEnable(GL_CULL_FACE);
    drawModel(*campfireModel, passVolume);

    glUniform1f(currentShader->getUniformLocation("material.shininess"), 32.0f);
    drawModel(*eagle, passVolume);

    if (drawWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

glm::vec4 mainPassClippingPlane()
{
    // Seen from above, whatever lies under the water is covered by the water surface drawn next,
    // which shows it through the refraction image: shading it here as well would be wasted.
    const float waterHeight = waterModel->modelMatrix[3].y;
    if (camera->worldPosition().y > waterHeight)
        return glm::vec4(0.0f, -1.0f, 0.0f, waterHeight);
    return glm::vec4(0.0f);
}

void drawMainPass()
{
    useSceneShader(ssaoEnabled);
    glUniform4fv(sceneShader->getUniformLocation("clippingPlane"), 1, glm::value_ptr(mainPassClippingPlane()));

    // The occlusion image is bound whether or not it was computed this frame; "useSSAO" says
    // whether to read it.
    glUniform1i(sceneShader->getUniformLocation("ssaoTexture"), 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, ssaoEffect->ssaoResultTexture);

    const glm::mat4 volume = cameraViewProjection();
    drawSceneGeometry(volume);

    currentShader = flatColorShader;
    glUseProgram(flatColorShader->programHandle);
    glUniform3f(flatColorShader->getUniformLocation("color"), 1.0f, 1.0f, 1.0f);
    drawModel(*sun, volume);
}

void drawSmoke()
{
    smokeParticles->draw(camera->getViewMatrix(), camera->getProjectionMatrix(), glm::vec3(0.4f, 0.25f, 0.2f));
}
