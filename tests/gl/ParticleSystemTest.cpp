/*
 * Checks a particle system first as a simulation and then as pixels. The simulation tests step
 * update by fixed times and follow emission, gravity, ageing, removal, depth order and the
 * instance buffer it uploads. The drawing fixture adds a small framebuffer and the uniform buffers
 * the sprites read, then draws mostly single still particles and measures what they add to a grey
 * background. Emission begins only after reset, so tests that place particles by hand leave it out
 * and keep full control of the list. An update must come before a draw, because it uploads the
 * records the draw uses.
 */
#include "effects/ParticleSystem.h"

#include "core/Bindings.h"
#include "render/SceneUniforms.h"
#include "render/TunableUniforms.h"

#include "gl/ModelTestFiles.h"
#include "support/GlContext.h"
#include "unit/GlmAssertions.h"

#include <FreeImagePlus.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

const int smokeCapacity = 30000;
const float smokeRate = 20.0f;
const float smokeLifetime = 3.0f;
// A negative factor makes smoke rise: -9.81 * -0.1 gives an upward acceleration of 0.981.
const float smokeGravityFactor = -0.1f;
const glm::vec3 smokeColor(0.4f, 0.25f, 0.2f);

// An 8 x 8 white sprite whose left half is fully transparent and right half opaque, so a
// drawn sprite shows which way its texture faces on screen.
const std::string& halfOpaqueSpritePath()
{
    // Local statics are initialised once and in this order, so the image is written on the first
    // call and reused after it. The directory is static too, so that it lasts as long as the path
    // into it.
    static TemporaryDirectory directory;
    static const std::string path = directory.filePath("half_opaque.png");
    static const bool written = [] {
        const int size = 8;
        fipImage image(FIT_BITMAP, size, size, 32);
        for (unsigned y = 0; y < size; ++y)
            for (unsigned x = 0; x < size; ++x) {
                // The members of RGBQUAD are blue, green, red and a reserved byte, which FreeImage
                // uses as alpha in 32-bit images. Columns 0 to 3 get alpha 0 and columns 4 to 7
                // get 255.
                RGBQUAD texel = {255, 255, 255, static_cast<BYTE>(x < size / 2 ? 0 : 255)};
                image.setPixelColor(x, y, &texel);
            }
        return image.save(path.c_str()) != 0;
    }();
    // Outside the initialiser on purpose of scope: each call checks the flag again, so every test
    // that asks for the path reports a failed write.
    EXPECT_TRUE(written) << path;
    return path;
}

// The camera depth is not set here; update computes it from the view it is given.
std::shared_ptr<Particle> makeParticle(const glm::vec3& position, const glm::vec3& velocity, float life)
{
    auto particle = std::make_shared<Particle>();
    particle->position = position;
    particle->velocity = velocity;
    particle->life = life;
    return particle;
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { sharedGlWindow(); }

    std::unique_ptr<ParticleSystem> makeSmoke(const glm::mat4& model = glm::mat4(1.0f), int capacity = smokeCapacity,
                                              float lifetime = smokeLifetime, float gravityFactor = smokeGravityFactor)
    {
        return std::make_unique<ParticleSystem>(model, halfOpaqueSpritePath(), capacity, smokeRate, lifetime,
                                                gravityFactor);
    }
};

TEST_F(ParticleSystemTest, EmitsNothingUntilReset)
{
    // Twenty updates of 0.05 s make a full second, in which a running system would have emitted
    // particles.
    auto smoke = makeSmoke();
    for (int frame = 0; frame < 20; ++frame)
        smoke->update(0.05f, glm::mat4(1.0f));
    EXPECT_TRUE(smoke->particles.empty());

    smoke->reset(glm::vec3(0.0f, 7.3f, 0.0f));
    smoke->update(0.05f, glm::mat4(1.0f));
    EXPECT_EQ(smoke->particles.size(), 1u);
    EXPECT_TRUE(vec3Near(smoke->worldPosition(), glm::vec3(0.0f, 7.3f, 0.0f), 0.0f));
}

