/*
 * Gathers the shader-read settings out of the global tunables into one block and uploads it to a
 * uniform buffer. The buffer has to be created before the first write, which addresses it by its
 * handle, and it stays on its indexed binding point, so a write needs no bind.
 */
#include "render/TunableUniforms.h"

#include "core/Bindings.h"
#include "core/GlLabel.h"
#include "core/Tunables.h"

GLuint tunableUniformBuffer = 0;

TunablesBlock tunablesBlockFor(const Tunables& values)
{
    TunablesBlock block{};
    block.shadowDepthBias = values.shadows.depthBias;
    block.vsmBleedReduction = values.shadows.bleedReduction;
    block.occlusionRadius = values.occlusion.radius;
    block.occlusionStrength = values.occlusion.strength;
    block.rippleFlatness = values.water.rippleFlatness;
    block.beamScreenBlendGain = values.beams.screenBlendGain;
    block.smokeBirthSize = values.smoke.birthSize;
    block.smokeDeathSize = values.smoke.deathSize;
    return block;
}

void createTunableUniforms()
{
    glGenBuffers(1, &tunableUniformBuffer);
    // glGenBuffers only reserves a name; the first bind makes the buffer object, which must exist
    // before it can be labelled.
    glBindBuffer(GL_UNIFORM_BUFFER, tunableUniformBuffer);
    labelGlObject(GL_BUFFER, tunableUniformBuffer, "tunable uniforms");
    // Storage only: the contents are undefined until writeTunableUniforms fills them.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(TunablesBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, UniformBlockBinding::tunableValues, tunableUniformBuffer);
}

void releaseTunableUniforms()
{
    glDeleteBuffers(1, &tunableUniformBuffer);
    tunableUniformBuffer = 0;
}

void writeTunableUniforms()
{
    const TunablesBlock block = tunablesBlockFor(tunables);
    glNamedBufferSubData(tunableUniformBuffer, 0, sizeof block, &block);
}
