/*
 * Computes ambient occlusion in screen space. renderSSAOPass draws the scene into a colour and a
 * view-position image, computeSSAO turns the positions into an occlusion image, and blurSSAO, when
 * enabled, smooths that in two directions. The blur goes through a second image and ends in the
 * first, so ssaoResultTexture holds the result with or without it. The sample kernel is made once
 * and lives in a uniform buffer, while resize replaces all images and framebuffers.
 */
#include "effects/SSAOEffect.h"

#include "core/Bindings.h"
#include "core/DrawChecks.h"
#include "core/GlLabel.h"
#include "core/OffscreenPass.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "effects/FramebufferAttachments.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "scene/UnitRandom.h"

#include <glm/gtc/type_ptr.hpp>

namespace {

// x, y, u, v of two triangles covering the viewport.
const float quadVertices[] = {
    -1.0f, 1.0f, 0.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
    -1.0f, 1.0f, 0.0f, 1.0f, 1.0f,  -1.0f, 1.0f, 0.0f, 1.0f, 1.0f,  1.0f, 1.0f,
};

const RenderTextureFormat colorImage = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR, GL_CLAMP_TO_EDGE};
// View-space coordinates go below 0 and beyond 1, which calls for a float format. Nearest
// filtering keeps a read from averaging the positions on two sides of a silhouette into a point on
// neither.
const RenderTextureFormat positionImage = {GL_RGB16F, GL_BGR, GL_FLOAT, GL_NEAREST, GL_CLAMP_TO_EDGE};
// One channel is enough, as occlusion is a single value per pixel.
const RenderTextureFormat occlusionImage = {GL_RED, GL_RED, GL_FLOAT, GL_NEAREST, GL_CLAMP_TO_EDGE};

// Stretches a draw from 0..1 to -1..1: 0.25 becomes -0.5.
float randomSigned()
{
    return unitRandom() * 2.0f - 1.0f;
}

} // namespace

// Returns count random vectors, none of them normalised: they fill a cube, not a sphere. Every
// vector takes three draws from the shared random sequence, so another count shifts what later
// users of that sequence get. A count of 0 gives an empty kernel.
std::vector<glm::vec3> ssaoSampleKernel(unsigned int count)
{
    std::vector<glm::vec3> kernel;
    kernel.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        // Three separate statements: the draws must happen in x, y, z order.
        const float x = randomSigned();
        const float y = randomSigned();
        const float z = randomSigned();
        const float fraction = static_cast<float>(i) / static_cast<float>(count);
        // Grows with the square of the index from 0.5 towards 1: the first vector is scaled by
        // 0.5, the one halfway through by 0.625. Early samples therefore tend to lie closer to the
        // point than late ones.
        const float scale = 0.5f * fraction * fraction + 0.5f;
        kernel.push_back(scale * glm::vec3(x, y, z));
    }
    return kernel;
}