TEST_F(ParticleSystemTest, EmissionFollowsTheFrameTime)
{
    struct EmissionCase {
        float dt;
        std::vector<size_t> countAfterEachUpdate;
    };
    // The same system serves both rows. The first ends with 4 particles and the second expects 1
    // after its first update, so reset must empty the list.
    const EmissionCase cases[] = {
        {1.0f / 60.0f, {0, 1, 1, 2, 2, 3, 3, 4}},
        {0.05f, {1, 2, 3, 4, 5}},
    };
    auto smoke = makeSmoke();
    for (const EmissionCase& emission : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << emission.dt);
        smoke->reset(glm::vec3(0.0f));
        for (size_t expected : emission.countAfterEachUpdate) {
            smoke->update(emission.dt, glm::mat4(1.0f));
            EXPECT_EQ(smoke->particles.size(), expected);
        }
    }
}

TEST_F(ParticleSystemTest, SpawnedParticlesStartWithLifetimeAndBoundedVelocity)
{
    auto smoke = makeSmoke();
    smoke->reset(glm::vec3(0.0f));
    for (int frame = 0; frame < 40; ++frame)
        smoke->update(0.05f, glm::mat4(1.0f));
    // Forty updates take 2 s, less than the 3 s lifetime, so every particle emitted is still in
    // the list.
    ASSERT_EQ(smoke->particles.size(), 40u);

    // Undo the gravity of the frames each particle has lived to recover its spawn velocity.
    for (const auto& particle : smoke->particles) {
        // Life counts down from the lifetime, so the difference is the time lived. A particle aged
        // 1 s has gained 0.981 of upward velocity, which the next step takes off again.
        const float age = smokeLifetime - particle->life;
        const glm::vec3 spawnVelocity = particle->velocity - glm::vec3(0.0f, -9.81f * smokeGravityFactor * age, 0.0f);
        // Spawn velocities scatter by up to 0.5 around 0.1; the small extra allows for the
        // rounding that builds up over many steps.
        EXPECT_TRUE(vec3Near(spawnVelocity, glm::vec3(0.1f), 0.5f + 1e-4f));
    }
}

TEST_F(ParticleSystemTest, GravityStepUpdatesVelocityBeforePosition)
{
    // The model's -2 and the view's -10 add up along the viewing axis, giving the depth of 12
    // expected at the end. The upward movement does not change it.
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -2.0f));
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -10.0f));
    auto smoke = makeSmoke(model);
    smoke->particles.push_back(makeParticle(glm::vec3(0.0f), glm::vec3(0.0f), smokeLifetime));

    smoke->update(0.5f, view);

    ASSERT_EQ(smoke->particles.size(), 1u);
    const Particle& particle = *smoke->particles.front();
    // The velocity becomes 0.981 * 0.5 = 0.4905, and the position then moves by 0.4905 * 0.5 =
    // 0.24525. Moving with the old velocity first would have left the particle at zero.
    EXPECT_TRUE(vec3Near(particle.velocity, glm::vec3(0.0f, 0.4905f, 0.0f), 1e-6f));
    EXPECT_TRUE(vec3Near(particle.position, glm::vec3(0.0f, 0.24525f, 0.0f), 1e-6f));
    EXPECT_FLOAT_EQ(particle.life, 2.5f);
    EXPECT_FLOAT_EQ(particle.cameraDepth, 12.0f);
}

TEST_F(ParticleSystemTest, RemovesParticlesOnceTheirLifeIsBelowZero)
{
    // No gravity; each particle sits at its own depth (5 down to 1) so the order is fixed.
    auto smoke = makeSmoke(glm::mat4(1.0f), smokeCapacity, smokeLifetime, 0.0f);
    const glm::vec3 still(0.0f);
    // The two neighbours that die in the same step catch a removal loop that skips the element
    // after the one it erased.
    smoke->particles = {
        makeParticle({0, 0, -5}, still, 1.0f),
        makeParticle({0, 0, -4}, still, 0.05f), // two neighbours that die together
        makeParticle({0, 0, -3}, still, 0.08f),
        makeParticle({0, 0, -2}, {1, 0, 0}, 2.0f),
        makeParticle({0, 0, -1}, still, 0.1f), // reaches exactly 0 and survives
    };

    smoke->update(0.1f, glm::mat4(1.0f));

    ASSERT_EQ(smoke->particles.size(), 3u);
    // The lives go to 0.9, -0.05, -0.02, 1.9 and 0, so the second and third particles are gone and
    // the others close up in order.
    EXPECT_FLOAT_EQ(smoke->particles[0]->life, 0.9f);
    EXPECT_FLOAT_EQ(smoke->particles[1]->life, 1.9f);
    EXPECT_TRUE(vec3Near(smoke->particles[1]->position, glm::vec3(0.1f, 0.0f, -2.0f), 1e-6f));
    EXPECT_EQ(smoke->particles[2]->life, 0.0f);

    // This step takes the particle at exactly 0 below zero, so now it is removed.
    smoke->update(0.1f, glm::mat4(1.0f));
    ASSERT_EQ(smoke->particles.size(), 2u);
    EXPECT_FLOAT_EQ(smoke->particles[1]->life, 1.8f);
}

