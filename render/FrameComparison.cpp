/*
 * Keeps a copy of the window's pixels and draws it over later frames, either left of a divider or
 * combined with the current picture in a difference view. A taken frame stays in frameA until the
 * next take or the release, while liveFrame is refilled on every difference draw. Drawing needs
 * the program from initFrameComparison and a frame A of the window's present size, and it puts
 * back the GL state it changes.
 */
#include "render/FrameComparison.h"

#include "core/ApplicationState.h"
#include "core/Bindings.h"
#include "core/GlLabel.h"
#include "core/ScreenQuad.h"
#include "resources/Shader.h"

#include <GL/glew.h>
#include <glm/vec2.hpp>

#include <algorithm>

namespace {

Shader* comparisonShader = nullptr;

// The window's pixels resolved into an sRGB image, as the saved pictures are, and the same
// texels viewed as plain RGBA8: the stored bytes, which the comparison reads.
struct ResolvedFrame {
    GLuint image = 0;
    GLuint bytes = 0;       // the view
    GLuint framebuffer = 0; // the image attached: the resolve's target
    glm::ivec2 size{0};
};
ResolvedFrame frameA;
ResolvedFrame liveFrame;

// Also valid for a frame that was never made, since GL ignores the name 0 in deletes. The reset
// size makes the next resolve allocate again.
void release(ResolvedFrame& frame)
{
    glDeleteFramebuffers(1, &frame.framebuffer);
    glDeleteTextures(1, &frame.bytes);
    glDeleteTextures(1, &frame.image);
    frame = ResolvedFrame();
}

// Resolves the back buffer into the frame, whose images are made anew for a new window size.
void resolveWindowInto(ResolvedFrame& frame, const char* label)
{
    const glm::ivec2 window(windowWidth, windowHeight);
    // Texture storage made by glTextureStorage2D cannot be resized, so a new window size needs new
    // objects.
    if (frame.size != window) {
        release(frame);
        glCreateTextures(GL_TEXTURE_2D, 1, &frame.image);
        glTextureStorage2D(frame.image, 1, GL_SRGB8_ALPHA8, window.x, window.y);
        // glTextureView wants a name that has no target yet, so this one comes from glGenTextures;
        // glCreateTextures would already have given it one.
        glGenTextures(1, &frame.bytes);
        glTextureView(frame.bytes, GL_TEXTURE_2D, frame.image, GL_RGBA8, 0, 1, 0, 1);
        glCreateFramebuffers(1, &frame.framebuffer);
        glNamedFramebufferTexture(frame.framebuffer, GL_COLOR_ATTACHMENT0, frame.image, 0);
        labelGlObject(GL_TEXTURE, frame.image, label);
        labelGlObject(GL_TEXTURE, frame.bytes, label);
        labelGlObject(GL_FRAMEBUFFER, frame.framebuffer, label);
        frame.size = window;
    }
    glBlitNamedFramebuffer(0, frame.framebuffer, 0, 0, window.x, window.y, 0, 0, window.x, window.y,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// The state the comparison changes, as it found it.
struct SavedState {
    GLint program = 0;
    GLint activeTexture = 0;
    GLint comparedBinding = 0;
    GLint liveBinding = 0;
    GLint scissorBox[4] = {};
    bool depthTest = false;
    bool blend = false;
    bool scissorTest = false;
    bool srgbWrites = false;

    SavedState()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        // Read before the unit is switched below; the binding queries answer for the active unit
        // only.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glActiveTexture(textureUnitEnum(TextureUnit::comparedFrame));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &comparedBinding);
        glActiveTexture(textureUnitEnum(TextureUnit::liveFrame));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &liveBinding);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        blend = glIsEnabled(GL_BLEND);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        srgbWrites = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    }
    ~SavedState()
    {
        const auto setEnabled = [](GLenum capability, bool enabled) {
            if (enabled)
                glEnable(capability);
            else
                glDisable(capability);
        };
        setEnabled(GL_DEPTH_TEST, depthTest);
        setEnabled(GL_BLEND, blend);
        setEnabled(GL_SCISSOR_TEST, scissorTest);
        setEnabled(GL_FRAMEBUFFER_SRGB, srgbWrites);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glActiveTexture(textureUnitEnum(TextureUnit::liveFrame));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(liveBinding));
        glActiveTexture(textureUnitEnum(TextureUnit::comparedFrame));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(comparedBinding));
        // Comes after the two rebinds, which move the active unit themselves.
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glUseProgram(static_cast<GLuint>(program));
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;
};

} // namespace

void initFrameComparison()
{
    comparisonShader = new Shader("shaders/quad_debug.vert", "shaders/frame_comparison.frag");
    // The lambda captures nothing and reads the global pointer when it runs, so the assignment has
    // to come first.
    comparisonShader->setUp([] {
        glUseProgram(comparisonShader->programHandle);
        comparisonShader->setInt("comparedFrame", TextureUnit::comparedFrame);
        comparisonShader->setInt("liveFrame", TextureUnit::liveFrame);
    });
}

// With frame A emptied, drawFrameComparison returns before it would reach the null program.
void releaseFrameComparison()
{
    release(frameA);
    release(liveFrame);
    delete comparisonShader;
    comparisonShader = nullptr;
}

void takeComparisonFrame()
{
    resolveWindowInto(frameA, "frame A");
}

bool comparisonFrameFits()
{
    // An untaken frame has size 0 x 0, which a window without area would match, hence the test of
    // the image. A frame of another size is kept and fits again once the window returns to that
    // size.
    return frameA.image != 0 && frameA.size == glm::ivec2(windowWidth, windowHeight);
}

void drawFrameComparison(ComparisonView view, int dividerColumn, float gain)
{
    const bool difference = view == ComparisonView::difference;
    if (!comparisonFrameFits() || (!difference && dividerColumn <= 0))
        return;
    // Copied before the quad overwrites the window. The divider view needs no copy, as its live
    // pixels simply stay where they are.
    if (difference)
        resolveWindowInto(liveFrame, "live frame");

    const SavedState saved;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // The texels are read as stored, already encoded bytes; encoding them again on write would
    // brighten the picture.
    glDisable(GL_FRAMEBUFFER_SRGB);
    if (!difference) {
        glEnable(GL_SCISSOR_TEST);
        // In a window 1280 wide, divider 400 lets the quad write columns 0 to 399, and divider
        // 2000 is cut to 1280.
        glScissor(0, 0, std::min(dividerColumn, windowWidth), windowHeight);
    }
    glUseProgram(comparisonShader->programHandle);
    comparisonShader->setInt("showDifference", difference ? 1 : 0);
    comparisonShader->setFloat("gain", gain);
    glActiveTexture(textureUnitEnum(TextureUnit::comparedFrame));
    glBindTexture(GL_TEXTURE_2D, frameA.bytes);
    glActiveTexture(textureUnitEnum(TextureUnit::liveFrame));
    glBindTexture(GL_TEXTURE_2D, difference ? liveFrame.bytes : 0);
    drawScreenQuad();
}
