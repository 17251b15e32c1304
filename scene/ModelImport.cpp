#include "scene/ModelImport.h"

#include "core/FileBytes.h"
#include "resources/ColladaPreCheck.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <string_view>

namespace {

glm::vec3 toVec3(const aiVector3D& vector)
{
    return glm::vec3(vector.x, vector.y, vector.z);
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

std::optional<std::string> textureReference(const aiMaterial* material, aiTextureType type)
{
    aiString reference;
    if (aiGetMaterialTexture(material, type, 0, &reference) != aiReturn_SUCCESS ||
        std::string_view(reference.C_Str()) == emptyImageReferenceStandIn)
        return std::nullopt;
    return std::string(reference.C_Str());
}

ImportedMaterial importMaterial(const aiMaterial* material)
{
    ImportedMaterial imported;
    imported.diffuseTexture = textureReference(material, aiTextureType_DIFFUSE);
    imported.specularTexture = textureReference(material, aiTextureType_SPECULAR);
    imported.normalTexture = textureReference(material, aiTextureType_NORMALS);
    aiColor4D diffuse;
    if (aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, &diffuse) == aiReturn_SUCCESS)
        imported.diffuseColor = glm::vec3(diffuse.r, diffuse.g, diffuse.b);
    return imported;
}

ImportedMesh importMesh(const aiMesh* mesh)
{
    ImportedMesh imported;
    imported.materialIndex = mesh->mMaterialIndex;
    // A mesh without normals has had them made at import; missing texture coordinates stay zero.
    imported.vertices.resize(mesh->mNumVertices);
    for (unsigned int i = 0; i < mesh->mNumVertices; ++i) {
        Vertex& vertex = imported.vertices[i];
        vertex.position = toVec3(mesh->mVertices[i]);
        if (mesh->HasNormals())
            vertex.normal = toVec3(mesh->mNormals[i]);
        if (mesh->HasTextureCoords(0))
            vertex.texCoords = glm::vec2(mesh->mTextureCoords[0][i].x, mesh->mTextureCoords[0][i].y);
    }

    // Surfaces are drawn as triangles: the indices of points and lines would join into
    // triangles that are not in the model, and an index past the vertices would make the
    // driver read outside the vertex buffer.
    for (unsigned int i = 0; i < mesh->mNumFaces; ++i) {
        const aiFace& face = mesh->mFaces[i];
        const auto isVertex = [mesh](unsigned int index) { return index < mesh->mNumVertices; };
        const bool drawable = face.mNumIndices == 3 && std::all_of(face.mIndices, face.mIndices + 3, isVertex);
        if (drawable)
            imported.indices.insert(imported.indices.end(), face.mIndices, face.mIndices + 3);
    }
    return imported;
}

// A node's transform to the root's space.
glm::mat4 globalTransform(const aiNode* node)
{
    glm::mat4 transform(1.0f);
    for (; node; node = node->mParent)
        transform = glm::transpose(glm::make_mat4(&node->mTransformation.a1)) * transform;
    return transform;
}

// Moves a skinned mesh's vertices to where its bones hold them at rest, each by the weighted
// mean of its bones' transforms, then into the space of the node that holds the mesh, so that
// baking that node's transform places them there. Without this the mesh stands by its own
// node alone, which leaves out any rotation an exporter keeps in the skeleton (a character
// then lies on its back). A vertex that no bone weighs stays where its node places it.
void placeByBonesAtRest(aiMesh* mesh, const aiNode* meshNode, const aiNode* root)
{
    std::vector<glm::mat4> weightedPlacements(mesh->mNumVertices, glm::mat4(0.0f));
    std::vector<float> weightSums(mesh->mNumVertices, 0.0f);
    for (unsigned int b = 0; b < mesh->mNumBones; ++b) {
        const aiBone* bone = mesh->mBones[b];
        const aiNode* boneNode = root->FindNode(bone->mName);
        if (!boneNode)
            continue;
        const glm::mat4 boneAtRest =
            globalTransform(boneNode) * glm::transpose(glm::make_mat4(&bone->mOffsetMatrix.a1));
        for (unsigned int w = 0; w < bone->mNumWeights; ++w) {
            const aiVertexWeight& weight = bone->mWeights[w];
            if (weight.mVertexId < mesh->mNumVertices) {
                weightedPlacements[weight.mVertexId] += weight.mWeight * boneAtRest;
                weightSums[weight.mVertexId] += weight.mWeight;
            }
        }
    }
    const glm::mat4 intoMeshNode = glm::inverse(globalTransform(meshNode));
    for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
        if (weightSums[v] <= 0.0f)
            continue;
        const glm::mat4 placement = intoMeshNode * (weightedPlacements[v] / weightSums[v]);
        const glm::vec3 position = placement * glm::vec4(toVec3(mesh->mVertices[v]), 1.0f);
        mesh->mVertices[v] = aiVector3D(position.x, position.y, position.z);
        if (mesh->HasNormals()) {
            const glm::vec3 normal = glm::inverseTranspose(glm::mat3(placement)) * toVec3(mesh->mNormals[v]);
            mesh->mNormals[v] = aiVector3D(normal.x, normal.y, normal.z);
        }
    }
}

