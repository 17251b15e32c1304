#pragma once

#include <string>

// A fresh folder under the system's temporary directory, removed with its contents at the end
// of the test. Files written here keep texture paths unique to one test run, which matters
// because the model texture cache lives as long as the test process.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    std::string filePath(const std::string& name) const { return path + "/" + name; }
    // The folder's own name, unique among the runs of the tests.
    std::string name() const;

    std::string path;
};

// Writes a 24-bit image of one colour, in the format the file name's extension asks for.
void writeSolidImage(const std::string& path, unsigned char red, unsigned char green, unsigned char blue);

// A shader pair for drawing model meshes: its colour is (u, v, normal z, 1) times the texel of
// "material.diffuse", and it takes "modelMat" and "normalMat".
inline const std::string meshProbeVertexShader = "tests/gl/shaders/mesh_probe.vert";
inline const std::string meshProbeFragmentShader = "tests/gl/shaders/mesh_probe.frag";
