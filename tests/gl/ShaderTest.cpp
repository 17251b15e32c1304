#include "resources/Shader.h"
#include "core/Bindings.h"
#include "render/SceneUniforms.h"
#include "render/TunableUniforms.h"
#include "support/GlContext.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// Writes tint for the fragment stages below and uses modelMat in the position, so the linker keeps
// that uniform.
const char* const goodVertex = R"(#version 450 core
layout(location = 0) in vec3 position;
uniform mat4 modelMat;
out vec3 tint;
void main() { tint = position; gl_Position = modelMat * vec4(position, 1.0); }
)";

const char* const goodFragment = R"(#version 450 core
in vec3 tint;
uniform vec3 color;
out vec4 fragColor;
void main() { fragColor = vec4(color * tint, 1.0); }
)";

// Reads a varying the vertex stage does not write: compiles, but does not link.
const char* const mismatchedFragment = R"(#version 450 core
in vec4 somethingElse;
out vec4 fragColor;
void main() { fragColor = somethingElse; }
)";

// One uniform of every type the setters take, each kept alive by the output.
const char* const everyTypeFragment = R"(#version 450 core
in vec3 tint;
uniform int count;
uniform float scale;
uniform vec2 offset;
uniform vec3 color;
uniform vec4 plane;
uniform mat4 transform;
out vec4 fragColor;
void main()
{
    fragColor = transform * plane * scale * float(count) + vec4(color * tint, offset.x + offset.y);
}
)";

const char* const brokenSource = "#version 450 core\nvoid main() { this is not glsl; }\n";

class ShaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // GL drivers may run threads, and forking such a process is unreliable. In this style the
        // child starts the test program afresh and runs the one test from its SetUp, so it makes
        // its own window.
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        sharedGlWindow();
    }

    std::string write(const std::string& name, const std::string& text)
    {
        // Writing the same name again replaces the file. The stream closes before the path is
        // returned, so a Shader built from it reads the full text.
        const std::string path = testing::TempDir() + "veldrane_shader_" + name;
        std::ofstream(path) << text;
        return path;
    }
};

// Counts the driver lookups behind the cache.
int driverLookups = 0;
// Has to be set before the counting function is installed, which forwards every call through it.
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation = nullptr;
GLint GLAPIENTRY countingGetUniformLocation(GLuint program, const GLchar* name)
{
    ++driverLookups;
    return realGetUniformLocation(program, name);
}

