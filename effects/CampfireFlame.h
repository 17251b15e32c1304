#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <memory>
#include <string>

class Shader;
class Texture;

// The campfire's flames: a fixed number of additively blended sprites whose ages and places
// follow the day clock (shaders/flame.vert), so they need no update and no random numbers.
class CampfireFlame {
public:
    CampfireFlame(const glm::vec3& bedPosition, const std::string& texturePath);
    // Defined where Shader and Texture are whole types; the owned objects make it move-only.
    ~CampfireFlame();

    // The flames as they burn that many seconds into the day, from the next draw on: a frame
    // drawn again without an update shows the same flames.
    void burnTo(double daySeconds);
    void draw(const glm::mat4& view, const glm::mat4& projection) const;

    static constexpr int spriteCount = 28;
    // Lives of each sprite in a day: 0.6 s each.
    static constexpr float livesPerDay = 100.0f;

    glm::vec3 bedPosition;
    // Lives of each sprite burnt so far this day.
    float livesBurnt = 0.0f;
    std::unique_ptr<Shader> shader;
    std::unique_ptr<Texture> texture;
    // Holds no buffers: the vertex shader makes the corners from the vertex number.
    GLuint vao = 0;
};
