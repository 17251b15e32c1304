// The built program and the capture tool against broken command lines, shaders, models, images
// and fonts. Each case runs in a copy of the working directory with one kind of file broken.

#include "support/ColladaText.h"
#include "support/ProcessRunner.h"
#include "support/TemporaryDirectory.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
// Model textures, sky faces, smoke sprite and distortion map, in the order they are loaded.
const std::vector<std::string> imageFiles = {
    "data/models/water/waterDistortionDuDv.png", "data/skybox/right.tga", "data/skybox/left.tga",
    "data/skybox/top.tga", "data/skybox/bottom.tga", "data/skybox/front.tga", "data/skybox/back.tga",
    "data/particles/smoke.png", "data/models/island/needles.png", "data/models/island/leaves.png",
    "data/models/island/rock.png", "data/models/island/seabed.png", "data/models/island/terrain.png",
    "data/models/island/bark.png", "data/models/campfire/ash.png", "data/models/campfire/log.png",
    "data/models/campfire/stone.png", "data/models/eagle/eagle.png"};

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
        std::vector<std::string> command = {captureTool, "--size", "160x100", "--frames", "3", "--shot",
                                            "2:" + folder_.filePath("last.png")};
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

std::string imageError(const std::string& path)
{
    return "ERROR: FreeImage could not load image file '" + path + "'.\n";
}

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

TEST(BadInputTest, EveryBrokenShaderEndsTheProgramWithItsLine)
{
    std::vector<std::string> programs;
    for (const fs::directory_entry& file : fs::directory_iterator(repositoryPath("shaders")))
        if (file.path().extension() == ".vert")
            programs.push_back(file.path().stem().string());
    ASSERT_GE(programs.size(), 12u);

    struct Case {
        const char* name;
        const char* stage;          // the file that is broken
        const char* content;        // nullptr: the file is missing
        const char* expectedStart;  // the start of the only line on standard error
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
    const SceneFiles files;
    for (const std::string& name : programs) {
        for (const Case& entry : cases) {
            SCOPED_TRACE(name + ": " + entry.name);
            const std::string broken = "shaders/" + name + entry.stage;
            if (entry.content)
                files.replace(broken, entry.content);
            else
                files.remove(broken);

            const ProcessResult result =
                runProcess({program, "160", "100", "0"}, 60.0, ProcessOptions{{}, files.root()});
            files.replace(broken, files.original(broken));

            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.standardError.rfind(entry.expectedStart, 0), 0u) << result.standardError;
            if (!entry.content) {
                EXPECT_EQ(result.standardError, entry.expectedStart + broken + "\n");
            }
            EXPECT_EQ(result.standardOutput.find("FINISHED MODEL LOADING"), std::string::npos);
        }
    }
}