TEST_F(ShaderTest, GoodFilesLinkAndCacheEveryNameOnce)
{
    Shader shader(write("good.vert", goodVertex), write("good.frag", goodFragment));
    GLint linked = 0;
    glGetProgramiv(shader.programHandle, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_NE(shader.vertexHandle, 0u);
    EXPECT_NE(shader.fragmentHandle, 0u);

    // GLEW's glGetUniformLocation is a macro for this pointer, so the swap also catches the calls
    // inside Shader. The pointer is global and has to be put back once the counting is over.
    realGetUniformLocation = __glewGetUniformLocation;
    __glewGetUniformLocation = countingGetUniformLocation;
    driverLookups = 0;
    const GLint color = shader.getUniformLocation("color");
    const GLint missing = shader.getUniformLocation("notDeclared");
    EXPECT_EQ(shader.getUniformLocation("color"), color);
    EXPECT_EQ(shader.getUniformLocation("notDeclared"), -1);
    // The expected value comes through the saved pointer and is not counted: five lookups go
    // through the Shader, and three may reach the driver. The missing name counts once too, so -1
    // is cached like a real location.
    EXPECT_EQ(shader.getUniformLocation("modelMat"), realGetUniformLocation(shader.programHandle, "modelMat"));
    __glewGetUniformLocation = realGetUniformLocation;

    EXPECT_GE(color, 0);
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(driverLookups, 3); // color, notDeclared, modelMat: once each
    EXPECT_EQ(takeGlError(), 0u);
}

// Reads back a float uniform of n components.
std::vector<float> uniformFloats(const Shader& shader, const char* name, size_t count)
{
    // Asks the driver, not the Shader's cache, so a wrong cached location would show. The count
    // must be the uniform's own number of components, because glGetUniformfv writes them all
    // whatever the vector's size.
    std::vector<float> values(count);
    glGetUniformfv(shader.programHandle, glGetUniformLocation(shader.programHandle, name), values.data());
    return values;
}

TEST_F(ShaderTest, SettersWriteEachTypeThroughTheCacheAndIgnoreMissingNames)
{
    Shader shader(write("every.vert", goodVertex), write("every.frag", everyTypeFragment));
    glUseProgram(shader.programHandle);

    realGetUniformLocation = __glewGetUniformLocation;
    __glewGetUniformLocation = countingGetUniformLocation;
    driverLookups = 0;
    // Sixteen different values, so a transposed upload shows: the second float read back would be
    // 5 instead of 2.
    const glm::mat4 transform(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f,
                              15.0f, 16.0f);
    // Two rounds of seven names make 14 setter calls but should cost seven lookups. The undeclared
    // name resolves to -1, which GL ignores without raising an error.
    for (int round = 0; round < 2; ++round) {
        shader.setInt("count", 7);
        shader.setFloat("scale", 0.25f);
        shader.setVec2("offset", glm::vec2(1.5f, -2.5f));
        shader.setVec3("color", glm::vec3(0.1f, 0.2f, 0.3f));
        shader.setVec4("plane", glm::vec4(0.0f, -1.0f, 0.0f, 4.5f));
        shader.setMat4("transform", transform);
        shader.setVec3("notDeclared", glm::vec3(1.0f));
    }
    __glewGetUniformLocation = realGetUniformLocation;
    EXPECT_EQ(driverLookups, 7); // each name once, in the first round only

    GLint count = 0;
    glGetUniformiv(shader.programHandle, glGetUniformLocation(shader.programHandle, "count"), &count);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(uniformFloats(shader, "scale", 1), std::vector<float>({0.25f}));
    EXPECT_EQ(uniformFloats(shader, "offset", 2), std::vector<float>({1.5f, -2.5f}));
    EXPECT_EQ(uniformFloats(shader, "color", 3), std::vector<float>({0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(uniformFloats(shader, "plane", 4), std::vector<float>({0.0f, -1.0f, 0.0f, 4.5f}));
    // Column-major as glm stores it, not transposed.
    const std::vector<float> matrix = uniformFloats(shader, "transform", 16);
    EXPECT_EQ(matrix, std::vector<float>(&transform[0][0], &transform[0][0] + 16));
    glUseProgram(0);
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(ShaderTest, MissingVertexFileStopsBeforeTheFragmentFile)
{
    const std::string vertexPath = testing::TempDir() + "veldrane_missing.vert";
    const std::string fragmentPath = testing::TempDir() + "veldrane_missing_too.frag";
    // Leftovers of an earlier run would let the load succeed; it does not matter if there is
    // nothing to remove.
    std::remove(vertexPath.c_str());
    std::remove(fragmentPath.c_str());
    // Both files are missing: only the vertex file may be named.
    EXPECT_EXIT(Shader(vertexPath, fragmentPath), testing::ExitedWithCode(1),
                "^ERROR in Shader::loadShader: Could not read shader file " + vertexPath + "\n$");
}

TEST_F(ShaderTest, MissingFragmentFileIsFatal)
{
    const std::string vertexPath = write("ok.vert", goodVertex);
    const std::string fragmentPath = testing::TempDir() + "veldrane_absent.frag";
    std::remove(fragmentPath.c_str());
    EXPECT_EXIT(Shader(vertexPath, fragmentPath), testing::ExitedWithCode(1),
                "^ERROR in Shader::loadShader: Could not read shader file " + fragmentPath + "\n$");
}

TEST_F(ShaderTest, CompileAndLinkFailuresPrintTheDriverLog)
{
    const std::string vertex = write("v.vert", goodVertex);
    // The arguments are evaluated in the child process, so the faulty files are written there. An
    // empty source has no main and cannot make a program; which step reports it is left open, so
    // any non-empty log passes.
    EXPECT_EXIT(Shader(write("empty.vert", ""), write("f.frag", goodFragment)), testing::ExitedWithCode(1),
                "^GLSL ERROR: .+");
    EXPECT_EXIT(Shader(vertex, write("broken.frag", brokenSource)), testing::ExitedWithCode(1),
                "^GLSL ERROR: .*error.*");
    // Both stages compile, so this log comes from the link and has to name the varying that has no
    // writer.
    EXPECT_EXIT(Shader(vertex, write("mismatch.frag", mismatchedFragment)), testing::ExitedWithCode(1),
                "^GLSL ERROR: .*somethingElse.*");
}

// A fragment stage whose colour comes from an included file of its folder.
std::string includingFragment(const std::string& includedName, const std::string& afterInclude = "")
{
    return "#version 450 core\nin vec3 tint;\n#include \"" + includedName + "\"\nout vec4 fragColor;\n" + afterInclude +
           "void main() { fragColor = vec4(partColor * tint, 1.0); }\n";
}

const char* const goodPart = "// a shared part\nuniform vec3 partColor;\n";

// Stage files and the files they include, in a folder of the test's own.
class ShaderIncludeTest : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        writeHere("inc.vert", goodVertex);
    }

    std::string writeHere(const std::string& name, const std::string& text) const
    {
        const std::string path = folder.filePath(name);
        std::ofstream(path) << text;
        return path;
    }

    TemporaryDirectory folder;
};

// The included lines are compiled in place of the include line; a compile error after them or
// inside them is reported at its own file and line, on a rebuild as at start-up. Plain relative
// names (as the program's are) are named in the log; a path that line directives cannot name
// (this folder's holds a '-') goes by source number: 0 the stage file, 1 its include.
TEST_F(ShaderIncludeTest, IncludedFileIsCompiledInPlaceAndErrorsNameTheirFileAndLine)
{
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    const struct {
        std::string directory;
        std::string stageLine5;
        std::string includedLine2;
    } cases[] = {
        {"", "\"inc.frag\":5(", "\"part.glsl\":2("},
        {folder.path + "/", "0:5(", "1:2("},
    };
    for (const auto& paths : cases) {
        SCOPED_TRACE(paths.stageLine5);
        writeHere("part.glsl", goodPart);
        writeHere("inc.frag", includingFragment("part.glsl"));
        Shader shader(paths.directory + "inc.vert", paths.directory + "inc.frag");
        EXPECT_GE(shader.getUniformLocation("partColor"), 0);
        const auto logAfterRebuild = [&shader] {
            const std::optional<ShaderReloadFailure> failure = shader.rebuild();
            return failure ? failure->log : std::string("built");
        };
        // Line 5 of the stage file, after the two included lines.
        writeHere("inc.frag", includingFragment("part.glsl", "this is not glsl;\n"));
        std::string log = logAfterRebuild();
        EXPECT_EQ(log.rfind(paths.stageLine5, 0), 0u) << log;
        // Line 2 of the included file.
        writeHere("inc.frag", includingFragment("part.glsl"));
        writeHere("part.glsl", "// a shared part\nuniform vec3 partColor this is not glsl;\n");
        log = logAfterRebuild();
        EXPECT_EQ(log.rfind(paths.includedLine2, 0), 0u) << log;
        // Mended, the include is read anew.
        writeHere("part.glsl", goodPart);
        EXPECT_EQ(logAfterRebuild(), "built");
        EXPECT_GE(shader.getUniformLocation("partColor"), 0);
    }
    std::filesystem::current_path(previousFolder);
    EXPECT_EQ(takeGlError(), 0u);
}

// A missing include ends the start-up like a missing stage file, naming the included file.
TEST_F(ShaderIncludeTest, MissingIncludedFileIsFatalAndNamed)
{
    const std::string fragment = writeHere("absent.frag", includingFragment("absent.glsl"));
    EXPECT_EXIT(Shader(writeHere("absent.vert", goodVertex), fragment), testing::ExitedWithCode(1),
                // The death test's child makes a folder of its own.
                "^ERROR in Shader::loadShader: Could not read shader file /.*/absent\\.glsl\n$");
}

// Names that leave the stage file's folder, and includes inside an included file, are refused
// before anything is read from them.
TEST_F(ShaderIncludeTest, IncludesLeavingTheFolderOrNestedAreRefused)
{
    writeHere("part.glsl", goodPart);
    const std::string fragment = writeHere("refused.frag", includingFragment("part.glsl"));
    Shader shader(writeHere("refused.vert", goodVertex), fragment);
    const GLuint programBefore = shader.programHandle;
    const std::string nesting = writeHere("nesting.glsl", "#include \"part.glsl\"\n");
    const struct {
        std::string name;
        std::string failedFile;
        std::string reason;
    } cases[] = {
        {"../part.glsl", fragment, "which is not a file of its folder"},
        {"sub/../../etc/passwd", fragment, "which is not a file of its folder"},
        {"/etc/passwd", fragment, "which is not a file of its folder"},
        {"nesting.glsl", nesting, "which an included file may not"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        writeHere("refused.frag", includingFragment(refused.name));
        const std::optional<ShaderReloadFailure> failure = shader.rebuild();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->file, refused.failedFile);
        EXPECT_NE(failure->log.find(refused.reason), std::string::npos) << failure->log;
        EXPECT_EQ(shader.programHandle, programBefore);
    }
    EXPECT_EXIT(
        Shader(writeHere("refused2.vert", goodVertex), writeHere("refused2.frag", includingFragment("../x.glsl"))),
        testing::ExitedWithCode(1),
        "^ERROR in Shader::loadShader: .*/refused2.frag includes \"../x.glsl\", which is not a file of its "
        "folder\n$");
}

// The scene uniform buffer is bound on the points the program names; the shaders state the
// same points in their layout qualifiers, and each program that uses a block must agree.
// A stage whose lines under VARIANT only a variant takes in; line 6 is the variant's own.
std::string variantFragment(const std::string& variantLine)
{
    return "#version 450 core\n"
           "in vec3 tint;\n"
           "uniform vec3 color;\n"
           "out vec4 fragColor;\n"
           "#ifdef VARIANT\n" +
           variantLine +
           "\n"
           "#endif\n"
           "void main()\n"
           "{\n"
           "    fragColor = vec4(color * tint, 1.0);\n"
           "#ifdef VARIANT\n"
           "    fragColor.a = variantAlpha;\n"
           "#endif\n"
           "}\n";
}

// A variant is the same files with its defines after the version line: a program of its own
// that keeps them through rebuilds, and whose failure is returned with the file's own line
// numbers while the program it was made from stays as it is.
TEST_F(ShaderTest, VariantTakesItsDefinesAndFailsWithoutEndingTheProcess)
{
    const std::string vertex = write("variant.vert", goodVertex);
    const std::string fragment = write("variant.frag", variantFragment("uniform float variantAlpha;"));
    Shader program(vertex, fragment);
    EXPECT_EQ(program.getUniformLocation("variantAlpha"), -1);
    auto built = Shader::variantOf(program, "#define VARIANT");
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Shader>>(built));
    Shader& variant = *std::get<std::unique_ptr<Shader>>(built);
    EXPECT_NE(variant.programHandle, program.programHandle);
    EXPECT_GE(variant.getUniformLocation("variantAlpha"), 0);
    EXPECT_EQ(Shader::livePrograms().back(), &variant);
    ASSERT_FALSE(variant.rebuild().has_value());
    EXPECT_GE(variant.getUniformLocation("variantAlpha"), 0) << "the rebuild keeps the defines";

    write("variant.frag", variantFragment("uniform float variantAlpha this is not glsl;"));
    ASSERT_FALSE(program.rebuild().has_value()) << "the program without the define never sees the line";
    const size_t programs = Shader::livePrograms().size();
    auto failed = Shader::variantOf(program, "#define VARIANT");
    ASSERT_TRUE(std::holds_alternative<ShaderReloadFailure>(failed));
    const ShaderReloadFailure& failure = std::get<ShaderReloadFailure>(failed);
    EXPECT_EQ(failure.file, fragment);
    EXPECT_EQ(failure.log.rfind("0:6(", 0), 0u) << failure.log;
    EXPECT_EQ(Shader::livePrograms().size(), programs);
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(ShaderTest, ShadersDeclareTheNamedUniformBlockBindings)
{
    const struct {
        const char* vertexPath;
        const char* fragmentPath;
    } programs[] = {{"shaders/textured_blinnphong.vert", "shaders/textured_blinnphong.frag"},
                    {"shaders/flat_singlecolor.vert", "shaders/flat_singlecolor.frag"},
                    {"shaders/water.vert", "shaders/water.frag"},
                    {"shaders/skybox.vert", "shaders/skybox.frag"},
                    {"shaders/lightbeams.vert", "shaders/lightbeams.frag"},
                    {"shaders/particles.vert", "shaders/particles.frag"},
                    {"shaders/ssao.vert", "shaders/ssao.frag"}};
    const struct {
        const char* name;
        GLuint binding;
    } blocks[] = {{"CameraMatrices", UniformBlockBinding::cameraMatrices},
                  {"LightValues", UniformBlockBinding::lightValues},
                  {"TunableValues", UniformBlockBinding::tunableValues}};

    int blocksFound = 0;
    for (const auto& files : programs) {
        const Shader shader(files.vertexPath, files.fragmentPath);
        for (const auto& block : blocks) {
            const GLuint index = glGetUniformBlockIndex(shader.programHandle, block.name);
            if (index == GL_INVALID_INDEX)
                continue;
            ++blocksFound;
            GLint binding = -1;
            glGetActiveUniformBlockiv(shader.programHandle, index, GL_UNIFORM_BLOCK_BINDING, &binding);
            EXPECT_EQ(static_cast<GLuint>(binding), block.binding) << files.vertexPath << ": " << block.name;
        }
    }
    EXPECT_EQ(blocksFound, 14);
}

// A member of a block by its name in the shaders and its offset in the processor's struct.
struct Member {
    const char* name;
    size_t offset;
};
#define MEMBER_OF(type, member) (Member{#member, offsetof(type, member)})

// The light block and the tunables' block are each written from their processor struct in one
// piece: each member the shaders read must sit where the driver lays it out (std140, in which
// every member counts as active), or they read another value; each block fits the range the
// processor writes.
TEST_F(ShaderTest, BlockMembersSitWhereTheProcessorWritesThem)
{
    const struct {
        const char* block;
        std::vector<Member> members;
        size_t structSize;
        GLint rangeSize;
    } blocks[] = {
        {"LightValues",
         {MEMBER_OF(LightBlock, lightPosition), MEMBER_OF(LightBlock, lightAmbient),
          MEMBER_OF(LightBlock, lightDiffuse), MEMBER_OF(LightBlock, lightSpecular),
          MEMBER_OF(LightBlock, cameraPosition), MEMBER_OF(LightBlock, skyTint), MEMBER_OF(LightBlock, sunHue),
          MEMBER_OF(LightBlock, eyeToSun), MEMBER_OF(LightBlock, sunDisc), MEMBER_OF(LightBlock, daylight),
          MEMBER_OF(LightBlock, twilight), MEMBER_OF(LightBlock, fireLightPosition),
          MEMBER_OF(LightBlock, fireLightColor)},
         sizeof(LightBlock),
         SceneUniformLayout::rangeSize},
        {"TunableValues",
         {MEMBER_OF(TunablesBlock, shadowDepthBias), MEMBER_OF(TunablesBlock, vsmBleedReduction),
          MEMBER_OF(TunablesBlock, occlusionRadius), MEMBER_OF(TunablesBlock, occlusionStrength),
          MEMBER_OF(TunablesBlock, rippleFlatness), MEMBER_OF(TunablesBlock, beamScreenBlendGain),
          MEMBER_OF(TunablesBlock, smokeBirthSize), MEMBER_OF(TunablesBlock, smokeDeathSize)},
         sizeof(TunablesBlock),
         sizeof(TunablesBlock)},
    };
    const Shader shader("shaders/textured_blinnphong.vert", "shaders/textured_blinnphong.frag");
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.block);
        for (const Member& member : block.members) {
            SCOPED_TRACE(member.name);
            GLuint index = GL_INVALID_INDEX;
            glGetUniformIndices(shader.programHandle, 1, &member.name, &index);
            ASSERT_NE(index, GL_INVALID_INDEX) << "the scene program does not declare it";
            GLint offset = -1;
            glGetActiveUniformsiv(shader.programHandle, 1, &index, GL_UNIFORM_OFFSET, &offset);
            EXPECT_EQ(static_cast<size_t>(offset), member.offset);
        }
        GLint blockSize = 0;
        glGetActiveUniformBlockiv(shader.programHandle, glGetUniformBlockIndex(shader.programHandle, block.block),
                                  GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
        EXPECT_GE(static_cast<size_t>(blockSize), block.structSize);
        EXPECT_LE(blockSize, block.rangeSize);
    }
}

} // namespace
