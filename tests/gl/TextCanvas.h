#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <vector>

// The bounds of the non-black pixels of an image region; count 0 when there are none.
struct InkBox {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    int count = 0;
};

// Pixels read back from a canvas, rows from the bottom up as the text renderer's
// coordinates run.
struct TextImage {
    int width;
    int height;
    std::vector<glm::u8vec4> pixels;

    InkBox inkBox(int firstRow, int lastRow) const
    {
        InkBox box{width, height, -1, -1, 0};
        for (int y = std::max(firstRow, 0); y <= std::min(lastRow, height - 1); ++y)
            for (int x = 0; x < width; ++x) {
                const glm::u8vec4 pixel = pixels[static_cast<size_t>(y) * width + x];
                if (pixel.r == 0 && pixel.g == 0 && pixel.b == 0)
                    continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
                ++box.count;
            }
        return box;
    }

    InkBox inkBox() const { return inkBox(0, height - 1); }
};

// An off-screen RGBA8 image with a depth buffer, cleared to black, that stays bound with a
// matching viewport while the canvas lives, so drawn text can be read back pixel by pixel.
class TextCanvas {
public:
    TextCanvas(int width, int height) : width(width), height(height)
    {
        glGetIntegerv(GL_VIEWPORT, previousViewport);
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    ~TextCanvas()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depthBuffer);
        glDeleteTextures(1, &colorTexture);
    }

    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    TextImage read() const
    {
        TextImage image{width, height, std::vector<glm::u8vec4>(static_cast<size_t>(width) * height)};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
        return image;
    }

private:
    const int width;
    const int height;
    GLint previousViewport[4] = {};
    GLuint colorTexture = 0;
    GLuint depthBuffer = 0;
    GLuint framebuffer = 0;
};