TEST(BadInputTest, BrokenModelsLeaveEmptyModelsAndTheSceneRunsOn)
{
    struct Case {
        const char* name;
        std::function<std::string(const std::string& original)> content;
        bool loads;   // true: the model loads (with one surface), false: one importer error line
    };
    const std::vector<Case> cases = {
        {"empty", [](const std::string&) { return std::string(); }, false},
        {"truncated halfway", [](const std::string& original) { return original.substr(0, original.size() / 2); },
         false},
        {"random bytes", [](const std::string&) { return randomBytes(4096); }, false},
        {"XML that is not Collada",
         [](const std::string&) { return std::string("<?xml version=\"1.0\"?>\n<shopping><item/></shopping>\n"); },
         false},
        // The importer would loop, asking for memory until none is left.
        {"index list with letters",
         [](const std::string& original) {
             std::string broken = original;
             return broken.insert(broken.find("<p>") + 3, "7xx ");
         },
         false},
        {"mesh of lines and points only",
         [](const std::string&) { return colladaWithPrimitives(linesAndPointPrimitives); }, true},
        {"mesh without normals or texture coordinates",
         [](const std::string&) { return colladaWithPrimitives(trianglePrimitives); }, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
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

    const SceneFiles missingModels;
    for (const std::string& model : modelFiles)
        missingModels.remove(model);
    const ProcessResult result = missingModels.runScene();
    expectFramesKeptComing(result);
    for (const std::string& model : modelFiles)
        EXPECT_NE(result.standardError.find("ERROR ASSIMP: Unable to open file \"" + model + "\"."), std::string::npos)
            << result.standardError;
}

TEST(BadInputTest, TextureReferencesThatAreMissingOrLeaveTheModelFolder)
{
    const std::string eagle = "data/models/eagle/eagle.dae";
    struct Case {
        const char* reference;
        std::string expectedError;
    };
    const std::vector<Case> cases = {
        {"absent.png", imageError("data/models/eagle/absent.png")},
        {"../../../../../../etc/passwd",
         "ERROR: texture 'data/models/eagle/../../../../../../etc/passwd' lies outside the model's folder "
         "'data/models/eagle'.\n"},
        {"../eagle/../../fonts/cliff.ttf",
         "ERROR: texture 'data/models/eagle/../eagle/../../fonts/cliff.ttf' lies outside the model's folder "
         "'data/models/eagle'.\n"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.reference);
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
}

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

TEST(BadInputTest, UnreadableImagesLeaveEmptyTexturesAndTheSceneRunsOn)
{
    struct Case {
        const char* name;
        std::function<std::string(const std::string& original)> content;
    };
    const std::vector<Case> cases = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"random bytes", [](const std::string&) { return randomBytes(4096); }},
        {"truncated", [](const std::string& original) { return original.substr(0, 60); }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const SceneFiles files;
        std::string expectedErrors;
        for (const std::string& image : imageFiles) {
            files.replace(image, entry.content(files.original(image)));
            // A TGA has no end marker: FreeImage decodes the rows a truncated one still holds.
            if (entry.name != std::string("truncated") || fs::path(image).extension() != ".tga")
                expectedErrors += imageError(image);
        }

        const ProcessResult result = files.runScene();

        expectFramesKeptComing(result);
        EXPECT_EQ(result.standardError, expectedErrors);
    }

    const SceneFiles missingImages;
    std::string expectedErrors;
    for (const std::string& image : imageFiles) {
        missingImages.remove(image);
        expectedErrors += imageError(image);
    }
    const ProcessResult result = missingImages.runScene();
    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, expectedErrors);
}

TEST(BadInputTest, ImagesOfEveryLayoutLoadAndTheSceneRunsOn)
{
    struct Case {
        const char* name;
        std::string png;   // written in PNG format under every image's name
        bool square;
    };
    const std::vector<Case> cases = {
        {"1 x 1", encodedImage(".png", 1, 1, FIT_BITMAP, 24), true},
        {"odd width", encodedImage(".png", 5, 3, FIT_BITMAP, 24), false},
        {"8-bit grey", encodedImage(".png", 7, 7, FIT_BITMAP, 8), true},
        {"palettised", encodedImage(".png", 9, 9, FIT_BITMAP, 8, Palette::Colours), true},
        {"palettised with transparency", encodedImage(".png", 9, 9, FIT_BITMAP, 8, Palette::ColoursWithTransparency),
         true},
        {"16-bit grey", encodedImage(".png", 3, 3, FIT_UINT16, 16), true},
        {"48-bit", encodedImage(".png", 5, 5, FIT_RGB16, 48), true},
        {"64-bit with alpha", encodedImage(".png", 5, 5, FIT_RGBA16, 64), true},
        {"32-bit with alpha", encodedImage(".png", 3, 3, FIT_BITMAP, 32), true},
    };
    const std::string largeSprite = encodedImage(".png", 4096, 4096, FIT_BITMAP, 32);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const SceneFiles files;
        std::string expectedErrors;
        for (const std::string& image : imageFiles) {
            files.replace(image, entry.png);
            // Sky faces must be square: another shape leaves a grey face with its line.
            if (!entry.square && image.rfind("data/skybox/", 0) == 0)
                expectedErrors +=
                    "ERROR: cubemap face '" + image + "' is 5 x 3; faces must be square and of one size.\n";
        }
        files.replace("data/particles/smoke.png", largeSprite);

        const ProcessResult result = files.runScene();

        expectFramesKeptComing(result);
        EXPECT_EQ(result.standardError, expectedErrors);
    }
}

TEST(BadInputTest, MissingOrBrokenFontLeavesTheOverlayEmpty)
{
    const std::string font = "data/fonts/cliff.ttf";
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "not a font");
        const SceneFiles files;
        if (missing)
            files.remove(font);
        else
            files.replace(font, randomBytes(2048));

        const ProcessResult result = files.runScene();

        expectFramesKeptComing(result);
        EXPECT_EQ(result.standardError, "ERROR FREETYPE: Failed to load font '" + font + "'.\n");
    }
}

// A real font that has no Latin letters, digits or punctuation (a CJK fallback font): the
// overlay draws with whatever glyphs the font gives in their place and nothing is reported.
TEST(BadInputTest, FontWithoutMostCharactersStillDrawsTheOverlay)
{
    const SceneFiles files;
    files.replace("data/fonts/cliff.ttf", readFile("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"));

    const ProcessResult result = files.runScene({"0:F2"});

    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, "");
}

// A bitmap-only font (an X11 PCF font: one 10 x 20 strike of monochrome glyphs, rows padded to
// four bytes) in place of the font file, overlay on: no 48-pixel size exists, the glyphs
// come from the strike and are converted to coverage, and nothing is read past their rows.
TEST(BadInputTest, BitmapFontDrawsTheOverlayFromItsStrike)
{
    const std::string bitmapFont = readFile("/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz");
    ASSERT_FALSE(bitmapFont.empty()) << "the font comes with xfonts-base (scripts/setup.sh installs it)";
    const SceneFiles files;
    files.replace("data/fonts/cliff.ttf", bitmapFont);

    const ProcessResult result = files.runScene({"0:F2"});

    expectFramesKeptComing(result);
    EXPECT_EQ(result.standardError, "");
}

} // namespace
