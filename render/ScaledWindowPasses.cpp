/*
 * Lets the window passes draw at a fraction of the window's size and brings the result up to full
 * size afterwards. At the start of a frame followRenderScale compares the wanted size with the
 * images held, replaces them if needed and publishes the target for the passes; endWindowPasses
 * takes that target back, resolves the samples and draws the image over the window. The images and
 * the scale in effect are kept between frames, so a refused allocation leaves the former ones in
 * use. Images that were given up are deleted at once.
 */
#include "render/ScaledWindowPasses.h"

#include "core/ApplicationState.h"
#include "core/Bindings.h"
#include "core/GlLabel.h"
#include "core/OffscreenPass.h"
#include "core/SceneObjects.h"
#include "core/ScreenQuad.h"
#include "effects/FramebufferAttachments.h"
#include "effects/LightbeamsEffect.h"
#include "effects/SSAOEffect.h"
#include "resources/Shader.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The multisampled image the window passes draw into (its colour and depth renderbuffers), and
// the plain texture it resolves into; a size of 0 while the window passes draw into the window.
struct ScaledImages {
    // Also the key for reallocation: followRenderScale makes new images only when the wanted size
    // differs from this.
    glm::ivec2 size{0};
    GLuint drawFramebuffer = 0;
    GLuint renderbuffers[2] = {}; // colour, depth
    GLuint resolveFramebuffer = 0;
    GLuint resolvedTexture = 0;
};

ScaledImages images;
// The last scale that both the images here and the beams' images managed to follow.
float scaleInEffect = 1.0f;

// Works on a set that is empty or only partly made, since GL ignores the name 0 when deleting.
// Framebuffer 0 is left bound, so a caller that wants another target must bind it again.
void deleteImages(ScaledImages& doomed)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &doomed.drawFramebuffer);
    glDeleteFramebuffers(1, &doomed.resolveFramebuffer);
    glDeleteRenderbuffers(2, doomed.renderbuffers);
    glDeleteTextures(1, &doomed.resolvedTexture);
    // Clears the names and the size, so deleting the same set twice does no harm.
    doomed = ScaledImages();
}

// Attaches to whatever framebuffer is bound, so the caller binds its own first. The caller also
// owns the renderbuffer returned.
GLuint multisampledBuffer(GLenum format, int samples, int width, int height, GLenum attachment, const char* label)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    labelGlObject(GL_RENDERBUFFER, renderbuffer, label);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
    return renderbuffer;
}

// sRGB colour as the window's, so the passes' writes are encoded alike and the draw-up decodes
// them again; the window's sample count, so edges are smoothed as in the window.
ScaledImages makeImages(int width, int height)
{
    // Asked of framebuffer 0, the window itself. A window without multisampling gives 0, which
    // makes ordinary single-sample storage.
    GLint samples = 0;
    glGetNamedFramebufferParameteriv(0, GL_SAMPLES, &samples);
    ScaledImages made;
    made.size = glm::ivec2(width, height);
    made.drawFramebuffer = createBoundFramebuffer("scaled window passes");
    made.renderbuffers[0] =
        multisampledBuffer(GL_SRGB8_ALPHA8, samples, width, height, GL_COLOR_ATTACHMENT0, "scaled window colour");
    made.renderbuffers[1] = multisampledBuffer(GL_DEPTH24_STENCIL8, samples, width, height, GL_DEPTH_STENCIL_ATTACHMENT,
                                               "scaled window depth");
    reportIncompleteFramebuffer("ERROR: the scaled window passes' framebuffer is not complete");
    // Linear filtering smooths the image as it is enlarged, and clamping keeps the opposite edge
    // from bleeding in at the border. No depth is attached, as only colour is resolved.
    const RenderTextureFormat resolved = {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR, GL_CLAMP_TO_EDGE};
    made.resolveFramebuffer = createBoundFramebuffer("scaled window resolved");
    made.resolvedTexture = createRenderTexture(resolved, width, height, GL_COLOR_ATTACHMENT0, "scaled window resolved");
    reportIncompleteFramebuffer("ERROR: the scaled window passes' resolve framebuffer is not complete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return made;
}

// Rounds to the nearest pixel, halves upwards: 1365 at 0.5 is 682.5 and becomes 683. The lower
// bound of 1 keeps a tiny window from asking for an empty image.
int scaledSize(int size, float scale)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
}

} // namespace

