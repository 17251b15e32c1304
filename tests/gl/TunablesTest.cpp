#include "core/Tunables.h"

#include "app/SceneUpdate.h"
#include "core/SceneGlobals.h"
#include "core/Settings.h"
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
// pass that reads a tunable can run. The fixture puts the tunables back to their defaults.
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

// For a tunable of each pass (and each that used to be a constant in a shader), set through its
// row of the settings table: the pass sends the default, and after a change the new value, to its
// program.
TEST_F(TunablesTest, EachPassSendsItsSettingsToItsProgram)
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
        const char* setting;
        std::function<Shader*()> pass;
        const char* uniform;
        double changed;
    };
    const Case cases[] = {
        {"shadows.depth_bias", scenePass, "shadowDepthBias", 0.2},
        {"shadows.bleed_reduction", scenePass, "vsmBleedReduction", 0.6},
        {"ssao.radius", occlusionPass, "sampleRadius", 2.5},
        {"ssao.strength", occlusionPass, "occlusionStrength", 0.9},
        {"water.wave_amplitude", waterPass, "waveAmplitude", 0.05},
        {"water.ripple_flatness", waterPass, "rippleFlatness", 9.0},
        {"beams.samples", beamPass, "numSamples", 12.0},
        {"beams.exposure", beamPass, "exposure", 0.005},
        {"beams.gain", beamPass, "screenBlendGain", 1.0},
        {"smoke.death_size", smokePass, "deathSize", 3.0},
    };
    placeCamera(glm::vec3(0.0f, 10.0f, 10.0f), glm::vec3(0.0f, 10.0f, -20.0f));
    for (const Case& settingCase : cases) {
        SCOPED_TRACE(settingCase.setting);
        const SettingRow* row = findSetting(settingCase.setting);
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(uniformValue(settingCase.pass(), settingCase.uniform), static_cast<float>(row->defaultValue));
        changeSetting(*row, settingCase.changed);
        EXPECT_FLOAT_EQ(uniformValue(settingCase.pass(), settingCase.uniform), static_cast<float>(settingCase.changed));
        EXPECT_EQ(takeGlError(), 0u);
    }
}

// The settings the update reads: the smoke's emission and lifetime, the waves' speed.
TEST_F(TunablesTest, SceneUpdateHandsTheSmokeAndTheWavesTheirSettings)
{
    changeSetting(*findSetting("smoke.emission_rate"), 100.0);
    changeSetting(*findSetting("smoke.lifetime"), 7.0);
    changeSetting(*findSetting("water.wave_speed"), 0.25);
    updateScene(0.05f);

    // Five particles in one 0.05 s update at 100 a second (one at the default 20).
    ASSERT_EQ(smokeParticles->particles.size(), 5u);
    EXPECT_FLOAT_EQ(smokeParticles->particles.front()->life, 7.0f - 0.05f);
    EXPECT_FLOAT_EQ(waterEffect->wavePhase, 0.0125f);
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
