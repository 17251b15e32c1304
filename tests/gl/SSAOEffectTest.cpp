/*
 * Runs the ambient-occlusion effect on a real GL context and checks its GL objects first, then the
 * values it draws. The object tests read back the sample kernel's uniform buffer, the names left
 * alive after resizes and the framebuffer status around a zero size. The image tests trace planes
 * on the CPU into view-space positions, write those into the effect's position image, run the
 * occlusion pass, the blur or both, and read the result image back as floats. The same samples
 * then serve as a pixel mask, so an expected openness is averaged over chosen surfaces. Openness
 * runs from 0, dark, to 1, fully open.
 */
#include "effects/SSAOEffect.h"

#include "render/TunableUniforms.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Base fixture of both test groups. The window is shared between tests, so GL state set here
// outlives a single test and is set again before each one.
class SSAOEffectTest : public testing::Test {
protected:
    void SetUp() override
    {
        sharedGlWindow();
        // Depth testing and clip distance 0 are on while the effect is built and drawn, so a pass
        // that needs them off has to see to that itself. With clip distance 0 enabled, a vertex
        // shader that does not write it gets undefined clipping.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CLIP_DISTANCE0);
    }

    // GL keeps an error flag until it is read, so one check at the end covers the whole test body.
    void TearDown() override { EXPECT_EQ(takeGlError(), 0u); }
};

TEST_F(SSAOEffectTest, KernelBufferHoldsThePackedSampleVectorsOnItsOwnBindingPoint)
{
    // Seeding with 1 before the constructor and again before ssaoSampleKernel replays the same
    // rand() sequence. The two kernels match as long as the constructor draws nothing from rand()
    // ahead of its kernel.
    std::srand(1);
    testing::internal::CaptureStderr();
    const SSAOEffect effect(64, 48);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::srand(1);
    const std::vector<glm::vec3> expected = ssaoSampleKernel(32);

    const GLuint program = effect.ssaoShader->programHandle;
    const GLuint block = glGetUniformBlockIndex(program, "RandomVectors");
    ASSERT_NE(block, GL_INVALID_INDEX);
    GLint bindingPoint = -1;
    GLint blockSize = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_BINDING, &bindingPoint);
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
    EXPECT_GT(bindingPoint, 1) << "binding points 0 and 1 belong to the scene uniforms";
    // 32 vectors of 3 floats take 32 * 12 = 384 bytes. A std140 array of vec3 would pad each
    // element to 16 bytes and take 512, so this size shows the tight packing that the read-back
    // below relies on.
    EXPECT_EQ(blockSize, 384);

    // The buffer is found through the binding point the program's block reports, so block and
    // buffer are proved to meet there. The size query gives 0 for a buffer bound whole with
    // glBindBufferBase; 384 therefore also means it was bound as an explicit range.
    GLint buffer = 0;
    GLint64 boundSize = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, static_cast<GLuint>(bindingPoint), &buffer);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, static_cast<GLuint>(bindingPoint), &boundSize);
    EXPECT_EQ(boundSize, 384);
    std::vector<glm::vec3> stored(32);
    glGetNamedBufferSubData(static_cast<GLuint>(buffer), 0, 384, stored.data());
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i], expected[i]) << "vector " << i;
}

// Every image and framebuffer name the effect holds at one moment.
std::vector<GLuint> textureNames(const SSAOEffect& effect)
{
    return {effect.screenColorTexture, effect.viewPositionTexture, effect.ssaoResultTexture, effect.ssaoBlurTexture};
}

std::vector<GLuint> framebufferNames(const SSAOEffect& effect)
{
    return {effect.screenDataFramebuffer, effect.ssaoFramebuffer, effect.ssaoBlurFramebuffer};
}

TEST_F(SSAOEffectTest, ResizesLeaveExactlyOneSetOfImagesAtTheNewSize)
{
    SSAOEffect effect(64, 48);
    std::set<GLuint> textures, framebuffers, renderbuffers;
    // Collects the names after construction and after each resize; the sets drop a name that comes
    // back. The depth buffer is a renderbuffer, which has its own name space and so its own set.
    const auto remember = [&] {
        for (GLuint name : textureNames(effect))
            textures.insert(name);
        for (GLuint name : framebufferNames(effect))
            framebuffers.insert(name);
        renderbuffers.insert(effect.screenDepthBuffer);
    };
    remember();
    effect.resize(80, 60);
    remember();
    effect.resize(100, 70);
    remember();

    // The driver may hand out a freed name again, so only the names alive now are compared.
    const auto alive = [](const std::set<GLuint>& names, GLboolean (*isAlive)(GLuint)) {
        std::set<GLuint> living;
        for (GLuint name : names)
            if (isAlive(name))
                living.insert(name);
        return living;
    };
    const std::vector<GLuint> currentTextures = textureNames(effect);
    const std::vector<GLuint> currentFramebuffers = framebufferNames(effect);
    // Set equality checks both directions: an image left over from an earlier size makes the left
    // side larger, and a current image that was deleted makes it smaller.
    EXPECT_EQ(alive(textures, glIsTexture), std::set<GLuint>(currentTextures.begin(), currentTextures.end()));
    EXPECT_EQ(alive(framebuffers, glIsFramebuffer),
              std::set<GLuint>(currentFramebuffers.begin(), currentFramebuffers.end()));
    EXPECT_EQ(alive(renderbuffers, glIsRenderbuffer), std::set<GLuint>{effect.screenDepthBuffer});

    for (GLuint texture : currentTextures) {
        GLint width = 0, height = 0;
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 100);
        EXPECT_EQ(height, 70);
    }
}

