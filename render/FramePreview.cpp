/*
 * Draws small live copies of the images a frame's passes write, and reads texels of the chosen
 * image back without waiting for them. The end of a pass or step leads to look, which draws the
 * slot's thumbnail and, for the selected slot, the large view, then starts any probe or fit asked
 * for. The texels go into a pixel buffer behind a fence; endFrame polls it through collect and
 * keeps the probed texel or writes the fitted range into the slot's look, which later draws use.
 * initFramePreview has to run before the first draw, and the GL context must still be current when
 * the preview is destroyed.
 */
#include "render/FramePreview.h"

#include "core/ApplicationState.h"
#include "core/Bindings.h"
#include "core/SceneObjects.h"
#include "core/ScreenQuad.h"
#include "resources/Shader.h"
#include "scene/Camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// One program serves every preview draw. draw uses it without a null test, so it must exist
// whenever passes are observed.
Shader* previewShader = nullptr;

// Undoes the perspective projection's depth. Depth 0 gives near over far and depth 1 gives 1; with
// planes 0.1 and 1000, depth 0.5 already gives only about 0.0002, which is why raw depth is hard
// to read.
float distanceOverFar(float depth, float nearPlane, float farPlane)
{
    const float ndc = depth * 2.0f - 1.0f;
    return 2.0f * nearPlane / (farPlane + nearPlane - ndc * (farPlane - nearPlane));
}

// A channel of a texel before the range is applied.
float shownValue(const PreviewLook& look, const glm::vec4& texel, int component, float nearPlane, float farPlane)
{
    // A look at a single channel ignores the component asked for; only allChannels lets it
    // through.
    const int channel = look.channel < PreviewLook::allChannels ? look.channel : component;
    if (!look.linearDepth)
        return texel[channel];
    // A depth image has its value in red alone, so red, green and blue all give the same distance
    // and alpha counts as opaque.
    return channel == 3 ? 1.0f : distanceOverFar(texel.r, nearPlane, farPlane);
}

// Near plane in x, far plane in y. The fixed pair stands in while there is no camera, so a depth
// can still be linearised.
glm::vec2 cameraPlanes()
{
    return camera ? glm::vec2(camera->nearPlane, camera->farPlane) : glm::vec2(0.1f, 1000.0f);
}

// The size of an image shrunk to fit a square of that side, keeping its shape.
glm::ivec2 fitted(glm::ivec2 size, int side)
{
    // The longer side becomes exactly the given side, and a smaller image is enlarged to it: with
    // side 128, 1920 x 1080 gives 128 x 72 and 64 x 32 gives 128 x 64. The shorter side is rounded
    // down but kept at 1 or more, because a texture needs a texel. Both sizes must be positive, or
    // this divides by zero.
    if (size.x >= size.y)
        return {side, std::max(1, side * size.y / size.x)};
    return {std::max(1, side * size.x / size.y), side};
}

// Replaces both objects and writes the new names back through the references. The storage is
// immutable, so another size needs a new texture; on first use the names are 0, which the deletes
// ignore.
void makeTarget(glm::ivec2 size, GLuint& texture, GLuint& framebuffer)
{
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, size.x, size.y);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
}

// The state a preview draw changes, put back as it was found: the frame goes on from there.
class SavedDrawState {
public:
    // Saves on construction and restores on destruction, so a draw holds one for its whole scope.
    SavedDrawState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        // The 2D binding can only be queried for the active unit, so the unit the preview samples
        // from is made active, after the caller's own unit was noted.
        glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitTexture);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        for (size_t i = 0; i < capabilities.size(); ++i)
            enabled[i] = glIsEnabled(capabilities[i]);
    }
    ~SavedDrawState()
    {
        for (size_t i = 0; i < capabilities.size(); ++i)
            (enabled[i] ? glEnable : glDisable)(capabilities[i]);
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        // The texture goes back on the preview's unit first; only then is the caller's active unit
        // restored, or the texture would be bound to the wrong unit.
        glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(unitTexture));
        glActiveTexture(static_cast<GLenum>(activeUnit));
        glUseProgram(static_cast<GLuint>(program));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    }
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;

    // Must follow the construction of a SavedDrawState, which otherwise would record these
    // capabilities as disabled. Left on, a pass's scissor box, blending or depth test could cut or
    // mix the preview.
    static void turnOff()
    {
        for (GLenum capability : capabilities)
            glDisable(capability);
    }

private:
    // Saving, turning off and restoring all loop over this list, so a capability added here is
    // handled in all three.
    static constexpr std::array<GLenum, 5> capabilities = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST,
                                                           GL_FRAMEBUFFER_SRGB};
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    std::array<GLint, 4> viewport{};
    GLint program = 0;
    GLint activeUnit = 0;
    GLint unitTexture = 0;
    GLint vertexArray = 0;
    std::array<GLboolean, capabilities.size()> enabled{};
};

} // namespace

