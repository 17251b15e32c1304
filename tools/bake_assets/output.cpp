/*
 * Resolves output paths below root, creates missing folders and passes the full path to the image
 * or Collada writer. Each path enters the written list before saving starts, so it is listed even
 * if the save throws.
 */
#include <stdexcept>
#include <system_error>

#include "assets.h"

namespace bake {

std::string BakeOutput::prepare(const std::string& relativePath)
{
    std::filesystem::path path = root / relativePath;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        throw std::runtime_error("cannot create folder '" + path.parent_path().string() + "': " + error.message());
    written.push_back(path);
    return path.string();
}

void BakeOutput::saveImage(const Image& image, const std::string& relativePath)
{
    image.save(prepare(relativePath));
}

void BakeOutput::saveModel(const std::vector<ModelPart>& parts, const std::string& relativePath)
{
    writeCollada(parts, prepare(relativePath));
}

} // namespace bake
