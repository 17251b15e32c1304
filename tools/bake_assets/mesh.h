#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace bake {

// Accumulates an indexed triangle mesh. Triangles are counter-clockwise seen from their front.
class MeshBuilder {
public:
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;

    uint32_t addVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Quad a-b-c-d in counter-clockwise order, split along a-c.
    void addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

    void append(const MeshBuilder& other);
    // Moves positions by the matrix and normals by its inverse transpose (renormalised); a
    // mirroring matrix also flips the winding so fronts stay fronts.
    void transform(const glm::mat4& matrix);
    void flipWinding();

    // Area-weighted vertex normals from the triangles. Vertices at the same position (texture
    // seams, poles) are smoothed together, so the seam does not show as a crease.
    void computeSmoothNormals();
    // One vertex per triangle corner, with the face normal (the faceted look of cut stone) or
    // with the vertex normal kept (smooth shading, but free texture coordinates per triangle).
    enum class CornerNormals { Face, Keep };
    MeshBuilder withSeparateCorners(CornerNormals normalsMode) const;
    // Texture coordinates from the position, projected along the dominant axis of each
    // triangle's face normal (box mapping). Needs separate corners: a shared vertex can only
    // hold the projection of one of its triangles.
    void boxMapUvs(float repeatsPerUnit);

    // Volume enclosed by a closed mesh: positive when the triangles face outwards.
    float signedVolume() const;
    // Every edge (between welded positions) is shared by exactly two triangles running it in
    // opposite directions: the mesh is closed and consistently wound.
    bool isClosed() const;
    // Flips the winding of a closed mesh whose triangles face inwards (normals are left alone:
    // compute them afterwards).
    void orientOutward();

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
};

// One mesh of a model file, drawn with one material and at most one diffuse texture.
struct ModelPart {
    std::string name; // becomes the Collada geometry id: letters, digits, '_' only
    MeshBuilder mesh;
    std::string diffuseTexture; // a file name next to the model, or empty for none
};

// Throws unless every part is a closed solid wound counter-clockwise seen from outside, as
// models drawn with back-face culling need.
void requireClosedSolids(const std::vector<ModelPart>& parts);

// Exports the parts as one Y-up Collada file with Assimp, with the export timestamps fixed so
// that the bytes depend only on the geometry. The written file is read back with the importer
// settings the program uses and compared part by part; any difference throws.
void writeCollada(const std::vector<ModelPart>& parts, const std::string& path);

} // namespace bake
