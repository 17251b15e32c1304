/*
 * Lets a pass draw with a second build of its program, compiled with VIEW_MODES defined, while a
 * view other than the final one is chosen. A scope object finds or builds that variant, copies the
 * program's current uniform values into it, puts it in use and swaps it into the caller's shader
 * slot until the scope ends. In the final view, or when the variant failed to build, the slot and
 * the program in use stay as they were.
 */
#include "render/ViewModes.h"

#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/SceneDrawing.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each program's variant, or null once its build failed.
std::map<const Shader*, std::unique_ptr<Shader>>& variants()
{
    // Made at the first call and, being static, destroyed only at exit, so releaseViewModePrograms
    // empties it earlier.
    static std::map<const Shader*, std::unique_ptr<Shader>> built;
    return built;
}

// Builds the variant at the first request and finds it by the program's address afterwards. Null
// means the build failed.
Shader* variantOf(const Shader& program)
{
    auto found = variants().find(&program);
    if (found == variants().end()) {
        auto built = Shader::variantOf(program, "#define VIEW_MODES");
        if (auto* failure = std::get_if<ShaderReloadFailure>(&built)) {
            std::cerr << "ERROR building the view modes of " << failure->file << ": " << failure->log << std::endl;
            // The null entry makes later requests find the failure, so the build is neither tried
            // nor reported again in each frame.
            found = variants().emplace(&program, nullptr).first;
        } else {
            found = variants().emplace(&program, std::move(std::get<std::unique_ptr<Shader>>(built))).first;
        }
    }
    return found->second.get();
}

// How a uniform's value is read and written: by float or by integer, and how many of them.
struct UniformShape {
    GLenum type;
    bool integers;
    int count;
    int matrixColumns; // 0 for a vector or a scalar
};

// The types the scene, water and particle programs declare; a sampler holds its unit.
constexpr UniformShape uniformShapes[] = {
    {GL_FLOAT, false, 1, 0},
    {GL_FLOAT_VEC2, false, 2, 0},
    {GL_FLOAT_VEC3, false, 3, 0},
    {GL_FLOAT_VEC4, false, 4, 0},
    {GL_FLOAT_MAT3, false, 9, 3},
    {GL_FLOAT_MAT4, false, 16, 4},
    {GL_INT, true, 1, 0},
    {GL_INT_VEC2, true, 2, 0},
    {GL_INT_VEC3, true, 3, 0},
    {GL_INT_VEC4, true, 4, 0},
    {GL_BOOL, true, 1, 0},
    {GL_SAMPLER_2D, true, 1, 0},
    {GL_SAMPLER_2D_ARRAY, true, 1, 0},
    {GL_SAMPLER_2D_SHADOW, true, 1, 0},
    {GL_SAMPLER_3D, true, 1, 0},
    {GL_SAMPLER_CUBE, true, 1, 0},
};

// Null for a type outside the table, whose uniforms copyUniformValues then skips.
const UniformShape* shapeOf(GLenum type)
{
    for (const UniformShape& shape : uniformShapes)
        if (shape.type == type)
            return &shape;
    return nullptr;
}

// Copies one element through client memory. The glProgramUniform calls name their target, so
// neither program has to be in use.
void copyUniform(GLuint from, GLint fromLocation, GLuint to, GLint toLocation, const UniformShape& shape)
{
    if (shape.integers) {
        GLint values[4] = {};
        glGetUniformiv(from, fromLocation, values);
        const GLint* value = values;
        switch (shape.count) {
        case 1:
            glProgramUniform1iv(to, toLocation, 1, value);
            break;
        case 2:
            glProgramUniform2iv(to, toLocation, 1, value);
            break;
        case 3:
            glProgramUniform3iv(to, toLocation, 1, value);
            break;
        default:
            glProgramUniform4iv(to, toLocation, 1, value);
        }
        return;
    }
    GLfloat values[16] = {};
    glGetUniformfv(from, fromLocation, values);
    const GLfloat* value = values;
    // Matrices go first: their counts of 9 and 16 would otherwise fall through to the
    // four-component call. The values are read back column by column, hence no transpose.
    if (shape.matrixColumns == 3)
        glProgramUniformMatrix3fv(to, toLocation, 1, GL_FALSE, value);
    else if (shape.matrixColumns == 4)
        glProgramUniformMatrix4fv(to, toLocation, 1, GL_FALSE, value);
    else if (shape.count == 1)
        glProgramUniform1fv(to, toLocation, 1, value);
    else if (shape.count == 2)
        glProgramUniform2fv(to, toLocation, 1, value);
    else if (shape.count == 3)
        glProgramUniform3fv(to, toLocation, 1, value);
    else
        glProgramUniform4fv(to, toLocation, 1, value);
}

