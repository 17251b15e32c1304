// Lines that several shader files hold alike: each file is loaded as it stands, so the copies
// are kept by hand, between the markers "// NAME: begin" and "// NAME: end".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string beginMarker(const std::string& name)
{
    return "// " + name + ": begin";
}

// The lines from the begin marker to the end marker, both included; empty without both.
std::string markedLines(const std::string& text, const std::string& name)
{
    const size_t first = text.find(beginMarker(name));
    const std::string endMarker = "// " + name + ": end";
    const size_t last = first == std::string::npos ? std::string::npos : text.find(endMarker, first);
    if (last == std::string::npos)
        return {};
    return text.substr(first, last + endMarker.size() - first);
}

struct SharedLines {
    const char* name;
    std::vector<std::string> files;
};

const SharedLines sharedLines[] = {
    {"light block",
     {"shaders/skybox.frag", "shaders/textured_blinnphong.frag", "shaders/water.frag", "shaders/flat_singlecolor.frag",
      "shaders/lightbeams.frag", "shaders/particles.frag"}},
    {"sky light", {"shaders/skybox.frag", "shaders/textured_blinnphong.frag", "shaders/water.frag"}},
};

TEST(ShaderSharedLinesTest, EveryCopyIsTheSame)
{
    for (const SharedLines& shared : sharedLines) {
        SCOPED_TRACE(shared.name);
        const std::string original = markedLines(fileText(shared.files.front()), shared.name);
        ASSERT_FALSE(original.empty()) << shared.files.front() << " lacks the marked lines";
        for (const std::string& file : shared.files)
            EXPECT_EQ(markedLines(fileText(file), shared.name), original) << file;
    }
}

// A shader that takes a copy joins the list above, so that its copy is compared too.
TEST(ShaderSharedLinesTest, EveryFileWithACopyIsCompared)
{
    int shaderFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator("shaders")) {
        ++shaderFiles;
        const std::string path = "shaders/" + entry.path().filename().string();
        const std::string text = fileText(entry.path());
        for (const SharedLines& shared : sharedLines) {
            const bool listed = std::find(shared.files.begin(), shared.files.end(), path) != shared.files.end();
            EXPECT_EQ(text.find(beginMarker(shared.name)) != std::string::npos, listed) << path << ": " << shared.name;
        }
    }
    EXPECT_GT(shaderFiles, 0);
}

} // namespace
