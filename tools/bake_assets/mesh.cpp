/*
 * Builds and reshapes indexed triangle meshes, then exports them as Collada and checks the result
 * by reading it back. The arrays of a MeshBuilder are the shared state: positions, normals and uvs
 * run in parallel, and three consecutive indices form a triangle. writeCollada converts finished
 * parts to an Assimp scene, serialises it in memory, fixes the timestamps, writes the file and
 * hands its path to verifyModelFile. Smoothing and the closedness test compare positions rather
 * than indices, so exact duplicates along a seam count as one vertex.
 */
#include "mesh.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace bake {

uint32_t MeshBuilder::addVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv)
{
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    return uint32_t(positions.size() - 1);
}

void MeshBuilder::addTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    indices.insert(indices.end(), {a, b, c});
}

void MeshBuilder::addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

void MeshBuilder::append(const MeshBuilder& other)
{
    // Taken before the positions grow, because the other mesh's index i must become base + i. With
    // 10 vertices already here, its triangle (0, 1, 2) is stored as (10, 11, 12).
    uint32_t base = uint32_t(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    for (uint32_t i : other.indices)
        indices.push_back(base + i);
}

void MeshBuilder::transform(const glm::mat4& matrix)
{
    // Normals must stay perpendicular to stretched surfaces, which the plain matrix does not
    // ensure. Scaling x by 2 turns the normal direction (1, 1, 0) into (0.5, 1, 0) before
    // renormalising. The matrix must be invertible.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    for (auto& p : positions)
        p = glm::vec3(matrix * glm::vec4(p, 1.0f));
    for (auto& n : normals)
        n = glm::normalize(normalMatrix * n);
    if (glm::determinant(glm::mat3(matrix)) < 0.0f)
        flipWinding();
}

void MeshBuilder::flipWinding()
{
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        std::swap(indices[i + 1], indices[i + 2]);
}

namespace {

using PositionKey = std::array<float, 3>;

// Index of the first vertex at each position, so coincident vertices can be treated as one.
std::vector<uint32_t> weldByPosition(const std::vector<glm::vec3>& positions)
{
    // Matching is exact, with no tolerance: positions that differ in the last bit stay separate,
    // while 0.0 and -0.0 compare equal. Seam vertices therefore have to be exact copies to be
    // welded.
    std::map<PositionKey, uint32_t> firstAt;
    std::vector<uint32_t> welded(positions.size());
    for (uint32_t i = 0; i < positions.size(); ++i) {
        PositionKey key{positions[i].x, positions[i].y, positions[i].z};
        welded[i] = firstAt.emplace(key, i).first->second;
    }
    return welded;
}

glm::vec3 faceNormal(glm::vec3 a, glm::vec3 b, glm::vec3 c)
{
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    return len > 0.0f ? n / len : glm::vec3(0, 1, 0);
}

} // namespace

// Sums are kept only at each position's first vertex and read back through the same welded table,
// so duplicates receive identical normals. Existing normals are overwritten; a vertex whose
// position no triangle uses gets the up vector.
void MeshBuilder::computeSmoothNormals()
{
    std::vector<uint32_t> welded = weldByPosition(positions);
    std::vector<glm::vec3> sums(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
        glm::vec3 areaNormal = glm::cross(b - a, c - a); // length is twice the area
        for (int k = 0; k < 3; ++k)
            sums[welded[indices[i + k]]] += areaNormal;
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        glm::vec3 n = sums[welded[i]];
        float len = glm::length(n);
        normals[i] = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
    }
}

// Emits three new vertices per triangle, in the original triangle order. Vertices that no triangle
// uses are dropped.
MeshBuilder MeshBuilder::withSeparateCorners(CornerNormals normalsMode) const
{
    MeshBuilder out;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t* corner = &indices[i];
        glm::vec3 n = faceNormal(positions[corner[0]], positions[corner[1]], positions[corner[2]]);
        uint32_t first = uint32_t(out.vertexCount());
        for (int k = 0; k < 3; ++k)
            out.addVertex(positions[corner[k]], normalsMode == CornerNormals::Face ? n : normals[corner[k]],
                          uvs[corner[k]]);
        out.addTriangle(first, first + 1, first + 2);
    }
    return out;
}

