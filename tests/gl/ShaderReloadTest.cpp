/*
 * Checks what reloading shaders from disk does to programs that are already running. The fixture
 * moves the process into a temporary folder holding a copy of the shaders and builds its programs
 * there; each case then overwrites or deletes one file and calls reloadSceneShaders. GL handles,
 * the occlusion kernel and the text projection are recorded before the edit and compared
 * afterwards, so that order matters. The small helpers read state straight from GL, so the checks
 * don't depend on what the C++ objects believe.
 */
#include "app/ShaderReload.h"
#include "core/Bindings.h"
#include "effects/SSAOEffect.h"
#include "resources/Shader.h"
#include "resources/TextRenderer.h"
#include "support/GlContext.h"
#include "support/TemporaryDirectory.h"

#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A fragment stage that links with the flat-colour vertex stage and has a uniform the
// shipped one lacks, so a lookup shows which code the program runs.
const char* const probeFragment = R"(#version 450 core
uniform vec3 probeColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(probeColor, 1.0); }
)";

const char* const brokenFragment = "#version 450 core\nvoid main() { this is not glsl; }\n";

// Compiles, but reads a varying the text vertex stage does not write: the link fails.
const char* const unlinkableFragment = R"(#version 450 core
in vec4 somethingElse;
out vec4 fragColor;
void main() { fragColor = somethingElse; }
)";

// One edit and its expected outcome. The file must also be a key of the test's programOfFile map,
// whose at() throws for an unknown name.
struct ReloadCase {
    const char* name;
    const char* file;     // under shaders/
    const char* newText;  // nullptr: the file is deleted
    const char* failedAs; // the file a failure names; nullptr when the reload succeeds
    const char* inLog;    // what the failure's log says
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReloadCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ReloadCase& row, std::ostream* out)
{
    *out << row.name;
}

// A compile error is expected under the one stage file, a link error under both files joined by "
// + ", and a missing include under the included file rather than the stage that includes it.
const ReloadCase reloadCases[] = {
    {"ValidEditIsUsed", "flat_singlecolor.frag", probeFragment, nullptr, ""},
    {"CompileErrorKeepsTheOldProgram", "ssao.frag", brokenFragment, "shaders/ssao.frag", "error"},
    {"LinkErrorKeepsTheOldProgram", "text.frag", unlinkableFragment, "shaders/text.vert + shaders/text.frag", "error"},
    {"MissingFileKeepsTheOldProgram", "blur.frag", nullptr, "shaders/blur.frag", "could not read the file"},
    {"MissingIncludedFileKeepsTheOldProgram", "light_block.glsl", nullptr, "shaders/light_block.glsl",
     "could not read the file"},
};

// The result stays -1 when the program has no such block: the index is then invalid, and GL
// records an error and writes nothing.
GLint blockBinding(GLuint program, const char* block)
{
    GLint binding = -1;
    glGetActiveUniformBlockiv(program, glGetUniformBlockIndex(program, block), GL_UNIFORM_BLOCK_BINDING, &binding);
    return binding;
}

// GL gives the size in bytes, so a buffer of 64 bytes comes back as 16 floats. The named-buffer
// calls leave the current bindings alone, which the test checks later.
std::vector<float> bufferContents(GLuint buffer)
{
    GLint size = 0;
    glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &size);
    std::vector<float> values(static_cast<size_t>(size) / sizeof(float));
    glGetNamedBufferSubData(buffer, 0, size, values.data());
    return values;
}

// The location comes through the Shader's own lookup, so after a reload this also depends on that
// lookup matching the new program.
glm::mat4 matrixUniform(Shader& shader, const char* name)
{
    glm::mat4 value(0.0f);
    glGetUniformfv(shader.programHandle, shader.getUniformLocation(name), glm::value_ptr(value));
    return value;
}

bool linked(GLuint program)
{
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return glIsProgram(program) == GL_TRUE && status == GL_TRUE;
}

// Programs with a one-time set-up (the text projection, the occlusion kernel's block) and a
// plain one, built from a copy of the shaders in a folder of their own, which the program
// reads as shaders/ from its working folder.
class ShaderReloadTest : public testing::TestWithParam<ReloadCase> {
protected:
    // The working folder must change before the programs are built, because their relative paths
    // are resolved against it, both now and at the reload. The data folder is only linked, as the
    // cases edit nothing in it.
    void SetUp() override
    {
        sharedGlWindow();
        // Drops an error left by an earlier test on the shared context, which would otherwise fail
        // this one.
        takeGlError();
        const std::filesystem::path source(VELDRANE_SOURCE_DIR);
        std::filesystem::copy(source / "shaders", folder.filePath("shaders"));
        std::filesystem::create_directory_symlink(source / "data", folder.filePath("data"));
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);