// Every value the program's own uniforms hold (outside blocks), into the variant's uniforms of
// the same names: whatever the passes set on the program this frame, or once at its set-up.
void copyUniformValues(GLuint from, GLuint to)
{
    GLint uniformCount = 0;
    glGetProgramiv(from, GL_ACTIVE_UNIFORMS, &uniformCount);
    GLint longestName = 0;
    glGetProgramiv(from, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longestName);
    // The reported length already counts the terminating null; the extra character keeps the
    // buffer non-empty when there are no active uniforms.
    std::vector<GLchar> nameBuffer(static_cast<size_t>(longestName) + 1);
    for (GLint index = 0; index < uniformCount; ++index) {
        GLint elements = 0;
        GLenum type = 0;
        glGetActiveUniform(from, static_cast<GLuint>(index), static_cast<GLsizei>(nameBuffer.size()), nullptr,
                           &elements, &type, nameBuffer.data());
        const UniformShape* shape = shapeOf(type);
        if (!shape)
            continue;
        std::string name = nameBuffer.data();
        // An array is named by its first element: "name[0]".
        const bool array = name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0;
        if (array)
            name.resize(name.size() - 3);
        // Each array element is read and written by its own name: "name[0]" with 3 elements gives
        // name[0], name[1] and name[2].
        for (GLint element = 0; element < elements; ++element) {
            const std::string elementName = array ? name + "[" + std::to_string(element) + "]" : name;
            const GLint fromLocation = glGetUniformLocation(from, elementName.c_str());
            const GLint toLocation = glGetUniformLocation(to, elementName.c_str());
            // A location is -1 for a uniform inside a block, or for one that is not active in the
            // variant.
            if (fromLocation >= 0 && toLocation >= 0)
                copyUniform(from, fromLocation, to, toLocation, *shape);
        }
    }
}

} // namespace

// The slot is held by reference so the destructor can restore it. Outside the final view it must
// hold a program, since it is dereferenced.
ViewModeProgramScope::ViewModeProgramScope(Shader*& slot) : slot(slot), finalProgram(slot)
{
    if (showsFinalView())
        return;
    Shader* variant = variantOf(*finalProgram);
    if (!variant)
        return;
    // The copy is taken once, here: later values reach the variant only when set through the slot.
    copyUniformValues(finalProgram->programHandle, variant->programHandle);
    glUseProgram(variant->programHandle);
    variant->setInt("viewMode", viewMode);
    variant->setVec2("viewDepthRange", glm::vec2(camera->nearPlane, camera->farPlane));
    slot = variant;
}

ViewModeProgramScope::~ViewModeProgramScope()
{
    // Only the slot goes back; the variant stays in use until another glUseProgram.
    slot = finalProgram;
}

bool showsFinalView()
{
    return viewMode == finalViewMode;
}

void clearWindowForView()
{
    clearToSunColor();
    if (showsFinalView())
        return;
    const GLfloat black[] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Clears colour buffer 0 with the value passed in and leaves the glClearColor state untouched.
    glClearBufferfv(GL_COLOR, 0, black);
}

void releaseViewModePrograms()
{
    // Failed entries go too, so a later scope would try their build again.
    variants().clear();
}
