// The built program and the capture tool against broken command lines, shaders, models, images
// and fonts. Each case runs in a copy of the working directory with one kind of file broken.

#include "scene/ModelImporterProcess.h"
#include "support/ColladaText.h"
#include "support/ProcessRunner.h"
#include "support/RowNames.h"
#include "support/TemporaryDirectory.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string program = VELDRANE_EXECUTABLE;
const std::string captureTool = VELDRANE_CAPTURE_EXECUTABLE;
const std::string usage = "USAGE: <resolution width> <resolution height> <fullscreen? 0/1>\n";

const std::vector<std::string> modelFiles = {"data/models/sphere.dae", "data/models/island/island.dae",
                                             "data/models/campfire/campfire.dae", "data/models/water/water.dae",
                                             "data/models/eagle/eagle.dae"};
// Model textures, sky faces, smoke and flame sprites and distortion map, in the order they are
// loaded.
const std::vector<std::string> imageFiles = {"data/models/water/waterDistortionDuDv.png",
                                             "data/skybox/right.tga",
                                             "data/skybox/left.tga",
                                             "data/skybox/top.tga",
                                             "data/skybox/bottom.tga",
                                             "data/skybox/front.tga",
                                             "data/skybox/back.tga",
                                             "data/particles/smoke.png",
                                             "data/particles/flame.png",
                                             "data/models/island/needles.png",
                                             "data/models/island/leaves.png",
                                             "data/models/island/rock.png",
                                             "data/models/island/seabed.png",
                                             "data/models/island/terrain.png",
                                             "data/models/island/bark.png",
                                             "data/models/campfire/ash.png",
                                             "data/models/campfire/log.png",
                                             "data/models/campfire/stone.png",
                                             "data/models/eagle/eagle.png"};

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string randomBytes(size_t count)
{
    std::mt19937 generator(7);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// The Collada text with every normal input taken out of its primitives.
std::string withoutNormals(std::string collada)
{
    for (size_t at = collada.find("semantic=\"NORMAL\""); at != std::string::npos;
         at = collada.find("semantic=\"NORMAL\"", at)) {
        const size_t start = collada.rfind('<', at);
        collada.erase(start, collada.find('>', at) + 1 - start);
        at = start;
    }
    return collada;
}

// The repository's shaders/ and data/ as links in a temporary folder; replaced files become
// real files there, so the repository's own stay untouched.
class SceneFiles {
public:
    SceneFiles()
    {
        const fs::path repository = repositoryPath("");
        for (const char* folder : {"shaders", "data"}) {
            fs::create_directory(folder_.filePath(folder));
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(repository / folder)) {
                const fs::path copy = folder_.filePath(fs::relative(entry.path(), repository).string());
                if (entry.is_directory())
                    fs::create_directory(copy);
                else
                    fs::create_symlink(entry.path(), copy);
            }
        }
    }

    const std::string& root() const { return folder_.path; }
    std::string original(const std::string& relative) const { return readFile(repositoryPath(relative)); }

    void replace(const std::string& relative, const std::string& content) const
    {
        remove(relative);
        std::ofstream(folder_.filePath(relative), std::ios::binary) << content;
    }
    void remove(const std::string& relative) const { fs::remove(folder_.filePath(relative)); }

    // The program's capture tool on these files: a small window, three frames, the last saved.
    // Three frames of the scene; keys ("FRAME:KEY") as the capture tool takes them.
    ProcessResult runScene(const std::vector<std::string>& keys = {}) const
    {
        std::vector<std::string> command = {
            captureTool, "--size", "160x100", "--frames", "3", "--shot", "2:" + folder_.filePath("last.png")};
        for (const std::string& key : keys)
            command.insert(command.end(), {"--key", key});
        return runProcess(command, 180.0, ProcessOptions{{}, root()});
    }

private:
    TemporaryDirectory folder_;
};

