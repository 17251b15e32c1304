#include "effects/WaterEffect.h"

#include "effects/FramebufferAttachments.h"

#include "core/Bindings.h"
#include "core/FramePass.h"
#include "core/OffscreenPass.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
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

enum class WaterImageKind { reflection, refraction };

// One of the two images with its framebuffer and depth: a renderbuffer for the reflection, a
// texture for the refraction, whose depth the water surface reads.
struct WaterImage {
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
};

// Leaves the new framebuffer bound.
WaterImage makeWaterImage(WaterImageKind kind, int width, int height)
{
    const bool reflection = kind == WaterImageKind::reflection;
    const std::string name = reflection ? "water reflection" : "water refraction";
    WaterImage made;
    made.width = width;
    made.height = height;
    made.framebuffer = createBoundFramebuffer(name);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    made.color = createColorTextureAttachment(width, height, name);
    made.depth = reflection
                     ? createRenderbuffer(GL_DEPTH_COMPONENT, width, height, GL_DEPTH_ATTACHMENT, name + " depth")
                     : createDepthTextureAttachment(width, height, name + " depth");
    return made;
}

// Reports the bound framebuffer if incomplete, then binds framebuffer 0 with a viewport of the
// size the images are scaled from.
void finishWaterImage(const WaterEffect& water, WaterImageKind kind)
{
    finishFramebuffer(kind == WaterImageKind::reflection ? "ERROR in WaterEffect: Reflection Framebuffer not complete"
                                                         : "ERROR in WaterEffect: Refraction Framebuffer not complete",
                      water.scaledFromWidth, water.scaledFromHeight);
}

void deleteWaterImage(WaterImageKind kind, const WaterImage& image)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &image.framebuffer);
    glDeleteTextures(1, &image.color);
    if (kind == WaterImageKind::reflection)
        glDeleteRenderbuffers(1, &image.depth);
    else
        glDeleteTextures(1, &image.depth);
}

// The effect's fields that hold one of the images.
struct HeldImageFields {
    GLuint& framebuffer;
    GLuint& color;
    GLuint& depth;
    int& width;
    int& height;
    float& scale;
};

HeldImageFields heldImageFields(WaterEffect& water, WaterImageKind kind)
{
    if (kind == WaterImageKind::reflection)
        return {water.reflectionFramebuffer, water.reflectionColorTexture, water.reflectionDepthBuffer,
                water.reflectionWidth,       water.reflectionHeight,       water.reflectionScale};
    return {water.refractionFramebuffer, water.refractionColorTexture, water.refractionDepthTexture,
            water.refractionWidth,       water.refractionHeight,       water.refractionScale};
}

WaterImage heldImage(WaterEffect& water, WaterImageKind kind)
{
    const HeldImageFields held = heldImageFields(water, kind);
    return {held.framebuffer, held.color, held.depth, held.width, held.height};
}

void holdImage(WaterEffect& water, WaterImageKind kind, const WaterImage& image, float scale)
{
    const HeldImageFields held = heldImageFields(water, kind);
    held.framebuffer = image.framebuffer;
    held.color = image.color;
    held.depth = image.depth;
    held.width = image.width;
    held.height = image.height;
    held.scale = scale;
}

// Remakes the image at the scale asked for when it was made at another; false when the driver
// refused the memory, which keeps the image and says so on standard error.
bool followScale(WaterEffect& water, WaterImageKind kind, float scale)
{
    const HeldImageFields held = heldImageFields(water, kind);
    if (scale == held.scale)
        return true;
    const int width = scaledSize(water.scaledFromWidth, scale);
    const int height = scaledSize(water.scaledFromHeight, scale);
    const WaterImage kept = heldImage(water, kind);
    WaterImage made;
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    const GLenum error = allocationError([&] { made = makeWaterImage(kind, width, height); });
    if (error == GL_NO_ERROR) {
        finishWaterImage(water, kind);
        deleteWaterImage(kind, kept);
        holdImage(water, kind, made, scale);
    } else {
        deleteWaterImage(kind, made);
        reportRefusedImage(kind == WaterImageKind::reflection ? "water reflection" : "water refraction", width, height,
                           error, kept.width, kept.height);
    }
    bindWindowFramebuffer();
    return error == GL_NO_ERROR;
}

void drawSkyIfEnabled()
{
    if (drawSkybox)
        skybox->draw(camera->getViewMatrix(), camera->getProjectionMatrix());
}