        flatColor = std::make_unique<Shader>("shaders/flat_singlecolor.vert", "shaders/flat_singlecolor.frag");
        occlusion = std::make_unique<SSAOEffect>(32, 32);
        text = std::make_unique<TextRenderer>("data/fonts/cliff.ttf", 320, 200);
    }

    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time that object goes. The GL state is reset because the context outlives the test.
    void TearDown() override
    {
        text.reset();
        occlusion.reset();
        flatColor.reset();
        glUseProgram(0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        std::filesystem::current_path(previousFolder);
    }

    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the reload reads it.
    void replaceShaderFile(const char* name, const char* newText) const
    {
        const std::string path = folder.filePath("shaders/") + name;
        if (newText)
            std::ofstream(path) << newText;
        else
            std::filesystem::remove(path);
    }

    TemporaryDirectory folder;
    std::filesystem::path previousFolder;
    std::unique_ptr<Shader> flatColor;
    std::unique_ptr<SSAOEffect> occlusion;
    std::unique_ptr<TextRenderer> text;
};

TEST_P(ShaderReloadTest, ReloadsEveryProgramAndKeepsTheOldOneOnFailure)
{
    const ReloadCase& row = GetParam();
    // An included file has no program of its own, so light_block.glsl stands for the flat-colour
    // program that is expected to fail without it.
    const std::map<std::string, Shader*> programOfFile = {{"flat_singlecolor.frag", flatColor.get()},
                                                          {"light_block.glsl", flatColor.get()},
                                                          {"ssao.frag", occlusion->ssaoShader},
                                                          {"blur.frag", occlusion->ssaoBlurShader},
                                                          {"text.frag", text->shader}};
    Shader& edited = *programOfFile.at(row.file);
    std::map<Shader*, GLuint> handlesBefore;
    for (Shader* program : Shader::livePrograms())
        handlesBefore[program] = program->programHandle;
    const std::vector<float> kernelBefore = bufferContents(occlusion->kernelBuffer);
    const glm::mat4 projectionBefore = matrixUniform(*text->shader, "projMat");
    // Cached as missing: only an emptied cache finds it in the new code.
    ASSERT_EQ(edited.getUniformLocation("probeColor"), -1);

    replaceShaderFile(row.file, row.newText);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::vector<ShaderReloadFailure> failures = reloadSceneShaders();
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();

    // Exactly one failure is expected, so an edit may break only one of the live programs.
    if (row.failedAs) {
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].file, row.failedAs);
        EXPECT_NE(failures[0].log.find(row.inLog), std::string::npos) << failures[0].log;
        EXPECT_NE(errors.find(std::string("ERROR reloading ") + row.failedAs + ": " + failures[0].log),
                  std::string::npos)
            << errors;
        // rfind from position 0 tests for a prefix, leaving the total number of programs open.
        EXPECT_EQ(output.rfind("SHADER RELOAD: 1 OF ", 0), 0u) << output;
        EXPECT_EQ(edited.programHandle, handlesBefore[&edited]);
        EXPECT_TRUE(linked(edited.programHandle));
        // Using a program that isn't validly linked raises a GL error, so this shows the kept one
        // can still run.
        glUseProgram(edited.programHandle);
        EXPECT_EQ(takeGlError(), 0u);
    } else {
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(errors, "");
        EXPECT_EQ(output, "SHADERS RELOADED\n");
        EXPECT_NE(edited.getUniformLocation("probeColor"), -1);
        EXPECT_EQ(edited.getUniformLocation("color"), -1);
    }
    // One broken file must not hold back the others: with ssao.frag broken, only that program
    // keeps its handle, while the blur, text and flat-colour programs must get new ones. The
    // comparison needs the new program to be created while the old one exists, since GL may reuse
    // a deleted name.
    for (const auto& [program, before] : handlesBefore) {
        if (program != &edited || !row.failedAs) {
            EXPECT_NE(program->programHandle, before) << "not rebuilt";
        }
        EXPECT_TRUE(linked(program->programHandle));
    }

    // The one-time set-up holds in whatever program now runs; the kernel is bound again, not
    // drawn again.
    EXPECT_EQ(blockBinding(occlusion->ssaoShader->programHandle, "RandomVectors"),
              static_cast<GLint>(UniformBlockBinding::occlusionKernel));
    GLint kernelBinding = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, UniformBlockBinding::occlusionKernel, &kernelBinding);
    EXPECT_EQ(static_cast<GLuint>(kernelBinding), occlusion->kernelBuffer);
    EXPECT_EQ(bufferContents(occlusion->kernelBuffer), kernelBefore);
    // Uniform values belong to the program object and a newly linked one starts with zeros here,
    // so equality means the projection was set again after the rebuild.
    EXPECT_EQ(matrixUniform(*text->shader, "projMat"), projectionBefore);
    EXPECT_EQ(takeGlError(), 0u);
}

// The row's name becomes the last part of the test name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Edits, ShaderReloadTest, testing::ValuesIn(reloadCases),
                         [](const testing::TestParamInfo<ReloadCase>& info) { return info.param.name; });

} // namespace