float followRenderScale(float renderScale)
{
    // A window without area, as when minimised, counts as unscaled. The wanted size is then 0 by 0
    // and any images held are freed.
    const bool scaled = renderScale < 1.0f && windowWidth > 0 && windowHeight > 0;
    const int width = scaled ? scaledSize(windowWidth, renderScale) : 0;
    const int height = scaled ? scaledSize(windowHeight, renderScale) : 0;
    // Sizes are compared, not scales: 100 pixels at 0.5 and at 0.504 both give 50, so the images
    // stay.
    if (glm::ivec2(width, height) != images.size) {
        ScaledImages made;
        // The new set is made while the old one still exists, so a refusal costs nothing already
        // held. Unscaled, nothing is made and the empty set replaces the old one.
        const GLenum error = scaled ? allocationError([&] { made = makeImages(width, height); }) : GL_NO_ERROR;
        if (error == GL_NO_ERROR) {
            deleteImages(images);
            images = made;
        } else {
            // The old images stay, and their size is the one reported as kept. As it still differs
            // from the wanted size, the next call tries again.
            reportRefusedImage("scaled window image", width, height, error, images.size.x, images.size.y);
            deleteImages(made);
        }
    }
    // Asked on every call, even when the images here kept their size or were refused. Without the
    // effect there is nothing to follow.
    const bool beamsFollowed = !lightbeamsEffect || lightbeamsEffect->followRenderScale(renderScale);
    const bool imagesFollowed = images.size == glm::ivec2(width, height);
    if (imagesFollowed && beamsFollowed)
        scaleInEffect = renderScale;

    // Taken from the images really held, not from the scale asked for, so after a refusal the
    // passes still get a target that exists.
    windowPassTarget = WindowPassTarget{images.drawFramebuffer, images.size.x, images.size.y};
    // The main pass reads the occlusion texel under each of its pixels, and the occlusion
    // passes draw at the window passes' viewport.
    const int occlusionWidth = images.drawFramebuffer ? images.size.x : windowWidth;
    const int occlusionHeight = images.drawFramebuffer ? images.size.y : windowHeight;
    // Resized only on a change. With a 1920 by 1080 window at 0.5, the occlusion images become 960
    // by 540.
    if (ssaoEffect && (ssaoEffect->imageWidth != occlusionWidth || ssaoEffect->imageHeight != occlusionHeight))
        ssaoEffect->resize(occlusionWidth, occlusionHeight);
    // Making and deleting images leaves framebuffer 0 bound, so the scaled target is bound here,
    // after windowPassTarget names it.
    if (images.drawFramebuffer)
        bindWindowFramebuffer();
    return scaleInEffect;
}

void endWindowPasses()
{
    // Must come before bindWindowFramebuffer below, which would otherwise bind the scaled image
    // again instead of the window.
    windowPassTarget = WindowPassTarget();
    if (images.drawFramebuffer == 0)
        return;
    const glm::ivec2 size = images.size;
    // A multisampled image can only be resolved between rectangles of equal size, so enlarging it
    // is left to the quad.
    glBlitNamedFramebuffer(images.drawFramebuffer, images.resolveFramebuffer, 0, 0, size.x, size.y, 0, 0, size.x,
                           size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bindWindowFramebuffer();
    // Remembered because the quad must replace every window pixel: blending would mix it with what
    // is there, and the depth test could reject it.
    const GLboolean blending = glIsEnabled(GL_BLEND);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // The beams' draw-up program: the image read through its filter over the whole window.
    Shader* drawUp = lightbeamsEffect->upsampleShader;
    glUseProgram(drawUp->programHandle);
    // The sampler is named after the beams, but here it reads the resolved window image.
    drawUp->setInt("beamTexture", TextureUnit::singleImage);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, images.resolvedTexture);
    drawScreenQuad();
    // Both were switched off above, so only those that were on need switching back. The program,
    // the active unit and its texture stay as set here.
    if (blending)
        glEnable(GL_BLEND);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
}

// May be called with no images held. The scale goes back to 1 to match the empty set.
void releaseScaledWindowPasses()
{
    deleteImages(images);
    scaleInEffect = 1.0f;
}