// The scene ran to its last frame: it loaded, drew every frame and reported no GL error.
void expectFramesKeptComing(const ProcessResult& result)
{
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_NE(result.standardOutput.find("FINISHED MODEL LOADING\n"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("captured frame 2: "), std::string::npos) << result.standardOutput;
    EXPECT_EQ(result.standardError.find("ERROR: OpenGL Error"), std::string::npos) << result.standardError;
}

// The refusal line and its reason.
std::string imageError(const std::string& path, const std::string& reason)
{
    return "ERROR: FreeImage could not load image file '" + path + "'.\nERROR: reason: " + reason + "\n";
}

const std::string unknownFormat = "not an image format the image library reads";

TEST(BadInputTest, CommandLinesThatCannotRunEndWithTheirLine)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string standardOutput;
        std::string standardError;
    };
    const std::string noWindow = "ERROR: Failed to open GLFW window.\n";
    const std::vector<Case> cases = {
        {{"abc"}, usage, ""},
        {{"800x"}, usage, ""},
        {{"-1"}, usage, ""},
        {{"0"}, usage, ""},
        {{"800", "600"}, usage, ""},
        {{"800", "600", "0", "1"}, usage, ""},
        {{"abc", "600", "0"}, usage, ""},
        {{"800", "600", "2"}, usage, ""},
        {{"99999999999", "600", "0"}, usage, ""},
        // GLFW asserts on negative sizes; they must fail like a size of 0.
        {{"-1", "600", "0"}, "", noWindow},
        {{"800", "-600", "0"}, "", noWindow},
        {{"0", "600", "0"}, "", noWindow},
    };
    for (const Case& entry : cases) {
        std::vector<std::string> command = {program};
        command.insert(command.end(), entry.arguments.begin(), entry.arguments.end());
        SCOPED_TRACE(testing::PrintToString(entry.arguments));
        const ProcessResult result = runProcess(command, 20.0);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput.find(usage) != std::string::npos, entry.standardOutput == usage);
        EXPECT_EQ(result.standardError, entry.standardError);
    }
}

// The sixteen programs by their two files under shaders/ (the beams' upsampling shares the
// beams' vertex file, the frame map's preview and the frame comparison the shadow debug view's),
// named after the fragment file.
struct ShaderPair {
    const char* vertex;
    const char* fragment;
};

void PrintTo(const ShaderPair& pair, std::ostream* stream)
{
    *stream << pair.fragment;
}

const std::vector<ShaderPair> shaderPairs = {
    {"blur", "blur"},
    {"blur_vsm", "blur_vsm"},
    {"depth_shader_vsm", "depth_shader_vsm"},
    {"flame", "flame"},
    {"flat_singlecolor", "flat_singlecolor"},
    {"quad_debug", "frame_preview"},
    {"quad_debug", "frame_comparison"},
    {"lightbeams", "lightbeams"},
    {"lightbeams", "lightbeams_upsample"},
    {"particles", "particles"},
    {"quad_debug", "quad_debug"},
    {"skybox", "skybox"},
    {"ssao", "ssao"},
    {"text", "text"},
    {"textured_blinnphong", "textured_blinnphong"},
    {"water", "water"},
};

// The files several programs include.
const std::vector<const char*> includedShaderFiles = {"fire_light.glsl", "light_block.glsl", "sky_light.glsl",
                                                      "tone.glsl",       "tunables.glsl",    "view_modes.glsl"};

// The tables cover the folder: a shader file of no program in them would never be broken below.
TEST(BadInputTest, ShaderTableNamesEveryShaderFile)
{
    std::vector<std::string> inFolder;
    for (const fs::directory_entry& file : fs::directory_iterator(repositoryPath("shaders")))
        inFolder.push_back(file.path().filename().string());
    std::vector<std::string> inTable(includedShaderFiles.begin(), includedShaderFiles.end());
    for (const ShaderPair& pair : shaderPairs)
        inTable.insert(inTable.end(), {std::string(pair.vertex) + ".vert", std::string(pair.fragment) + ".frag"});
    for (std::vector<std::string>* names : {&inFolder, &inTable}) {
        std::sort(names->begin(), names->end());
        names->erase(std::unique(names->begin(), names->end()), names->end());
    }
    EXPECT_EQ(inTable, inFolder);
}

// The cases below are tables run as parameterised tests: each row is its own test (its own
// CTest case with its own time limit), named after the row; rows print as their names.

// Each program's shader files broken in every way, one program a test.
class BrokenShaderTest : public testing::TestWithParam<ShaderPair> {};

