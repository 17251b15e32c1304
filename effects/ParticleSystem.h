#pragma once

#include "scene/SceneObject.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

class Shader;
class Texture;

// One live particle, in the emitter's local space.
struct Particle {
    glm::vec3 position = glm::vec3(0.0f);
    glm::vec3 velocity = glm::vec3(0.0f);
    // Distance in front of the camera (negated view-space z) as of the last update.
    float cameraDepth = 0.0f;
    // Seconds left to live.
    float life = 1000.0f;
};

// A CPU-simulated emitter of textured, additively blended sprites (the campfire smoke).
// Particles are emitted from the emitter's origin with a random velocity, drift under a
// scaled gravity, are kept sorted far to near (as the system is defined; the additive
// blend itself does not depend on the order) and are drawn in one instanced call. A new
// system is inactive until `reset` places it.
class ParticleSystem : public SceneObject {
public:
    ParticleSystem(const glm::mat4& modelMatrix, const std::string& texturePath, int maxParticles, float emissionRate,
                   float lifetime, float gravityFactor);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Moves the emitter to the position, drops every particle and starts emitting.
    void reset(const glm::vec3& position);
    // Emits, ages and moves the particles, sorts them far to near and uploads them.
    void update(float dt, const glm::mat4& viewMatrix);
    void draw(const glm::mat4& view, const glm::mat4& projection, const glm::vec3& color);

    GLuint vao = 0;
    GLuint quadVbo = 0;
    GLuint instanceVbo = 0;
    Shader* shader = nullptr;
    Texture* texture = nullptr;
    int maxParticles;
    // Set once a spawn found the list full; only `reset` clears it.
    bool emissionStopped = true;
    float emissionRate;
    float emissionAccumulator = -1.0f;
    float lifetime;
    float gravityFactor;
    std::vector<std::shared_ptr<Particle>> particles;

private:
    void emit(float dt);
    void spawnParticle();
    void simulate(float dt, const glm::mat4& viewMatrix);
    void sortFarToNear();
    void uploadInstances();

    // Position x, y, z and remaining life fraction of each particle, as last uploaded; kept
    // so the per-frame upload reuses its storage.
    std::vector<glm::vec4> instanceRecords;
};
