#pragma once

#include "core/FramePass.h"
#include "render/FrameTable.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <array>
#include <optional>
#include <vector>

// The preview program, built with the scene's others (a broken file ends the start-up as theirs
// do) and released with them.
void initFramePreview();
void releaseFramePreview();

// How the frame map shows an image.
struct PreviewLook {
    int channel = allChannels; // 0 to 3: red, green, blue, alpha alone; allChannels: the colour
    float minimum = 0.0f;      // the value shown black
    float maximum = 1.0f;      // and white
    bool linearDepth = false;  // a depth of the camera's projection, shown as its distance over the far plane's
    bool encodeSRGB = false;   // linear values, shown sRGB-encoded
    static constexpr int allChannels = 4;
};
// A depth is shown linearised, a linear colour encoded, numbers and the window as they are.
PreviewLook defaultLook(const FrameImage& image);

// Texel values read back from an image: floats for float and depth images, bytes over 255
// for the others (`bytes` says which).
struct ProbedTexel {
    int slot = -1;
    glm::ivec2 texel{0};
    glm::vec4 value{0.0f};
    bool bytes = false;
};

// The frame map's live images: an observer of the frame's passes that draws, where each image
// the frame table lists holds what its pass wrote, a thumbnail of it through one preview shader
// into a small RGBA8 texture, and for the image chosen a large view and the texel under the
// probe. The window's images are a resolve of the window after each of its passes. Nothing is
// kept of the images themselves, so one that a later step overwrites is seen where it exists.
// Probes and fits are read through pixel buffers and collected a frame later, never waited for.
class FramePreview : public FramePassObserver {
public:
    struct Slot {
        const FramePassRow* row;
        const FrameImage* image;
        PreviewLook look;
        GLuint thumbnail = 0;
        GLuint framebuffer = 0;
        glm::ivec2 thumbnailSize{0};
        glm::ivec2 imageSize{0}; // of the image when last seen
        GLuint source = 0;       // the texture it was last drawn from
        bool seenThisFrame = false;
        bool seenLastFrame = false;
    };
    static constexpr int thumbnailSide = 128;
    static constexpr int largeViewSide = 480;

    FramePreview();
    ~FramePreview() override;
    FramePreview(const FramePreview&) = delete;
    FramePreview& operator=(const FramePreview&) = delete;

    void passBegins(FramePass) override {}
    void passEnds(FramePass pass) override;
    void stepEnds(PassStep step) override;
    // Closes a frame: collects a probe or fit whose pixel buffer is ready.
    void endFrame();

    std::vector<Slot>& slots() { return imageSlots; }
    // The image the large view shows, its zoom (1: the whole image) and the centre of the part
    // shown (shares of the image).
    int selected = -1;
    float zoom = 1.0f;
    glm::vec2 centre{0.5f};
    GLuint largeView() const { return largeTexture; }
    glm::ivec2 largeViewSize() const { return largeSize; }
    // The lower-left corner and the size of the part of the image the large view shows.
    glm::vec4 largeViewRegion() const;

    // Asks for the texel of the chosen image (read where it is drawn next), or for its range
    // of values in the chosen channel (the look's minimum and maximum are set once it is read).
    void probe(glm::ivec2 texel) { probeWanted = texel; }
    void fitRange() { fitWanted = true; }
    const std::optional<ProbedTexel>& probed() const { return lastProbe; }

private:
    struct Readback {
        GLuint buffer = 0;
        GLsync fence = nullptr;
        int slot = -1;
        glm::ivec2 texel{0};
        glm::ivec2 size{0};
        bool bytes = false;
        bool depth = false;
        GLsizeiptr byteCount = 0;
    };

    void look(int index, GLuint texture);
    void draw(const Slot& slot, GLuint texture, const glm::vec4& region, GLuint framebuffer, glm::ivec2 size);
    GLuint resolvedWindow();
    void startReadback(Readback& readback, int slot, GLuint texture, glm::ivec2 corner, glm::ivec2 size);
    bool collect(Readback& readback, std::vector<float>& values);

    std::vector<Slot> imageSlots;
    GLuint largeTexture = 0;
    GLuint largeFramebuffer = 0;
    glm::ivec2 largeSize{0};
    GLuint windowTexture = 0;
    GLuint windowFramebuffer = 0;
    glm::ivec2 windowSize{0};
    std::optional<glm::ivec2> probeWanted;
    bool fitWanted = false;
    Readback probeReadback;
    Readback fitReadback;
    std::optional<ProbedTexel> lastProbe;
};