void MeshBuilder::boxMapUvs(float repeatsPerUnit)
{
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t* corner = &indices[i];
        glm::vec3 n = glm::abs(faceNormal(positions[corner[0]], positions[corner[1]], positions[corner[2]]));
        for (int k = 0; k < 3; ++k) {
            glm::vec3 p = positions[corner[k]] * repeatsPerUnit;
            // Dropping the dominant axis keeps stretching low; ties favour x, then y. With
            // repeatsPerUnit 0.5, the corner (4, 2, 1) of a face pointing along x gives p = (2, 1,
            // 0.5) and uv (0.5, 1).
            if (n.x >= n.y && n.x >= n.z)
                uvs[corner[k]] = glm::vec2(p.z, p.y);
            else if (n.y >= n.z)
                uvs[corner[k]] = glm::vec2(p.x, p.z);
            else
                uvs[corner[k]] = glm::vec2(p.x, p.y);
        }
    }
}

float MeshBuilder::signedVolume() const
{
    // Each triangle spans a tetrahedron with the origin, and the triple product is six times its
    // signed volume; on a closed mesh the parts outside cancel. The triangle (1, 0, 0), (0, 1, 0),
    // (0, 0, 1) adds 1, hence a volume of 1/6. Doubles limit rounding when large terms cancel.
    double volume = 0.0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        glm::dvec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
        volume += glm::dot(a, glm::cross(b, c));
    }
    return float(volume / 6.0);
}

