#pragma once

#include "core/OffscreenPass.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <string>

class Shader;
class Texture;

// Renders the water's reflection image (the world mirrored at the water plane, what lies above
// the water) and refraction image (what lies below it) from the main camera. Leaves the
// texture units as it finds them, framebuffer 0 bound and the viewport at the window size.
void renderWaterTextures();

// The volume the reflection renders: the camera's view-projection seen in the mirror at the
// water plane of height waterHeight.
glm::mat4 mirroredCameraViewProjection(float waterHeight);

// Reflection and refraction images of the water surface and the program that mixes them,
// distorted by a scrolling DuDv map.
class WaterEffect {
public:
    // width and height: the framebuffer size the images are scaled from; they keep their sizes
    // after a resize. The waves' amplitude and speed are the water's tunables.
    WaterEffect(int width, int height, float reflectionScale, float refractionScale, const std::string& dudvPath);
    ~WaterEffect();
    WaterEffect(const WaterEffect&) = delete;
    WaterEffect& operator=(const WaterEffect&) = delete;

    // Puts the water program in use with the reflection, refraction and DuDv textures on units
    // 0, 1 and 2 and the refraction's depth on unit 3, binds framebuffer 0 with the window
    // viewport; returns the program.
    Shader* prepareDraw();

    // The reflection and the refraction pass: the depth test on, the image bound with its
    // viewport and cleared to the sun's colour.
    OffscreenPass reflectionPass() const;
    OffscreenPass refractionPass() const;

    // Reallocates the image when it was made at another scale. False when the driver refused the
    // memory: the old image stays and a line on standard error says so. After a reallocation
    // framebuffer 0 is bound with the window viewport and unit 0 is active.
    bool followReflectionScale(float scale);
    bool followRefractionScale(float scale);

    int scaledFromWidth = 0; // the framebuffer size at construction
    int scaledFromHeight = 0;
    float reflectionScale = 0.0f;
    float refractionScale = 0.0f;
    int reflectionWidth = 0;
    int reflectionHeight = 0;
    int refractionWidth = 0;
    int refractionHeight = 0;
    GLuint reflectionFramebuffer = 0;
    GLuint reflectionColorTexture = 0;
    GLuint reflectionDepthBuffer = 0;
    GLuint refractionFramebuffer = 0;
    GLuint refractionColorTexture = 0;
    GLuint refractionDepthTexture = 0;
    Shader* waterShader = nullptr;
    Texture* dudvTexture = nullptr;
    float wavePhase = 0.0f; // in [0, 1), advanced by the scene update
};
