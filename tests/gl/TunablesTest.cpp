#include "core/Tunables.h"

#include "app/SceneUpdate.h"
#include "core/SceneGlobals.h"
#include "effects/LightbeamsEffect.h"
#include "effects/ParticleSystem.h"
#include "effects/SSAOEffect.h"
#include "effects/WaterEffect.h"
#include "gl/EffectTestSupport.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The scene of the effect tests with the occlusion effect and the smoke added, so that every
// pass that reads a tunable can run.
class TunablesTest : public EffectSceneTest {
protected:
    void SetUp() override
    {
        EffectSceneTest::SetUp();
        ssaoEffect = new SSAOEffect(viewWidth, viewHeight);
        const std::string spritePath = files.filePath("sprite.tga");
        writeSolidTga(spritePath, 4, {255, 255, 255});
        testing::internal::CaptureStdout();
        smokeParticles = new ParticleSystem(glm::mat4(1.0f), spritePath, 100, 20.0f, 3.0f, -0.1f);
        testing::internal::GetCapturedStdout();
        smokeParticles->reset(glm::vec3(0.0f));
    }

    static float uniformValue(const Shader* program, const char* name)
    {
        GLfloat value = -1.0f;
        glGetUniformfv(program->programHandle, glGetUniformLocation(program->programHandle, name), &value);
        return value;
    }
};

// For one tunable of each pass (and each tunable that used to be a constant in a shader): the
// pass sends the default, and after a change the new value, to its program.
TEST_F(TunablesTest, EachPassSendsItsTunablesToItsProgram)
{
    const auto scenePass = [] {
        useSceneShader(false);
        return sceneShader;
    };
    const auto occlusionPass = [] {
        ssaoEffect->computeSSAO(camera->getProjectionMatrix());
        return ssaoEffect->ssaoShader;
    };
    const auto waterPass = [] { return waterEffect->prepareDraw(); };
    const auto beamPass = [] { return lightbeamsEffect->prepareDraw(sun->worldPosition(), cameraViewProjection()); };
    const auto smokePass = [] {
        smokeParticles->draw(camera->getViewMatrix(), camera->getProjectionMatrix(), glm::vec3(1.0f));
        return smokeParticles->shader;
    };
    struct Case {
        const char* uniform;
        std::function<Shader*()> pass;
        float* tunable;
        float changed;
    };
    const Case cases[] = {
        {"shadowDepthBias", scenePass, &tunables.shadows.depthBias, 0.2f},
        {"vsmBleedReduction", scenePass, &tunables.shadows.bleedReduction, 0.6f},
        {"sampleRadius", occlusionPass, &tunables.occlusion.radius, 2.5f},
        {"occlusionStrength", occlusionPass, &tunables.occlusion.strength, 0.9f},
        {"waveAmplitude", waterPass, &tunables.water.waveAmplitude, 0.05f},
        {"rippleFlatness", waterPass, &tunables.water.rippleFlatness, 9.0f},
        {"exposure", beamPass, &tunables.beams.exposure, 0.005f},
        {"screenBlendGain", beamPass, &tunables.beams.screenBlendGain, 1.0f},
        {"deathSize", smokePass, &tunables.smoke.deathSize, 3.0f},
    };
    placeCamera(glm::vec3(0.0f, 10.0f, 10.0f), glm::vec3(0.0f, 10.0f, -20.0f));
    for (const Case& tunableCase : cases) {
        SCOPED_TRACE(tunableCase.uniform);
        const float defaultValue = *tunableCase.tunable;
        EXPECT_FLOAT_EQ(uniformValue(tunableCase.pass(), tunableCase.uniform), defaultValue);
        *tunableCase.tunable = tunableCase.changed;
        EXPECT_FLOAT_EQ(uniformValue(tunableCase.pass(), tunableCase.uniform), tunableCase.changed);
        EXPECT_EQ(takeGlError(), 0u);
    }

    // The one whole number: the beam samples, which also decide whether beams are cast at all.
    const glm::vec2 sunAhead(0.5f);
    tunables.beams.samples = 12;
    EXPECT_FLOAT_EQ(uniformValue(beamPass(), "numSamples"), 12.0f);
    EXPECT_TRUE(lightbeamsEffect->castsBeams(sunAhead));
    tunables.beams.samples = 0;
    EXPECT_FALSE(lightbeamsEffect->castsBeams(sunAhead));
}

// The tunables the update reads: the smoke's emission and lifetime, the waves' speed.
TEST_F(TunablesTest, SceneUpdateHandsTheSmokeAndTheWavesTheirTunables)
{
    tunables.smoke.emissionRate = 100.0f;
    tunables.smoke.lifetime = 7.0f;
    tunables.water.waveSpeed = 0.5f;
    updateScene(0.05f);

    // Five particles in one 0.05 s update at 100 a second (one at the default 20).
    ASSERT_EQ(smokeParticles->particles.size(), 5u);
    EXPECT_FLOAT_EQ(smokeParticles->particles.front()->life, 7.0f - 0.05f);
    EXPECT_FLOAT_EQ(waterEffect->wavePhase, 0.025f);
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
