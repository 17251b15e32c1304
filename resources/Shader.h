#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Why a program could not be built anew: the stage file at fault (both files, joined by " + ",
// when they fail to link) and the driver's log or the reason the file could not be used.
struct ShaderReloadFailure {
    std::string file;
    std::string log;
};

// One GLSL program built from a vertex and a fragment file. Any failure while building it
// is fatal: one line on standard error and exit status 1. Uniform locations are looked up
// by name through a cache, so the driver is asked at most once per name between builds.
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

    // The same two files built as a program of its own with `defines` (preprocessor lines) right
    // after each stage's #version line, which its rebuilds keep. Unlike the constructor it ends
    // nothing when the build fails: the failure is returned and nothing is made.
    static std::variant<std::unique_ptr<Shader>, ShaderReloadFailure> variantOf(const Shader& base,
                                                                                const std::string& defines);

    // Every Shader alive, in the order they were made.
    static const std::vector<Shader*>& livePrograms();

    // Builds the program again from its two files, read anew. On success the new program
    // replaces the old one under this object, the uniform-location cache is emptied (the only
    // time it is) and the set-up runs again, since a new program starts from its defaults. On
    // failure nothing changes: the old program keeps running and the failure is returned.
    std::optional<ShaderReloadFailure> rebuild();

    // The program's one-time set-up (sampler units, block bindings, uniforms set once rather
    // than every frame): runs now, and again after every successful rebuild.
    void setUp(std::function<void()> steps);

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
    Shader(std::string vertexPath, std::string fragmentPath, std::string defines);
    // Takes the built objects and joins the live programs.
    void adopt(GLuint program, GLuint vertex, GLuint fragment);

    std::string vertexPath;
    std::string fragmentPath;
    std::string defines;
    std::function<void()> oneTimeSetUp;
};
