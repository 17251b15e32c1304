#include "render/ShadowMapping.h"

#include "core/Bindings.h"
#include "core/FramePass.h"
#include "core/OffscreenPass.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "core/ScreenQuad.h"
#include "core/Tunables.h"
#include "effects/FramebufferAttachments.h"
#include "effects/WaterEffect.h"
#include "render/ShadowReach.h"
#include "resources/Shader.h"
#include "scene/Eagle.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "scene/Surface.h"

#include <glm/gtc/matrix_transform.hpp>

Shader* shadowDepthShader = nullptr;
Shader* shadowBlurShader = nullptr;
Shader* shadowDebugShader = nullptr;
GLuint shadowFramebuffer = 0;
GLuint shadowTexture = 0;
GLuint shadowDepthRenderbuffer = 0;
GLuint shadowBlurFramebuffer = 0;
GLuint shadowBlurTexture = 0;
GLsizei shadowMapSize = 0;

namespace {

const float lightBoxHalfWidth = 100.0f;
// The debug view is given the same two distances as the light's projection, so a change here
// reaches both.
const float lightNearPlane = 0.5f;
const float lightFarPlane = 500.0f;

// A texel no caster covers must read as "nothing in the way": the farthest depth, whose
// square is 1 as well.
const glm::vec4 emptyShadowTexel(1.0f, 1.0f, 0.0f, 1.0f);

// Depth and its square in full float precision, read with linear filtering; lookups past the
// edge repeat the edge texels.
const RenderTextureFormat shadowImage = {GL_RGBA32F, GL_RGBA, GL_FLOAT, GL_LINEAR, GL_CLAMP_TO_EDGE};

// The texels the passes draw and blur this frame; the whole map unless the frame's own scene
// is known to read less of it.
TexelRect texelsDrawn;

// Past the receiver's own texel a lookup reaches a few texels (the lift off the surface, the
// filter's footprint) and the two blur passes four more on each axis; the rest is slack.
constexpr int lookupMarginTexels = 16;

WorldBox worldBoxOf(const Geometry& model)
{
    WorldBox box;
    for (const auto& surface : model.surfaces) {
        if (surface->vertices.empty())
            continue;
        for (int corner = 0; corner < Surface::boxCornerCount; ++corner)
            box.include(surface->boxCornerPlaced(model.modelMatrix, corner));
    }
    return box;
}

// Only the scene shader reads the map, on the models as the main pass, the refraction (the
// camera's view) and the reflection (its mirror image) see them: nothing outside the light's
// view of those volumes within the models' box is ever looked up. The debug view and the frame
// map's images show it all.
TexelRect texelsTheFrameReads(const glm::mat4& lightVPMatrix)
{
    if (debugShadowMap || frameImageObserver)
        return wholeImage(shadowMapSize);
    WorldBox models;
    for (const Geometry* model : {islandModel, campfireModel, static_cast<Geometry*>(eagle)})
        if (model)
            models.include(worldBoxOf(*model));
    const float waterHeight = waterModel ? waterModel->modelMatrix[3].y : 0.0f;
    return shadowTexelsReached(lightVPMatrix, {cameraViewProjection(), mirroredCameraViewProjection(waterHeight)},
                               models, shadowMapSize, lookupMarginTexels);
}

// Draws and blurs only within the rectangle; the texels outside keep what they held.
void limitToTexelsDrawn()
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(texelsDrawn.x, texelsDrawn.y, texelsDrawn.width, texelsDrawn.height);
}

// One axis of the blur, into the target bound.
void blurFrom(GLuint sourceTexture, bool horizontal)
{
    shadowBlurShader->setInt("horizontal", horizontal ? 1 : 0);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    drawScreenQuad();
}

// Plain handles without a destructor: copying a set shares its GL objects, and they live until
// deleteShadowImages is called. The zero defaults make an empty set that can be deleted without
// effect.
struct ShadowImages {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLuint depthRenderbuffer = 0;
    GLuint blurFramebuffer = 0;
    GLuint blurTexture = 0;
};

