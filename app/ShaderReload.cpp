/*
 * Has each live shader program rebuild itself in turn, then gathers the failures that come back
 * and sums them up on the console.
 */
#include "app/ShaderReload.h"

#include <iostream>

std::vector<ShaderReloadFailure> reloadSceneShaders()
{
    std::vector<ShaderReloadFailure> failures;
    const std::vector<Shader*>& programs = Shader::livePrograms();
    for (Shader* program : programs) {
        if (std::optional<ShaderReloadFailure> failure = program->rebuild()) {
            // Printed before the move below, which takes the strings out of the failure.
            std::cerr << "ERROR reloading " << failure->file << ": " << failure->log << std::endl;
            failures.push_back(std::move(*failure));
        }
    }
    if (failures.empty())
        std::cout << "SHADERS RELOADED" << std::endl;
    else
        std::cout << "SHADER RELOAD: " << failures.size() << " OF " << programs.size() << " FAILED, KEPT AS THEY WERE"
                  << std::endl;
    return failures;
}