TEST_F(SSAOEffectTest, ZeroSizeReportsBothFramebuffersAndTheNextSizeRecoversSilently)
{
    SSAOEffect effect(64, 48);
    testing::internal::CaptureStderr();
    // An attachment with zero width or height makes its framebuffer incomplete. The fixture's
    // TearDown still expects no GL error, so this resize may report to stderr but must not raise
    // one.
    effect.resize(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR in SSAOEffect: ScreenData Framebuffer not complete\n"
                                                      "ERROR in SSAOEffect: SSAO Framebuffer not complete\n");

    testing::internal::CaptureStderr();
    effect.resize(64, 48);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The messages above name two framebuffers; this loop covers the blur framebuffer as well.
    for (GLuint framebuffer : framebufferNames(effect))
        EXPECT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
}

// Synthetic position images: planes seen from the camera at the view-space origin, traced per
// pixel and handed to the occlusion pass as the pre-pass would leave them.
struct Plane {
    glm::vec3 normal; // points p with dot(normal, p) = offset
    float offset;
    float maxX = std::numeric_limits<float>::infinity(); // cut off to the right of this x
};

// One traced pixel. The plane index is what the tests use to tell surfaces apart; for sky the
// position holds skyColor instead of a point.
struct ViewSample {
    glm::vec3 position;
    int plane = -1; // -1: nothing hit (sky)
};

constexpr int imageWidth = 160;
constexpr int imageHeight = 120;
// Stands in the position image where no plane is hit. Its z is positive, while a traced hit has
// negative z because the view looks down -z.
const glm::vec3 skyColor(0.4f, 0.5f, 0.6f);

// Casts one ray per pixel and keeps the nearest plane hit. Row 0 is the bottom of the view,
// matching GL's texture row order, so the samples can be uploaded without flipping.
std::vector<ViewSample> traceScene(const std::vector<Plane>& planes, const glm::mat4& projection)
{
    std::vector<ViewSample> samples(imageWidth * imageHeight);
    for (int y = 0; y < imageHeight; ++y) {
        for (int x = 0; x < imageWidth; ++x) {
            const glm::vec2 ndc((x + 0.5f) / imageWidth * 2.0f - 1.0f, (y + 0.5f) / imageHeight * 2.0f - 1.0f);
            // Undoes the projection's x and y scales, which is enough for a projection centred on
            // the view axis. With z fixed at -1 the ray is not unit length, so a multiple of it is
            // depth along the view axis.
            const glm::vec3 ray(ndc.x / projection[0][0], ndc.y / projection[1][1], -1.0f);
            ViewSample& sample = samples[y * imageWidth + x];
            float nearest = std::numeric_limits<float>::infinity();
            for (size_t i = 0; i < planes.size(); ++i) {
                const float facing = glm::dot(planes[i].normal, ray);
                if (std::abs(facing) < 1e-6f)
                    continue;
                // Solves dot(normal, t * ray) = offset for t. For the floor at y = -2 and a ray
                // with y = -0.5, t is 4 and the hit lies at y = -2, z = -4. A negative t is behind
                // the camera and is rejected below.
                const float distance = planes[i].offset / facing;
                const glm::vec3 hit = distance * ray;
                // A hit beyond maxX is skipped without touching nearest, so a plane farther back
                // can still show there.
                if (distance > 0.0f && distance < nearest && hit.x <= planes[i].maxX) {
                    nearest = distance;
                    sample = {hit, static_cast<int>(i)};
                }
            }
            if (sample.plane < 0)
                sample.position = skyColor;
        }
    }
    return samples;
}