TEST_F(ParticleSystemTest, KeepsParticlesSortedFarToNearAndUploadsThemInThatOrder)
{
    const glm::vec3 emitter(0.0f, 7.3f, 0.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(3.0f, 8.0f, 4.0f), emitter, glm::vec3(0.0f, 1.0f, 0.0f));
    auto smoke = makeSmoke();
    smoke->reset(emitter);

    // At 1/60 s each, 240 updates last 4 s, longer than a lifetime, so the order is checked while
    // particles are both born and removed.
    for (int frame = 0; frame < 240; ++frame) {
        smoke->update(1.0f / 60.0f, view);
        for (size_t i = 1; i < smoke->particles.size(); ++i)
            ASSERT_GE(smoke->particles[i - 1]->cameraDepth, smoke->particles[i]->cameraDepth)
                << "frame " << frame << ", particle " << i;
    }

    // The list and the buffer are compared after the last update, without another step between
    // them, so record i must belong to particle i.
    const auto& particles = smoke->particles;
    ASSERT_FALSE(particles.empty());
    std::vector<glm::vec4> records(particles.size());
    glGetNamedBufferSubData(smoke->instanceVbo, 0, static_cast<GLsizeiptr>(records.size() * sizeof(glm::vec4)),
                            records.data());
    for (size_t i = 0; i < particles.size(); ++i) {
        EXPECT_TRUE(vec3Near(glm::vec3(records[i]), particles[i]->position, 0.0f)) << "record " << i;
        // The fourth component is the share of life left, running from 1 at birth down to 0.
        EXPECT_FLOAT_EQ(records[i].w, particles[i]->life / smokeLifetime) << "record " << i;
        // A camera looks along -Z in view space, so the negated z is the distance in front of it.
        const float depth = -(view * smoke->modelMatrix * glm::vec4(particles[i]->position, 1.0f)).z;
        EXPECT_NEAR(particles[i]->cameraDepth, depth, 1e-5f) << "particle " << i;
    }
    GLint bufferSize = 0;
    glGetNamedBufferParameteriv(smoke->instanceVbo, GL_BUFFER_SIZE, &bufferSize);
    // Each record is a vec4 of 16 bytes, and the buffer is sized for the full capacity of 30000,
    // that is 480000 bytes, however few particles are alive.
    EXPECT_EQ(bufferSize, 16 * smokeCapacity);
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(ParticleSystemTest, FullListStopsEmissionUntilReset)
{
    const int capacity = 3;
    const float shortLifetime = 0.3f;
    auto smoke = makeSmoke(glm::mat4(1.0f), capacity, shortLifetime);
    smoke->reset(glm::vec3(0.0f));

    // Three updates fill the list and the fourth finds it full. By then at most 0.2 s have passed,
    // less than the 0.3 s lifetime, so no particle has died to make room.
    for (int frame = 0; frame < 4; ++frame)
        smoke->update(0.05f, glm::mat4(1.0f));
    EXPECT_EQ(smoke->particles.size(), 3u);
    EXPECT_TRUE(smoke->emissionStopped);

    // Particles keep dying while stopped, and none replace them.
    for (int frame = 0; frame < 10; ++frame)
        smoke->update(0.05f, glm::mat4(1.0f));
    // Ten more updates add 0.5 s, which outlasts every particle. The list now has room, yet the
    // stop stays in force until reset.
    EXPECT_TRUE(smoke->particles.empty());
    EXPECT_TRUE(smoke->emissionStopped);

    smoke->reset(glm::vec3(0.0f));
    smoke->update(0.05f, glm::mat4(1.0f));
    EXPECT_EQ(smoke->particles.size(), 1u);
    EXPECT_FALSE(smoke->emissionStopped);
}

// Draws into a small colour and depth target of its own, cleared to dark grey, with depth test
// and clip plane on as in the scene; the viewer looks at the emitter from 5 units away.
class ParticleDrawingTest : public ParticleSystemTest {
protected:
    static constexpr int targetSize = 64;
    static constexpr int middle = targetSize / 2;
    static constexpr float clearGrey = 0.2f;

    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        // The window's viewport is kept so that TearDown can give it back to tests sharing the
        // context.
        glGetIntegerv(GL_VIEWPORT, savedViewport.data());
        glGenTextures(1, &colorTarget);
        glBindTexture(GL_TEXTURE_2D, colorTarget);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, targetSize, targetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depthTarget);
        glBindRenderbuffer(GL_RENDERBUFFER, depthTarget);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetSize, targetSize);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTarget, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthTarget);
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown, so the
        // objects made so far are deleted.
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, targetSize, targetSize);
        glEnable(GL_DEPTH_TEST);
        // With this enabled GL clips by the distance the vertex shader writes, so a sprite shader
        // that wrote none would have undefined clipping.
        glEnable(GL_CLIP_DISTANCE0);
        glClearColor(clearGrey, clearGrey, clearGrey, 1.0f);
        // Comes after the clear colour is set and the framebuffer bound, since it uses both.
        clearTarget();
        glGenBuffers(1, &lightBuffer);
        glBindBuffer(GL_UNIFORM_BUFFER, lightBuffer);
        // The storage starts with undefined contents; setSunColor fills the two colours the
        // sprites need.
        glBufferData(GL_UNIFORM_BUFFER, SceneUniformLayout::rangeSize, nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        glBindBufferBase(GL_UNIFORM_BUFFER, UniformBlockBinding::lightValues, lightBuffer);
        setSunColor(noonWhite);
        createTunableUniforms();
        writeTunableUniforms();
    }

    // The sprites read the sun's light from the scene's light block; only its colours matter.
    void setSunColor(const glm::vec3& color) const
    {
        using namespace SceneUniformLayout;
        const glm::vec4 ambient(0.3f * color, 1.0f);
        const glm::vec4 diffuse(color, 1.0f);
        // The layout's offsets count from the start of a larger buffer in which the light values
        // follow another range. This buffer holds the light range alone, so one range size is
        // subtracted.
        glNamedBufferSubData(lightBuffer, lightAmbient - rangeSize, sizeof ambient, &ambient);
        glNamedBufferSubData(lightBuffer, lightDiffuse - rangeSize, sizeof diffuse, &diffuse);
    }

    // Bindings are released before their objects are deleted. Clipping and depth testing are
    // turned off so that later tests do not inherit them.
    void TearDown() override
    {
        glBindBufferBase(GL_UNIFORM_BUFFER, UniformBlockBinding::lightValues, 0);
        glDeleteBuffers(1, &lightBuffer);
        releaseTunableUniforms();
        glDisable(GL_CLIP_DISTANCE0);
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depthTarget);
        glDeleteTextures(1, &colorTarget);
        glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    }

    static void clearTarget() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

    // A system at the emitter holding one still particle with the given share of its life left.
    std::unique_ptr<ParticleSystem> singleParticle(float lifeFraction, const glm::mat4& view)
    {
        // The model matrix carries the emitter's position, so the particle itself sits at the
        // local origin.
        auto smoke = makeSmoke(glm::translate(glm::mat4(1.0f), emitter));
        smoke->particles.push_back(makeParticle(glm::vec3(0.0f), glm::vec3(0.0f), lifeFraction * smokeLifetime));
        // A step of zero neither ages nor moves the particle, but it computes the depth and
        // uploads the record for the draw. A life of 0 survives it, because only lives below zero
        // are removed.
        smoke->update(0.0f, view);
        return smoke;
    }

    // The up vector must not be parallel to the offset, or lookAt has no defined result.
    glm::mat4 viewFrom(const glm::vec3& offset, const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f)) const
    {
        return glm::lookAt(emitter + offset, emitter, up);
    }

    // What the sprite added to the background at a pixel.
    glm::vec3 added(int x, int y) const
    {
        std::array<GLubyte, 4> rgba{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // The background 0.2 is stored as 51 of 255, so an untouched pixel comes out as exactly
        // zero and tests can compare it without tolerance.
        return glm::vec3(rgba[0], rgba[1], rgba[2]) / 255.0f - glm::vec3(clearGrey);
    }

    float depth(int x, int y) const
    {
        float value = 0.0f;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &value);
        return value;
    }

    // How many pixels of the middle row the sprite brightened beyond rounding.
    int litPixelsOnMiddleRow() const
    {
        // Each comparison counts as 0 or 1. A pixel must be more than one 8-bit level above the
        // background to count.
        int lit = 0;
        for (int x = 0; x < targetSize; ++x)
            lit += added(x, middle).r > 1.0f / 255.0f;
        return lit;
    }

    // Primitives the draw sent down the pipeline.
    GLuint drawCountingPrimitives(ParticleSystem& smoke, const glm::mat4& view)
    {
        GLuint query = 0;
        glGenQueries(1, &query);
        // This query counts primitives before clipping and the depth test, so it shows what was
        // submitted and not what became visible.
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        smoke.draw(view, projection, smokeColor);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        // Asking for the result waits until the GPU has finished the draw.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        glDeleteQueries(1, &query);
        return primitives;
    }

    const glm::vec3 emitter = glm::vec3(0.0f, 7.3f, 0.0f);
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f);
    // As bright as the noon sun, without its colour: the sprites show their own tint.
    const glm::vec3 noonWhite = glm::vec3(0.7f);

