/*
 * Draws light beams from the sun in two steps that share the global lightbeamsEffect.
 * renderLightbeamOcclusion first draws the silhouettes and the sun into the occlusion image;
 * composeLightbeams then blurs that image into the smaller beam image and blends the result over
 * the window. beamFade links the two decisions about strength: above 0 it lets the composite run,
 * and its value goes to the blur shader. When a scale changes, the new image is made before the
 * old one is deleted, so a refused allocation leaves a working image in place.
 */
#include "effects/LightbeamsEffect.h"

#include "core/ApplicationState.h"
#include "core/Bindings.h"
#include "core/FramePass.h"
#include "core/OffscreenPass.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "core/ScreenQuad.h"
#include "core/Tunables.h"
#include "effects/FramebufferAttachments.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "scene/SkyLight.h"

#include <algorithm>
#include <cmath>

glm::vec2 sunScreenPosition(const glm::vec3& sunPosition, const glm::mat4& viewProjection)
{
    const glm::vec4 clip = viewProjection * glm::vec4(sunPosition, 1.0f);
    // Under a perspective projection, a clip z of at least 0 goes with a positive w, so the
    // division below neither meets a zero nor mirrors a sun behind the camera into view.
    if (clip.z < 0.0f)
        return glm::vec2(0.0f);
    // From clip space to -1..1 by the division, then to 0..1: clip x 2, y -1 and w 4 give 0.5 and
    // -0.25, so the sun lies at (0.75, 0.375).
    return (glm::vec2(clip) / clip.w + 1.0f) * 0.5f;
}

namespace {

// As the sun leaves the view the beams fade out, and they are gone once it lies this far
// beyond the screen's edge (in screen widths and heights): further off it casts no rays into
// the view.
constexpr float offScreenMargin = 0.5f;

// The beams come with the sun's light: none below this daylight, in full above the next.
constexpr float beamlessDaylight = 0.05f;
constexpr float fullBeamDaylight = 0.4f;

float daylightNow()
{
    return skyLightOf(sun->color).daylight;
}

// The beams are smooth and low in detail: the blur runs on an image smaller than the occlusion
// image by the beam scale in each direction (rounded up, at least one texel), and a filtered
// read spreads it over the window.
int reducedSize(int size, float scale)
{
    // A side of 1081 at scale 0.25 is 270.25 and becomes 271. The floor of 1 matters because a
    // framebuffer with an image of no size is incomplete.
    return std::max(1, static_cast<int>(std::ceil(static_cast<float>(size) * scale)));
}

// Half floats keep the dark ends of the beams free of banding; the edge clamp keeps the
// filtered read at the window's border from blending in the opposite side. Leaves the new
// framebuffer bound.
void makeBeamImage(int width, int height, GLuint& framebuffer, GLuint& texture)
{
    const RenderTextureFormat beamImage = {GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR, GL_CLAMP_TO_EDGE};
    framebuffer = createBoundFramebuffer("light beams");
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The texture attaches itself to whichever framebuffer is bound, so the framebuffer has to be
    // made first.
    texture = createRenderTexture(beamImage, width, height, GL_COLOR_ATTACHMENT0, "light beams");
}

// Also used on half-made images: GL ignores the name 0, so whatever was not created is skipped.
// The framebuffer goes before its texture, because an attached texture's storage lives on until
// the framebuffer lets go of it.
void deleteBeamImage(GLuint framebuffer, GLuint texture)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

// Ends with framebuffer 0 bound and the viewport at the image's size, not the window's, so a
// caller that passes another size has to restore the window viewport afterwards. The depth buffer
// is what lets scene geometry hide the sun.
void makeOcclusionImage(int width, int height, GLuint& framebuffer, GLuint& texture, GLuint& depthBuffer)
{
    framebuffer = createBoundFramebuffer("beam occlusion");
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    texture = createColorTextureAttachment(width, height, "beam occlusion");
    depthBuffer = createRenderbuffer(GL_DEPTH_COMPONENT, width, height, GL_DEPTH_ATTACHMENT, "beam occlusion depth");
    finishFramebuffer("ERROR in LightbeamsEffect: Occlusion Framebuffer not complete", width, height);
}

void deleteOcclusionImage(GLuint framebuffer, GLuint texture, GLuint depthBuffer)
{
    deleteBeamImage(framebuffer, texture);
    glDeleteRenderbuffers(1, &depthBuffer);
}

} // namespace

LightbeamsEffect::LightbeamsEffect(int width, int height, float beamScale)
    : startUpWidth(width),
      startUpHeight(height),
      occlusionWidth(width),
      occlusionHeight(height),
      beamScale(beamScale),
      beamWidth(reducedSize(width, beamScale)),
      beamHeight(reducedSize(height, beamScale))
{
    makeOcclusionImage(width, height, occlusionFramebuffer, occlusionTexture, occlusionDepthBuffer);
    makeBeamImage(beamWidth, beamHeight, beamFramebuffer, beamTexture);
    // makeBeamImage leaves its own framebuffer bound, so the binding is put back here.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);

    lightbeamsShader = new Shader("shaders/lightbeams.vert", "shaders/lightbeams.frag");
    upsampleShader = new Shader("shaders/lightbeams.vert", "shaders/lightbeams_upsample.frag");
}