TEST_P(BrokenShaderTest, EndsTheProgramWithItsLine)
{
    struct Case {
        const char* name;
        const char* stage;         // the file that is broken
        const char* content;       // nullptr: the file is missing
        const char* expectedStart; // the start of the only line on standard error
    };
    const std::vector<Case> cases = {
        {"vertex file missing", ".vert", nullptr, "ERROR in Shader::loadShader: Could not read shader file "},
        {"fragment file missing", ".frag", nullptr, "ERROR in Shader::loadShader: Could not read shader file "},
        {"empty", ".vert", "", "GLSL ERROR: "},
        {"compile error", ".frag", "#version 450 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0) }\n",
         "GLSL ERROR: "},
        {"pair that does not link", ".frag",
         "#version 450 core\nin vec4 neverWrittenByTheVertexStage;\nout vec4 colour;\n"
         "void main() { colour = neverWrittenByTheVertexStage; }\n",
         "GLSL ERROR: "},
    };
    const ShaderPair& pair = GetParam();
    const SceneFiles files;
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(pair.fragment) + ": " + entry.name);
        const std::string broken =
            "shaders/" + std::string(entry.stage == std::string(".vert") ? pair.vertex : pair.fragment) + entry.stage;
        if (entry.content)
            files.replace(broken, entry.content);
        else
            files.remove(broken);

        const ProcessResult result = runProcess({program, "160", "100", "0"}, 60.0, ProcessOptions{{}, files.root()});
        files.replace(broken, files.original(broken));

        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError.rfind(entry.expectedStart, 0), 0u) << result.standardError;
        if (!entry.content) {
            EXPECT_EQ(result.standardError, entry.expectedStart + broken + "\n");
        }
        EXPECT_EQ(result.standardOutput.find("FINISHED MODEL LOADING"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(BadInput, BrokenShaderTest, testing::ValuesIn(shaderPairs),
                         [](const testing::TestParamInfo<ShaderPair>& info) { return rowName(info.param.fragment); });

// Each included file missing, then broken: the first program that includes it ends the start-up
// with the missing file's line, or with the driver's log pointing into the included file.
class BrokenIncludedShaderTest : public testing::TestWithParam<const char*> {};

TEST_P(BrokenIncludedShaderTest, EndsTheProgramWithItsLine)
{
    const std::string included = "shaders/" + std::string(GetParam());
    const SceneFiles files;
    const auto run = [&files] {
        return runProcess({program, "160", "100", "0"}, 60.0, ProcessOptions{{}, files.root()});
    };

    files.remove(included);
    const ProcessResult missing = run();
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.standardError, "ERROR in Shader::loadShader: Could not read shader file " + included + "\n");
    EXPECT_EQ(missing.standardOutput.find("FINISHED MODEL LOADING"), std::string::npos);

    files.replace(included, files.original(included) + "this is not glsl;\n");
    const ProcessResult broken = run();
    EXPECT_EQ(broken.exitStatus, 1);
    EXPECT_EQ(broken.standardError.rfind("GLSL ERROR: ", 0), 0u) << broken.standardError;
    EXPECT_NE(broken.standardError.find("\"" + included + "\":"), std::string::npos) << broken.standardError;
    EXPECT_EQ(broken.standardOutput.find("FINISHED MODEL LOADING"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BadInput, BrokenIncludedShaderTest, testing::ValuesIn(includedShaderFiles),
                         [](const testing::TestParamInfo<const char*>& info) { return rowName(info.param); });

// Every model file replaced by the row's content.
struct BrokenModel {
    const char* name;
    std::function<std::string(const std::string& original)> content;
    bool loads; // true: the model loads (with one surface), false: one importer error line
};

// Every <image>'s reference emptied: <init_from></init_from>.
std::string withEmptyImageReferences(std::string collada)
{
    for (size_t image = collada.find("<image "); image != std::string::npos;
         image = collada.find("<image ", image + 1)) {
        const size_t content = collada.find("<init_from>", image) + std::string("<init_from>").size();
        collada.erase(content, collada.find("</init_from>", content) - content);
    }
    return collada;
}

void PrintTo(const BrokenModel& row, std::ostream* stream)
{
    *stream << row.name;
}

class BrokenModelTest : public testing::TestWithParam<BrokenModel> {};

TEST_P(BrokenModelTest, LeavesEmptyModelsAndTheSceneRunsOn)
{
    const BrokenModel& entry = GetParam();
    const SceneFiles files;
    for (const std::string& model : modelFiles)
        files.replace(model, entry.content(files.original(model)));

    const ProcessResult result = files.runScene();

    expectFramesKeptComing(result);
    for (const std::string& model : modelFiles)
        EXPECT_NE(result.standardOutput.find("LOADING MODEL " + model + "\n"), std::string::npos) << model;
    const size_t errorLines = std::count(result.standardError.begin(), result.standardError.end(), '\n');
    const size_t importerErrors = [&result] {
        size_t count = 0;
        for (size_t at = result.standardError.find("ERROR ASSIMP: "); at != std::string::npos;
             at = result.standardError.find("ERROR ASSIMP: ", at + 1))
            ++count;
        return count;
    }();
    EXPECT_EQ(importerErrors, entry.loads ? 0u : modelFiles.size()) << result.standardError;
    EXPECT_EQ(errorLines, importerErrors) << result.standardError;
    EXPECT_EQ(result.standardOutput.find("loaded 1 surfaces.") != std::string::npos, entry.loads);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, BrokenModelTest,
    testing::Values(BrokenModel{"empty", [](const std::string&) { return std::string(); }, false},
                    BrokenModel{"truncated halfway",
                                [](const std::string& original) { return original.substr(0, original.size() / 2); },
                                false},
                    BrokenModel{"random bytes", [](const std::string&) { return randomBytes(4096); }, false},
                    BrokenModel{"XML that is not Collada",
                                [](const std::string&) {
                                    return std::string("<?xml version=\"1.0\"?>\n<shopping><item/></shopping>\n");
                                },
                                false},
                    // The importer would loop, asking for memory until none is left.
                    BrokenModel{"index list with letters",
                                [](const std::string& original) {
                                    std::string broken = original;
                                    return broken.insert(broken.find("<p>") + 3, "7xx ");
                                },
                                false},
                    // The importer aborted on an image reference of nothing: the models load
                    // without their images.
                    BrokenModel{"empty image references",
                                [](const std::string& original) { return withEmptyImageReferences(original); }, true},
                    BrokenModel{"mesh of lines and points only",
                                [](const std::string&) { return colladaWithPrimitives(linesAndPointPrimitives); },
                                true},
                    BrokenModel{"mesh without normals or texture coordinates",
                                [](const std::string&) { return colladaWithPrimitives(trianglePrimitives); }, true},
                    // The importer makes the normals, on meshes of every size.
                    BrokenModel{"meshes without normals",
                                [](const std::string& original) { return withoutNormals(original); }, true}),
    nameOfRow<BrokenModel>);

TEST(BadInputTest, MissingModelsLeaveEmptyModelsAndTheSceneRunsOn)
{
    const SceneFiles files;
    for (const std::string& model : modelFiles)
        files.remove(model);
    const ProcessResult result = files.runScene();
    expectFramesKeptComing(result);
    for (const std::string& model : modelFiles)
        EXPECT_NE(
            result.standardError.find("ERROR ASSIMP: Unable to open file \"" + model + "\". (model '" + model + "')\n"),
            std::string::npos)
            << result.standardError;
}

// The importer crashes on the island's file and never gets the campfire's bytes (a pipe that no
// one writes): the helper is ended both times, the two models are refused with their lines and
// the rest of the scene loads as ever.
TEST(BadInputTest, ImporterCrashAndHangAreRefusedAndTheSceneRunsOn)
{
    const SceneFiles files;
    files.replace("data/models/island/island.dae",
                  readFile(repositoryPath("tests/fixtures/importer-crashes/accessor-offset-past-array.dae")));
    files.remove("data/models/campfire/campfire.dae");
    ASSERT_EQ(mkfifo((files.root() + "/data/models/campfire/campfire.dae").c_str(), 0600), 0);

    const ProcessResult result = files.runScene();

    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, "ERROR ASSIMP: the importer ended on signal 11 (Segmentation fault) (model "
                                    "'data/models/island/island.dae')\n"
                                    "ERROR ASSIMP: the importer gave no answer within " +
                                        std::to_string(importTimeLimitSeconds) +
                                        " s (model 'data/models/campfire/campfire.dae')\n");
    for (const char* loaded :
         {"LOADING MODEL data/models/water/water.dae\nloaded 1 surfaces.\n",
          "LOADING MODEL data/models/eagle/eagle.dae\n", "LOADING MODEL data/models/sphere.dae\nloaded 1 surfaces.\n"})
        EXPECT_NE(result.standardOutput.find(loaded), std::string::npos) << loaded;
    EXPECT_NE(result.standardOutput.find(
                  "LOADING MODEL data/models/campfire/campfire.dae\nLOADING MODEL data/models/water/water.dae"),
              std::string::npos)
        << result.standardOutput;
}

// The eagle's texture reference replaced by the row's.
struct TextureReference {
    const char* name;
    const char* reference;
    std::string expectedError;
};

void PrintTo(const TextureReference& row, std::ostream* stream)
{
    *stream << row.name;
}

class TextureReferenceTest : public testing::TestWithParam<TextureReference> {};

TEST_P(TextureReferenceTest, MissingOrOutsideTheModelFolderLeavesAnEmptyTexture)
{
    const TextureReference& entry = GetParam();
    const std::string eagle = "data/models/eagle/eagle.dae";
    const SceneFiles files;
    std::string model = files.original(eagle);
    const std::string named = "<init_from>eagle.png</init_from>";
    ASSERT_NE(model.find(named), std::string::npos);
    model.replace(model.find(named), named.size(), std::string("<init_from>") + entry.reference + "</init_from>");
    files.replace(eagle, model);

    const ProcessResult result = files.runScene();

    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, entry.expectedError);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, TextureReferenceTest,
    testing::Values(
        TextureReference{"absent", "absent.png", imageError("data/models/eagle/absent.png", "not found")},
        TextureReference{"up to the root", "../../../../../../etc/passwd",
                         "ERROR: texture 'data/models/eagle/../../../../../../etc/passwd' lies outside the model's "
                         "folder 'data/models/eagle'.\n"},
        TextureReference{"out through the folder itself", "../eagle/../../fonts/cliff.ttf",
                         "ERROR: texture 'data/models/eagle/../eagle/../../fonts/cliff.ttf' lies outside the "
                         "model's folder 'data/models/eagle'.\n"}),
    nameOfRow<TextureReference>);

// What an 8-bit image's palette holds.
enum class Palette { Grey, Colours, ColoursWithTransparency };

// Writes an image of the given layout with FreeImage; the file name's extension picks the format.
std::string encodedImage(const std::string& extension, unsigned width, unsigned height, FREE_IMAGE_TYPE type,
                         unsigned bitsPerPixel, Palette palette = Palette::Grey)
{
    fipImage image(type, width, height, bitsPerPixel);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* row = image.getScanLine(y);
        for (unsigned x = 0; x < image.getScanWidth(); ++x)
            row[x] = static_cast<BYTE>(x * 7 + y * 13);
    }
    if (palette != Palette::Grey) {
        RGBQUAD* entries = image.getPalette();
        for (unsigned i = 0; i < 256; ++i)
            entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
    }
    if (palette == Palette::ColoursWithTransparency) {
        BYTE opacities[256];
        for (unsigned i = 0; i < 256; ++i)
            opacities[i] = static_cast<BYTE>(i);
        image.setTransparencyTable(opacities, 256);
    }
    TemporaryDirectory folder;
    const std::string path = folder.filePath("image" + extension);
    EXPECT_TRUE(image.save(path.c_str())) << path;
    return readFile(path);
}

