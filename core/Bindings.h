#pragma once

#include <GL/glew.h>

// Every texture unit and uniform-block binding point the program chooses, by name. A unit
// number is what a sampler uniform is set to; textureUnitEnum turns it into the value
// glActiveTexture takes.

namespace TextureUnit {

// A pass that reads one image reads it here: the sky, the smoke sprite, the glyphs, the
// full-screen passes (shadow blur and debug view, occlusion, beams). Textures are also bound
// here while they are made, so making one never disturbs what the other units hold.
constexpr GLint singleImage = 0;

// The scene shader. The shadow map stays on its unit from the shadow pass until the main pass
// has drawn: the water and beam images are drawn with it in place, and the debug draw checks
// require it there for every scene-shader draw in between.
constexpr GLint surfaceTexture = 0;
constexpr GLint shadowMap = 1;
constexpr GLint ambientOcclusion = 2;

// The water surface.
constexpr GLint waterReflection = 0;
constexpr GLint waterRefraction = 1;
constexpr GLint waterDistortion = 2;
constexpr GLint waterRefractionDepth = 3;

// The occlusion blur reads the positions clear of the scene shader's units 0 to 2.
constexpr GLint occlusionBlurPositions = 3;
constexpr GLint occlusionBlurSource = 0;

// The A/B comparison, drawn over the finished frame: frame A and the frame it is compared with.
constexpr GLint comparedFrame = 0;
constexpr GLint liveFrame = 1;

} // namespace TextureUnit

constexpr GLenum textureUnitEnum(GLint unit)
{
    return GL_TEXTURE0 + static_cast<GLenum>(unit);
}

// Uniform-block binding points. The shaders state all but the occlusion kernel's in their layout
// qualifiers (binding = 0, 1 and 3); a GL test compares them with these.
namespace UniformBlockBinding {

constexpr GLuint cameraMatrices = 0; // view and projection, in the scene uniform buffer
constexpr GLuint lightValues = 1;    // the sun, the eye and the sky's light, in the same buffer
constexpr GLuint occlusionKernel = 2;
constexpr GLuint tunableValues = 3; // the numbers a user may turn, in their own buffer

} // namespace UniformBlockBinding