class SSAOOcclusionTest : public SSAOEffectTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the tunable uniforms need its GL context. TearDown
        // goes the other way round, which puts errors from the release under the base's check too.
        SSAOEffectTest::SetUp();
        createTunableUniforms();
        writeTunableUniforms();
    }

    void TearDown() override
    {
        releaseTunableUniforms();
        SSAOEffectTest::TearDown();
    }

    // Used both to trace the scene and to run computeSSAO; with two different matrices the pass
    // would look up its samples at the wrong pixels.
    const glm::mat4 projection =
        perspectiveProjection(1.5707964f, float(imageWidth) / float(imageHeight), 0.2f, 600.0f);

    // An effect with the program's kernel (its rand() sequence is never seeded) and the
    // scene's positions in its position image, ready to draw at the image size.
    static std::unique_ptr<SSAOEffect> effectSeeing(const std::vector<ViewSample>& samples)
    {
        std::srand(1);
        auto effect = std::make_unique<SSAOEffect>(imageWidth, imageHeight);
        std::vector<glm::vec3> positions;
        for (const ViewSample& sample : samples)
            positions.push_back(sample.position);
        glTextureSubImage2D(effect->viewPositionTexture, 0, 0, 0, imageWidth, imageHeight, GL_RGB, GL_FLOAT,
                            positions.data());
        glViewport(0, 0, imageWidth, imageHeight);
        return effect;
    }

    // Reads the same texture whether or not the blur ran, so blurSSAO has to leave its final
    // output in ssaoResultTexture and not in ssaoBlurTexture.
    static std::vector<float> resultOf(const SSAOEffect& effect)
    {
        std::vector<float> openness(imageWidth * imageHeight);
        glGetTextureImage(effect.ssaoResultTexture, 0, GL_RED, GL_FLOAT,
                          static_cast<GLsizei>(openness.size() * sizeof(float)), openness.data());
        return openness;
    }

    std::vector<float> occlusionOf(const std::vector<ViewSample>& samples, bool blur) const
    {
        // A new effect per call, seeded alike, gives the raw and the blurred run the same kernel.
        const std::unique_ptr<SSAOEffect> effect = effectSeeing(samples);
        effect->computeSSAO(projection);
        if (blur)
            effect->blurSSAO();
        return resultOf(*effect);
    }

    // Mean openness over the pixels a predicate picks; fails when it picks too few.
    static float meanWhere(const std::vector<ViewSample>& samples, const std::vector<float>& openness,
                           const std::function<bool(int x, int y, const ViewSample&)>& picked)
    {
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x)
                if (picked(x, y, samples[y * imageWidth + x])) {
                    sum += openness[y * imageWidth + x];
                    ++count;
                }
        EXPECT_GE(count, 50) << "too few pixels picked";
        return count > 0 ? static_cast<float>(sum / count) : 0.0f;
    }
};

const Plane floorPlane{{0, 1, 0}, -2.0f};
// The left half of a wall 6 units ahead, in front of a wall 30 units ahead; the near wall's
// edge runs down the middle column.
const std::vector<Plane> nearWallBeforeFarWall = {{{0, 0, 1}, -6.0f, 0.0f}, {{0, 0, 1}, -30.0f}};
// Column 80 is the first to see the far wall: its centre is at 80.5 / 160 * 2 - 1 = 0.00625, just
// right of the cut at x = 0, while column 79 is at -0.00625.
const int silhouetteColumn = imageWidth / 2;

bool withinReach(const ViewSample& sample)
{
    // The plane test is needed as well as the length: skyColor read as a position is only about
    // 0.88 long and would pass as near.
    return sample.plane >= 0 && glm::length(sample.position) < 30.0f;
}

TEST_F(SSAOOcclusionTest, OpenGroundStaysOpenAndTheSkyIsUntouched)
{
    const std::vector<ViewSample> samples = traceScene({floorPlane}, projection);
    for (const bool blur : {false, true}) {
        SCOPED_TRACE(blur ? "blurred" : "raw");
        const std::vector<float> openness = occlusionOf(samples, blur);
        EXPECT_GT(meanWhere(samples, openness, [](int, int, const ViewSample& s) { return withinReach(s); }), 0.97f);
        // The image's edges have neighbours on one side only; they must not tilt the floor.
        EXPECT_GT(meanWhere(samples, openness,
                            [](int x, int y, const ViewSample& s) {
                                // The top edge is left out because the floor is seen in rows 0 to
                                // 59 only, with sky above.
                                const bool edge = x < 2 || y < 2 || x >= imageWidth - 2;
                                return edge && withinReach(s);
                            }),
                  0.97f);
        int darkenedSky = 0;
        // Sky must be exactly 1, also after the blur, so darkness from the floor may not bleed
        // over the horizon.
        for (size_t i = 0; i < samples.size(); ++i)
            darkenedSky += samples[i].plane < 0 && openness[i] < 1.0f;
        EXPECT_EQ(darkenedSky, 0);
    }
}

