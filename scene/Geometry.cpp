#include "scene/Geometry.h"

#include "core/GlLabel.h"
#include "resources/ColladaIndexCheck.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "scene/Camera.h"
#include "scene/Surface.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

std::vector<std::shared_ptr<Texture>> loadedTextures;
int drawnSurfaceCount = 0;

namespace {

// The file's bytes in one read (a model's text runs to megabytes); empty when it cannot be read.
std::string wholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file.tellg();
    if (size <= 0)
        return "";
    std::string bytes(static_cast<size_t>(size), '\0');
    file.seekg(0);
    file.read(bytes.data(), size);
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}

glm::vec3 toVec3(const aiVector3D& vector)
{
    return glm::vec3(vector.x, vector.y, vector.z);
}

// True when a relative path, followed part by part, ever steps above its starting folder.
bool leavesFolder(const std::string& relativePath)
{
    int depth = 0;
    for (const std::filesystem::path& part : std::filesystem::path(relativePath)) {
        if (part == "..")
            --depth;
        else if (part != "." && part != "/" && !part.empty())
            ++depth;
        if (depth < 0)
            return true;
    }
    return false;
}

// Any incomplete scene is refused, whatever other flags come with it.
bool isComplete(const aiScene* scene)
{
    return scene && scene->mRootNode && !(scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE);
}

// The importer's message, or ours where it gives none.
std::string refusalReason(const Assimp::Importer& importer, const aiScene* scene)
{
    std::string message = importer.GetErrorString();
    if (!message.empty())
        return message;
    if (scene && scene->mNumMeshes == 0)
        return "the file holds no meshes";
    return "the importer gave an incomplete scene";
}

} // namespace

Geometry::Geometry(const glm::mat4& startMatrix, const std::string& path) : SceneObject(startMatrix)
{
    std::cout << "LOADING MODEL " << path << std::endl;
    loadModel(path);
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const std::string label = path + ": mesh " + std::to_string(i);
        labelGlObject(GL_VERTEX_ARRAY, surfaces[i]->vao, label);
        labelGlObject(GL_BUFFER, surfaces[i]->vbo, label + " vertices");
        labelGlObject(GL_BUFFER, surfaces[i]->ebo, label + " indices");
    }
}

void Geometry::draw(Shader* shader, const glm::mat4* cullingVolume, int filterMode)
{
    glUniformMatrix4fv(glGetUniformLocation(shader->programHandle, "modelMat"), 1, GL_FALSE,
                       glm::value_ptr(modelMatrix));
    const glm::mat3 normalMatrix = glm::transpose(glm::mat3(inverseModelMatrix));
    glUniformMatrix3fv(glGetUniformLocation(shader->programHandle, "normalMat"), 1, GL_FALSE,
                       glm::value_ptr(normalMatrix));

    // The model matrix may stretch one axis more than another: the sphere grows by the largest.
    const float largestScale = std::max({glm::length(glm::vec3(modelMatrix[0])), glm::length(glm::vec3(modelMatrix[1])),
                                         glm::length(glm::vec3(modelMatrix[2]))});
    for (const std::shared_ptr<Surface>& surface : surfaces) {
        if (cullingVolume) {
            const glm::vec3 center(modelMatrix * glm::vec4(surface->boundingCenter, 1.0f));
            const float radius = largestScale * glm::distance(surface->boundingCenter, surface->boundingPoint);
            if (!sphereInViewVolume(*cullingVolume, center, radius))
                continue;
        }
        ++drawnSurfaceCount;
        surface->draw(shader, static_cast<unsigned int>(filterMode));
    }
}

void Geometry::loadModel(const std::string& path)
{
    const std::string text = wholeFile(path);
    const std::string malformedIndexList = findMalformedColladaIndexList(text);
    if (!malformedIndexList.empty()) {
        std::cerr << "ERROR ASSIMP: " << malformedIndexList << std::endl;
        return;
    }
    Assimp::Importer importer;
    // Without this the importer invents a mesh of boxes for a file without meshes (only cameras
    // or lights) and then refuses the scene as incomplete with no message.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_PreTransformVertices);
    // Zero normals would shade as NaN. The importer's normal generation skips meshes that have
    // normals, so only the meshes without them change.
    if (isComplete(scene) && std::any_of(scene->mMeshes, scene->mMeshes + scene->mNumMeshes,
                                         [](const aiMesh* mesh) { return !mesh->HasNormals(); }))
        scene = importer.ApplyPostProcessing(aiProcess_GenNormals);
    if (!isComplete(scene)) {
        std::cerr << "ERROR ASSIMP: " << refusalReason(importer, scene) << std::endl;
        return;
    }
    directory = path.substr(0, path.find_last_of('/'));

    processNode(scene->mRootNode, scene);

    std::cout << "loaded " << surfaces.size() << " surfaces." << std::endl;
    std::cout << "loaded " << loadedTextures.size() << " textures." << std::endl;
}