// Every image file replaced by the row's content.
struct UnreadableImage {
    const char* name;
    std::function<std::string(const std::string& original)> content;
    std::string reason;
    // A TGA has no end marker: a truncated one loads with the pixels it holds, and this line.
    std::string tgaDamage;
};

void PrintTo(const UnreadableImage& row, std::ostream* stream)
{
    *stream << row.name;
}

class UnreadableImageTest : public testing::TestWithParam<UnreadableImage> {};

TEST_P(UnreadableImageTest, LeavesEmptyTexturesAndTheSceneRunsOn)
{
    const UnreadableImage& entry = GetParam();
    const SceneFiles files;
    std::string expectedErrors;
    for (const std::string& image : imageFiles) {
        files.replace(image, entry.content(files.original(image)));
        if (entry.tgaDamage.empty() || fs::path(image).extension() != ".tga")
            expectedErrors += imageError(image, entry.reason);
        else
            expectedErrors += "WARNING: image file '" + image + "' is damaged: " + entry.tgaDamage + "\n";
    }

    const ProcessResult result = files.runScene();

    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, expectedErrors);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, UnreadableImageTest,
    testing::Values(UnreadableImage{"empty", [](const std::string&) { return std::string(); }, unknownFormat, ""},
                    UnreadableImage{"random bytes", [](const std::string&) { return randomBytes(4096); }, unknownFormat,
                                    ""},
                    // The sky faces' 42 bytes after the header hold 14 pixels.
                    UnreadableImage{"truncated", [](const std::string& original) { return original.substr(0, 60); },
                                    "a chunk runs past the end of the file",
                                    "the file holds 14 of its 512 x 512 pixels; the rest are zeros"}),
    nameOfRow<UnreadableImage>);