SSAOEffect::SSAOEffect(int width, int height)
{
    glGenVertexArrays(1, &quadVertexArray);
    glGenBuffers(1, &quadVertexBuffer);
    glBindVertexArray(quadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    labelGlObject(GL_VERTEX_ARRAY, quadVertexArray, "ambient occlusion quad");
    labelGlObject(GL_BUFFER, quadVertexBuffer, "ambient occlusion quad");
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Each vertex is four floats, 16 bytes: the position at byte 0 and the texture coordinates at
    // byte 8. The vertex array records the buffer bound at this call, so drawQuad binds only the
    // array.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);

    // resize deletes the old images before it makes new ones, so the image names must be 0 at this
    // point, which GL ignores.
    resize(width, height);

    ssaoShader = new Shader("shaders/ssao.vert", "shaders/ssao.frag");
    ssaoBlurShader = new Shader("shaders/blur.vert", "shaders/blur.frag");

    // Packed x, y, z triples (12-byte stride); the shader unpacks them from vec4s. Drawn once:
    // its rand() draws share the sequence the smoke and the eagle use.
    const std::vector<glm::vec3> kernel = ssaoSampleKernel(kernelSize);
    glGenBuffers(1, &kernelBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, kernelBuffer);
    labelGlObject(GL_BUFFER, kernelBuffer, "ambient occlusion sample kernel");
    // Taking front() needs at least one vector, so kernelSize must not be 0.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(kernel.size() * sizeof(glm::vec3)),
                 glm::value_ptr(kernel.front()), GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    // bindKernel uses kernelBuffer, so this comes after the buffer is made and filled.
    ssaoShader->setUp([this] { bindKernel(); });
}

// Joins shader and buffer through a numbered binding point: the program's block is pointed at the
// number, then the buffer is bound to the same number. The first half is state of the linked
// program, and linking again discards it.
void SSAOEffect::bindKernel()
{
    const GLuint blockIndex = glGetUniformBlockIndex(ssaoShader->programHandle, "RandomVectors");
    glUniformBlockBinding(ssaoShader->programHandle, blockIndex, UniformBlockBinding::occlusionKernel);
    // The range has to match the upload in the constructor: kernelSize vectors of 12 bytes. Four
    // of them fill 48 bytes, the space of three vec4s.
    glBindBufferRange(GL_UNIFORM_BUFFER, UniformBlockBinding::occlusionKernel, kernelBuffer, 0,
                      static_cast<GLsizeiptr>(kernelSize * sizeof(glm::vec3)));
}

SSAOEffect::~SSAOEffect()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteImages();
    glDeleteBuffers(1, &quadVertexBuffer);
    glDeleteVertexArrays(1, &quadVertexArray);
    glDeleteBuffers(1, &kernelBuffer);
    delete ssaoShader;
    delete ssaoBlurShader;
}

// Leaves the members holding deleted names, so it must be followed by new images, as in resize, or
// by the end of the object. The counts given to GL must match the arrays above them.
void SSAOEffect::deleteImages()
{
    const GLuint framebuffers[] = {screenDataFramebuffer, ssaoFramebuffer, ssaoBlurFramebuffer};
    const GLuint textures[] = {screenColorTexture, viewPositionTexture, ssaoResultTexture, ssaoBlurTexture};
    glDeleteFramebuffers(3, framebuffers);
    glDeleteTextures(4, textures);
    glDeleteRenderbuffers(1, &screenDepthBuffer);
}

void SSAOEffect::resize(int width, int height)
{
    deleteImages();
    imageWidth = width;
    imageHeight = height;

    // GL_NONE leaves these images unattached, because their framebuffer does not exist yet; they
    // are attached by hand once it is bound.
    screenColorTexture = createRenderTexture(colorImage, width, height, GL_NONE, "ambient occlusion scene colour");
    viewPositionTexture =
        createRenderTexture(positionImage, width, height, GL_NONE, "ambient occlusion view positions");
    screenDepthBuffer = createRenderbuffer(GL_DEPTH_COMPONENT, width, height, GL_NONE, "ambient occlusion scene depth");

    screenDataFramebuffer = createBoundFramebuffer("ambient occlusion scene");
    // The attachment order is part of the contract with the scene shader: its first output is the
    // colour, its second the view position. scenePass turns on both draw buffers.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenColorTexture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, viewPositionTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, screenDepthBuffer);
    reportIncompleteFramebuffer("ERROR in SSAOEffect: ScreenData Framebuffer not complete");

    ssaoResultTexture = createRenderTexture(occlusionImage, width, height, GL_NONE, "ambient occlusion");
    ssaoFramebuffer = createBoundFramebuffer("ambient occlusion");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ssaoResultTexture, 0);
    reportIncompleteFramebuffer("ERROR in SSAOEffect: SSAO Framebuffer not complete");

    // The order is the reverse of the images above: this texture attaches itself when made, so its
    // framebuffer must already be bound.
    ssaoBlurFramebuffer = createBoundFramebuffer("ambient occlusion blur");
    ssaoBlurTexture =
        createRenderTexture(occlusionImage, width, height, GL_COLOR_ATTACHMENT0, "ambient occlusion blur");
    glDrawBuffer(GL_COLOR_ATTACHMENT0);

    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws over the whole viewport with the program in use. The depth test is off so that no stored
// depth can reject the quad, and it is on afterwards whatever it was before.
void SSAOEffect::drawQuad()
{
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(quadVertexArray);
    checkBeforeDraw();
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}