private:
    GLuint lightBuffer = 0;
    std::array<GLint, 4> savedViewport{};
    GLuint colorTarget = 0;
    GLuint depthTarget = 0;
    GLuint framebuffer = 0;
};

TEST_F(ParticleDrawingTest, SpriteFacesTheCameraFromEverySideAndAddsItsTint)
{
    struct ViewCase {
        const char* name;
        glm::vec3 offset;
        glm::vec3 up;
    };
    // The view from above looks straight down the usual up axis, so it needs another up vector.
    // The oblique offset has about the same length of 5 as the others, which keeps the sprite's
    // size alike.
    const ViewCase views[] = {
        {"front", {0, 0, 5}, {0, 1, 0}},
        {"side", {5, 0, 0}, {0, 1, 0}},
        {"above", {0, 5, 0}, {0, 0, -1}},
        {"oblique", {3, -2, 3.4641f}, {0, 1, 0}},
    };
    // The texture's opaque right half shows a quarter of the way out from the middle; its
    // transparent left half adds nothing.
    const int quarterOut = 7;
    const int rightX = middle + quarterOut;
    const int leftX = middle - quarterOut;
    for (const ViewCase& viewCase : views) {
        SCOPED_TRACE(viewCase.name);
        // Sprites add to what is there, so each view needs a fresh background.
        clearTarget();
        const glm::mat4 view = viewFrom(viewCase.offset, viewCase.up);
        auto smoke = singleParticle(0.5f, view);

        smoke->draw(view, projection, smokeColor);

        const glm::vec3 tint = added(rightX, middle);
        // Makes sure that something was drawn before its colour is judged. The next check scales
        // the smoke colour by the red that was added: 0.2 of red would call for (0.2, 0.125, 0.1).
        ASSERT_GT(tint.r, 0.05f);
        // Additive: the background plus the tint at some opacity, not a blend towards it.
        EXPECT_TRUE(vec3Near(tint, smokeColor * (tint.r / smokeColor.r), 2.0f / 255.0f));
        EXPECT_TRUE(vec3Near(added(rightX, middle + quarterOut), tint, 1.0f / 255.0f));
        EXPECT_TRUE(vec3Near(added(leftX, middle), glm::vec3(0.0f), 0.0f));
        // Column 2 lies near the target's edge, outside the sprite, and must remain background.
        EXPECT_TRUE(vec3Near(added(2, middle), glm::vec3(0.0f), 0.0f));
        EXPECT_EQ(depth(rightX, middle), 1.0f) << "sprites never write depth";
        // The draw must turn depth writing back on, since with the mask off a later depth clear
        // would have no effect either.
        EXPECT_EQ(integerState(GL_DEPTH_WRITEMASK), GL_TRUE);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(takeGlError(), 0u);
    }
}

