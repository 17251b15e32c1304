// The frame table against a real frame: the draw checks hold each pass to its row, and the
// frame map's thumbnails, large view, probe and fit show the images the passes wrote.

#include "app/SceneSetup.h"
#include "app/WindowResize.h"
#include "core/ApplicationState.h"
#include "core/DrawChecks.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "core/Tunables.h"
#include "render/FrameComposition.h"
#include "render/FramePreview.h"
#include "render/FrameTable.h"
#include "render/ShadowMapping.h"
#include "scene/Camera.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The scene on the hidden test window at a small size, every pass on, the draw checks
// collecting their faults.
class FrameMapTest : public testing::Test {
protected:
    static void SetUpTestSuite() { buildSceneOnTestWindow(); }
    static void TearDownTestSuite() { cleanupScene(); }

    void SetUp() override
    {
        resetRenderSettings();
        useShadows = true;
        useVSM = true;
        ssaoEnabled = true;
        ssaoBlurEnabled = true;
        debugShadowMap = true;
        // The beam passes run by night too.
        debugLightbeams = true;
        savedShadowMapSize = tunables.quality.shadowMapSize;
        tunables.quality.shadowMapSize = 512;
        savedWidth = windowWidth;
        savedHeight = windowHeight;
        resize(320, 200);
        drawChecksEnabled = true;
        drawCheckFailed = [this](const std::string& fault) { faults.push_back(fault); };
    }
    void TearDown() override
    {
        frameImageObserver = nullptr;
        checkPassesAgainst(frameTable());
        drawCheckFailed = savedHandler;
        drawChecksEnabled = savedChecksEnabled;
        resize(savedWidth, savedHeight);
        tunables.quality.shadowMapSize = savedShadowMapSize;
        resetRenderSettings();
    }

    static void resize(int width, int height)
    {
        testing::internal::CaptureStdout();
        framebufferSizeCallback(nullptr, width, height);
        testing::internal::GetCapturedStdout();
    }

    std::vector<std::string> faults;

private:
    int savedWidth = 0;
    int savedHeight = 0;
    int savedShadowMapSize = 0;
    bool savedChecksEnabled = drawChecksEnabled;
    std::function<void(const std::string&)> savedHandler = drawCheckFailed;
};

