/*
 * Checks the helpers that create render textures, renderbuffers and framebuffers by reading back
 * the state OpenGL holds after each call. The fixture binds a new framebuffer before each test, so
 * attachments made by the helpers land on it and can be queried through GL_FRAMEBUFFER. Texture
 * queries go through the GL_TEXTURE_2D binding in the same way, so they have to run while the new
 * texture is still bound. Tear-down undoes the binding and viewport changes, because the tests
 * share one GL window.
 */
#include "effects/FramebufferAttachments.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

class FramebufferAttachmentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The context has to exist before the viewport can be read or a framebuffer created.
        sharedGlWindow();
        savedViewport = viewport();
        framebuffer = createBoundFramebuffer("test target");
    }
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        // finishFramebuffer changes the viewport, which belongs to the shared context and would
        // otherwise carry over into the next test.
        glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    }

    // Asks about the framebuffer bound at the time of the call, so it must run before
    // finishFramebuffer unbinds it. The tests read 0 as "nothing attached".
    static GLint attachedName(GLenum attachment)
    {
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        return name;
    }

    static std::string label(GLenum identifier, GLuint name)
    {
        // GL writes at most 63 characters and a terminator here. The zero fill makes the result an
        // empty string if the call writes nothing.
        char text[64] = {};
        glGetObjectLabel(identifier, name, sizeof text, nullptr, text);
        return text;
    }

    GLuint framebuffer = 0;
    std::array<int, 4> savedViewport{};
};

GLint textureParameter(GLenum parameter)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

GLint levelParameter(GLenum parameter)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    return value;
}

TEST_F(FramebufferAttachmentsTest, TexturesTakeTheirFormatSizeSamplingAndAttachment)
{
    // GL_NONE as the attachment asks for a texture that is created but attached nowhere.
    const struct {
        RenderTextureFormat format;
        GLenum attachment;
    } cases[] = {
        {{GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR, GL_REPEAT}, GL_COLOR_ATTACHMENT0},
        {{GL_RGBA32F, GL_RGBA, GL_FLOAT, GL_LINEAR, GL_CLAMP_TO_EDGE}, GL_COLOR_ATTACHMENT1},
        {{GL_R8, GL_RED, GL_FLOAT, GL_NEAREST, GL_CLAMP_TO_EDGE}, GL_NONE},
        {{GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_FLOAT, GL_LINEAR, GL_REPEAT}, GL_DEPTH_ATTACHMENT},
    };
    for (const auto& testCase : cases) {
        // Width and height differ so that swapping them would show.
        const GLuint texture = createRenderTexture(testCase.format, 24, 10, testCase.attachment, "test image");
        const std::string where = "internal format " + std::to_string(testCase.format.internalFormat);

        EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture)) << where;
        EXPECT_EQ(levelParameter(GL_TEXTURE_INTERNAL_FORMAT), testCase.format.internalFormat) << where;
        EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), 24) << where;
        EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), 10) << where;
        EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), testCase.format.filter) << where;
        EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), testCase.format.filter) << where;
        EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), testCase.format.wrap) << where;
        EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), testCase.format.wrap) << where;
        EXPECT_EQ(label(GL_TEXTURE, texture), "test image") << where;
        if (testCase.attachment != GL_NONE) {
            EXPECT_EQ(attachedName(testCase.attachment), static_cast<GLint>(texture)) << where;
        } else {
            for (const GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_DEPTH_ATTACHMENT})
                EXPECT_NE(attachedName(attachment), static_cast<GLint>(texture)) << where;
        }
        EXPECT_EQ(takeGlError(), 0u) << where;
        // Deleting a texture also detaches it from the bound framebuffer, so the next case starts
        // with that attachment point empty.
        glDeleteTextures(1, &texture);
    }
}

TEST_F(FramebufferAttachmentsTest, RenderbufferAndFramebufferAreLabelledAndComplete)
{
    EXPECT_EQ(label(GL_FRAMEBUFFER, framebuffer), "test target");
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffer));

    const GLuint color = createColorTextureAttachment(16, 8, "colour");
    // Made before the attached renderbuffer, while the depth attachment is still empty, so that
    // the next check can show that GL_NONE attaches nothing.
    const GLuint loose = createRenderbuffer(GL_DEPTH_COMPONENT24, 16, 8, GL_NONE, "loose depth");
    EXPECT_EQ(attachedName(GL_DEPTH_ATTACHMENT), 0);
    const GLuint depth = createRenderbuffer(GL_DEPTH_COMPONENT24, 16, 8, GL_DEPTH_ATTACHMENT, "depth");
    EXPECT_EQ(integerState(GL_RENDERBUFFER_BINDING), static_cast<GLint>(depth));
    EXPECT_EQ(attachedName(GL_DEPTH_ATTACHMENT), static_cast<GLint>(depth));
    EXPECT_EQ(label(GL_RENDERBUFFER, depth), "depth");
    GLint format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_DEPTH_COMPONENT24);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    testing::internal::CaptureStderr();
    // 32 by 20 differs from the 16 by 8 attachments, which shows that the viewport follows the
    // arguments. A complete framebuffer must print nothing.
    finishFramebuffer("should not print", 32, 20);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 32, 20}));

    glDeleteTextures(1, &color);
    const GLuint renderbuffers[] = {loose, depth};
    glDeleteRenderbuffers(2, renderbuffers);
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