// Counts each directed edge over welded corners, then demands one run in each direction. An empty
// mesh has no edges and passes.
bool MeshBuilder::isClosed() const
{
    std::vector<uint32_t> welded = weldByPosition(positions);
    std::map<std::pair<uint32_t, uint32_t>, int> directedEdges;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t corner[3] = {welded[indices[i]], welded[indices[i + 1]], welded[indices[i + 2]]};
        for (int k = 0; k < 3; ++k)
            ++directedEdges[{corner[k], corner[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : directedEdges) {
        // Equal ends mean a triangle collapsed by welding; a count above 1 means several triangles
        // run the edge the same way, through inconsistent winding or extra faces.
        if (edge.first == edge.second || count != 1)
            return false;
        auto opposite = directedEdges.find({edge.second, edge.first});
        if (opposite == directedEdges.end() || opposite->second != 1)
            return false;
    }
    return true;
}

void MeshBuilder::orientOutward()
{
    // A volume of exactly zero leaves the winding as it is. On an open mesh the sign can depend on
    // where the origin lies, hence the need for a closed one.
    if (signedVolume() < 0.0f)
        flipWinding();
}

namespace {

aiMesh* toAssimpMesh(const ModelPart& part, unsigned materialIndex)
{
    const MeshBuilder& m = part.mesh;
    // The unique_ptr frees the half-built mesh if an allocation throws; release() hands it to the
    // caller, and aiMesh's destructor later deletes the arrays allocated here.
    auto mesh = std::make_unique<aiMesh>();
    mesh->mName = aiString(part.name);
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = materialIndex;
    mesh->mNumVertices = unsigned(m.vertexCount());
    mesh->mVertices = new aiVector3D[m.vertexCount()];
    mesh->mNormals = new aiVector3D[m.vertexCount()];
    mesh->mTextureCoords[0] = new aiVector3D[m.vertexCount()];
    mesh->mNumUVComponents[0] = 2;
    for (size_t i = 0; i < m.vertexCount(); ++i) {
        mesh->mVertices[i] = aiVector3D(m.positions[i].x, m.positions[i].y, m.positions[i].z);
        mesh->mNormals[i] = aiVector3D(m.normals[i].x, m.normals[i].y, m.normals[i].z);
        mesh->mTextureCoords[0][i] = aiVector3D(m.uvs[i].x, m.uvs[i].y, 0.0f);
    }
    mesh->mNumFaces = unsigned(m.triangleCount());
    mesh->mFaces = new aiFace[m.triangleCount()];
    for (size_t f = 0; f < m.triangleCount(); ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3]{m.indices[3 * f], m.indices[3 * f + 1], m.indices[3 * f + 2]};
    }
    return mesh.release();
}

aiMaterial* toAssimpMaterial(const ModelPart& part)
{
    auto material = std::make_unique<aiMaterial>();
    // Distinct from the mesh name: both become ids in the same Collada document.
    aiString name(part.name + "_material");
    material->AddProperty(&name, AI_MATKEY_NAME);
    aiColor3D white(1.0f, 1.0f, 1.0f);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);
    if (!part.diffuseTexture.empty()) {
        aiString texture(part.diffuseTexture);
        material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
    }
    return material.release();
}

// Mesh i, material i and the root node's reference i all belong to part i. The scene owns
// everything attached to it and deletes it on destruction.
std::unique_ptr<aiScene> toAssimpScene(const std::vector<ModelPart>& parts)
{
    auto scene = std::make_unique<aiScene>();
    unsigned count = unsigned(parts.size());
    scene->mNumMeshes = count;
    scene->mMeshes = new aiMesh*[count];
    scene->mNumMaterials = count;
    scene->mMaterials = new aiMaterial*[count];
    scene->mRootNode = new aiNode("root");
    scene->mRootNode->mNumMeshes = count;
    scene->mRootNode->mMeshes = new unsigned[count];
    for (unsigned i = 0; i < count; ++i) {
        scene->mMeshes[i] = toAssimpMesh(parts[i], i);
        scene->mMaterials[i] = toAssimpMaterial(parts[i]);
        scene->mRootNode->mMeshes[i] = i;
    }
    return scene;
}

// The exporter stamps the current time into the asset header; a fixed date keeps bakes identical.
void replaceElementText(std::string& xml, const std::string& element, const std::string& text)
{
    // Matches only a bare opening tag without attributes and edits only its first occurrence. If
    // either tag is missing, the text stays unchanged and no error is raised.
    const std::string open = "<" + element + ">", close = "</" + element + ">";
    size_t start = xml.find(open);
    if (start == std::string::npos)
        return;
    start += open.size();
    size_t end = xml.find(close, start);
    if (end == std::string::npos)
        return;
    xml.replace(start, end - start, text);
}

bool nearlyEqual(const aiVector3D& a, glm::vec3 b)
{
    // The tolerance absorbs the rounding of numbers written as text: absolute below magnitude 1,
    // relative above. For y = 100 it is 0.001, for y = 0.01 it stays 0.00001.
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max(1.0f, std::fabs(y)); };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

// Compares corner by corner through the indices on both sides, because the importer may renumber,
// split or join vertices. Triangles must keep their order and starting corner, since corner k of
// face f is matched with index 3 * f + k.
void verifyPart(const aiScene& scene, const aiMesh& mesh, const ModelPart& part, const std::string& path)
{
    auto fail = [&](const std::string& what) {
        throw std::runtime_error("read-back of '" + path + "', mesh '" + part.name + "': " + what);
    };
    const MeshBuilder& m = part.mesh;
    if (!mesh.HasNormals())
        fail("normals were lost");
    if (!mesh.HasTextureCoords(0))
        fail("texture coordinates were lost");
    if (mesh.mNumFaces != m.triangleCount())
        fail(std::to_string(mesh.mNumFaces) + " faces instead of " + std::to_string(m.triangleCount()));
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        if (mesh.mFaces[f].mNumIndices != 3)
            fail("face " + std::to_string(f) + " is not a triangle");
        for (unsigned k = 0; k < 3; ++k) {
            unsigned imported = mesh.mFaces[f].mIndices[k];
            uint32_t original = m.indices[3 * f + k];
            const aiVector3D& uv = mesh.mTextureCoords[0][imported];
            if (!nearlyEqual(mesh.mVertices[imported], m.positions[original]) ||
                !nearlyEqual(mesh.mNormals[imported], m.normals[original]) ||
                !nearlyEqual(aiVector3D(uv.x, uv.y, 0.0f), glm::vec3(m.uvs[original], 0.0f)))
                fail("corner " + std::to_string(k) + " of face " + std::to_string(f) + " changed");
        }
    }
    aiString texture;
    bool hasTexture = aiGetMaterialTexture(scene.mMaterials[mesh.mMaterialIndex], aiTextureType_DIFFUSE, 0, &texture) ==
                      aiReturn_SUCCESS;
    if (part.diffuseTexture.empty()) {
        if (hasTexture)
            fail(std::string("unexpected diffuse texture '") + texture.C_Str() + "'");
    } else if (!hasTexture || part.diffuseTexture != texture.C_Str()) {
        fail("diffuse texture is '" + std::string(hasTexture ? texture.C_Str() : "") + "' instead of '" +
             part.diffuseTexture + "'");
    }
}