LightbeamsEffect::~LightbeamsEffect()
{
    deleteOcclusionImage(occlusionFramebuffer, occlusionTexture, occlusionDepthBuffer);
    deleteBeamImage(beamFramebuffer, beamTexture);
    delete lightbeamsShader;
    delete upsampleShader;
}

bool LightbeamsEffect::followRenderScale(float scale)
{
    // Scaled from the start-up size rather than the current one, so repeated changes do not pile
    // up rounding: 1920 at 0.5 gives 960, and a return to 1 gives exactly 1920. Scales above 1
    // count as 1.
    const int width = scale < 1.0f ? reducedSize(startUpWidth, scale) : startUpWidth;
    const int height = scale < 1.0f ? reducedSize(startUpHeight, scale) : startUpHeight;
    if (width == occlusionWidth && height == occlusionHeight)
        return true;
    // Creating a texture binds it on the active unit; choosing the unit here keeps the bindings of
    // the other units intact.
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLuint depthBuffer = 0;
    // The new objects go into locals, so the members still name a complete image if the driver
    // refuses. Old and new exist side by side for a moment, and memory has to hold both.
    const GLenum error = allocationError([&] { makeOcclusionImage(width, height, framebuffer, texture, depthBuffer); });
    if (error != GL_NO_ERROR) {
        deleteOcclusionImage(framebuffer, texture, depthBuffer);
        reportRefusedImage("beam occlusion image", width, height, error, occlusionWidth, occlusionHeight);
        bindWindowFramebuffer();
        return false;
    }
    // From here on the occlusion image has its new size. A false result can still come from the
    // beam image remade below, which then keeps its old size.
    deleteOcclusionImage(occlusionFramebuffer, occlusionTexture, occlusionDepthBuffer);
    occlusionFramebuffer = framebuffer;
    occlusionTexture = texture;
    occlusionDepthBuffer = depthBuffer;
    occlusionWidth = width;
    occlusionHeight = height;
    // The beam image keeps its share of the occlusion image.
    return remakeBeamImage(beamScale);
}

bool LightbeamsEffect::followBeamScale(float scale)
{
    // An exact comparison works because beamScale holds the very value last accepted. A refused
    // scale is not stored, so asking for it again tries the allocation again.
    if (scale == beamScale)
        return true;
    return remakeBeamImage(scale);
}

// Makes a beam image for the current occlusion size and swaps it in only if the driver raised no
// error. An occlusion image of 960 by 540 at scale 0.25 gives 240 by 135. The size and scale
// members change together with the texture, so they describe the image in use after a refusal as
// well.
bool LightbeamsEffect::remakeBeamImage(float scale)
{
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    const int width = reducedSize(occlusionWidth, scale);
    const int height = reducedSize(occlusionHeight, scale);
    GLuint framebuffer = 0;
    GLuint texture = 0;
    const GLenum error = allocationError([&] { makeBeamImage(width, height, framebuffer, texture); });
    if (error == GL_NO_ERROR) {
        deleteBeamImage(beamFramebuffer, beamTexture);
        beamFramebuffer = framebuffer;
        beamTexture = texture;
        beamWidth = width;
        beamHeight = height;
        beamScale = scale;
    } else {
        deleteBeamImage(framebuffer, texture);
        reportRefusedImage("light-beam image", width, height, error, beamWidth, beamHeight);
    }
    // Needed on both paths, since making or deleting an image changes the framebuffer binding and
    // followRenderScale may arrive with the viewport at the occlusion size.
    bindWindowFramebuffer();
    return error == GL_NO_ERROR;
}

OffscreenPass LightbeamsEffect::occlusionPass() const
{
    return sceneViewPass("beam occlusion", occlusionFramebuffer, occlusionWidth, occlusionHeight);
}

OffscreenPass LightbeamsEffect::beamPass() const
{
    return offscreenPassInto("light beams", beamFramebuffer, beamWidth, beamHeight);
}

float LightbeamsEffect::beamFade(const glm::vec2& sunOnScreen, float daylight) const
{
    // Comparing floats exactly is right here: sunScreenPosition returns this literal value as its
    // mark for a sun behind the camera.
    const bool behindCamera = sunOnScreen == glm::vec2(0.0f);
    if (behindCamera || tunables.beams.samples <= 0)
        return 0.0f;
    // How far the sun lies outside the 0..1 square on each axis, 0 on an axis where it is inside.
    // A sun at (1.25, 0.5) gives (0.25, 0), a distance of 0.25, which is half the margin, so
    // inView is 0.5.
    const glm::vec2 beyondEdge = glm::max(glm::max(-sunOnScreen, sunOnScreen - 1.0f), glm::vec2(0.0f));
    const float inView = 1.0f - glm::smoothstep(0.0f, offScreenMargin, glm::length(beyondEdge));
    // Both fades multiply: daylight 0.225, midway between the two limits, gives 0.5, and with an
    // inView of 0.5 the beams have a quarter of their strength.
    return inView * glm::smoothstep(beamlessDaylight, fullBeamDaylight, daylight);
}

