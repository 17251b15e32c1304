#pragma once

#include "scene/Surface.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

// One material as the model draw uses it: its texture references as the file writes them, and
// its diffuse colour for surfaces without a diffuse texture.
struct ImportedMaterial {
    std::optional<std::string> diffuseTexture;
    std::optional<std::string> specularTexture;
    std::optional<std::string> normalTexture;
    // Linear colour; the importer's own default where the file gives none.
    glm::vec3 diffuseColor = glm::vec3(0.6f);
};

// One mesh with every transform of the file baked into its vertices, and triangles only.
struct ImportedMesh {
    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
    // Index into the model's materials; may lie past them when the file names a missing one.
    unsigned int materialIndex = 0;
};

// A model file flattened into meshes, in the order of a depth-first walk of its nodes (a node's
// own meshes before its children's), and the file's materials.
struct ImportedModel {
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedMaterial> materials;
    // Why the file was refused; empty when it was imported.
    std::string error;
};

// Reads a model file. Needs no GL context.
ImportedModel importModel(const std::string& path);
