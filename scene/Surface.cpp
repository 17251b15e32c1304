#include "scene/Surface.h"

#include "core/Bindings.h"
#include "core/DrawChecks.h"
#include "resources/Shader.h"
#include "resources/Texture.h"

#include <cstddef>

// 12 bytes of position, 12 of normal and 8 of texture coordinates; a padded or reordered struct
// would fail here.
static_assert(sizeof(Vertex) == 32, "the vertex layout is 32 bytes without padding");
static_assert(offsetof(Vertex, normal) == 12 && offsetof(Vertex, texCoords) == 24,
              "attribute offsets of the vertex layout");

namespace {

constexpr GLuint positionAttribute = 0;
constexpr GLuint normalAttribute = 1;
constexpr GLuint texCoordsAttribute = 2;

// With a buffer bound, GL reads the pointer argument as a byte offset into it.
const void* attributeOffset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

void bindAsMaterialDiffuse(Shader* shader, const Texture& texture)
{
    shader->setInt("material.diffuse", TextureUnit::surfaceTexture);
    // The unit is chosen before the bind, which acts on the active unit, and it stays active
    // afterwards.
    glActiveTexture(textureUnitEnum(TextureUnit::surfaceTexture));
    glBindTexture(GL_TEXTURE_2D, texture.handle);
}

} // namespace

Surface::Surface(std::vector<Vertex> vertices, std::vector<GLuint> indices, std::shared_ptr<Texture> diffuseTexture,
                 std::shared_ptr<Texture> specularTexture, std::shared_ptr<Texture> normalTexture,
                 std::shared_ptr<Texture> diffuseColorTexture)
    : vertices(std::move(vertices)),
      indices(std::move(indices)),
      diffuseTexture(std::move(diffuseTexture)),
      specularTexture(std::move(specularTexture)),
      normalTexture(std::move(normalTexture)),
      diffuseColorTexture(std::move(diffuseColorTexture))
{
    // Both calls read the members, which hold the data by now; the parameters of the same names
    // have been moved from.
    computeBounds();
    setupBuffers();
}

Surface::~Surface()
{
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
}

void Surface::computeBounds()
{
    // A mesh without vertices keeps both points at the origin.
    if (vertices.empty())
        return;
    glm::vec3 sum(0.0f);
    boxMin = vertices.front().position;
    boxMax = boxMin;
    for (const Vertex& vertex : vertices) {
        sum += vertex.position;
        boxMin = glm::min(boxMin, vertex.position);
        boxMax = glm::max(boxMax, vertex.position);
    }
    boundingCenter = sum / static_cast<float>(vertices.size());

    // Strictly greater: on equal distances the first vertex stays, and when all vertices sit on
    // the centre the point stays at the origin.
    float farthestDistance = 0.0f;
    for (const Vertex& vertex : vertices) {
        const float distance = glm::distance(vertex.position, boundingCenter);
        if (distance > farthestDistance) {
            farthestDistance = distance;
            boundingPoint = vertex.position;
        }
    }
}

glm::vec3 Surface::boxCornerPlaced(const glm::mat4& modelMatrix, int corner) const
{
    const glm::vec4 local((corner & 1) ? boxMax.x : boxMin.x, (corner & 2) ? boxMax.y : boxMin.y,
                          (corner & 4) ? boxMax.z : boxMin.z, 1.0f);
    return glm::vec3(modelMatrix * local);
}

void Surface::setupBuffers()
{
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);

    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);

    glGenBuffers(1, &ebo);
    // The vertex array records this binding, so it has to be bound already.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);

    glEnableVertexAttribArray(positionAttribute);
    glEnableVertexAttribArray(normalAttribute);
    glEnableVertexAttribArray(texCoordsAttribute);
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so vbo must
    // still be bound here.
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          attributeOffset(offsetof(Vertex, position)));
    glVertexAttribPointer(normalAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          attributeOffset(offsetof(Vertex, normal)));
    glVertexAttribPointer(texCoordsAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          attributeOffset(offsetof(Vertex, texCoords)));

    // The vertex array goes first so that it keeps its index buffer.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Surface::draw(Shader* shader, unsigned int filterMode)
{
    const bool hasCutOuts = diffuseTexture && diffuseTexture->hasCutOuts;
    // Cut-out sheets (leaves, needles) let some light through to their shaded side.
    shader->setInt("thinSurface", hasCutOuts ? 1 : 0);
    if (shader->getUniformLocation("surfaceCutout") != -1) {
        // A program that reads only where a surface is cut away finds a solid surface's unit 0
        // empty, which reads opaque: the rasteriser looks that up far faster than a real texture,
        // and no texture an earlier draw left there cuts the surface.
        shader->setInt("surfaceCutout", TextureUnit::surfaceTexture);
        glActiveTexture(textureUnitEnum(TextureUnit::surfaceTexture));
        glBindTexture(GL_TEXTURE_2D, hasCutOuts ? diffuseTexture->handle : 0);
        if (hasCutOuts)
            Texture::setFilterMode(static_cast<int>(filterMode));
    } else if (diffuseTexture) {
        bindAsMaterialDiffuse(shader, *diffuseTexture);
        shader->setFloat("detailPatchLuminance", diffuseTexture->detailPatchLuminance);
        // Modes past the table, negative ones read as unsigned among them, leave the filters.
        Texture::setFilterMode(static_cast<int>(filterMode));
    } else if (shader->getUniformLocation("material.diffuse") != -1) {
        if (diffuseColorTexture) {
            bindAsMaterialDiffuse(shader, *diffuseColorTexture);
            shader->setFloat("detailPatchLuminance", diffuseColorTexture->detailPatchLuminance);
        } else {
            // Nothing of its own: the empty unit reads opaque black, so that no texture an
            // earlier draw left there cuts the surface away.
            shader->setInt("material.diffuse", TextureUnit::surfaceTexture);
            glActiveTexture(textureUnitEnum(TextureUnit::surfaceTexture));
            glBindTexture(GL_TEXTURE_2D, 0);
            shader->setFloat("detailPatchLuminance", 0.0f);
        }
    }
    glBindVertexArray(vao);
    checkBeforeDraw();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}