// Each skinned mesh once, by the first node that holds it.
void placeSkinnedMeshes(const aiNode* node, const aiScene* scene, std::vector<bool>& placed)
{
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        const unsigned int index = node->mMeshes[i];
        if (scene->mMeshes[index]->HasBones() && !placed[index]) {
            placeByBonesAtRest(scene->mMeshes[index], node, scene->mRootNode);
            placed[index] = true;
        }
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        placeSkinnedMeshes(node->mChildren[i], scene, placed);
}

void importNode(const aiNode* node, const aiScene* scene, std::vector<ImportedMesh>& meshes)
{
    for (unsigned int i = 0; i < node->mNumMeshes; ++i)
        meshes.push_back(importMesh(scene->mMeshes[node->mMeshes[i]]));
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        importNode(node->mChildren[i], scene, meshes);
}

} // namespace

ImportedModel importModel(const std::string& path)
{
    ImportedModel model;
    std::string text = wholeFile(path);
    model.error = findMalformedColladaIndexList(text);
    if (model.error.empty())
        model.error = findColladaArrayWithoutCount(text);
    if (!model.error.empty())
        return model;
    const bool textChanged = nameEmptyImageReferences(text);
    Assimp::Importer importer;
    // Without this the importer invents a mesh of boxes for a file without meshes (only cameras
    // or lights) and then refuses the scene as incomplete with no message.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    // Skinned meshes are placed before the node transforms are baked into the vertices, which
    // also drops the bones. Meshes without bones come out exactly as from one read with both steps.
    const aiScene* scene = textChanged
                               ? importer.ReadFileFromMemory(text.data(), text.size(), aiProcess_Triangulate, "dae")
                               : importer.ReadFile(path, aiProcess_Triangulate);
    if (isComplete(scene)) {
        std::vector<bool> placed(scene->mNumMeshes, false);
        placeSkinnedMeshes(scene->mRootNode, scene, placed);
        scene = importer.ApplyPostProcessing(aiProcess_PreTransformVertices);
    }
    // Zero normals would shade as NaN. The importer's normal generation skips meshes that have
    // normals, so only the meshes without them change.
    if (isComplete(scene) && std::any_of(scene->mMeshes, scene->mMeshes + scene->mNumMeshes,
                                         [](const aiMesh* mesh) { return !mesh->HasNormals(); }))
        scene = importer.ApplyPostProcessing(aiProcess_GenNormals);
    if (!isComplete(scene)) {
        model.error = refusalReason(importer, scene);
        return model;
    }
    importNode(scene->mRootNode, scene, model.meshes);
    for (unsigned int i = 0; i < scene->mNumMaterials; ++i)
        model.materials.push_back(importMaterial(scene->mMaterials[i]));
    return model;
}