void SSAOEffect::computeSSAO(const glm::mat4& projection)
{
    glUseProgram(ssaoShader->programHandle);
    ssaoShader->setMat4("projMat", projection);
    ssaoShader->setInt("random_vector_array_size", static_cast<GLint>(kernelSize));
    ssaoShader->setInt("viewPosTexture", TextureUnit::singleImage);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    // Written by the scene pass, which therefore has to run earlier in the same frame.
    glBindTexture(GL_TEXTURE_2D, viewPositionTexture);

    const OffscreenPass pass = occlusionPass();
    beginOffscreenPass(pass);
    drawQuad();
    endOffscreenPass(pass);
}

// Blurs horizontally from the result into the blur image, then vertically from there back into the
// result. Two images are needed because reading a texture while drawing into it is undefined. The
// positions stay on a unit of their own through both steps, so only the source changes.
void SSAOEffect::blurSSAO()
{
    glUseProgram(ssaoBlurShader->programHandle);
    ssaoBlurShader->setInt("viewPosTexture", TextureUnit::occlusionBlurPositions);
    glActiveTexture(textureUnitEnum(TextureUnit::occlusionBlurPositions));
    glBindTexture(GL_TEXTURE_2D, viewPositionTexture);

    const OffscreenPass pass = blurPass();
    beginOffscreenPass(pass);
    blurFrom(ssaoResultTexture, true);
    bindSecondTarget(pass);
    blurFrom(ssaoBlurTexture, false);
    endOffscreenPass(pass);
}

// One direction of the blur, into the framebuffer bound by the caller. It sets uniforms, so
// blurSSAO puts the blur program in use first.
void SSAOEffect::blurFrom(GLuint source, bool horizontally)
{
    ssaoBlurShader->setInt("ssaoTexture", TextureUnit::occlusionBlurSource);
    glActiveTexture(textureUnitEnum(TextureUnit::occlusionBlurSource));
    glBindTexture(GL_TEXTURE_2D, source);
    ssaoBlurShader->setInt("filterHorizontally", horizontally ? 1 : 0);
    drawQuad();
}

// The images follow the window, so no pass sets a viewport of its own.
OffscreenPass SSAOEffect::scenePass() const
{
    // An empty pixel's position has a z of at least 0 (the sun's blue), which the occlusion
    // shader reads as empty.
    OffscreenPass pass = sceneViewPass("ambient occlusion scene", screenDataFramebuffer, imageWidth, imageHeight);
    // Whoever starts the pass must already have the viewport at the image size.
    pass.viewport = PassViewport::none;
    pass.drawBuffers = 2;
    return pass;
}

OffscreenPass SSAOEffect::occlusionPass() const
{
    OffscreenPass pass = offscreenPassInto("ambient occlusion", ssaoFramebuffer, imageWidth, imageHeight);
    pass.viewport = PassViewport::none;
    pass.clear = PassClear::current;
    return pass;
}

OffscreenPass SSAOEffect::blurPass() const
{
    OffscreenPass pass = offscreenPassInto("ambient occlusion blur", ssaoBlurFramebuffer, imageWidth, imageHeight);
    // The second target is the framebuffer that holds ssaoResultTexture, which brings the finished
    // blur back to where the unblurred occlusion was.
    pass.secondFramebuffer = ssaoFramebuffer;
    pass.viewport = PassViewport::none;
    return pass;
}

void renderSSAOPass()
{
    const OffscreenPass scene = ssaoEffect->scenePass();
    beginOffscreenPass(scene);

    // Positions only: no shadow, occlusion or variance lookup.
    useSceneShader(SceneShaderModes{});
    // Clips nothing, rather than keep whatever plane the frame before left (the main pass's
    // water clip while the camera is above the water).
    sceneShader->setVec4("clippingPlane", glm::vec4(0.0f));
    drawSceneGeometry(cameraViewProjection());
    endOffscreenPass(scene);

    // Reads the positions drawn just above, so it can start only after the scene pass has ended.
    ssaoEffect->computeSSAO(camera->getProjectionMatrix());
    if (ssaoBlurEnabled)
        ssaoEffect->blurSSAO();

    // The occlusion and blur steps put their own programs in use, so the scene shader is made
    // current again for the drawing that follows.
    currentShader = sceneShader;
    glUseProgram(sceneShader->programHandle);
}
