#include "resources/Shader.h"

#include "core/GlLabel.h"
#include "core/LoadTimes.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

[[noreturn]] void failShader(const std::string& line)
{
    std::cerr << line << std::endl;
    std::exit(1);
}

// The driver's log as it comes, up to its terminating NUL and without the final line end
// (the message adds its own).
std::string infoLogText(const std::vector<GLchar>& log)
{
    std::string text(log.data(), strnlen(log.data(), log.size()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Ends the process with the driver's log when the compile or link status is 0.
template <typename GetParameter, typename GetLog>
void failOnDriverError(GLuint object, GLenum statusName, GetParameter getParameter, GetLog getLog)
{
    GLint status = 0;
    getParameter(object, statusName, &status);
    if (status != 0)
        return;
    GLint logLength = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<GLchar> log(static_cast<size_t>(std::max(logLength, 1)), '\0');
    getLog(object, logLength, nullptr, log.data());
    failShader("GLSL ERROR: " + infoLogText(log));
}

} // namespace

Shader::Shader(const std::string& vertexPath, const std::string& fragmentPath)
{
    programHandle = glCreateProgram();
    if (programHandle == 0)
        failShader("ERROR in Shader::Shader: Could not create glsl shader program");
    loadShader(vertexPath, GL_VERTEX_SHADER, vertexHandle);
    loadShader(fragmentPath, GL_FRAGMENT_SHADER, fragmentHandle);
    link();
    labelGlObject(GL_PROGRAM, programHandle, "program: " + vertexPath + " + " + fragmentPath);
}

Shader::~Shader()
{
    glDeleteProgram(programHandle);
    glDeleteShader(fragmentHandle);
    glDeleteShader(vertexHandle);
}

void Shader::loadShader(const std::string& path, GLenum stageType, GLuint& handle)
{
    std::ifstream file(path);
    if (!file.is_open())
        failShader("ERROR in Shader::loadShader: Could not read shader file " + path);
    std::stringstream text;
    text << file.rdbuf();
    file.close();
    const std::string source = text.str();

    handle = glCreateShader(stageType);
    if (handle == 0)
        failShader("ERROR in Shader::loadShader: Could not read create shader object" + path);
    const GLchar* sourceText = source.c_str();
    labelGlObject(GL_SHADER, handle, path);
    glShaderSource(handle, 1, &sourceText, nullptr);
    timeLoad(LoadWork::shaderCompilation, [handle] { glCompileShader(handle); });

    failOnDriverError(handle, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog);
}

void Shader::link()
{
    glAttachShader(programHandle, vertexHandle);
    glAttachShader(programHandle, fragmentHandle);
    timeLoad(LoadWork::shaderCompilation, [this] { glLinkProgram(programHandle); });

    failOnDriverError(programHandle, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog);
}

GLint Shader::getUniformLocation(const std::string& name)
{
    const auto cached = uniformLocations.find(name);
    if (cached != uniformLocations.end())
        return cached->second;
    const GLint location = glGetUniformLocation(programHandle, name.c_str());
    uniformLocations.emplace(name, location);
    return location;
}

void Shader::setInt(const std::string& name, GLint value)
{
    glUniform1i(getUniformLocation(name), value);
}

void Shader::setFloat(const std::string& name, GLfloat value)
{
    glUniform1f(getUniformLocation(name), value);
}

void Shader::setVec2(const std::string& name, const glm::vec2& value)
{
    glUniform2f(getUniformLocation(name), value.x, value.y);
}

void Shader::setVec3(const std::string& name, const glm::vec3& value)
{
    glUniform3f(getUniformLocation(name), value.x, value.y, value.z);
}

void Shader::setVec4(const std::string& name, const glm::vec4& value)
{
    glUniform4f(getUniformLocation(name), value.x, value.y, value.z, value.w);
}

void Shader::setMat4(const std::string& name, const glm::mat4& value)
{
    glUniformMatrix4fv(getUniformLocation(name), 1, GL_FALSE, glm::value_ptr(value));
}