// The sun's colour tints the smoke, and a dim sun dims it twice over (its light and its
// strength): at night the plume must not outshine the ground the same light leaves dark.
TEST_F(ParticleDrawingTest, SpriteTakesTheSunsColourAndDimsWithIt)
{
    const glm::mat4 view = viewFrom({0, 0, 5});
    // Three pixels right of the middle lies within the opaque half, close to the sprite's centre
    // line.
    const int opaqueX = middle + 3;
    auto smoke = singleParticle(0.5f, view);
    smoke->draw(view, projection, smokeColor);
    const glm::vec3 atNoon = added(opaqueX, middle);
    ASSERT_GT(atNoon.r, 0.1f);

    // The first row keeps red at 0.7, so its strength stays at that of noon and only green and
    // blue halve. In the second row the light is halved and so is the strength: 0.5 * 0.5 = 0.25.
    const struct {
        const char* name;
        glm::vec3 sun;
        glm::vec3 share; // of what the white noon light adds
    } cases[] = {
        {"red, as bright as noon", {0.7f, 0.35f, 0.35f}, {1.0f, 0.5f, 0.5f}},
        {"white, half as bright", {0.35f, 0.35f, 0.35f}, {0.25f, 0.25f, 0.25f}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        clearTarget();
        setSunColor(testCase.sun);
        // The particle is not updated between draws, so only the light buffer can account for a
        // change.
        smoke->draw(view, projection, smokeColor);
        EXPECT_TRUE(vec3Near(added(opaqueX, middle), atNoon * testCase.share, 2.0f / 255.0f));
    }
}

TEST_F(ParticleDrawingTest, GeometryInFrontHidesTheSprite)
{
    const glm::mat4 view = viewFrom({0, 0, 5});
    // Clearing to depth 0 acts like geometry at the near plane over the whole image, so every
    // sprite fragment fails the depth test. The clear value goes back to 1 at once for later
    // clears.
    glClearDepth(0.0);
    clearTarget();
    glClearDepth(1.0);
    auto smoke = singleParticle(0.5f, view);
    smoke->draw(view, projection, smokeColor);

    EXPECT_TRUE(vec3Near(added(middle + 7, middle), glm::vec3(0.0f), 0.0f));
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(ParticleDrawingTest, SpriteFadesInAtBirthAndOutAtDeath)
{
    struct FadeCase {
        float lifeFraction;
        float minShare; // of what a sprite in mid-life adds
        float maxShare;
    };
    const FadeCase cases[] = {
        {1.0f, 0.0f, 0.0f},
        {0.9f, 0.1f, 0.8f},
        {0.1f, 0.05f, 0.8f},
        {0.0f, 0.0f, 0.0f},
    };
    const glm::mat4 view = viewFrom({0, 0, 5});
    const int opaqueX = middle + 3;
    // The mid-life sprite is the yardstick, measured at the same pixel and view as the others, so
    // that the shares depend on the life fraction alone.
    auto midLife = singleParticle(0.5f, view);
    midLife->draw(view, projection, smokeColor);
    const float midLifeAdded = added(opaqueX, middle).r;
    ASSERT_GT(midLifeAdded, 0.05f);

    for (const FadeCase& fade : cases) {
        SCOPED_TRACE(testing::Message() << "life fraction " << fade.lifeFraction);
        clearTarget();
        auto smoke = singleParticle(fade.lifeFraction, view);
        smoke->draw(view, projection, smokeColor);

        // Dividing by the yardstick makes the limits independent of the tint and the light. The
        // check above keeps the divisor away from zero.
        const float share = added(opaqueX, middle).r / midLifeAdded;
        EXPECT_GE(share, fade.minShare - 0.03f);
        EXPECT_LE(share, fade.maxShare + 0.03f);
    }
}

TEST_F(ParticleDrawingTest, SpriteWidensWithAge)
{
    const glm::mat4 view = viewFrom({0, 0, 5});
    // The fraction is the life left, so 0.9 is the younger sprite and 0.4 the older.
    auto young = singleParticle(0.9f, view);
    young->draw(view, projection, smokeColor);
    const int youngWidth = litPixelsOnMiddleRow();

    // Without this clear the first sprite's pixels would be counted again in the second width.
    clearTarget();
    auto old = singleParticle(0.4f, view);
    old->draw(view, projection, smokeColor);
    const int oldWidth = litPixelsOnMiddleRow();

    EXPECT_GT(youngWidth, 0);
    EXPECT_GT(oldWidth, youngWidth);
}

TEST_F(ParticleDrawingTest, DrawsTwoTrianglesPerLiveParticleAndNothingForAnEmptyList)
{
    const glm::mat4 view = viewFrom({0, 0, 5});
    auto smoke = makeSmoke();
    // No reset and no update has happened yet, so drawing must also cope with a list that was
    // never filled.
    EXPECT_EQ(drawCountingPrimitives(*smoke, view), 0u);

    smoke->reset(emitter);
    // Each update of 0.05 s emits one particle, so three are alive, and two triangles for each
    // make the 6 primitives.
    for (int frame = 0; frame < 3; ++frame)
        smoke->update(0.05f, view);
    EXPECT_EQ(drawCountingPrimitives(*smoke, view), 6u);

    // A reset takes effect at once, although the last upload still holds three records.
    smoke->reset(emitter);
    EXPECT_EQ(drawCountingPrimitives(*smoke, view), 0u);
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