PreviewLook defaultLook(const FrameImage& image)
{
    const ImageKind kind = image.kind;
    PreviewLook look;
    look.channel = image.firstChannel;
    look.linearDepth = kind == ImageKind::Depth;
    // The window's resolve holds its bytes, already encoded.
    look.encodeSRGB = kind == ImageKind::Colour;
    return look;
}

void initFramePreview()
{
    previewShader = new Shader("shaders/quad_debug.vert", "shaders/frame_preview.frag");
    Shader* program = previewShader;
    previewShader->setUp([program] {
        glUseProgram(program->programHandle);
        // The sampler's unit stays with the program, so draw only binds a texture to that unit and
        // never sets this uniform.
        program->setInt("image", TextureUnit::singleImage);
    });
}

void releaseFramePreview()
{
    // Deleting null does nothing, so a second call is harmless.
    delete previewShader;
    previewShader = nullptr;
}

// Makes one slot per listed image, in table order; a slot's index then identifies it in selected,
// in readbacks and in probed texels. The slots point into the frame table, which therefore has to
// outlive the preview.
FramePreview::FramePreview()
{
    for (const FramePassRow& row : frameTable())
        for (const FrameImage& image : row.images)
            imageSlots.push_back(Slot{&row, &image, defaultLook(image)});
}

FramePreview::~FramePreview()
{
    for (Slot& slot : imageSlots) {
        glDeleteFramebuffers(1, &slot.framebuffer);
        glDeleteTextures(1, &slot.thumbnail);
    }
    // A readback may still be under way or may never have started; deleting a null fence or buffer
    // 0 is ignored.
    for (Readback* readback : {&probeReadback, &fitReadback}) {
        glDeleteSync(readback->fence);
        glDeleteBuffers(1, &readback->buffer);
    }
    glDeleteFramebuffers(1, &largeFramebuffer);
    glDeleteTextures(1, &largeTexture);
    glDeleteFramebuffers(1, &windowFramebuffer);
    glDeleteTextures(1, &windowTexture);
}

void FramePreview::passEnds(FramePass pass)
{
    // Filled by the first window image of this pass and reused for its others, so the window is
    // resolved at most once per call, and not at all when the pass lists no window image.
    GLuint window = 0;
    for (size_t index = 0; index < imageSlots.size(); ++index) {
        const Slot& slot = imageSlots[index];
        // Images tied to a step are drawn in stepEnds instead.
        if (slot.row->pass != pass || slot.image->step)
            continue;
        if (slot.image->kind != ImageKind::Window)
            look(static_cast<int>(index), slot.image->texture());
        else
            look(static_cast<int>(index), window = window ? window : resolvedWindow());
    }
}

void FramePreview::stepEnds(PassStep step)
{
    for (size_t index = 0; index < imageSlots.size(); ++index)
        if (imageSlots[index].image->step == step)
            look(static_cast<int>(index), imageSlots[index].image->texture());
}

glm::vec4 FramePreview::largeViewRegion() const
{
    // At zoom 4 the view shows a quarter of each axis. A centre of (0.9, 0.5) would put the corner
    // at (0.775, 0.375); the clamp moves it to (0.75, 0.375), so the region stays inside the
    // image. A zoom below 1 counts as 1.
    const float share = 1.0f / std::max(zoom, 1.0f);
    const glm::vec2 corner = glm::clamp(centre - glm::vec2(share / 2.0f), glm::vec2(0.0f), glm::vec2(1.0f - share));
    return {corner, share, share};
}

