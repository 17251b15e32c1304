#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <memory>
#include <vector>

class Shader;
class Texture;

// One vertex of a model mesh as the GPU reads it: 32 bytes, position at attribute 0, normal at
// 1, texture coordinates at 2, all as imported.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 texCoords;
};

// One drawable mesh of a model: its vertices and triangle indices in static GPU buffers, the
// textures of its material and a bounding sphere for view-frustum culling.
class Surface {
public:
    // Textures may be empty. Needs the GL context current, as does the destructor.
    Surface(std::vector<Vertex> vertices, std::vector<GLuint> indices, std::shared_ptr<Texture> diffuseTexture,
            std::shared_ptr<Texture> specularTexture, std::shared_ptr<Texture> normalTexture,
            std::shared_ptr<Texture> diffuseColorTexture = nullptr);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The caller has made the shader's program current and set the model's matrices. Binds the
    // diffuse texture, when there is one, on unit 0 with the given filter mode. Without one, a
    // program that samples "material.diffuse" gets the material's colour texture there, when
    // the surface has one; other programs (the water's reads its reflection on unit 0) find
    // unit 0 and their samplers as they left them.
    void draw(Shader* shader, unsigned int filterMode);

    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
    // The sphere around the centroid through the farthest vertex, in object space.
    glm::vec3 boundingCenter;
    glm::vec3 boundingPoint;
    // The box around the vertices, in object space; both corners at the origin without vertices.
    glm::vec3 boxMin{0.0f};
    glm::vec3 boxMax{0.0f};
    static constexpr int boxCornerCount = 8;
    // Corner i (0 to 7) of that box placed by the matrix: on the high side of axis a when bit a
    // of i is set.
    glm::vec3 boxCornerPlaced(const glm::mat4& modelMatrix, int corner) const;
    std::shared_ptr<Texture> diffuseTexture;
    std::shared_ptr<Texture> specularTexture;
    std::shared_ptr<Texture> normalTexture;
    // The material's diffuse colour, for surfaces without a diffuse texture.
    std::shared_ptr<Texture> diffuseColorTexture;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;

private:
    void computeBounds();
    void setupBuffers();
};
