#include "scene/Geometry.h"

#include "core/GlLabel.h"
#include "core/LoadTimes.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "scene/Camera.h"
#include "scene/ModelImport.h"
#include "scene/ModelImporterProcess.h"
#include "scene/Surface.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

// Holds a share of each texture, so one outlives the models using it for as long as its entry
// stays here.
std::vector<std::shared_ptr<Texture>> loadedTextures;
int drawnSurfaceCount = 0;
// Read at each load, so a change affects models constructed after it.
ModelImportPlace modelImportPlace = ModelImportPlace::helperProcess;

namespace {

// True when a relative path, followed part by part, ever steps above its starting folder.
bool leavesFolder(const std::string& relativePath)
{
    // Depth below the starting folder: "a/../b" runs 1, 0, 1 and stays inside, while "a/../../b"
    // reaches -1 and leaves it.
    int depth = 0;
    for (const std::filesystem::path& part : std::filesystem::path(relativePath)) {
        if (part == "..")
            --depth;
        else if (part != "." && part != "/" && !part.empty())
            ++depth;
        // Tested after each part, since the final depth can hide an escape: "../b" ends at 0 but
        // passes through -1.
        if (depth < 0)
            return true;
    }
    return false;
}

// A reference that names a place of its own rather than a path beside the model: exporters write
// where the image lay on the modeller's machine (/home/..., C:/Users/..., a file URI, which the
// importer hands on as the path it names).
bool isAbsoluteReference(const std::string& reference)
{
    const bool driveLetter = reference.size() >= 3 && std::isalpha(static_cast<unsigned char>(reference[0])) &&
                             reference[1] == ':' && reference[2] == '/';
    return driveLetter || reference.rfind('/', 0) == 0 || reference.rfind("file:", 0) == 0;
}

} // namespace

Geometry::Geometry(const glm::mat4& startMatrix, const std::string& path) : SceneObject(startMatrix)
{
    std::cout << "LOADING MODEL " << path << std::endl;
    loadModel(path);
    // After a failed import there are no surfaces, and nothing is labelled.
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const std::string label = path + ": mesh " + std::to_string(i);
        labelGlObject(GL_VERTEX_ARRAY, surfaces[i]->vao, label);
        labelGlObject(GL_BUFFER, surfaces[i]->vbo, label + " vertices");
        labelGlObject(GL_BUFFER, surfaces[i]->ebo, label + " indices");
    }
}

namespace {

// Every corner of the surface's box, placed in the world, lies on the plane's cut side.
bool cutAwayWhole(const Surface& surface, const glm::mat4& modelMatrix, const glm::vec4& plane)
{
    if (surface.vertices.empty())
        return false;
    for (int corner = 0; corner < Surface::boxCornerCount; ++corner)
        if (glm::dot(glm::vec4(surface.boxCornerPlaced(modelMatrix, corner), 1.0f), plane) <= 0.0f)
            return false;
    return true;
}

} // namespace

void Geometry::draw(Shader* shader, const glm::mat4* cullingVolume, int filterMode, const glm::vec4* clippingPlane)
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
        if (clippingPlane && cutAwayWhole(*surface, modelMatrix, *clippingPlane))
            continue;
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
    ImportedModel model = timeLoad(LoadWork::modelImport, [&path] {
        return modelImportPlace == ModelImportPlace::helperProcess ? importModelInHelper(path) : importModel(path);
    });
    if (!model.error.empty()) {
        std::cerr << "ERROR ASSIMP: " << model.error << " (model '" << path << "')" << std::endl;
        return;
    }
    directory = path.substr(0, path.find_last_of('/'));

    for (ImportedMesh& mesh : model.meshes) {
        // A material index past the file's materials leaves the surface without textures.
        static const ImportedMaterial noMaterial;
        const ImportedMaterial& material =
            mesh.materialIndex < model.materials.size() ? model.materials[mesh.materialIndex] : noMaterial;
        std::shared_ptr<Texture> diffuseTexture = loadMaterialTexture(material.diffuseTexture);
        std::shared_ptr<Texture> specularTexture = loadMaterialTexture(material.specularTexture);
        std::shared_ptr<Texture> normalTexture = loadMaterialTexture(material.normalTexture);
        // Kept out of the texture cache: they are no files, and its count is the files loaded.
        std::shared_ptr<Texture> colorTexture =
            diffuseTexture ? nullptr : std::make_shared<Texture>(material.diffuseColor);
        surfaces.push_back(std::make_shared<Surface>(std::move(mesh.vertices), std::move(mesh.indices),
                                                     std::move(diffuseTexture), std::move(specularTexture),
                                                     std::move(normalTexture), std::move(colorTexture)));
    }

    std::cout << "loaded " << surfaces.size() << " surfaces." << std::endl;
    std::cout << "loaded " << loadedTextures.size() << " textures." << std::endl;
}

std::shared_ptr<Texture> Geometry::loadMaterialTexture(const std::optional<std::string>& reference)
{
    if (!reference)
        return nullptr;
    // Some exporters write folders with backslashes (..\textures\bark.png): read them as paths.
    std::string texturePath = *reference;
    std::replace(texturePath.begin(), texturePath.end(), '\\', '/');
    std::string fullPath = directory + "/" + texturePath;
    // A model names textures beside itself; a reference that climbs out of the model's folder
    // ("../../etc/passwd") could read any file the user can, so it is refused.
    if (leavesFolder(texturePath)) {
        std::cerr << "ERROR: texture '" << fullPath << "' lies outside the model's folder '" << directory << "'."
                  << std::endl;
        return nullptr;
    }
    // An absolute reference is refused too, but the image usually travels with the model: its
    // file name is looked for beside it.
    if (isAbsoluteReference(texturePath)) {
        fullPath = directory + "/" + std::filesystem::path(texturePath).filename().string();
        if (!std::filesystem::is_regular_file(fullPath)) {
            std::cerr << "ERROR: texture '" << *reference << "' lies outside the model's folder '" << directory
                      << "'; tried '" << fullPath << "': not found." << std::endl;
            return nullptr;
        }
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
