#include "render/ShadowMapping.h"

#include "core/Bindings.h"
#include "core/FramePass.h"
#include "core/FrameState.h"
#include "core/GlLabel.h"
#include "core/OffscreenPass.h"
#include "core/RenderSettings.h"
#include "core/ScreenQuad.h"
#include "render/FrameComposition.h"
#include "resources/Shader.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

Shader* shadowDepthShader = nullptr;
Shader* shadowBlurShader = nullptr;
Shader* shadowDebugShader = nullptr;
GLuint shadowFramebuffer = 0;
GLuint shadowTexture = 0;
GLuint shadowDepthRenderbuffer = 0;
GLuint shadowBlurFramebuffer = 0;
GLuint shadowBlurTexture = 0;

namespace {

const float lightBoxHalfWidth = 100.0f;
const float lightNearPlane = 0.5f;
const float lightFarPlane = 500.0f;

// A texel no caster covers must read as "nothing in the way": the farthest depth, whose
// square is 1 as well.
const glm::vec4 emptyShadowTexel(1.0f, 1.0f, 0.0f, 1.0f);

// Allocates the bound texture as one shadow-map image and attaches it to the bound framebuffer.
void attachShadowImage(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, shadowMapSize, shadowMapSize, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void blurInto(GLuint targetFramebuffer, GLuint sourceTexture, bool horizontal)
{
    beginOffscreenPass(targetFramebuffer, shadowMapSize, shadowMapSize);
    shadowBlurShader->setInt("horizontal", horizontal ? 1 : 0);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    drawScreenQuad();
}

} // namespace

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

    glGenFramebuffers(1, &shadowFramebuffer);
    glGenTextures(1, &shadowTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    labelGlObject(GL_FRAMEBUFFER, shadowFramebuffer, "shadow map");
    attachShadowImage(shadowTexture);
    labelGlObject(GL_TEXTURE, shadowTexture, "shadow map");
    glGenRenderbuffers(1, &shadowDepthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, shadowDepthRenderbuffer);
    labelGlObject(GL_RENDERBUFFER, shadowDepthRenderbuffer, "shadow map depth");
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, shadowDepthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &shadowBlurFramebuffer);
    glGenTextures(1, &shadowBlurTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowBlurFramebuffer);
    labelGlObject(GL_FRAMEBUFFER, shadowBlurFramebuffer, "shadow map blur");
    attachShadowImage(shadowBlurTexture);
    labelGlObject(GL_TEXTURE, shadowBlurTexture, "shadow map blur");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void releaseShadowMapping()
{
    for (Shader** shader : {&shadowDebugShader, &shadowDepthShader, &shadowBlurShader}) {
        delete *shader;
        *shader = nullptr;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint framebuffers[] = {shadowFramebuffer, shadowBlurFramebuffer};
    const GLuint textures[] = {shadowTexture, shadowBlurTexture};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, textures);
    glDeleteRenderbuffers(1, &shadowDepthRenderbuffer);
    shadowFramebuffer = shadowBlurFramebuffer = 0;
    shadowTexture = shadowBlurTexture = 0;
    shadowDepthRenderbuffer = 0;
}

void renderShadowMap(glm::mat4& lightVPMatrix)
{
    lightVPMatrix = lightViewProjection(sun->worldPosition());
    renderShadowCasters(lightVPMatrix, drawSceneGeometry);
}

void renderShadowCasters(const glm::mat4& lightVPMatrix, void (*drawCasters)(const glm::mat4& lightVPMatrix))
{
    {
        const FramePassScope scope(FramePass::ShadowMap);
        beginOffscreenPass(shadowFramebuffer, shadowMapSize, shadowMapSize);
        currentShader = shadowDepthShader;
        glUseProgram(shadowDepthShader->programHandle);
        shadowDepthShader->setMat4("lightVPMat", lightVPMatrix);

        // The later passes rely on the clear colour they find (the sun's colour), so it is put back.
        glm::vec4 previousClearColor;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, glm::value_ptr(previousClearColor));
        glClearColor(emptyShadowTexel.r, emptyShadowTexel.g, emptyShadowTexel.b, emptyShadowTexel.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(previousClearColor.r, previousClearColor.g, previousClearColor.b, previousClearColor.a);

        drawCasters(lightVPMatrix);
        endOffscreenPass();
    }

    if (useVSM)
        blurShadowMap();
}

void blurShadowMap()
{
    const FramePassScope scope(FramePass::ShadowBlur);
    currentShader = shadowBlurShader;
    glUseProgram(shadowBlurShader->programHandle);
    // The second pass writes into the framebuffer whose depth image still holds the casters.
    glDisable(GL_DEPTH_TEST);
    blurInto(shadowBlurFramebuffer, shadowTexture, true);
    blurInto(shadowFramebuffer, shadowBlurTexture, false);
    glEnable(GL_DEPTH_TEST);
    endOffscreenPass();
}

void drawShadowMapDebug()
{
    currentShader = shadowDebugShader;
    glUseProgram(shadowDebugShader->programHandle);
    shadowDebugShader->setFloat("near_plane", lightNearPlane);
    shadowDebugShader->setFloat("far_plane", lightFarPlane);
    shadowDebugShader->setInt("depthMap", TextureUnit::singleImage);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // The light-beam composite has already written the depth of a full-screen quad, which this
    // quad at the same depth would not pass.
    glDisable(GL_DEPTH_TEST);
    drawScreenQuad();
    glEnable(GL_DEPTH_TEST);
}