void verifyModelFile(const std::vector<ModelPart>& parts, const std::string& path)
{
    Assimp::Importer importer;
    // Pre-transforming bakes node transforms into the vertices, so they can be compared directly
    // with the builder's positions. The scene belongs to the importer and lives no longer than it
    // does.
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_PreTransformVertices);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        throw std::runtime_error("Assimp cannot read back '" + path + "': " + importer.GetErrorString());
    if (scene->mNumMeshes != parts.size())
        throw std::runtime_error("read-back of '" + path + "' has " + std::to_string(scene->mNumMeshes) +
                                 " meshes instead of " + std::to_string(parts.size()));
    // The importer may reorder meshes (it groups them by material), so match them by name.
    std::vector<bool> seen(parts.size(), false);
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh& mesh = *scene->mMeshes[i];
        size_t p = 0;
        while (p < parts.size() && parts[p].name != mesh.mName.C_Str())
            ++p;
        // Together with the equal counts, rejecting unknown and repeated names ensures that every
        // part is matched once. The search stops at the first equal name, so two parts sharing a
        // name fail here.
        if (p == parts.size() || seen[p])
            throw std::runtime_error("read-back of '" + path + "' has an unexpected mesh '" +
                                     std::string(mesh.mName.C_Str()) + "'");
        seen[p] = true;
        verifyPart(*scene, mesh, parts[p], path);
    }
}

} // namespace

void requireClosedSolids(const std::vector<ModelPart>& parts)
{
    // Closedness is tested first because the volume has no clear meaning without it. The volume
    // test also rejects empty meshes, which pass isClosed.
    for (const auto& part : parts)
        if (!part.mesh.isClosed() || part.mesh.signedVolume() <= 0.0f)
            throw std::runtime_error("mesh '" + part.name + "' is not a closed, outward-facing solid");
}

void writeCollada(const std::vector<ModelPart>& parts, const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path directory = fs::path(path).parent_path();
    // Inputs are checked before the model is written. Textures have to be saved ahead of it; an
    // empty parent path makes the lookup relative to the working directory.
    for (const auto& part : parts) {
        if (part.mesh.triangleCount() == 0)
            throw std::runtime_error("mesh '" + part.name + "' of '" + path + "' is empty");
        if (!part.diffuseTexture.empty() && !fs::exists(directory / part.diffuseTexture))
            throw std::runtime_error("texture '" + part.diffuseTexture + "' of '" + path + "' has not been written");
    }

    std::unique_ptr<aiScene> scene = toAssimpScene(parts);
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "collada");
    if (!blob)
        throw std::runtime_error("Assimp cannot export '" + path + "': " + exporter.GetErrorString());
    std::string xml(static_cast<const char*>(blob->data), blob->size);
    replaceElementText(xml, "created", "2000-01-01T00:00:00");
    replaceElementText(xml, "modified", "2000-01-01T00:00:00");

    // Binary mode prevents newline translation, which would make the bytes differ between
    // platforms.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(xml.data(), std::streamsize(xml.size()));
    // Closing flushes the buffer, so a full disk may only show up now; the stream state is tested
    // afterwards.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write '" + path + "'");

    // Needs the closed file on disk. A mismatch throws but leaves the written file in place.
    verifyModelFile(parts, path);
}

} // namespace bake
