#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <map>
#include <string>

// One GLSL program built from a vertex and a fragment file. Any failure while building it
// is fatal: one line on standard error and exit status 1. Uniform locations are looked up
// by name through a cache, so the driver is asked at most once per name.
//
// The setters put one value into a uniform of the program in use, found through the cache,
// with the glUniform call of the value's type; a name the program lacks is ignored, as GL
// ignores location -1. The caller makes the program current (glUseProgram) first.
class Shader {
public:
    Shader(const std::string& vertexPath, const std::string& fragmentPath);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    GLint getUniformLocation(const std::string& name);

    void setInt(const std::string& name, GLint value);
    void setFloat(const std::string& name, GLfloat value);
    void setVec2(const std::string& name, const glm::vec2& value);
    void setVec3(const std::string& name, const glm::vec3& value);
    void setVec4(const std::string& name, const glm::vec4& value);
    void setMat4(const std::string& name, const glm::mat4& value);

    GLuint programHandle = 0;
    std::map<std::string, GLint> uniformLocations;
    GLuint vertexHandle = 0;
    GLuint fragmentHandle = 0;

private:
    void loadShader(const std::string& path, GLenum stageType, GLuint& handle);
    void link();
};
