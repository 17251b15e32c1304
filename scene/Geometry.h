#pragma once

#include "scene/SceneObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Shader;
class Surface;
class Texture;

// Every texture any model has loaded, in load order. Models look their textures up here by
// path, so each file is read and uploaded once; the scene shutdown empties it while the GL
// context still exists.
extern std::vector<std::shared_ptr<Texture>> loadedTextures;
// Surfaces drawn since the scene draw last set it to 0.
extern int drawnSurfaceCount;
// Where models are imported: the program imports in the importer helper, so that no file can
// end it; the fuzzer imports in its own process, where the importer's faults show.
enum class ModelImportPlace { helperProcess, thisProcess };
extern ModelImportPlace modelImportPlace;

// A model placed in the world: one Surface per mesh of a model file, drawn in import order.
// A file that cannot be imported prints its error line and leaves a model without surfaces.
class Geometry : public SceneObject {
public:
    Geometry(const glm::mat4& startMatrix, const std::string& path);
    ~Geometry() override = default;

    // A hook for moving models; a plain model stays where it is.
    virtual void update(float) {}
    // The caller has made the shader's program current. Sets "modelMat" and "normalMat", then
    // draws every surface, or, given the view-projection of the volume the pass renders, only
    // those whose bounding sphere reaches into that volume. Given the pass's clipping plane as
    // well (points p with dot(plane, (p, 1)) > 0 are cut away, as the scene shader cuts them),
    // surfaces wholly on the cut side are left out whatever the culling: they would draw nothing.
    virtual void draw(Shader* shader, const glm::mat4* cullingVolume, int filterMode,
                      const glm::vec4* clippingPlane = nullptr);

    std::vector<std::shared_ptr<Surface>> surfaces;
    // The model file's folder, where its textures are looked up.
    std::string directory;

private:
    void loadModel(const std::string& path);
    // The cached texture of a reference beside the model; none for no reference or a refused one.
    std::shared_ptr<Texture> loadMaterialTexture(const std::optional<std::string>& reference);
};