// The frame's own table holds in a frame with every pass on; a row that leaves out what its
// pass reads or writes makes the checks report the pass's first draw that does.
TEST_F(FrameMapTest, DrawChecksHoldEachPassToItsRow)
{
    const auto withoutRead = [](FramePass pass, GLuint (*image)()) {
        std::vector<FramePassRow> table = frameTable();
        std::vector<GLuint (*)()>& reads = table[static_cast<size_t>(pass)].readImages;
        reads.erase(std::remove(reads.begin(), reads.end(), image), reads.end());
        return table;
    };
    const auto withoutWindow = [](FramePass pass) {
        std::vector<FramePassRow> table = frameTable();
        std::vector<FrameImage>& images = table[static_cast<size_t>(pass)].images;
        images.erase(std::remove_if(images.begin(), images.end(),
                                    [](const FrameImage& image) { return image.kind == ImageKind::Window; }),
                     images.end());
        return table;
    };
    const auto withoutImage = [](FramePass pass, size_t index) {
        std::vector<FramePassRow> table = frameTable();
        std::vector<FrameImage>& images = table[static_cast<size_t>(pass)].images;
        images.erase(images.begin() + static_cast<std::ptrdiff_t>(index));
        return table;
    };
    GLuint (*const shadowImage)() = frameTableRow(FramePass::ShadowDebug).readImages.front();
    const struct {
        const char* name;
        std::vector<FramePassRow> table;
        std::function<std::string()> fault;
    } cases[] = {
        {"the frame's table", frameTable(), nullptr},
        {"the main pass without the shadow map", withoutRead(FramePass::MainPass, shadowImage),
         [] {
             return "pass \"main pass\" samples texture " + std::to_string(shadowTexture) +
                    " with \"shadowMap\", which its row does not read";
         }},
        {"the sky without the window", withoutWindow(FramePass::Sky),
         [] { return std::string("pass \"sky\" draws into the window, which its row does not write"); }},
        {"the water refraction without its depth", withoutImage(FramePass::WaterRefraction, 1),
         [] {
             return "pass \"water refraction\" draws into texture " +
                    std::to_string(frameTableRow(FramePass::WaterRefraction).images[1].texture()) +
                    ", which its row does not write";
         }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        checkPassesAgainst(entry.table);
        faults.clear();
        composeFrame();
        EXPECT_EQ(takeGlError(), 0u);
        if (!entry.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_FALSE(faults.empty());
        EXPECT_EQ(faults.front(), entry.fault());
    }
}

// What one image held where the preview looked at it: its texels as floats (the window's
// resolve as its bytes over 255).
struct SeenImage {
    size_t slot;
    glm::ivec2 size;
    std::vector<float> texels;
    bool window;
    GLuint copy = 0;
};

// Reads, right after the preview has looked at each image, the image itself.
class ImageRecorder : public FramePassObserver {
public:
    explicit ImageRecorder(FramePreview& preview) : preview(preview) {}

    void passBegins(FramePass) override {}
    void passEnds(FramePass pass) override
    {
        preview.passEnds(pass);
        record([pass](const FrameImage& image, const FramePassRow& row) { return row.pass == pass && !image.step; });
    }
    void stepEnds(PassStep step) override
    {
        preview.stepEnds(step);
        record([step](const FrameImage& image, const FramePassRow&) { return image.step == step; });
    }

    // The window's copies read, once the frame is composed.
    void readCopies()
    {
        for (SeenImage& image : seen) {
            if (image.copy == 0)
                continue;
            std::vector<unsigned char> bytes(image.texels.size());
            glGetTextureImage(image.copy, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes.size()),
                              bytes.data());
            std::transform(bytes.begin(), bytes.end(), image.texels.begin(),
                           [](unsigned char byte) { return static_cast<float>(byte) / 255.0f; });
            glDeleteTextures(1, &image.copy);
            image.copy = 0;
        }
    }

    std::vector<SeenImage> seen;

private:
    template <typename Matches>
    void record(Matches matches)
    {
        for (size_t index = 0; index < preview.slots().size(); ++index) {
            const FramePreview::Slot& slot = preview.slots()[index];
            if (!matches(*slot.image, *slot.row) || !slot.seenThisFrame)
                continue;
            SeenImage image{index, slot.imageSize, {}, slot.image->kind == ImageKind::Window};
            const size_t count = static_cast<size_t>(image.size.x) * static_cast<size_t>(image.size.y) * 4;
            image.texels.resize(count);
            if (image.window) {
                // The window's resolve, copied now and read once the frame is composed (zink
                // fails a read of it between the window's passes).
                glCreateTextures(GL_TEXTURE_2D, 1, &image.copy);
                glTextureStorage2D(image.copy, 1, GL_RGBA8, image.size.x, image.size.y);
                glCopyImageSubData(slot.source, GL_TEXTURE_2D, 0, 0, 0, 0, image.copy, GL_TEXTURE_2D, 0, 0, 0, 0,
                                   image.size.x, image.size.y, 1);
            } else if (slot.image->kind == ImageKind::Depth) {
                std::vector<float> depths(count / 4);
                glGetTextureImage(slot.source, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                                  static_cast<GLsizei>(depths.size() * sizeof(float)), depths.data());
                for (size_t i = 0; i < depths.size(); ++i) {
                    image.texels[i * 4] = depths[i];
                    image.texels[i * 4 + 3] = 1.0f;
                }
            } else {
                glGetTextureImage(slot.source, 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(count * sizeof(float)),
                                  image.texels.data());
            }
            seen.push_back(std::move(image));
        }
    }

    FramePreview& preview;
};

float encodedSrgb(float linear)
{
    return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

// The byte the preview must show for one channel of a texel.
int expectedByte(const PreviewLook& look, const float* texel, int component)
{
    const int channel = look.channel < PreviewLook::allChannels ? look.channel : component;
    float value = texel[channel];
    if (look.linearDepth && channel < 3) {
        const float near = camera->nearPlane;
        const float far = camera->farPlane;
        // The distance along the view axis over the far plane's.
        value = 2.0f * near / (far + near - (texel[0] * 2.0f - 1.0f) * (far - near));
    } else if (look.linearDepth) {
        value = 1.0f;
    }
    float shade = std::clamp((value - look.minimum) / (look.maximum - look.minimum), 0.0f, 1.0f);
    if (look.encodeSRGB)
        shade = encodedSrgb(shade);
    return static_cast<int>(std::lround(shade * 255.0f));
}

// Pixels of the thumbnail further than two levels from what its image's texels give.
size_t pixelsOff(const FramePreview::Slot& slot, const SeenImage& image)
{
    const glm::ivec2 size = slot.thumbnailSize;
    std::vector<unsigned char> shown(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    glGetTextureImage(slot.thumbnail, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(shown.size()), shown.data());
    size_t off = 0;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const int texelX = std::min(image.size.x - 1, static_cast<int>((x + 0.5f) / size.x * image.size.x));
            const int texelY = std::min(image.size.y - 1, static_cast<int>((y + 0.5f) / size.y * image.size.y));
            const float* texel = &image.texels[(static_cast<size_t>(texelY) * image.size.x + texelX) * 4];
            const unsigned char* pixel = &shown[(static_cast<size_t>(y) * size.x + x) * 4];
            for (int component = 0; component < 3; ++component)
                if (std::abs(pixel[component] - expectedByte(slot.look, texel, component)) > 2) {
                    ++off;
                    break;
                }
        }
    }
    return off;
}

// Each look over every image of a frame: the thumbnails against the texels the images held
// where they were looked at (the raw occlusion before its blur, the moments before theirs, the
// window after each of its passes).
TEST_F(FrameMapTest, ThumbnailsShowTheTexelsOfTheirImages)
{
    const struct {
        const char* name;
        std::function<PreviewLook(const FrameImage&)> lookOf;
    } cases[] = {
        {"each image's first look", defaultLook},
        {"green over a narrow range, encoded",
         [](const FrameImage&) {
             return PreviewLook{1, 0.1f, 0.6f, false, true};
         }},
        {"alpha",
         [](const FrameImage&) {
             return PreviewLook{3, 0.0f, 1.0f, false, false};
         }},
        {"red over a wide range, depth linearised",
         [](const FrameImage&) {
             return PreviewLook{0, -2.0f, 3.0f, true, false};
         }},
    };
    FramePreview preview;
    ImageRecorder recorder(preview);
    frameImageObserver = &recorder;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        for (FramePreview::Slot& slot : preview.slots())
            slot.look = entry.lookOf(*slot.image);
        recorder.seen.clear();
        composeFrame();
        // The test window has one sample: it is read as it stands (a resolving read of the whole
        // hidden window brings zink down).
        const size_t count = static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight) * 4;
        std::vector<unsigned char> window(count);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
        recorder.readCopies();
        EXPECT_EQ(takeGlError(), 0u);
        EXPECT_TRUE(faults.empty()) << faults.front();
        // Every image the table lists, but the window after the passes that are off.
        EXPECT_EQ(recorder.seen.size(), preview.slots().size());
        for (const SeenImage& image : recorder.seen) {
            const FramePreview::Slot& slot = preview.slots()[image.slot];
            SCOPED_TRACE(std::string(framePassName(slot.row->pass)) + ": " + slot.image->name);
            ASSERT_GT(slot.thumbnailSize.x, 0);
            const size_t pixels = static_cast<size_t>(slot.thumbnailSize.x) * slot.thumbnailSize.y;
            EXPECT_LE(pixelsOff(slot, image), pixels / 200);
        }
        // The last resolve, after the overlay, is the window as the frame leaves it.
        const FramePreview::Slot& overlay = preview.slots().back();
        ASSERT_EQ(overlay.row->pass, FramePass::Overlay);
        std::vector<unsigned char> resolved(count);
        glGetTextureImage(overlay.source, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(count), resolved.data());
        EXPECT_TRUE(resolved == window);
        preview.endFrame();
    }
}