// Both framebuffers with their images, size x size; leaves framebuffer 0 bound.
ShadowImages makeShadowImages(GLsizei size)
{
    ShadowImages made;
    made.framebuffer = createBoundFramebuffer("shadow map");
    made.texture = createRenderTexture(shadowImage, size, size, GL_COLOR_ATTACHMENT0, "shadow map");
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Only the caster framebuffer gets a depth image; the blur draws full-screen quads with the
    // depth test off.
    made.depthRenderbuffer =
        createRenderbuffer(GL_DEPTH_COMPONENT24, size, size, GL_DEPTH_ATTACHMENT, "shadow map depth");
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    made.blurFramebuffer = createBoundFramebuffer("shadow map blur");
    made.blurTexture = createRenderTexture(shadowImage, size, size, GL_COLOR_ATTACHMENT0, "shadow map blur");
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return made;
}

void deleteShadowImages(const ShadowImages& images)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint framebuffers[] = {images.framebuffer, images.blurFramebuffer};
    const GLuint textures[] = {images.texture, images.blurTexture};
    // The framebuffers go first, so that no attachment keeps the images' storage alive when they
    // are deleted.
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, textures);
    glDeleteRenderbuffers(1, &images.depthRenderbuffer);
}

ShadowImages heldImages()
{
    // The order follows the fields of ShadowImages; all are GLuint, so a swapped pair would still
    // compile.
    return {shadowFramebuffer, shadowTexture, shadowDepthRenderbuffer, shadowBlurFramebuffer, shadowBlurTexture};
}

// Overwrites the handles without deleting what they named, so the caller disposes of the old set
// beforehand.
void holdImages(const ShadowImages& images, GLsizei size)
{
    shadowFramebuffer = images.framebuffer;
    shadowTexture = images.texture;
    shadowDepthRenderbuffer = images.depthRenderbuffer;
    shadowBlurFramebuffer = images.blurFramebuffer;
    shadowBlurTexture = images.blurTexture;
    shadowMapSize = size;
}

} // namespace