// Brings one slot up to date from the texture as it is at this moment. Texture 0 or an empty image
// leaves the old thumbnail in place and the slot unseen for this frame.
void FramePreview::look(int index, GLuint texture)
{
    if (texture == 0)
        return;
    Slot& slot = imageSlots[static_cast<size_t>(index)];
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &slot.imageSize.x);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &slot.imageSize.y);
    if (slot.imageSize.x <= 0 || slot.imageSize.y <= 0)
        return;
    const glm::ivec2 size = fitted(slot.imageSize, thumbnailSide);
    // Compares the fitted size, so an image that is resized but keeps its shape usually keeps its
    // thumbnail texture too.
    if (size != slot.thumbnailSize || slot.thumbnail == 0) {
        makeTarget(size, slot.thumbnail, slot.framebuffer);
        slot.thumbnailSize = size;
    }
    draw(slot, texture, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f), slot.framebuffer, size);
    slot.source = texture;
    slot.seenThisFrame = true;
    if (index != selected)
        return;

    // The large view is one target shared by whichever slot is selected, and is remade when the
    // fitted size changes.
    const glm::ivec2 viewSize = fitted(slot.imageSize, largeViewSide);
    if (viewSize != largeSize || largeTexture == 0) {
        makeTarget(viewSize, largeTexture, largeFramebuffer);
        largeSize = viewSize;
    }
    draw(slot, texture, largeViewRegion(), largeFramebuffer, viewSize);
    // A request waits here while an earlier probe is still in flight, since a Readback holds one
    // fence. The texel is clamped against the image's present size: in a 1920 x 1080 image, (2000,
    // -3) reads (1919, 0).
    if (probeWanted && !probeReadback.fence) {
        const glm::ivec2 texel = glm::clamp(*probeWanted, glm::ivec2(0), slot.imageSize - 1);
        startReadback(probeReadback, index, texture, texel, glm::ivec2(1));
        probeWanted.reset();
    }
    // A fit reads the whole image, whatever part the large view shows.
    if (fitWanted && !fitReadback.fence) {
        startReadback(fitReadback, index, texture, glm::ivec2(0), slot.imageSize);
        fitWanted = false;
    }
}

void FramePreview::draw(const Slot& slot, GLuint texture, const glm::vec4& region, GLuint framebuffer, glm::ivec2 size)
{
    // The state must be saved before turnOff and the bindings below; its destructor puts it back
    // after the quad is drawn.
    const SavedDrawState saved;
    SavedDrawState::turnOff();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    Shader* shader = previewShader;
    glUseProgram(shader->programHandle);
    const PreviewLook& look = slot.look;
    shader->setVec4("region", region);
    shader->setVec2("shownSize", glm::vec2(size));
    shader->setInt("channel", look.channel);
    // An empty range would divide by nothing.
    const float maximum = std::max(look.maximum, look.minimum + std::numeric_limits<float>::epsilon());
    shader->setVec2("range", glm::vec2(look.minimum, maximum));
    shader->setInt("linearDepth", look.linearDepth ? 1 : 0);
    shader->setVec2("nearFar", cameraPlanes());
    shader->setInt("encodeSRGB", look.encodeSRGB ? 1 : 0);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, texture);
    drawScreenQuad();
}

// The multisampled window cannot be sampled: it is resolved into an image of its size first.
// The window passes' target is the one bound when each ends: the window, or below a render
// scale of 1 the scaled image, with its viewport.
GLuint FramePreview::resolvedWindow()
{
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // The size is taken from the viewport and the copy starts at the target's corner, so the pass
    // has to end with a viewport that covers its target from (0, 0).
    const glm::ivec2 size(viewport[2], viewport[3]);
    if (size != windowSize || windowTexture == 0) {
        glDeleteFramebuffers(1, &windowFramebuffer);
        glDeleteTextures(1, &windowTexture);
        glCreateTextures(GL_TEXTURE_2D, 1, &windowTexture);
        glTextureStorage2D(windowTexture, 1, GL_RGBA8, size.x, size.y);
        glCreateFramebuffers(1, &windowFramebuffer);
        glNamedFramebufferTexture(windowFramebuffer, GL_COLOR_ATTACHMENT0, windowTexture, 0);
        windowSize = size;
    }
    // The window's bytes as they are, already sRGB-encoded: no conversion on the way.
    const bool srgbWrites = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_FRAMEBUFFER_SRGB);
    // Resolving a multisampled source needs source and destination rectangles of equal size. The
    // named call leaves the framebuffer bindings untouched, so the passes go on drawing where they
    // were.
    glBlitNamedFramebuffer(static_cast<GLuint>(target), windowFramebuffer, 0, 0, size.x, size.y, 0, 0, size.x, size.y,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (srgbWrites)
        glEnable(GL_FRAMEBUFFER_SRGB);
    return windowTexture;
}

