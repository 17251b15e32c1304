#pragma once

#include "core/FramePass.h"

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

// Checks of the GL state a draw call will run with, made right before each draw while
// `drawChecksEnabled` is set. They read state back from the driver, which costs time, so they
// are on by default only in debug builds; tests switch them on in any build.
extern bool drawChecksEnabled;

// Receives a description of each fault a check finds. By default it prints the description
// to standard error and aborts, so a debug run stops at the faulty draw; tests collect them.
extern std::function<void(const std::string& fault)> drawCheckFailed;

// A texture one sampler of the program in use reads: the sampler's name, its texture unit, and
// the texture bound on that unit for the sampler's target (0 when none).
struct SampledTexture {
    std::string samplerName;
    GLint unit = 0;
    GLenum target = GL_TEXTURE_2D;
    GLuint texture = 0;
};

// Every texture the program in use can sample: one entry per active sampler uniform (and per
// element of a sampler array).
std::vector<SampledTexture> sampledTextures();

// The textures attached to the bound draw framebuffer (none for the default framebuffer).
std::vector<GLuint> drawTargetTextures();

// Requires a sampler of a program to read the given texture on its unit whenever the program
// draws, until dropped: a rule that spans passes, such as the shadow map staying on its unit
// until the main pass has drawn. Requiring the same sampler again replaces the texture.
void requireSampledTexture(GLuint program, const std::string& samplerName, GLuint texture);
void dropRequiredTexture(GLuint program, const std::string& samplerName);

// What one pass of the frame may draw into and read, by texture name, as the frame's table
// describes it: the textures it writes (and whether it draws into the window), the frame's
// images it reads, and every image any pass of the frame writes.
struct PassImages {
    bool window = false;
    std::vector<GLuint> writes;
    std::vector<GLuint> reads;
    std::vector<GLuint> frameImages;
};
// The images of a pass; while set, every checked draw inside a pass's scope is held to them.
extern std::function<PassImages(FramePass pass)> passImagesOf;

// Runs the checks when enabled: no texture the program samples may be attached to the
// framebuffer it draws into (a feedback loop, whose results are undefined), and every sampler
// of the program with a required texture reads that texture; inside a pass, with passImagesOf
// set, the draw goes only into what the pass writes and samples no image of the frame but
// those the pass reads.
void checkBeforeDraw();
