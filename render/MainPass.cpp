#include "render/MainPass.h"

#include "core/Bindings.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "effects/ParticleSystem.h"
#include "effects/SSAOEffect.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"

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
    useSceneShader(userSceneShaderModes(ssaoEnabled));
    sceneShader->setVec4("clippingPlane", mainPassClippingPlane());

    // The occlusion image is bound whether or not it was computed this frame; "useSSAO" says
    // whether to read it.
    sceneShader->setInt("ssaoTexture", TextureUnit::ambientOcclusion);
    glActiveTexture(textureUnitEnum(TextureUnit::ambientOcclusion));
    glBindTexture(GL_TEXTURE_2D, ssaoEffect->ssaoResultTexture);

    const glm::mat4 volume = cameraViewProjection();
    drawSceneGeometry(volume);

    currentShader = flatColorShader;
    glUseProgram(flatColorShader->programHandle);
    flatColorShader->setVec3("color", glm::vec3(1.0f));
    drawModel(*sun, volume);
}

void drawSmoke()
{
    smokeParticles->draw(camera->getViewMatrix(), camera->getProjectionMatrix(), glm::vec3(0.4f, 0.25f, 0.2f));
}
