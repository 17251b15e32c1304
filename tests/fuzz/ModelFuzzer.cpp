// Outside bytes as a Collada model: the importer, the mesh processing with its bounds and
// the upload of the surfaces, under AddressSanitizer. The import runs in this process, not in
// the program's importer helper, so that the importer's own faults show as findings.

#include "FuzzSupport.h"

#include "scene/Geometry.h"

#include <glm/glm.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    prepareFuzzing();
    modelImportPlace = ModelImportPlace::thisProcess;
    const Geometry model(glm::mat4(1.0f), writeInput("input.dae", data, size));
    abortOnGlError("loading a model");
    return 0;
}
