#include "effects/WaterEffect.h"

#include "effects/FramebufferAttachments.h"

#include "core/Bindings.h"
#include "core/FramePass.h"
#include "core/OffscreenPass.h"
#include "core/RenderSettings.h"
#include "core/SceneGlobals.h"
#include "core/Tunables.h"
#include "effects/Skybox.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"

#include <iostream>

namespace {

int scaledSize(int size, float scale)
{
    return static_cast<int>(static_cast<float>(size) * scale);
}

void beginWaterImage(GLuint framebuffer, int width, int height)
{
    glEnable(GL_DEPTH_TEST);
    beginOffscreenPass(framebuffer, width, height);
    clearToSunColor();
}

void drawSkyIfEnabled()
{
    if (drawSkybox)
        skybox->draw(camera->getViewMatrix(), camera->getProjectionMatrix());
}

// The occlusion image belongs to the camera's window-sized view; read at the fragment positions
// of these smaller (and, for the reflection, mirrored) images it would shade other surfaces.
void drawSceneWithSceneShader(const glm::mat4& passVolume)
{
    useSceneShader(false);
    drawSceneGeometry(passVolume);
}

} // namespace

// The volume the reflection renders: the camera's, seen in the mirror at the water plane
// (y -> 2h - y, as the scene shader mirrors world positions).
glm::mat4 mirroredCameraViewProjection(float waterHeight)
{
    glm::mat4 mirror(1.0f);
    mirror[1][1] = -1.0f;
    mirror[3][1] = 2.0f * waterHeight;
    return cameraViewProjection() * mirror;
}

WaterEffect::WaterEffect(int width, int height, float reflectionScale, float refractionScale,
                         const std::string& dudvPath)
    : reflectionWidth(scaledSize(width, reflectionScale)),
      reflectionHeight(scaledSize(height, reflectionScale)),
      refractionWidth(scaledSize(width, refractionScale)),
      refractionHeight(scaledSize(height, refractionScale))
{
    reflectionFramebuffer = createBoundFramebuffer("water reflection");
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    reflectionColorTexture = createColorTextureAttachment(reflectionWidth, reflectionHeight, "water reflection");
    reflectionDepthBuffer = createRenderbuffer(GL_DEPTH_COMPONENT, reflectionWidth, reflectionHeight,
                                               GL_DEPTH_ATTACHMENT, "water reflection depth");
    finishFramebuffer("ERROR in WaterEffect: Reflection Framebuffer not complete", width, height);

    refractionFramebuffer = createBoundFramebuffer("water refraction");
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    refractionColorTexture = createColorTextureAttachment(refractionWidth, refractionHeight, "water refraction");
    refractionDepthTexture = createDepthTextureAttachment(refractionWidth, refractionHeight, "water refraction depth");
    finishFramebuffer("ERROR in WaterEffect: Refraction Framebuffer not complete", width, height);

    waterShader = new Shader("shaders/water.vert", "shaders/water.frag");
    dudvTexture = new Texture(dudvPath);
    // The map stores offsets, not colours: sampling returns them as stored, without the sRGB
    // decoding the shader would otherwise undo per fragment.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    std::cout << "loaded texture: " << dudvPath << std::endl;
}

WaterEffect::~WaterEffect()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &reflectionFramebuffer);
    glDeleteFramebuffers(1, &refractionFramebuffer);
    glDeleteTextures(1, &reflectionColorTexture);
    glDeleteTextures(1, &refractionColorTexture);
    glDeleteRenderbuffers(1, &reflectionDepthBuffer);
    glDeleteTextures(1, &refractionDepthTexture);
    delete waterShader;
    delete dudvTexture;
}

Shader* WaterEffect::prepareDraw()
{
    glUseProgram(waterShader->programHandle);
    waterShader->setInt("reflectionTexture", TextureUnit::waterReflection);
    glActiveTexture(textureUnitEnum(TextureUnit::waterReflection));
    glBindTexture(GL_TEXTURE_2D, reflectionColorTexture);
    waterShader->setInt("refractionTexture", TextureUnit::waterRefraction);
    glActiveTexture(textureUnitEnum(TextureUnit::waterRefraction));
    glBindTexture(GL_TEXTURE_2D, refractionColorTexture);

    // The refraction's depth tells how much water lies in front of the sea floor.
    waterShader->setInt("refractionDepthTexture", TextureUnit::waterRefractionDepth);
    glActiveTexture(textureUnitEnum(TextureUnit::waterRefractionDepth));
    glBindTexture(GL_TEXTURE_2D, refractionDepthTexture);

    // The surface is drawn into the window, whichever pass ran last.
    endOffscreenPass();

    waterShader->setInt("waterDistortionDuDvMap", TextureUnit::waterDistortion);
    glActiveTexture(textureUnitEnum(TextureUnit::waterDistortion));
    glBindTexture(GL_TEXTURE_2D, dudvTexture->handle);

    waterShader->setFloat("waveAmplitude", tunables.water.waveAmplitude);
    waterShader->setFloat("rippleFlatness", tunables.water.rippleFlatness);
    waterShader->setFloat("waveTimeBasedShift", wavePhase);
    return waterShader;
}

void renderWaterTextures()
{
    const float waterHeight = waterModel->modelMatrix[3].y;

    // Reflection: the world mirrored at the water plane, keeping what lies above the water.
    {
        const FramePassScope reflectionScope(FramePass::WaterReflection);
        beginWaterImage(waterEffect->reflectionFramebuffer, waterEffect->reflectionWidth,
                        waterEffect->reflectionHeight);
        currentShader = sceneShader;
        glUseProgram(sceneShader->programHandle);
        sceneShader->setVec4("clippingPlane", glm::vec4(0.0f, -1.0f, 0.0f, waterHeight));
        sceneShader->setVec2("useYMirroredCamera", glm::vec2(1.0f, waterHeight));
        drawSkyIfEnabled();
        // The mirror reverses the winding on screen; culled models must still show their outsides.
        glFrontFace(GL_CW);
        drawSceneWithSceneShader(mirroredCameraViewProjection(waterHeight));
        glFrontFace(GL_CCW);
        sceneShader->setVec2("useYMirroredCamera", glm::vec2(0.0f, waterHeight));
        endOffscreenPass();
    }

    // Refraction: the normal view, keeping what lies below the water.
    const FramePassScope refractionScope(FramePass::WaterRefraction);
    beginWaterImage(waterEffect->refractionFramebuffer, waterEffect->refractionWidth, waterEffect->refractionHeight);
    sceneShader->setVec4("clippingPlane", glm::vec4(0.0f, 1.0f, 0.0f, -waterHeight));
    drawSkyIfEnabled();
    drawSceneWithSceneShader(cameraViewProjection());
    endOffscreenPass();
}
