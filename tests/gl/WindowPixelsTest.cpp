#include "core/WindowPixels.h"

#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The window's sRGB encoding survives the resolve: a cleared colour reads as it does from the
// window itself, and whatever framebuffers were bound stay bound.
TEST(WindowPixelsTest, FlatColourReadsAsTheWindowHoldsIt)
{
    sharedGlWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint encoding = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING,
                                          &encoding);
    ASSERT_EQ(encoding, GL_SRGB) << "the test needs an sRGB window, as the program's";
    const GLboolean srgbWrites = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glClearColor(0.5f, 0.25f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    constexpr GLsizei side = 4;
    using Pixels = std::array<unsigned char, static_cast<size_t>(side) * side * 4>;
    Pixels direct{};
    Pixels resolved{};
    glReadPixels(10, 20, side, side, GL_RGBA, GL_UNSIGNED_BYTE, direct.data());
    GLuint otherFramebuffer = 0;
    glCreateFramebuffers(1, &otherFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, otherFramebuffer);
    readWindowPixels(10, 20, side, side, GL_RGBA, resolved.data());

    EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING), static_cast<int>(otherFramebuffer));
    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(resolved, direct);
    // Linear 0.5 and 0.25 are 188 and 137 in sRGB; stored linearly they would read 128 and 64.
    EXPECT_NEAR(resolved[0], 188, 1);
    EXPECT_NEAR(resolved[1], 137, 1);
    EXPECT_EQ(resolved[2], 255);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &otherFramebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (!srgbWrites)
        glDisable(GL_FRAMEBUFFER_SRGB);
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