// The occlusion image belongs to the camera's window-sized view; read at the fragment positions
// of these smaller (and, for the reflection, mirrored) images it would shade other surfaces.
// The surfaces the plane cuts away whole are not drawn at all.
void drawSceneWithSceneShader(const glm::mat4& passVolume, const glm::vec4& clippingPlane)
{
    useSceneShader(userSceneShaderModes(false));
    drawSceneGeometry(passVolume, &clippingPlane);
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
    : scaledFromWidth(width),
      scaledFromHeight(height)
{
    for (const WaterImageKind kind : {WaterImageKind::reflection, WaterImageKind::refraction}) {
        const float scale = kind == WaterImageKind::reflection ? reflectionScale : refractionScale;
        holdImage(*this, kind, makeWaterImage(kind, scaledSize(width, scale), scaledSize(height, scale)), scale);
        finishWaterImage(*this, kind);
    }

    waterShader = new Shader("shaders/water.vert", "shaders/water.frag");
    dudvTexture = new Texture(dudvPath);
    // The map stores offsets, not colours: sampling returns them as stored, without the sRGB
    // decoding the shader would otherwise undo per fragment.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    std::cout << "loaded texture: " << dudvPath << std::endl;
}

WaterEffect::~WaterEffect()
{
    deleteWaterImage(WaterImageKind::reflection, heldImage(*this, WaterImageKind::reflection));
    deleteWaterImage(WaterImageKind::refraction, heldImage(*this, WaterImageKind::refraction));
    delete waterShader;
    delete dudvTexture;
}

bool WaterEffect::followReflectionScale(float scale)
{
    return followScale(*this, WaterImageKind::reflection, scale);
}

bool WaterEffect::followRefractionScale(float scale)
{
    return followScale(*this, WaterImageKind::refraction, scale);
}

OffscreenPass WaterEffect::reflectionPass() const
{
    return sceneViewPass("water reflection", reflectionFramebuffer, reflectionWidth, reflectionHeight);
}

OffscreenPass WaterEffect::refractionPass() const
{
    return sceneViewPass("water refraction", refractionFramebuffer, refractionWidth, refractionHeight);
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
    bindWindowFramebuffer();

    waterShader->setInt("waterDistortionDuDvMap", TextureUnit::waterDistortion);
    glActiveTexture(textureUnitEnum(TextureUnit::waterDistortion));
    glBindTexture(GL_TEXTURE_2D, dudvTexture->handle);

    waterShader->setFloat("waveAmplitude", tunables.water.waveAmplitude);
    waterShader->setFloat("waveTimeBasedShift", wavePhase);
    return waterShader;
}

void renderWaterTextures()
{
    const float waterHeight = waterModel->modelMatrix[3].y;

    // Reflection: the world mirrored at the water plane, keeping what lies above the water.
    {
        const FramePassScope reflectionScope(FramePass::WaterReflection);
        const OffscreenPass reflection = waterEffect->reflectionPass();
        beginOffscreenPass(reflection);
        currentShader = sceneShader;
        glUseProgram(sceneShader->programHandle);
        const glm::vec4 keepAbove(0.0f, -1.0f, 0.0f, waterHeight);
        sceneShader->setVec4("clippingPlane", keepAbove);
        sceneShader->setVec2("useYMirroredCamera", glm::vec2(1.0f, waterHeight));
        drawSkyIfEnabled();
        // The mirror reverses the winding on screen; culled models must still show their outsides.
        glFrontFace(GL_CW);
        drawSceneWithSceneShader(mirroredCameraViewProjection(waterHeight), keepAbove);
        glFrontFace(GL_CCW);
        sceneShader->setVec2("useYMirroredCamera", glm::vec2(0.0f, waterHeight));
        endOffscreenPass(reflection);
    }

    // Refraction: the normal view, keeping what lies below the water.
    const FramePassScope refractionScope(FramePass::WaterRefraction);
    const OffscreenPass refraction = waterEffect->refractionPass();
    beginOffscreenPass(refraction);
    const glm::vec4 keepBelow(0.0f, 1.0f, 0.0f, -waterHeight);
    sceneShader->setVec4("clippingPlane", keepBelow);
    drawSkyIfEnabled();
    drawSceneWithSceneShader(cameraViewProjection(), keepBelow);
    endOffscreenPass(refraction);
}