void Geometry::processNode(const aiNode* node, const aiScene* scene)
{
    for (unsigned int i = 0; i < node->mNumMeshes; ++i)
        processMesh(scene->mMeshes[node->mMeshes[i]], scene);
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        processNode(node->mChildren[i], scene);
}

void Geometry::processMesh(const aiMesh* mesh, const aiScene* scene)
{
    // A mesh without normals has had them made at import; missing texture coordinates stay zero.
    std::vector<Vertex> vertices(mesh->mNumVertices);
    for (unsigned int i = 0; i < mesh->mNumVertices; ++i) {
        vertices[i].position = toVec3(mesh->mVertices[i]);
        if (mesh->HasNormals())
            vertices[i].normal = toVec3(mesh->mNormals[i]);
        if (mesh->HasTextureCoords(0))
            vertices[i].texCoords = glm::vec2(mesh->mTextureCoords[0][i].x, mesh->mTextureCoords[0][i].y);
    }

    // Surfaces are drawn as triangles: the indices of points and lines would join into
    // triangles that are not in the model, and an index past the vertices would make the
    // driver read outside the vertex buffer.
    std::vector<GLuint> indices;
    for (unsigned int i = 0; i < mesh->mNumFaces; ++i) {
        const aiFace& face = mesh->mFaces[i];
        const auto isVertex = [mesh](unsigned int index) { return index < mesh->mNumVertices; };
        const bool drawable = face.mNumIndices == 3 && std::all_of(face.mIndices, face.mIndices + 3, isVertex);
        if (drawable)
            indices.insert(indices.end(), face.mIndices, face.mIndices + 3);
    }

    // A material index past the scene's materials leaves the surface without textures.
    const aiMaterial* material =
        mesh->mMaterialIndex < scene->mNumMaterials ? scene->mMaterials[mesh->mMaterialIndex] : nullptr;
    std::shared_ptr<Texture> diffuseTexture = loadMaterialTexture(material, aiTextureType_DIFFUSE);
    std::shared_ptr<Texture> specularTexture = loadMaterialTexture(material, aiTextureType_SPECULAR);
    std::shared_ptr<Texture> normalTexture = loadMaterialTexture(material, aiTextureType_NORMALS);
    surfaces.push_back(std::make_shared<Surface>(std::move(vertices), std::move(indices), std::move(diffuseTexture),
                                                 std::move(specularTexture), std::move(normalTexture)));
}

std::shared_ptr<Texture> Geometry::loadMaterialTexture(const aiMaterial* material, aiTextureType type)
{
    aiString reference;
    if (!material || aiGetMaterialTexture(material, type, 0, &reference) != aiReturn_SUCCESS)
        return nullptr;
    // Some exporters write folders with backslashes (..\textures\bark.png): read them as paths.
    std::string texturePath = reference.C_Str();
    std::replace(texturePath.begin(), texturePath.end(), '\\', '/');
    const std::string fullPath = directory + "/" + texturePath;
    // A model names textures beside itself; a reference that climbs out of the model's folder
    // ("../../etc/passwd") could read any file the user can, so it is refused.
    if (leavesFolder(texturePath)) {
        std::cerr << "ERROR: texture '" << fullPath << "' lies outside the model's folder '" << directory << "'."
                  << std::endl;
        return nullptr;
    }

    const auto cached =
        std::find_if(loadedTextures.begin(), loadedTextures.end(),
                     [&fullPath](const std::shared_ptr<Texture>& texture) { return texture->getPath() == fullPath; });
    if (cached != loadedTextures.end())
        return *cached;

    auto texture = std::make_shared<Texture>(fullPath);
    loadedTextures.push_back(texture);
    std::cout << "loaded texture: " << fullPath << std::endl;
    return texture;
}