// Queues a copy of the texels into a pixel buffer and returns; collect fetches them once the fence
// has passed. The caller must make sure the readback has no fence pending, because it is
// overwritten here.
void FramePreview::startReadback(Readback& readback, int slot, GLuint texture, glm::ivec2 corner, glm::ivec2 size)
{
    const Slot& from = imageSlots[static_cast<size_t>(slot)];
    readback.slot = slot;
    readback.texel = corner;
    readback.size = size;
    readback.depth = from.image->kind == ImageKind::Depth;
    GLint redType = GL_NONE;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_RED_TYPE, &redType);
    readback.bytes = !readback.depth && redType != GL_FLOAT;
    const GLsizeiptr components = readback.depth ? 1 : 4;
    // Bytes take 1 per component, floats and depths 4: a single texel needs 4 bytes from a byte
    // image, 16 from a float one and 4 from a depth. Widening size.x first keeps the product out
    // of int range limits.
    readback.byteCount = static_cast<GLsizeiptr>(size.x) * size.y * components * (readback.bytes ? 1 : 4);
    glDeleteBuffers(1, &readback.buffer);
    glCreateBuffers(1, &readback.buffer);
    glNamedBufferData(readback.buffer, readback.byteCount, nullptr, GL_STREAM_READ);

    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Rows must be packed without padding to match byteCount and the tight loops in collect. With
    // an alignment of 8, a row of three RGBA byte texels would grow from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readback.buffer);
    // With a pixel pack buffer bound, the null pointer means offset 0 in that buffer.
    glGetTextureSubImage(texture, 0, corner.x, corner.y, 0, size.x, size.y, 1,
                         readback.depth ? GL_DEPTH_COMPONENT : GL_RGBA, readback.bytes ? GL_UNSIGNED_BYTE : GL_FLOAT,
                         static_cast<GLsizei>(readback.byteCount), nullptr);
    // Left bound, it would turn the pointers of later pixel reads into offsets in this buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // Placed after the copy, so its signal means the texels have arrived.
    readback.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

// The texels of a readback whose fence has passed, as RGBA floats; false while it has not.
bool FramePreview::collect(Readback& readback, std::vector<float>& values)
{
    if (!readback.fence)
        return false;
    // The flush sends the fence on its way on a driver that would otherwise hold it until the swap.
    const GLenum status = glClientWaitSync(readback.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    // The timeout of 0 makes this a poll; a fence not yet passed stays for the next frame's call.
    if (status != GL_ALREADY_SIGNALED && status != GL_CONDITION_SATISFIED)
        return false;
    glDeleteSync(readback.fence);
    // A null fence marks the readback as free, which lets look start the next one.
    readback.fence = nullptr;
    const size_t texels = static_cast<size_t>(readback.size.x) * static_cast<size_t>(readback.size.y);
    values.assign(texels * 4, 0.0f);
    if (readback.bytes) {
        std::vector<unsigned char> bytes(texels * 4);
        glGetNamedBufferSubData(readback.buffer, 0, readback.byteCount, bytes.data());
        std::transform(bytes.begin(), bytes.end(), values.begin(),
                       [](unsigned char byte) { return static_cast<float>(byte) / 255.0f; });
    } else if (readback.depth) {
        std::vector<float> depths(texels);
        glGetNamedBufferSubData(readback.buffer, 0, readback.byteCount, depths.data());
        for (size_t i = 0; i < texels; ++i) {
            // The depth goes into red, where shownValue looks for it; green and blue stay 0.
            values[i * 4] = depths[i];
            values[i * 4 + 3] = 1.0f;
        }
    } else {
        glGetNamedBufferSubData(readback.buffer, 0, readback.byteCount, values.data());
    }
    return true;
}

void FramePreview::endFrame()
{
    for (Slot& slot : imageSlots) {
        // Moves the flags on by one frame, so seenLastFrame stays stable while the next frame is
        // being drawn.
        slot.seenLastFrame = slot.seenThisFrame;
        slot.seenThisFrame = false;
    }
    std::vector<float> values;
    // The probe's values are copied out before the fit reuses the same vector.
    if (collect(probeReadback, values))
        lastProbe = ProbedTexel{probeReadback.slot, probeReadback.texel,
                                glm::vec4(values[0], values[1], values[2], values[3]), probeReadback.bytes};
    if (!collect(fitReadback, values))
        return;
    // The slot comes from the readback, as another image may have been selected since. The channel
    // and depth setting are those the look has now, not those at the time of the request.
    PreviewLook& look = imageSlots[static_cast<size_t>(fitReadback.slot)].look;
    const glm::vec2 planes = cameraPlanes();
    // For a colour, red, green and blue share one range and alpha is left out.
    const int components = look.channel < PreviewLook::allChannels ? 1 : 3;
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    for (size_t texel = 0; texel + 3 < values.size(); texel += 4) {
        const glm::vec4 value(values[texel], values[texel + 1], values[texel + 2], values[texel + 3]);
        for (int component = 0; component < components; ++component) {
            const float shown = shownValue(look, value, component, planes.x, planes.y);
            // A single infinity or NaN would otherwise spoil the range: 0.2, NaN and 0.7 give 0.2
            // to 0.7.
            if (!std::isfinite(shown))
                continue;
            low = std::min(low, shown);
            high = std::max(high, shown);
        }
    }
    // False only if no finite value was found, as low starts at the largest float and high at the
    // lowest; the look then keeps its old range.
    if (low <= high) {
        look.minimum = low;
        look.maximum = high;
    }
}