TEST(BadInputTest, MissingImagesLeaveEmptyTexturesAndTheSceneRunsOn)
{
    const SceneFiles files;
    std::string expectedErrors;
    for (const std::string& image : imageFiles) {
        files.remove(image);
        expectedErrors += imageError(image, "not found");
    }
    const ProcessResult result = files.runScene();
    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, expectedErrors);
}

// Every image file replaced by a PNG of the row's layout, the smoke sprite by a large one.
struct ImageLayout {
    const char* name;
    std::function<std::string()> png;
    bool square;
};

void PrintTo(const ImageLayout& row, std::ostream* stream)
{
    *stream << row.name;
}

class ImageLayoutTest : public testing::TestWithParam<ImageLayout> {};

TEST_P(ImageLayoutTest, LoadsAndTheSceneRunsOn)
{
    const ImageLayout& entry = GetParam();
    const std::string png = entry.png();
    const SceneFiles files;
    std::string expectedErrors;
    for (const std::string& image : imageFiles) {
        files.replace(image, png);
        // Sky faces must be square: another shape leaves a grey face with its line.
        if (!entry.square && image.rfind("data/skybox/", 0) == 0)
            expectedErrors += "ERROR: cubemap face '" + image + "' is 5 x 3; faces must be square and of one size.\n";
    }
    files.replace("data/particles/smoke.png", encodedImage(".png", 4096, 4096, FIT_BITMAP, 32));

    const ProcessResult result = files.runScene();

    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, expectedErrors);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, ImageLayoutTest,
    testing::Values(
        ImageLayout{"1 x 1", [] { return encodedImage(".png", 1, 1, FIT_BITMAP, 24); }, true},
        ImageLayout{"odd width", [] { return encodedImage(".png", 5, 3, FIT_BITMAP, 24); }, false},
        ImageLayout{"8-bit grey", [] { return encodedImage(".png", 7, 7, FIT_BITMAP, 8); }, true},
        ImageLayout{"palettised", [] { return encodedImage(".png", 9, 9, FIT_BITMAP, 8, Palette::Colours); }, true},
        ImageLayout{"palettised with transparency",
                    [] { return encodedImage(".png", 9, 9, FIT_BITMAP, 8, Palette::ColoursWithTransparency); }, true},
        ImageLayout{"16-bit grey", [] { return encodedImage(".png", 3, 3, FIT_UINT16, 16); }, true},
        ImageLayout{"48-bit", [] { return encodedImage(".png", 5, 5, FIT_RGB16, 48); }, true},
        ImageLayout{"64-bit with alpha", [] { return encodedImage(".png", 5, 5, FIT_RGBA16, 64); }, true},
        ImageLayout{"32-bit with alpha", [] { return encodedImage(".png", 3, 3, FIT_BITMAP, 32); }, true}),
    nameOfRow<ImageLayout>);

