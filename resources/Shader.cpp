#include "resources/Shader.h"

#include "core/GlLabel.h"
#include "core/LoadTimes.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <utility>
#include <variant>
#include <vector>

namespace {

// std::exit does not unwind the stack, so locals of the callers are not destroyed.
[[noreturn]] void failShader(const std::string& line)
{
    std::cerr << line << std::endl;
    std::exit(1);
}

// The list is created on first use, so it exists whenever the first constructor needs it. It holds
// plain pointers and owns none of them.
std::vector<Shader*>& liveShaders()
{
    static std::vector<Shader*> shaders;
    return shaders;
}

// The GL objects of one program: made together, replaced together, deleted together.
struct ProgramObjects {
    // In all three handles 0 means not created, which lets a half-finished build be passed to
    // deleteProgramObjects.
    GLuint program = 0;
    GLuint vertex = 0;
    GLuint fragment = 0;
};

// GL silently ignores handle 0. A shader still attached to a program is only marked for deletion,
// so if the program is current, all three objects last until another one replaces it.
void deleteProgramObjects(const ProgramObjects& objects)
{
    glDeleteProgram(objects.program);
    glDeleteShader(objects.fragment);
    glDeleteShader(objects.vertex);
}

// Why a build stopped: the line that ends the process at start-up, and what a rebuild reports.
struct BuildFailure {
    std::string startupLine;
    ShaderReloadFailure report;
};

// A failure the driver explains in its compile or link log.
BuildFailure driverFailure(const std::string& file, const std::string& log)
{
    return BuildFailure{"GLSL ERROR: " + log, ShaderReloadFailure{file, log}};
}

// The driver's log as it comes, up to its terminating NUL and without the final line end
// (the message adds its own).
std::string infoLogText(const std::vector<GLchar>& log)
{
    // strnlen stops at the buffer's end even if the driver wrote no NUL.
    std::string text(log.data(), strnlen(log.data(), log.size()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The driver's log when the compile or link status is 0.
template <typename GetParameter, typename GetLog>
std::optional<std::string> driverErrorLog(GLuint object, GLenum statusName, GetParameter getParameter, GetLog getLog)
{
    // Starting at 0 makes a query that writes nothing count as a failure.
    GLint status = 0;
    getParameter(object, statusName, &status);
    if (status != 0)
        return std::nullopt;
    GLint logLength = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &logLength);
    // A log length of 0 still gives one zero byte, which infoLogText turns into an empty string.
    std::vector<GLchar> log(static_cast<size_t>(std::max(logLength, 1)), '\0');
    getLog(object, logLength, nullptr, log.data());
    return infoLogText(log);
}

BuildFailure unreadableFile(const std::string& path)
{
    return BuildFailure{"ERROR in Shader::loadShader: Could not read shader file " + path,
                        ShaderReloadFailure{path, "could not read the file"}};
}

std::optional<std::string> fileText(const std::string& path)
{
    std::ifstream file(path);
    if (!file.is_open())
        return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The file an include line names, when the line is one: `#include "NAME"`.
std::optional<std::string> includedName(const std::string& line)
{
    static const std::regex includeLine(R"re(^[ \t]*#[ \t]*include[ \t]+"([^"]*)"[ \t]*\r?$)re");
    std::smatch match;
    if (!std::regex_match(line, match, includeLine))
        return std::nullopt;
    return match[1].str();
}

// A name stays inside the including file's folder: relative, with no step up.
bool staysInFolder(const std::string& name)
{
    const std::filesystem::path path(name);
    if (name.empty() || path.is_absolute() || path.has_root_name())
        return false;
    return std::none_of(path.begin(), path.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

BuildFailure refusedInclude(const std::string& path, const std::string& reason)
{
    return BuildFailure{"ERROR in Shader::loadShader: " + path + " " + reason, ShaderReloadFailure{path, reason}};
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// What one include line of a stage file brings in.
struct IncludedPart {
    size_t lineIndex;
    std::string path;
    std::vector<std::string> lines;
};

// The files a stage file's include lines name (files of the stage file's folder), read and
// checked: an included file includes nothing.
std::variant<std::vector<IncludedPart>, BuildFailure> includedParts(const std::string& path,
                                                                    const std::vector<std::string>& lines)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::vector<IncludedPart> parts;
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::optional<std::string> name = includedName(lines[index]);
        if (!name)
            continue;
        if (!staysInFolder(*name))
            return refusedInclude(path, "includes \"" + *name + "\", which is not a file of its folder");
        const std::string includedPath = (folder / *name).string();
        const std::optional<std::string> included = fileText(includedPath);
        if (!included)
            return unreadableFile(includedPath);
        IncludedPart part{index, includedPath, linesOf(*included)};
        if (std::any_of(part.lines.begin(), part.lines.end(),
                        [](const std::string& line) { return includedName(line).has_value(); }))
            return refusedInclude(includedPath, "includes another file, which an included file may not");
        parts.push_back(std::move(part));
    }
    return parts;
}

// Whether line directives can name these files: the driver takes names there (an extension),
// and each name keeps to the characters it is sure to take (Mesa's refuses even a '-').
bool lineDirectivesCanName(const std::string& path, const std::vector<IncludedPart>& parts)
{
    const auto plain = [](const std::string& name) {
        return std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '/';
        });
    };
    return GLEW_ARB_shading_language_include && plain(path) &&
           std::all_of(parts.begin(), parts.end(), [&plain](const IncludedPart& part) { return plain(part.path); });
}

// The stage file's text with each include line replaced by the lines of the file it names. A
// line directive before each included part and after it keeps the driver's log pointing at the
// file and line it means: by name where line directives can name the files, else by source
// number (the stage file is 0, its includes 1, 2, ... in their order). A file without includes
// goes to the driver as it stands.
std::variant<std::string, BuildFailure> expandIncludes(const std::string& path, const std::string& text)
{
    const std::vector<std::string> lines = linesOf(text);
    std::variant<std::vector<IncludedPart>, BuildFailure> found = includedParts(path, lines);
    if (auto* failure = std::get_if<BuildFailure>(&found))
        return std::move(*failure);
    const std::vector<IncludedPart>& parts = std::get<std::vector<IncludedPart>>(found);
    if (parts.empty())
        return text;

    const bool named = lineDirectivesCanName(path, parts);
    const auto lineDirective = [named](size_t line, const std::string& file, size_t sourceNumber) {
        return "#line " + std::to_string(line) + " " + (named ? "\"" + file + "\"" : std::to_string(sourceNumber)) +
               "\n";
    };
    std::string expanded;
    bool versionSeen = false;
    auto nextPart = parts.begin();
    for (size_t index = 0; index < lines.size(); ++index) {
        const size_t nextLine = index + 2;
        if (nextPart != parts.end() && nextPart->lineIndex == index) {
            expanded += lineDirective(1, nextPart->path, static_cast<size_t>(nextPart - parts.begin()) + 1);
            for (const std::string& includedLine : nextPart->lines)
                expanded += includedLine + "\n";
            expanded += lineDirective(nextLine, path, 0);
            ++nextPart;
            continue;
        }
        expanded += lines[index] + "\n";
        if (named && !versionSeen && lines[index].rfind("#version", 0) == 0) {
            // Names in line directives need the extension, declared right after the version.
            versionSeen = true;
            expanded += "#extension GL_ARB_shading_language_include : require\n" + lineDirective(nextLine, path, 0);
        }
    }
    return expanded;
}

std::optional<BuildFailure> loadShader(const std::string& path, GLenum stageType, GLuint& handle)
{
    const std::optional<std::string> text = fileText(path);
    if (!text)
        return unreadableFile(path);
    std::variant<std::string, BuildFailure> expanded = expandIncludes(path, *text);
    if (auto* failure = std::get_if<BuildFailure>(&expanded))
        return std::move(*failure);
    const std::string source = std::get<std::string>(std::move(expanded));

    handle = glCreateShader(stageType);
    if (handle == 0)
        return BuildFailure{"ERROR in Shader::loadShader: Could not read create shader object" + path,
                            ShaderReloadFailure{path, "could not create a shader object"}};
    const GLchar* sourceText = source.c_str();
    labelGlObject(GL_SHADER, handle, path);
    glShaderSource(handle, 1, &sourceText, nullptr);
    timeLoad(LoadWork::shaderCompilation, [handle] { glCompileShader(handle); });

    if (const auto log = driverErrorLog(handle, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog))
        return driverFailure(path, *log);
    return std::nullopt;
}

// The stages stay attached after linking, so they are deleted together with the program.
std::optional<BuildFailure> link(const ProgramObjects& objects, const std::string& files)
{
    glAttachShader(objects.program, objects.vertex);
    glAttachShader(objects.program, objects.fragment);
    timeLoad(LoadWork::shaderCompilation, [&objects] { glLinkProgram(objects.program); });

    if (const auto log = driverErrorLog(objects.program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog))
        return driverFailure(files, *log);
    return std::nullopt;
}

// Creates the program, then reads and compiles the vertex stage, then the fragment stage, and
// links them; stops at the first failure with what it made so far in `built`.
std::optional<BuildFailure> buildProgram(const std::string& vertexPath, const std::string& fragmentPath,
                                         ProgramObjects& built)
{
    const std::string files = vertexPath + " + " + fragmentPath;
    built.program = glCreateProgram();
    if (built.program == 0)
        return BuildFailure{"ERROR in Shader::Shader: Could not create glsl shader program",
                            ShaderReloadFailure{files, "could not create a program object"}};
    // An early return leaves the later handles at 0.
    if (auto failure = loadShader(vertexPath, GL_VERTEX_SHADER, built.vertex))
        return failure;
    if (auto failure = loadShader(fragmentPath, GL_FRAGMENT_SHADER, built.fragment))
        return failure;
    if (auto failure = link(built, files))
        return failure;
    labelGlObject(GL_PROGRAM, built.program, "program: " + files);
    return std::nullopt;
}

} // namespace

// The object joins the live list only after a complete build. The list stores its address, so it
// must not move in memory.
Shader::Shader(const std::string& vertexPath, const std::string& fragmentPath)
    : vertexPath(vertexPath),
      fragmentPath(fragmentPath)
{
    ProgramObjects built;
    const std::optional<BuildFailure> failure = buildProgram(vertexPath, fragmentPath, built);
    if (failure)
        failShader(failure->startupLine);
    programHandle = built.program;
    vertexHandle = built.vertex;
    fragmentHandle = built.fragment;
    liveShaders().push_back(this);
}

// Needs the GL context to be current. Removing the pointer keeps the remaining shaders in creation
// order.
Shader::~Shader()
{
    deleteProgramObjects(ProgramObjects{programHandle, vertexHandle, fragmentHandle});
    std::vector<Shader*>& shaders = liveShaders();
    shaders.erase(std::remove(shaders.begin(), shaders.end(), this), shaders.end());
}

// This is the list itself, not a snapshot: making or destroying a Shader during a loop over it
// invalidates the iterators.
const std::vector<Shader*>& Shader::livePrograms()
{
    return liveShaders();
}

// The new objects stay in a local until the whole build succeeds, so no failure can touch the
// running program.
std::optional<ShaderReloadFailure> Shader::rebuild()
{
    ProgramObjects built;
    if (const std::optional<BuildFailure> failure = buildProgram(vertexPath, fragmentPath, built)) {
        deleteProgramObjects(built);
        return failure->report;
    }
    // A program still in use is deleted once the next pass makes another one current.
    deleteProgramObjects(ProgramObjects{programHandle, vertexHandle, fragmentHandle});
    // The handle's value can change here, so code that draws must read programHandle afresh rather
    // than keep a copy.
    programHandle = built.program;
    vertexHandle = built.vertex;
    fragmentHandle = built.fragment;
    // The new program's locations may differ from the old one's.
    uniformLocations.clear();
    // Calling an empty std::function would throw, hence the test. The steps run after the handles
    // are replaced and the cache is cleared, so their lookups reach the new program.
    if (oneTimeSetUp)
        oneTimeSetUp();
    return std::nullopt;
}

// Replaces steps given earlier. Whatever they capture must stay valid as long as a rebuild can
// happen, and steps that use the setters must bind the program themselves, as rebuild does not.
void Shader::setUp(std::function<void()> steps)
{
    oneTimeSetUp = std::move(steps);
    oneTimeSetUp();
}

GLint Shader::getUniformLocation(const std::string& name)
{
    const auto cached = uniformLocations.find(name);
    if (cached != uniformLocations.end())
        return cached->second;
    const GLint location = glGetUniformLocation(programHandle, name.c_str());
    // A missing name is cached as -1 too, so it costs one driver query as well.
    uniformLocations.emplace(name, location);
    return location;
}

void Shader::setInt(const std::string& name, GLint value)
{
    // The location belongs to this object's program, but the write goes to the current one; with
    // another program bound, the same number could address an unrelated uniform.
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
    // GL_FALSE means no transposing: glm stores matrices column by column, as GL reads them, so a
    // translation sits in elements 12 to 14.
    glUniformMatrix4fv(getUniformLocation(name), 1, GL_FALSE, glm::value_ptr(value));
}
