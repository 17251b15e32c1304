#pragma once

#include "resources/Shader.h"

#include <vector>

// Builds every program anew from its files, each into the Shader object it has always had, in
// the order they were made. A program that fails keeps running as it was; each failure goes
// to standard error as "ERROR reloading <file>: <log>" and is returned. Then one line on
// standard output: "SHADERS RELOADED", or "SHADER RELOAD: <n> OF <m> FAILED, KEPT AS THEY WERE".
std::vector<ShaderReloadFailure> reloadSceneShaders();
