#include "effects/ParticleSystem.h"

#include "core/Bindings.h"
#include "core/DrawChecks.h"
#include "core/GlLabel.h"
#include "core/Rounding.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "scene/UnitRandom.h"

#include <algorithm>
#include <iostream>

namespace {

// Two triangles covering the sprite square: corner x, y in -1..1, then texture u, v.
// clang-format off
const GLfloat spriteCorners[] = {
    -1.0f, 1.0f,  0.0f, 1.0f,
    -1.0f, -1.0f, 0.0f, 0.0f,
    1.0f,  -1.0f, 1.0f, 0.0f,
    -1.0f, 1.0f,  0.0f, 1.0f,
    1.0f,  -1.0f, 1.0f, 0.0f,
    1.0f,  1.0f,  1.0f, 1.0f,
};
// clang-format on
const GLsizei spriteVertexCount = 6;

const GLuint cornerAttribute = 0;
const GLuint instanceAttribute = 1;

const glm::vec3 gravity(0.0f, -9.81f, 0.0f);
// Each spawn velocity component is uniform in [-0.4, 0.6].
const float spawnVelocityShift = 0.4f;

} // namespace

ParticleSystem::ParticleSystem(const glm::mat4& modelMatrix, const std::string& texturePath, int maxParticles,
                               float emissionRate, float lifetime, float gravityFactor)
    : SceneObject(modelMatrix),
      maxParticles(maxParticles),
      emissionRate(emissionRate),
      lifetime(lifetime),
      gravityFactor(gravityFactor)
{
    shader = new Shader("shaders/particles.vert", "shaders/particles.frag");
    texture = new Texture(texturePath);
    std::cout << "loaded texture: " << texturePath << std::endl;

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    labelGlObject(GL_VERTEX_ARRAY, vao, "smoke particles");
    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    labelGlObject(GL_BUFFER, quadVbo, "smoke sprite corners");
    glBufferData(GL_ARRAY_BUFFER, sizeof(spriteCorners), spriteCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    labelGlObject(GL_BUFFER, instanceVbo, "smoke particle positions");
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(glm::vec4) * maxParticles), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(cornerAttribute);
    glEnableVertexAttribArray(instanceAttribute);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glVertexAttribPointer(cornerAttribute, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glVertexAttribPointer(instanceAttribute, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

ParticleSystem::~ParticleSystem()
{
    glDeleteBuffers(1, &quadVbo);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &vao);
    delete shader;
    delete texture;
}

void ParticleSystem::reset(const glm::vec3& position)
{
    glm::mat4 placed = modelMatrix;
    placed[3] = glm::vec4(position, 1.0f);
    setModelMatrix(placed);
    particles.clear();
    emissionAccumulator = 0.0f;
    emissionStopped = false;
}

void ParticleSystem::update(float dt, const glm::mat4& viewMatrix)
{
    emit(dt);
    simulate(dt, viewMatrix);
    sortFarToNear();
    uploadInstances();
}

void ParticleSystem::emit(float dt)
{
    if (emissionStopped)
        return;
    emissionAccumulator += dt;
    // Nearest whole count, halves up. The leftover fraction is dropped rather than carried,
    // so the real rate follows the frame rate; it is kept only while nothing is due yet.
    const int due = integerPartOfHalfUp(emissionRate * emissionAccumulator);
    if (due <= 0)
        return;
    emissionAccumulator = 0.0f;
    for (int i = 0; i < due; ++i) {
        if (static_cast<int>(particles.size()) < maxParticles)
            spawnParticle();
        else
            emissionStopped = true;
    }
}

void ParticleSystem::spawnParticle()
{
    auto particle = std::make_shared<Particle>();
    particle->life = lifetime;
    // Drawn z first, then y, then x, so one random sequence always gives the same smoke.
    const float z = unitRandom();
    const float y = unitRandom();
    const float x = unitRandom();
    particle->velocity = glm::vec3(x, y, z) - glm::vec3(spawnVelocityShift);
    particles.push_back(particle);
}

void ParticleSystem::simulate(float dt, const glm::mat4& viewMatrix)
{
    const glm::mat4 modelView = viewMatrix * modelMatrix;
    const glm::vec3 velocityStep = gravity * gravityFactor * dt;
    for (auto it = particles.begin(); it != particles.end();) {
        Particle& particle = **it;
        particle.life -= dt;
        if (particle.life < 0.0f) {
            it = particles.erase(it);
            continue;
        }
        particle.velocity += velocityStep;
        particle.position += particle.velocity * dt;
        particle.cameraDepth = -(modelView * glm::vec4(particle.position, 1.0f)).z;
        ++it;
    }
}

void ParticleSystem::sortFarToNear()
{
    std::sort(particles.begin(), particles.end(),
              [](const std::shared_ptr<Particle>& a, const std::shared_ptr<Particle>& b) {
                  return a->cameraDepth > b->cameraDepth;
              });
}

void ParticleSystem::uploadInstances()
{
    instanceRecords.clear();
    for (const auto& particle : particles)
        instanceRecords.emplace_back(particle->position, particle->life / lifetime);

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Invalidating lets the driver give the write fresh storage, so it never waits for the
    // previous frame's draw to read the old records; re-specifying the store every frame instead
    // kept each frame's old storage alive in the driver.
    glInvalidateBufferData(instanceVbo);
    if (!instanceRecords.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(glm::vec4) * instanceRecords.size()),
                        instanceRecords.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystem::draw(const glm::mat4& view, const glm::mat4& projection, const glm::vec3& color)
{
    // Additive sprites, tested against the depth of what is drawn but never writing it, so
    // they hide nothing behind them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glUseProgram(shader->programHandle);

    const glm::mat4 modelView = view * modelMatrix;
    shader->setMat4("modelViewMat", modelView);
    shader->setMat4("projMat", projection);
    shader->setInt("particleTexture", TextureUnit::singleImage);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, texture->handle);
    shader->setVec3("color", color);

    glBindVertexArray(vao);
    glVertexAttribDivisor(cornerAttribute, 0);
    glVertexAttribDivisor(instanceAttribute, 1);
    checkBeforeDraw();
    glDrawArraysInstanced(GL_TRIANGLES, 0, spriteVertexCount, static_cast<GLsizei>(particles.size()));
    glBindVertexArray(0);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
