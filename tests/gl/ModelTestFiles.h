#pragma once

#include "support/TemporaryDirectory.h"

#include <string>

// Writes a 24-bit image of one colour, in the format the file name's extension asks for.
void writeSolidImage(const std::string& path, unsigned char red, unsigned char green, unsigned char blue);

// A shader pair for drawing model meshes: its colour is (u, v, normal z, 1) times the texel of
// "material.diffuse", and it takes "modelMat" and "normalMat".
inline const std::string meshProbeVertexShader = "tests/gl/shaders/mesh_probe.vert";
inline const std::string meshProbeFragmentShader = "tests/gl/shaders/mesh_probe.frag";
