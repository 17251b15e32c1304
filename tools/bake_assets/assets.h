#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image.h"
#include "mesh.h"

namespace bake {

// The data directory being baked: writes files below it (making their folders) and keeps the
// list of what was written.
class BakeOutput {
public:
    explicit BakeOutput(std::filesystem::path dataDirectory) : root(std::move(dataDirectory)) {}

    void saveImage(const Image& image, const std::string& relativePath);
    // Textures named by the parts must already be saved next to the model.
    void saveModel(const std::vector<ModelPart>& parts, const std::string& relativePath);

    const std::vector<std::filesystem::path>& writtenFiles() const { return written; }

private:
    std::string prepare(const std::string& relativePath);

    std::filesystem::path root;
    std::vector<std::filesystem::path> written;
};

// One function per asset; each writes its model and textures under the data directory.
void bakeSun(BakeOutput& out);
void bakeIsland(BakeOutput& out);
void bakeCampfire(BakeOutput& out);
void bakeWater(BakeOutput& out);
void bakeEagle(BakeOutput& out);
void bakeSkybox(BakeOutput& out);
void bakeSmoke(BakeOutput& out);
void bakeFlame(BakeOutput& out);

} // namespace bake
