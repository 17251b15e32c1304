/*
 * Checks that an offscreen pass changes GL state in the order its description gives and puts it
 * back at the end. A table describes passes by viewport, depth test, set-up and clear; the
 * parameterised test runs begin, second target and end on each row and compares the state at every
 * stage, including what the pass's own set-up callback saw. The fixture first brings the shared GL
 * state to known values and fills both targets with a marker colour, so that any clear can be
 * recognised by its texel. A last test covers a pass with two draw buffers.
 */
#include "core/OffscreenPass.h"
#include "core/ApplicationState.h"
#include "effects/FramebufferAttachments.h"
#include "support/GlContext.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

namespace {

constexpr GLsizei imageSize = 8;
// These three colours differ from one another, so a texel tells whether it was cleared to the
// pass's colour, cleared to the colour already in effect, or not cleared. Their components are
// exact in a float, which allows plain equality.
const glm::vec4 restingClearColor(0.25f, 0.5f, 0.75f, 1.0f);
const glm::vec4 passClearColor(1.0f, 1.0f, 0.0f, 1.0f);
const glm::vec4 untouchedTexel(0.0f, 0.0f, 1.0f, 1.0f);

glm::vec4 clearColor()
{
    glm::vec4 color(-1.0f);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, glm::value_ptr(color));
    return color;
}

// What the GL state was when the pass's own set-up ran.
struct SetUpSeen {
    // The starting values cannot come from a real set-up: no framebuffer is numbered -1 and the
    // expected viewports are not empty.
    bool ran = false;
    GLint framebuffer = -1;
    std::array<int, 4> viewport{};
};

struct PassCase {
    // Also becomes the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    OffscreenPass pass; // framebuffers and size filled in by the test
    // Expected: the viewport inside the pass is the image's (else the window's), depth testing
    // while it draws, the texel of each target after the pass, the clear colour it leaves.
    bool imageViewport;
    bool depthTestInside;
    glm::vec4 firstTargetTexel;
    glm::vec4 clearColorLeft;
};

// GoogleTest finds this function by the type of its argument, so it must stay in the namespace of
// PassCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const PassCase& passCase, std::ostream* out)
{
    *out << passCase.name;
}

// Runs while the table is initialised, before there is a GL context, so it cannot set
// framebuffers. It may read passClearColor because that constant is defined earlier in the same
// file.
OffscreenPass described(PassViewport viewport, PassDepthTest depthTest, PassSetUp setUp, PassClear clear)
{
    OffscreenPass pass;
    pass.viewport = viewport;
    pass.depthTest = depthTest;
    pass.setUp = setUp;
    pass.clear = clear;
    pass.clearColor = passClearColor;
    return pass;
}

// The orders and changes the frame's passes describe (the shadow map and its blur, the
// occlusion's three passes, the water's and the beams' images).
const PassCase passCases[] = {
    {"ViewportFirstClearedAndColourPutBack",
     described(PassViewport::beforeTarget, PassDepthTest::asFound, PassSetUp::afterTarget, PassClear::toColorAndBack),
     true, true, passClearColor, restingClearColor},
    {"ViewportFirstSetUpBeforeTargetDepthOff",
     described(PassViewport::beforeTarget, PassDepthTest::disabled, PassSetUp::beforeTarget, PassClear::none), true,
     false, untouchedTexel, restingClearColor},
    {"NoViewportClearedToColour",
     described(PassViewport::none, PassDepthTest::enabled, PassSetUp::afterTarget, PassClear::toColor), false, true,
     passClearColor, passClearColor},
    {"NoViewportClearedToTheColourInEffect",
     described(PassViewport::none, PassDepthTest::asFound, PassSetUp::afterTarget, PassClear::current), false, true,
     restingClearColor, restingClearColor},
    {"ViewportAfterTargetClearedToColour",
     described(PassViewport::afterTarget, PassDepthTest::enabled, PassSetUp::afterTarget, PassClear::toColor), true,
     true, passClearColor, passClearColor},
};

