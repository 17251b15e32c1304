// Lines that several shader files need alike live in one file under shaders/, which each of them
// includes (`#include "NAME"`, expanded by the shader loader): no shader holds a copy of its own.

#include "core/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::string includeLine(const std::string& file)
{
    return "#include \"" + file + "\"\n";
}

struct SharedFile {
    const char* file;
    const char* definition; // a line only the shared file holds
    std::vector<std::string> users;
};

const SharedFile sharedFiles[] = {
    {"light_block.glsl",
     "uniform LightValues {",
     {"skybox.frag", "textured_blinnphong.frag", "water.frag", "flat_singlecolor.frag", "particles.frag"}},
    {"sky_light.glsl", "vec3 hazeColor(vec3 direction)", {"skybox.frag", "textured_blinnphong.frag", "water.frag"}},
    {"tone.glsl", "vec3 toned(vec3 linearColor)", {"skybox.frag", "textured_blinnphong.frag", "water.frag"}},
    {"tunables.glsl",
     "uniform TunableValues {",
     {"textured_blinnphong.frag", "ssao.frag", "water.frag", "lightbeams.frag", "particles.vert"}},
    {"surface_cutout.glsl",
     "bool isCutAway(float alpha)",
     {"textured_blinnphong.frag", "depth_shader_vsm.frag", "flat_singlecolor.frag"}},
    {"surface_detail.glsl", "SurfaceDetail fineDetail(", {"textured_blinnphong.frag"}},
};

// Each user takes the shared lines once, the light block before the sky's light and the tone
// curve that read it.
TEST(ShaderSharedLinesTest, EveryUserIncludesTheOneFile)
{
    for (const SharedFile& shared : sharedFiles) {
        SCOPED_TRACE(shared.file);
        const std::string text = wholeFile(std::filesystem::path("shaders") / shared.file);
        EXPECT_EQ(occurrences(text, shared.definition), 1u);
        for (const std::string& user : shared.users) {
            const std::string userText = wholeFile(std::filesystem::path("shaders") / user);
            EXPECT_EQ(occurrences(userText, includeLine(shared.file)), 1u) << user;
        }
    }
    for (const char* reader : {"sky_light.glsl", "tone.glsl"})
        for (const std::string& user : sharedFiles[1].users) {
            const std::string text = wholeFile(std::filesystem::path("shaders") / user);
            EXPECT_LT(text.find(includeLine("light_block.glsl")), text.find(includeLine(reader)))
                << user << " " << reader;
        }
}

// Any other shader that needs the lines joins the list above by including them; none declares
// them itself.
TEST(ShaderSharedLinesTest, NoShaderHoldsACopy)
{
    int shaderFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator("shaders")) {
        ++shaderFiles;
        const std::string name = entry.path().filename().string();
        const std::string text = wholeFile(entry.path());
        for (const SharedFile& shared : sharedFiles) {
            if (name == shared.file)
                continue;
            const bool listed = std::find(shared.users.begin(), shared.users.end(), name) != shared.users.end();
            EXPECT_EQ(text.find(shared.definition), std::string::npos) << name << " holds a copy of " << shared.file;
            EXPECT_EQ(text.find(includeLine(shared.file)) != std::string::npos, listed) << name << ": " << shared.file;
        }
    }
    EXPECT_GT(shaderFiles, 0);
}

} // namespace