// A file the scene reads once at start-up, the font or the bookmarks, replaced by the row's
// content.
struct StartUpFile {
    const char* name;
    std::function<std::optional<std::string>()> content; // nullopt: the file is missing
    std::vector<std::string> keys;                       // as the capture tool takes them
    std::string expectedError;
    const char* path = "data/fonts/cliff.ttf";
};

const std::string fontError = "ERROR FREETYPE: Failed to load font 'data/fonts/cliff.ttf'.\n";
const std::string panelFontError =
    "ERROR: the settings panel cannot read font 'data/fonts/cliff.ttf'; it draws in Dear ImGui's own font\n";

// A broken bookmarks file: one line naming it and the reason; the panel lists no bookmarks.
StartUpFile bookmarksFile(const char* name, std::optional<std::string> content, const std::string& reason)
{
    return {name,
            [content] { return content; },
            {},
            "ERROR: bookmarks 'data/bookmarks.json': " + reason + "\n",
            "data/bookmarks.json"};
}

void PrintTo(const StartUpFile& row, std::ostream* stream)
{
    *stream << row.name;
}

class StartUpFileTest : public testing::TestWithParam<StartUpFile> {};

TEST_P(StartUpFileTest, TheSceneRunsOnWithWhatTheFileGives)
{
    const StartUpFile& entry = GetParam();
    const SceneFiles files;
    if (const std::optional<std::string> content = entry.content())
        files.replace(entry.path, *content);
    else
        files.remove(entry.path);

    // The settings panel is shown too: it draws with the same font file and lists the bookmarks.
    std::vector<std::string> keys = entry.keys;
    keys.push_back("0:F12");
    const ProcessResult result = files.runScene(keys);

    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, entry.expectedError);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, StartUpFileTest,
    testing::Values(
        StartUpFile{"missing", [] { return std::optional<std::string>(); }, {}, fontError},
        StartUpFile{
            "not a font", [] { return std::optional<std::string>(randomBytes(2048)); }, {}, fontError + panelFontError},
        // A real font without Latin letters, digits or punctuation (a CJK fallback font,
        // whose only ASCII character is the space): the overlay draws with whatever
        // glyphs the font gives in their place, and the missing ones are counted.
        StartUpFile{"without most characters",
                    [] {
                        return std::optional<std::string>(
                            readFile("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"));
                    },
                    {"0:F2"},
                    "ERROR FREETYPE: font 'data/fonts/cliff.ttf' has no glyph for 94 of the 95 printable "
                    "ASCII characters.\n"},
        // Colour emoji: keycap pictures for the digits, no letter.
        StartUpFile{
            "colour emoji",
            [] { return std::optional<std::string>(readFile("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")); },
            {"0:F2"},
            "ERROR FREETYPE: font 'data/fonts/cliff.ttf' has no glyph for 82 of the 95 printable "
            "ASCII characters.\n" +
                panelFontError},
        // A bitmap-only font (an X11 PCF font: one 10 x 20 strike of monochrome glyphs,
        // rows padded to four bytes): no 48-pixel size exists, the glyphs come from
        // the strike and are converted to coverage, and nothing is read past their rows. The
        // settings panel's font reader takes outlines only: the panel says so and draws in
        // Dear ImGui's own font.
        StartUpFile{
            "bitmap only",
            [] { return std::optional<std::string>(readFile("/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz")); },
            {"0:F2"},
            panelFontError},
        bookmarksFile("bookmarks missing", std::nullopt, "cannot be read (No such file or directory)"),
        bookmarksFile("bookmarks not JSON", "bookmarks",
                      "line 1, column 1: syntax error while parsing value - invalid literal; last read: 'b'"),
        bookmarksFile("bookmarks cut off", R"({"cases": [{"name": "a", "view": "1,2,3,)",
                      "line 1, column 41: syntax error while parsing value - invalid string: missing closing quote; "
                      "last read: '\"1,2,3,'"),
        bookmarksFile("bookmarks a list", "[]",
                      R"(the top level: expected an object with a list of bookmarks in "cases")"),
        bookmarksFile("bookmarks with a bad view", R"({"cases": [{"name": "a", "view": "1,2,3"}]})",
                      "/cases/0/view: expected six numbers EX,EY,EZ,TX,TY,TZ")),
    nameOfRow<StartUpFile>);

} // namespace
