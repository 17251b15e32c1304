#pragma once

#include "core/OffscreenPass.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

class Shader;

// The sun's place on screen for a view-projection, (0, 0) at the lower left and (1, 1) at the
// upper right, unclamped. A sun behind the camera gives exactly (0, 0).
glm::vec2 sunScreenPosition(const glm::vec3& sunPosition, const glm::mat4& viewProjection);

// Renders the occlusion image: scene geometry black, the sun sphere white, the rest in the
// sun's colour. Leaves the one-colour program current and in use, the texture units as it
// finds them, framebuffer 0 bound and the viewport at the window size.
void renderLightbeamOcclusion();

// Whether this frame's composite draws anything: beams cast by the sun, or the light-beam debug
// view. The occlusion image is not needed otherwise.
bool beamsShowThisFrame();

// Blurs the occlusion image into the reduced beam image, then adds that to the default
// framebuffer, or, with the light-beam debug view on, replaces the frame with it. Leaves
// framebuffer 0 bound with the window viewport, the upsampling program in use and the beam
// image on unit 0.
void composeLightbeams();

// Light beams from the sun past the silhouettes of the scene: a radial blur of the occlusion
// image toward the sun's position on screen, computed at a reduced size and spread over the
// window by a filtered read.
class LightbeamsEffect {
public:
    // width and height: the framebuffer size, that of the occlusion image; beamScale: the beam
    // image's size as a fraction of it. The images keep their sizes after a resize.
    LightbeamsEffect(int width, int height, float beamScale);
    ~LightbeamsEffect();
    LightbeamsEffect(const LightbeamsEffect&) = delete;
    LightbeamsEffect& operator=(const LightbeamsEffect&) = delete;

    // How strongly the sun, at this place on screen and in this daylight (0 by night, 1 at noon),
    // casts beams into the view: 1 while it is on screen in a good daylight, falling smoothly to
    // 0 at a margin around the screen and toward night, 0 behind the camera.
    float beamFade(const glm::vec2& sunOnScreen, float daylight) const;
    // Whether the beams add anything at all.
    bool castsBeams(const glm::vec2& sunOnScreen, float daylight) const;

    // Puts the beam program in use with the occlusion image on unit 0 and every uniform set (the
    // blur's parameters from the beam tunables), binds framebuffer 0 with the window viewport;
    // returns the program.
    Shader* prepareDraw(const glm::vec3& sunPosition, const glm::mat4& viewProjection);

    // The occlusion pass: the depth test on, the occlusion image bound with its viewport and
    // cleared to the sun's colour.
    OffscreenPass occlusionPass() const;
    // The blur into the reduced beam image: bound with its viewport, not cleared (the quad
    // writes every texel).
    OffscreenPass beamPass() const;

    // Reallocates the beam image when it was made at another scale. False when the driver refused
    // the memory: the old image stays and a line on standard error says so. After a reallocation
    // framebuffer 0 is bound with the window viewport and unit 0 is active.
    bool followBeamScale(float scale);
    // Below a render scale of 1, the occlusion image is that fraction of its start-up size, and
    // the beam image keeps its share of it; at 1 both are back at their start-up sizes. False,
    // as above, when the driver refused the memory.
    bool followRenderScale(float scale);

    int startUpWidth = 0;
    int startUpHeight = 0;
    int occlusionWidth = 0;
    int occlusionHeight = 0;
    // The reduced beam image: its size never follows a resize either.
    float beamScale = 0.0f;
    int beamWidth = 0;
    int beamHeight = 0;
    GLuint occlusionFramebuffer = 0;
    GLuint occlusionTexture = 0;
    GLuint occlusionDepthBuffer = 0;
    GLuint beamFramebuffer = 0;
    GLuint beamTexture = 0;
    Shader* lightbeamsShader = nullptr;
    Shader* upsampleShader = nullptr;

private:
    bool remakeBeamImage(float scale);
};
