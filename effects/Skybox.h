#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <string>
#include <vector>

class Shader;

// The sky: a cube-map textured cube around the eye, drawn first in a view with depth writes
// off so that every later fragment covers it.
class Skybox {
public:
    // Face paths in cube-map order: +X, -X, +Y, -Y, +Z, -Z.
    explicit Skybox(const std::vector<std::string>& facePaths);
    ~Skybox();
    Skybox(const Skybox&) = delete;
    Skybox& operator=(const Skybox&) = delete;

    // Leaves the sky's program in use, its cube map bound on unit 0 and unit 0 active.
    void draw(const glm::mat4& view, const glm::mat4& projection);

    // The faces are sRGB images, so sampling returns linear colour like the model textures do.
    // A face that cannot be used is filled with mid-grey at the size of the other faces, which
    // keeps the cube map complete. Leaves unit 0 active with no cube map bound.
    GLuint loadCubemap(const std::vector<std::string>& facePaths);

    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint cubemapTexture = 0;
    Shader* shader = nullptr;
};