// The sun must not stand on the vertical axis through the origin, where the view direction would
// be parallel to the up vector. Depth grows linearly with distance: with the sun 150 units away,
// the origin lies at (150 - 0.5) / 499.5, about 0.3 of the range.
glm::mat4 lightViewProjection(const glm::vec3& sunPosition)
{
    const glm::mat4 view = glm::lookAt(sunPosition, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection = glm::ortho(-lightBoxHalfWidth, lightBoxHalfWidth, -lightBoxHalfWidth,
                                            lightBoxHalfWidth, lightNearPlane, lightFarPlane);
    return projection * view;
}

void initShadowMapping()
{
    shadowDebugShader = new Shader("shaders/quad_debug.vert", "shaders/quad_debug.frag");
    shadowDepthShader = new Shader("shaders/depth_shader_vsm.vert", "shaders/depth_shader_vsm.frag");
    shadowBlurShader = new Shader("shaders/blur_vsm.vert", "shaders/blur_vsm.frag");
    holdImages(makeShadowImages(tunables.quality.shadowMapSize), tunables.quality.shadowMapSize);
}

void releaseShadowMapping()
{
    // Going through the addresses of the globals lets the loop null the pointers themselves, so a
    // second release deletes only null pointers.
    for (Shader** shader : {&shadowDebugShader, &shadowDepthShader, &shadowBlurShader}) {
        delete *shader;
        *shader = nullptr;
    }
    deleteShadowImages(heldImages());
    holdImages(ShadowImages{}, 0);
}

bool followShadowMapSize(GLsizei size)
{
    if (size == shadowMapSize)
        return true;
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    ShadowImages made;
    const GLenum error = allocationError([&made, size] { made = makeShadowImages(size); });
    if (error == GL_NO_ERROR) {
        deleteShadowImages(heldImages());
        holdImages(made, size);
    } else {
        deleteShadowImages(made);
        reportRefusedImage("shadow map", size, size, error, shadowMapSize, shadowMapSize);
    }
    bindWindowFramebuffer();
    return error == GL_NO_ERROR;
}

OffscreenPass shadowMapPass()
{
    OffscreenPass pass = offscreenPassInto("shadow map", shadowFramebuffer, shadowMapSize, shadowMapSize);
    pass.viewport = PassViewport::beforeTarget;
    // The later passes rely on the clear colour they find (the sun's colour), so it is put back.
    pass.clear = PassClear::toColorAndBack;
    pass.clearColor = emptyShadowTexel;
    return pass;
}

OffscreenPass shadowBlurPass()
{
    OffscreenPass pass = offscreenPassInto("shadow map blur", shadowBlurFramebuffer, shadowMapSize, shadowMapSize);
    pass.secondFramebuffer = shadowFramebuffer;
    pass.viewport = PassViewport::beforeTarget;
    pass.setUp = PassSetUp::beforeTarget;
    // The second axis writes into the framebuffer whose depth image still holds the casters.
    pass.depthTest = PassDepthTest::disabled;
    return pass;
}

namespace {

void renderShadowCastersWithin(const glm::mat4& lightVPMatrix, void (*drawCasters)(const glm::mat4& lightVPMatrix),
                               const TexelRect& texels)
{
    texelsDrawn = texels;
    {
        const FramePassScope scope(FramePass::ShadowMap);
        const OffscreenPass pass = shadowMapPass();
        beginOffscreenPass(pass, [&lightVPMatrix] {
            currentShader = shadowDepthShader;
            glUseProgram(shadowDepthShader->programHandle);
            shadowDepthShader->setMat4("lightVPMat", lightVPMatrix);
            limitToTexelsDrawn();
        });
        drawCasters(lightVPMatrix);
        glDisable(GL_SCISSOR_TEST);
        endOffscreenPass(pass);
    }

    if (useVSM)
        blurShadowMap();
}

} // namespace

void renderShadowMap(glm::mat4& lightVPMatrix)
{
    lightVPMatrix = lightViewProjection(sun->worldPosition());
    renderShadowCastersWithin(
        lightVPMatrix, [](const glm::mat4& volume) { drawSceneGeometry(volume); }, texelsTheFrameReads(lightVPMatrix));
}

void renderShadowCasters(const glm::mat4& lightVPMatrix, void (*drawCasters)(const glm::mat4& lightVPMatrix))
{
    renderShadowCastersWithin(lightVPMatrix, drawCasters, wholeImage(shadowMapSize));
}

void blurShadowMap()
{
    const FramePassScope scope(FramePass::ShadowBlur);
    const OffscreenPass pass = shadowBlurPass();
    beginOffscreenPass(pass, [] {
        currentShader = shadowBlurShader;
        glUseProgram(shadowBlurShader->programHandle);
        limitToTexelsDrawn();
    });
    blurFrom(shadowTexture, true);
    bindSecondTarget(pass);
    blurFrom(shadowBlurTexture, false);
    glDisable(GL_SCISSOR_TEST);
    endOffscreenPass(pass);
}

void drawShadowMapDebug()
{
    currentShader = shadowDebugShader;
    glUseProgram(shadowDebugShader->programHandle);
    shadowDebugShader->setFloat("near_plane", lightNearPlane);
    shadowDebugShader->setFloat("far_plane", lightFarPlane);
    shadowDebugShader->setInt("depthMap", TextureUnit::singleImage);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    // In variance mode this is the blurred image, as the scene shader reads it.
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // The light-beam composite has already written the depth of a full-screen quad, which this
    // quad at the same depth would not pass.
    glDisable(GL_DEPTH_TEST);
    drawScreenQuad();
    glEnable(GL_DEPTH_TEST);
}
