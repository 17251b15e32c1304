#pragma once

#include "core/OffscreenPass.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

class Shader;

// The sun's shadow map: the scene drawn from the sun into a square RGBA32F image (2048 x 2048
// unless the image quality asks for another size) holding the depth and its square, read by the scene shader on
// TextureUnit::shadowMap. In variance mode the image is blurred in place (through shadowBlurTexture) before the scene
// reads it.
extern Shader* shadowDepthShader;
extern Shader* shadowBlurShader;
extern Shader* shadowDebugShader;
extern GLuint shadowFramebuffer;
extern GLuint shadowTexture;
// Keeps the surface nearest to the sun in each texel while the casters are drawn.
extern GLuint shadowDepthRenderbuffer;
extern GLuint shadowBlurFramebuffer;
extern GLuint shadowBlurTexture;

// The side of shadowTexture and shadowBlurTexture as allocated.
extern GLsizei shadowMapSize;

// The sun's orthographic view of the 200 x 200 unit box around the world origin, from 0.5 to
// 500 units in front of the sun.
glm::mat4 lightViewProjection(const glm::vec3& sunPosition);

// Builds the three programs and both framebuffers with their images, of the size the image
// quality asks for.
void initShadowMapping();
// Deletes what initShadowMapping built and sets every handle back to null or 0.
void releaseShadowMapping();

// Reallocates both images and the depth buffer at size x size when they have another size.
// False when the driver refused the memory: the old images stay and a line on standard error
// says so. After a reallocation framebuffer 0 is bound with the window viewport and unit 0 is
// active.
bool followShadowMapSize(GLsizei size);

// The shadow pass: the viewport over the map, then shadowFramebuffer, cleared to "nothing in the
// way" with the frame's clear colour put back after.
OffscreenPass shadowMapPass();
// The variance blur: the viewport over the map, the program, then shadowBlurFramebuffer and
// after it shadowFramebuffer, with the depth test off.
OffscreenPass shadowBlurPass();

// Draws the scene from the sun into shadowTexture and stores the light's view-projection of
// this frame in lightVPMatrix. Ends with framebuffer 0 and the window viewport.
void renderShadowMap(glm::mat4& lightVPMatrix);

// The shadow pass with any set of casters: drawCasters draws them with currentShader, which
// is the depth program in use with "lightVPMat" set, and is handed the light's view-projection
// as the volume to cull against. Blurs the result in variance mode.
void renderShadowCasters(const glm::mat4& lightVPMatrix, void (*drawCasters)(const glm::mat4& lightVPMatrix));

// Separable Gaussian blur of shadowTexture for the variance test, one pass per axis. Ends with
// framebuffer 0 and the window viewport.
void blurShadowMap();

// Shows the shadow map's depth as grey over the whole viewport.
void drawShadowMapDebug();
