#include "core/Tunables.h"

#include "app/SceneUpdate.h"
#include "core/Bindings.h"
#include "core/SceneObjects.h"
#include "core/Settings.h"
#include "effects/LightbeamsEffect.h"
#include "effects/ParticleSystem.h"
#include "effects/SSAOEffect.h"
#include "effects/WaterEffect.h"
#include "gl/EffectTestSupport.h"
#include "render/TunableUniforms.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <cstddef>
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

// The tunables that are uniforms of the programs by their own names: the pass sends the
// default, and after a change through the settings table the new value, to its program.
TEST_F(TunablesTest, PassesSendTheirNamedUniformsFromTheSettings)
{
    const auto waterPass = [] { return waterEffect->prepareDraw(); };
    const auto beamPass = [] { return lightbeamsEffect->prepareDraw(sun->worldPosition(), cameraViewProjection()); };
    struct Case {
        const char* setting;
        std::function<Shader*()> pass;
        const char* uniform;
        double changed;
    };
    const Case cases[] = {
        {"water.wave_amplitude", waterPass, "waveAmplitude", 0.05},
        {"beams.samples", beamPass, "numSamples", 12.0},
        {"beams.exposure", beamPass, "exposure", 0.005},
        {"beams.density", beamPass, "sampleDensityBias", 0.5},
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

// Every other tunable a shader reads reaches it through the tunables' block: after the frame's
// write the buffer on the block's binding point holds the default, and after a change the new
// value, where the block's member lies.
TEST_F(TunablesTest, OtherTunablesReachTheShadersThroughTheirBlock)
{
    struct Case {
        const char* setting;
        size_t member;
        double changed;
    };
    const Case cases[] = {
        {"shadows.depth_bias", offsetof(TunablesBlock, shadowDepthBias), 0.2},
        {"shadows.bleed_reduction", offsetof(TunablesBlock, vsmBleedReduction), 0.6},
        {"ssao.radius", offsetof(TunablesBlock, occlusionRadius), 2.5},
        {"ssao.strength", offsetof(TunablesBlock, occlusionStrength), 0.9},
        {"water.ripple_flatness", offsetof(TunablesBlock, rippleFlatness), 9.0},
        {"beams.gain", offsetof(TunablesBlock, beamScreenBlendGain), 1.0},
        {"smoke.birth_size", offsetof(TunablesBlock, smokeBirthSize), 0.7},
        {"smoke.death_size", offsetof(TunablesBlock, smokeDeathSize), 3.0},
    };
    const auto boundValueAt = [](size_t offset) {
        GLint buffer = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, UniformBlockBinding::tunableValues, &buffer);
        float value = -1.0f;
        glGetNamedBufferSubData(static_cast<GLuint>(buffer), static_cast<GLintptr>(offset), sizeof value, &value);
        return value;
    };
    for (const Case& settingCase : cases) {
        SCOPED_TRACE(settingCase.setting);
        const SettingRow* row = findSetting(settingCase.setting);
        ASSERT_NE(row, nullptr);
        writeTunableUniforms();
        EXPECT_FLOAT_EQ(boundValueAt(settingCase.member), static_cast<float>(row->defaultValue));
        changeSetting(*row, settingCase.changed);
        writeTunableUniforms();
        EXPECT_FLOAT_EQ(boundValueAt(settingCase.member), static_cast<float>(settingCase.changed));
    }
    EXPECT_EQ(takeGlError(), 0u);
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
