#pragma once

#include <GL/glew.h>

#include <map>
#include <string>

// One GLSL program built from a vertex and a fragment file. Any failure while building it
// is fatal: one line on standard error and exit status 1. Uniform locations are looked up
// by name through a cache, so the driver is asked at most once per name.
class Shader {
public:
    Shader(const std::string& vertexPath, const std::string& fragmentPath);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    GLint getUniformLocation(const std::string& name);

    GLuint programHandle = 0;
    std::map<std::string, GLint> uniformLocations;
    GLuint vertexHandle = 0;
    GLuint fragmentHandle = 0;

private:
    void loadShader(const std::string& path, GLenum stageType, GLuint& handle);
    void link();
};