bool LightbeamsEffect::castsBeams(const glm::vec2& sunOnScreen, float daylight) const
{
    return beamFade(sunOnScreen, daylight) > 0.0f;
}

bool beamsShowThisFrame()
{
    if (debugLightbeams)
        return true;
    // The same product as in composeLightbeams, so this test and the fade sent to the shader agree
    // on where the sun is.
    const glm::mat4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    return lightbeamsEffect->castsBeams(sunScreenPosition(sun->worldPosition(), viewProjection), daylightNow());
}

Shader* LightbeamsEffect::prepareDraw(const glm::vec3& sunPosition, const glm::mat4& viewProjection)
{
    glUseProgram(lightbeamsShader->programHandle);
    lightbeamsShader->setInt("occludedSkyTexture", TextureUnit::singleImage);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, occlusionTexture);
    // The window is not the blur's target: composeLightbeams begins the beam pass after this call.
    bindWindowFramebuffer();

    const glm::vec2 sunOnScreen = sunScreenPosition(sunPosition, viewProjection);
    lightbeamsShader->setVec2("sunPosScreenSpace", sunOnScreen);
    lightbeamsShader->setFloat("beamFade", beamFade(sunOnScreen, daylightNow()));
    // The (0, 0) of a sun behind the camera passes this test as well; the beamFade of 0 set above
    // marks that case.
    const bool insideWindow = glm::all(glm::greaterThanEqual(sunOnScreen, glm::vec2(0.0f))) &&
                              glm::all(glm::lessThanEqual(sunOnScreen, glm::vec2(1.0f)));
    lightbeamsShader->setInt("sunOnScreen", insideWindow ? 1 : 0);
    // A window of 1920 by 1080 gives about 1.78. A window without height gets 1 instead of a
    // division by zero.
    const float windowAspect =
        windowHeight > 0 ? static_cast<float>(windowWidth) / static_cast<float>(windowHeight) : 1.0f;
    lightbeamsShader->setFloat("windowAspect", windowAspect);
    const BeamTunables& beams = tunables.beams;
    lightbeamsShader->setFloat("sampleDensityBias", beams.density);
    lightbeamsShader->setFloat("sampleWeight", beams.weight);
    lightbeamsShader->setFloat("decayFactor", beams.decay);
    lightbeamsShader->setFloat("exposure", beams.exposure);
    lightbeamsShader->setInt("numSamples", beams.samples);
    return lightbeamsShader;
}

void renderLightbeamOcclusion()
{
    currentShader = flatColorShader;
    glUseProgram(flatColorShader->programHandle);
    const OffscreenPass pass = lightbeamsEffect->occlusionPass();
    beginOffscreenPass(pass);

    const glm::mat4 volume = cameraViewProjection();
    flatColorShader->setVec3("color", glm::vec3(0.0f));
    drawSceneGeometry(volume);
    // The depth left by the scene cuts the sphere down to the part the camera can see; where
    // geometry covers it the image stays black.
    flatColorShader->setVec3("color", glm::vec3(1.0f));
    drawModel(*sun, volume);
    endOffscreenPass(pass);
}

void composeLightbeams()
{
    // Without beams the composite adds nothing; only the debug view, which replaces the frame,
    // still has to draw.
    if (!beamsShowThisFrame())
        return;
    const glm::mat4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();

    // The blur replaces the reduced image's texels.
    glDisable(GL_BLEND);
    // Has to come before the beam pass begins, because it binds framebuffer 0 and would otherwise
    // send the blur to the window.
    lightbeamsEffect->prepareDraw(sun->worldPosition(), viewProjection);
    const OffscreenPass beams = lightbeamsEffect->beamPass();
    beginOffscreenPass(beams);
    drawScreenQuad();
    endOffscreenPass(beams);

    glUseProgram(lightbeamsEffect->upsampleShader->programHandle);
    lightbeamsEffect->upsampleShader->setInt("beamTexture", TextureUnit::singleImage);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    // Takes the occlusion image's place on the same unit. This is possible only now that the blur
    // has finished writing the beam image, as a texture must not be read while it is the render
    // target.
    glBindTexture(GL_TEXTURE_2D, lightbeamsEffect->beamTexture);
    glEnable(GL_BLEND);
    // The debug factors write the beam image over the frame unchanged. The others add the beam
    // times one minus the frame: a beam of 0.5 on a frame value of 0.75 gives 0.875, where a plain
    // sum would pass 1.
    if (debugLightbeams)
        glBlendFunc(GL_ONE, GL_ZERO);
    else
        // Screen blend: the beams add light in proportion to what the frame still lacks of
        // white, so nothing already bright clips to white.
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
    drawScreenQuad();
    glDisable(GL_BLEND);
}