// The probe reads the texel a frame later through a pixel buffer; the fit takes the range of
// the image's own values. The scene stands still between the frames, so the images read now
// are the ones probed.
TEST_F(FrameMapTest, ProbeAndFitReadTheChosenImage)
{
    FramePreview preview;
    frameImageObserver = &preview;
    const auto slotOf = [&preview](FramePass pass, size_t image) {
        for (size_t index = 0; index < preview.slots().size(); ++index)
            if (preview.slots()[index].row->pass == pass &&
                preview.slots()[index].image == &frameTableRow(pass).images[image])
                return static_cast<int>(index);
        return -1;
    };
    const struct {
        const char* name;
        int slot;
        glm::ivec2 texel;
    } cases[] = {{"refraction depth (floats)", slotOf(FramePass::WaterRefraction, 1), {37, 61}},
                 {"beam image (half floats)", slotOf(FramePass::BeamComposite, 0), {11, 7}},
                 {"reflection (bytes)", slotOf(FramePass::WaterReflection, 0), {100, 50}},
                 {"blurred moments (floats)", slotOf(FramePass::ShadowBlur, 1), {300, 260}},
                 {"the window after the overlay (bytes)", slotOf(FramePass::Overlay, 0), {160, 100}}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_GE(entry.slot, 0);
        preview.selected = entry.slot;
        FramePreview::Slot& slot = preview.slots()[static_cast<size_t>(entry.slot)];
        slot.look.channel = 0;
        slot.look.linearDepth = false;
        preview.probe(entry.texel);
        preview.fitRange();
        std::optional<ProbedTexel> probed;
        for (int frame = 0; frame < 20 && (!probed || probed->slot != entry.slot); ++frame) {
            drawFrame();
            preview.endFrame();
            probed = preview.probed();
        }
        ASSERT_TRUE(probed && probed->slot == entry.slot);
        EXPECT_EQ(probed->texel, entry.texel);
        const GLuint texture = slot.source;
        const bool depth = slot.image->kind == ImageKind::Depth;
        glm::vec4 direct(0.0f, 0.0f, 0.0f, 1.0f);
        if (probed->bytes) {
            unsigned char bytes[4] = {};
            glGetTextureSubImage(texture, 0, entry.texel.x, entry.texel.y, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                 sizeof bytes, bytes);
            direct = glm::vec4(bytes[0], bytes[1], bytes[2], bytes[3]) / 255.0f;
        } else {
            glGetTextureSubImage(texture, 0, entry.texel.x, entry.texel.y, 0, 1, 1, 1,
                                 depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT,
                                 static_cast<GLsizei>((depth ? 1 : 4) * sizeof(float)), &direct[0]);
        }
        EXPECT_EQ(probed->value, direct);
        EXPECT_EQ(probed->bytes,
                  entry.slot == slotOf(FramePass::WaterReflection, 0) || entry.slot == slotOf(FramePass::Overlay, 0));

        // The fit is read in the same frame as the probe, or in the next one.
        composeFrame();
        preview.endFrame();
        const size_t count = static_cast<size_t>(slot.imageSize.x) * slot.imageSize.y;
        // Read in the probe's format: bytes over 255 are not always the driver's own floats of them.
        std::vector<float> reds(count);
        if (probed->bytes) {
            std::vector<unsigned char> bytes(count * 4);
            glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes.size()), bytes.data());
            for (size_t i = 0; i < count; ++i)
                reds[i] = static_cast<float>(bytes[i * 4]) / 255.0f;
        } else {
            std::vector<float> texels(count * 4);
            glGetTextureImage(texture, 0, depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT,
                              static_cast<GLsizei>((depth ? count : count * 4) * sizeof(float)), texels.data());
            for (size_t i = 0; i < count; ++i)
                reds[i] = texels[depth ? i : i * 4];
        }
        EXPECT_EQ(slot.look.minimum, *std::min_element(reds.begin(), reds.end()));
        EXPECT_EQ(slot.look.maximum, *std::max_element(reds.begin(), reds.end()));
        EXPECT_EQ(takeGlError(), 0u);
    }
}

} // namespace
