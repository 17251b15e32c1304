#pragma once

#include "core/OffscreenPass.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <vector>

class Shader;

// The sample vectors of the occlusion estimate: count vectors drawn from rand() (three values
// each, mapped to [-1, 1]), the i-th scaled by 0.5 * (i / count)^2 + 0.5, so the samples
// gather near the centre.
std::vector<glm::vec3> ssaoSampleKernel(unsigned int count);

// Screen-space ambient occlusion at window resolution: the scene's view-space positions are
// drawn into an image, each pixel is compared with points sampled around it, and the share
// not hemmed in by nearby geometry (1 = open) lands in ssaoResultTexture, which the scene
// shader reads on TextureUnit::ambientOcclusion.
class SSAOEffect {
public:
    SSAOEffect(int width, int height);
    ~SSAOEffect();
    SSAOEffect(const SSAOEffect&) = delete;
    SSAOEffect& operator=(const SSAOEffect&) = delete;

    // Recreates every image at the new framebuffer size.
    void resize(int width, int height);
    // Occlusion from viewPositionTexture into ssaoResultTexture. Ends with framebuffer 0, as does
    // the blur; neither sets a viewport: the images have the window's size.
    void computeSSAO(const glm::mat4& projection);
    // Smooths the sampling noise of ssaoResultTexture without blurring across depth edges.
    void blurSSAO();

    // The pre-pass: the depth test on, screenDataFramebuffer with both its colour images drawn
    // into, cleared to the sun's colour.
    OffscreenPass scenePass() const;
    // The occlusion image, cleared to the clear colour the pre-pass set.
    OffscreenPass occlusionPass() const;
    // The blur: into ssaoBlurFramebuffer, then back into ssaoFramebuffer; no clear.
    OffscreenPass blurPass() const;

    // The size every image was last made at.
    int imageWidth = 0;
    int imageHeight = 0;
    GLuint screenDataFramebuffer = 0;
    GLuint screenColorTexture = 0;
    GLuint viewPositionTexture = 0;
    GLuint screenDepthBuffer = 0;
    GLuint ssaoFramebuffer = 0;
    GLuint ssaoResultTexture = 0;
    GLuint ssaoBlurFramebuffer = 0;
    GLuint ssaoBlurTexture = 0;
    GLuint quadVertexArray = 0;
    GLuint quadVertexBuffer = 0;
    Shader* ssaoShader = nullptr;
    Shader* ssaoBlurShader = nullptr;
    unsigned int kernelSize = 32;
    GLuint kernelBuffer = 0;

private:
    // The program's block of sample vectors reads kernelBuffer through its binding point.
    void bindKernel();
    void deleteImages();
    void drawQuad();
    // One axis of the blur from the source image into the target bound.
    void blurFrom(GLuint source, bool horizontally);
};

// The per-frame occlusion: the scene's positions from the camera, the occlusion image and,
// when ssaoBlurEnabled, its blur. Leaves sceneShader current and in use.
void renderSSAOPass();