class OffscreenPassTest : public testing::Test {
protected:
    void SetUp() override
    {
        sharedGlWindow();
        savedWidth = windowWidth;
        savedHeight = windowHeight;
        // The size differs from the 8 x 8 targets, so a viewport shows whether the window's or the
        // image's is in effect. The real size goes back in TearDown.
        windowWidth = 64;
        windowHeight = 48;
        glViewport(0, 0, windowWidth, windowHeight);
        // Depth testing starts enabled, so rows that leave it as found expect it on inside the
        // pass, and only the row that disables it expects it off.
        glEnable(GL_DEPTH_TEST);
        glClearColor(restingClearColor.r, restingClearColor.g, restingClearColor.b, restingClearColor.a);
        // A float format stores the colours without rounding.
        const RenderTextureFormat format = {GL_RGBA32F, GL_RGBA, GL_FLOAT, GL_NEAREST, GL_CLAMP_TO_EDGE};
        for (int target = 0; target < 2; ++target) {
            // The new framebuffer stays bound, which lets the texture made next be attached to it.
            framebuffers[target] = createBoundFramebuffer("pass target");
            textures[target] = createRenderTexture(format, imageSize, imageSize, GL_COLOR_ATTACHMENT0, "pass target");
            glClearTexImage(textures[target], 0, GL_RGBA, GL_FLOAT, glm::value_ptr(untouchedTexel));
        }
        // Passes start from the window; the row whose set-up runs before the target is bound
        // expects to see framebuffer 0.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The context and the window size are shared with other tests, so everything SetUp changed is
    // set again here.
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(2, framebuffers.data());
        glDeleteTextures(2, textures.data());
        windowWidth = savedWidth;
        windowHeight = savedHeight;
        glViewport(0, 0, windowWidth, windowHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glEnable(GL_DEPTH_TEST);
    }

    // One corner texel is enough: glClear covers the whole attachment whatever the viewport is.
    glm::vec4 texelOf(int target) const
    {
        glm::vec4 texel(-1.0f);
        glGetTextureSubImage(textures[target], 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof texel,
                             glm::value_ptr(texel));
        return texel;
    }

    std::array<GLuint, 2> framebuffers{};
    std::array<GLuint, 2> textures{};
    int savedWidth = 0;
    int savedHeight = 0;
};

class OffscreenPassRowTest : public OffscreenPassTest, public testing::WithParamInterface<PassCase> {};

// Begin makes the row's changes with the pass's own set-up where the row puts it; the second
// target is bound at the same viewport; end puts back what the row changed and binds the window.
TEST_P(OffscreenPassRowTest, BeginMakesTheRowsChangesInItsOrderAndEndPutsThemBack)
{
    const PassCase& passCase = GetParam();
    OffscreenPass pass = passCase.pass;
    // Filled into a copy, because the parameter is constant and the framebuffers exist only once
    // SetUp has run.
    pass.framebuffer = framebuffers[0];
    pass.secondFramebuffer = framebuffers[1];
    pass.width = imageSize;
    pass.height = imageSize;
    const std::array<int, 4> imageViewport = {0, 0, imageSize, imageSize};
    const std::array<int, 4> windowViewport = {0, 0, windowWidth, windowHeight};
    const std::array<int, 4> insideViewport = passCase.imageViewport ? imageViewport : windowViewport;

    SetUpSeen seen;
    // The callback runs inside begin, so what it records is the state halfway through, which
    // cannot be seen once begin returns.
    beginOffscreenPass(pass, [&seen] {
        seen.ran = true;
        seen.framebuffer = integerState(GL_DRAW_FRAMEBUFFER_BINDING);
        seen.viewport = viewport();
    });
    EXPECT_TRUE(seen.ran);
    const bool setUpFindsTarget = pass.setUp == PassSetUp::afterTarget;
    EXPECT_EQ(seen.framebuffer, setUpFindsTarget ? static_cast<GLint>(framebuffers[0]) : 0);
    // The set-up already sees the final viewport, even in the row that sets it after binding the
    // target; rows without a viewport see 64 x 48.
    EXPECT_EQ(seen.viewport, insideViewport);
    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffers[0]));
    EXPECT_EQ(viewport(), insideViewport);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, passCase.depthTestInside);

    bindSecondTarget(pass);
    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffers[1]));
    EXPECT_EQ(viewport(), insideViewport);

    endOffscreenPass(pass);
    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(viewport(), windowViewport);
    // Must hold for the row that disabled depth testing too, so end has to turn it on again.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // After a toColor pass the yellow remains as the clear colour, while toColorAndBack returns to
    // (0.25, 0.5, 0.75, 1).
    EXPECT_EQ(clearColor(), passCase.clearColorLeft);
    EXPECT_EQ(texelOf(0), passCase.firstTargetTexel);
    EXPECT_EQ(texelOf(1), untouchedTexel); // cleared only at the begin, in the first target
    EXPECT_EQ(takeGlError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachKind, OffscreenPassRowTest, testing::ValuesIn(passCases),
                         [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// A row drawing into two colour images sets both as the draw buffers when it binds its target.
TEST_F(OffscreenPassTest, RowWithTwoDrawBuffersSetsBoth)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, textures[1], 0);
    // Only the first image is enabled beforehand, so the pass itself must enable the second.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    OffscreenPass pass =
        described(PassViewport::none, PassDepthTest::enabled, PassSetUp::afterTarget, PassClear::toColor);
    pass.framebuffer = framebuffers[0];
    pass.width = imageSize;
    pass.height = imageSize;
    pass.drawBuffers = 2;
    beginOffscreenPass(pass);
    // Draw buffers belong to the bound framebuffer, so they are read before end binds the window
    // again.
    EXPECT_EQ(integerState(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(integerState(GL_DRAW_BUFFER1), GL_COLOR_ATTACHMENT1);
    endOffscreenPass(pass);
    // A clear writes to every enabled draw buffer, so both texels turn yellow.
    EXPECT_EQ(texelOf(0), passClearColor);
    EXPECT_EQ(texelOf(1), passClearColor);
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