TEST_F(SSAOOcclusionTest, CreaseDarkensWhileTheOpenFloorAroundItDoesNot)
{
    // Floor meeting a wall 12 units ahead.
    const std::vector<ViewSample> samples = traceScene({floorPlane, {{0, 0, 1}, -12.0f}}, projection);
    // The crease is the line y = -2, z = -12 along x, so x does not count. A floor point at z =
    // -11.6 is 0.4 away and must be dark; one at z = -8 is 4 away and must be open. Points between
    // 0.5 and 3 units are in neither mean.
    const auto distanceToCrease = [](const ViewSample& s) {
        return glm::length(glm::vec2(s.position.y + 2.0f, s.position.z + 12.0f));
    };
    for (const bool blur : {false, true}) {
        SCOPED_TRACE(blur ? "blurred" : "raw");
        const std::vector<float> openness = occlusionOf(samples, blur);
        EXPECT_LT(meanWhere(samples, openness,
                            [&](int, int, const ViewSample& s) { return s.plane >= 0 && distanceToCrease(s) < 0.5f; }),
                  0.7f);
        EXPECT_GT(
            meanWhere(samples, openness,
                      [&](int, int, const ViewSample& s) { return withinReach(s) && distanceToCrease(s) > 3.0f; }),
            0.95f);
    }
}

TEST_F(SSAOOcclusionTest, NearSilhouetteCastsNoHaloOnTheBackground)
{
    const std::vector<ViewSample> samples = traceScene(nearWallBeforeFarWall, projection);
    for (const bool blur : {false, true}) {
        SCOPED_TRACE(blur ? "blurred" : "raw");
        const std::vector<float> openness = occlusionOf(samples, blur);
        // The two walls are 24 units apart in depth. The means cover the eight columns on each
        // side of the edge, 80 to 87 on the far wall and 72 to 79 on the near one, where a halo
        // would show.
        EXPECT_GT(meanWhere(samples, openness,
                            [&](int x, int, const ViewSample& s) {
                                return s.plane == 1 && x >= silhouetteColumn && x < silhouetteColumn + 8;
                            }),
                  0.97f);
        EXPECT_GT(meanWhere(samples, openness,
                            [&](int x, int, const ViewSample& s) {
                                return s.plane == 0 && x < silhouetteColumn && x >= silhouetteColumn - 8;
                            }),
                  0.97f);
    }
}

TEST_F(SSAOOcclusionTest, BlurSmoothsNoiseAlongBothAxesButNotAcrossDepthEdges)
{
    // Noise on the near wall, open background.
    const std::vector<ViewSample> samples = traceScene(nearWallBeforeFarWall, projection);
    // Each pattern varies along one axis only. A blur working along rows alone would even out the
    // columns but leave the alternating rows at 0 and 1, so both are needed.
    const struct {
        const char* name;
        bool (*dark)(int x, int y);
    } patterns[] = {{"alternating columns", [](int x, int) { return x % 2 == 0; }},
                    {"alternating rows", [](int, int y) { return y % 2 == 0; }}};

    for (const auto& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        const std::unique_ptr<SSAOEffect> effect = effectSeeing(samples);
        std::vector<float> noisy;
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x)
                noisy.push_back(samples[y * imageWidth + x].plane == 0 && pattern.dark(x, y) ? 0.0f : 1.0f);
        // Overwrites the occlusion result directly; computeSSAO is not run, so the blur's input is
        // known exactly.
        glTextureSubImage2D(effect->ssaoResultTexture, 0, 0, 0, imageWidth, imageHeight, GL_RED, GL_FLOAT,
                            noisy.data());
        effect->blurSSAO();
        const std::vector<float> blurred = resultOf(*effect);

        float nearWallLow = 1.0f, nearWallHigh = 0.0f, backgroundLow = 1.0f;
        // Leaves out an 8-pixel border, where the blur has fewer neighbours. The near wall is
        // checked right up to the silhouette, since that is where the open background could leak
        // in.
        for (int y = 8; y < imageHeight - 8; ++y) {
            for (int x = 8; x < silhouetteColumn; ++x) {
                nearWallLow = std::min(nearWallLow, blurred[y * imageWidth + x]);
                nearWallHigh = std::max(nearWallHigh, blurred[y * imageWidth + x]);
            }
            for (int x = silhouetteColumn; x < silhouetteColumn + 8; ++x)
                backgroundLow = std::min(backgroundLow, blurred[y * imageWidth + x]);
        }
        // Half zeros and half ones average 0.5, so a smoothed near wall stays between 0.4 and 0.6.
        // Background mixed into it would push it up, and near-wall noise mixed into the background
        // would pull that below 0.99.
        EXPECT_GT(nearWallLow, 0.4f);
        EXPECT_LT(nearWallHigh, 0.6f);
        EXPECT_GE(backgroundLow, 0.99f);
    }
}

} // namespace
