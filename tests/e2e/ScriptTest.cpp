// The scripts' own behaviour: the preview of scripts/run.sh and scripts/package.sh without a
// display (the screenshot once the first frame has been shown, none for a program that ended
// before it), and the benchmark script's options.

#include "support/ProcessRunner.h"
#include "support/TemporaryDirectory.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string program = VELDRANE_EXECUTABLE;
const std::string preview = repositoryPath("scripts/preview.sh");
// Far above the wait for the first frame of a small window, even on a busy machine: a preview
// that takes this long has missed the frame and waited out its limit.
constexpr int limitSeconds = 90;

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The difference between the brightest and the darkest pixel (mean of the channels): 0 for a
// window that shows nothing drawn.
int brightnessSpread(FIBITMAP* bitmap)
{
    int darkest = 255;
    int brightest = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y)
        for (unsigned x = 0; x < FreeImage_GetWidth(bitmap); ++x) {
            RGBQUAD colour{};
            FreeImage_GetPixelColor(bitmap, x, y, &colour);
            const int brightness = (colour.rgbRed + colour.rgbGreen + colour.rgbBlue) / 3;
            darkest = std::min(darkest, brightness);
            brightest = std::max(brightest, brightness);
        }
    return brightest - darkest;
}

TEST(PreviewScriptTest, SavesTheWindowOnceTheFirstFrameHasBeenShown)
{
    TemporaryDirectory folder;
    const std::string screenshot = folder.filePath("preview.png");
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result =
        runProcess({preview, std::to_string(limitSeconds), screenshot, program, "320", "200", "0"}, 150.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_LT(seconds, limitSeconds - 10) << "the preview waited out its limit";
    EXPECT_EQ(result.standardError.find("No frame presented"), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardOutput.find(": " + screenshot + "\n"), std::string::npos) << result.standardOutput;
    const std::unique_ptr<FIBITMAP, void (*)(FIBITMAP*)> bitmap(
        FreeImage_Load(FIF_PNG, screenshot.c_str(), PNG_DEFAULT), FreeImage_Unload);
    ASSERT_TRUE(bitmap);
    // The window alone, with the scene drawn in it.
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 320u);
    EXPECT_EQ(FreeImage_GetHeight(bitmap.get()), 200u);
    EXPECT_GT(brightnessSpread(bitmap.get()), 30);
}

TEST(PreviewScriptTest, ProgramThatEndsBeforeItsFirstFrameLeavesTheLastScreenshot)
{
    TemporaryDirectory folder;
    const std::string screenshot = folder.filePath("preview.png");
    const std::string lastPreview = "the last preview";
    std::ofstream(screenshot) << lastPreview;

    // Two arguments of three: the program prints its usage and ends with status 1.
    const ProcessResult result =
        runProcess({preview, std::to_string(limitSeconds), screenshot, program, "800", "600"}, 150.0);

    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "USAGE: <resolution width> <resolution height> <fullscreen? 0/1>\n");
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(readFile(screenshot) == lastPreview) << "the last preview was overwritten";
}

struct BenchmarkOptionsRow {
    std::string name;
    std::vector<std::string> arguments;
    int exitStatus;
    std::string refusal; // a part of the one line on standard error; none: the usage on standard output
};

void PrintTo(const BenchmarkOptionsRow& row, std::ostream* out)
{
    *out << row.name;
}

class BenchmarkOptionsTest : public testing::TestWithParam<BenchmarkOptionsRow> {};

// Each row ends before the build and the benchmark; the timeout ends the whole process group,
// so a row that starts them after all stops them again, in a build folder of its own.
TEST_P(BenchmarkOptionsTest, EndsBeforeTheBenchmarkWithUsageOrReason)
{
    const BenchmarkOptionsRow& row = GetParam();
    TemporaryDirectory folder;
    std::vector<std::string> command = {"/usr/bin/timeout", "-s", "KILL", "60", repositoryPath("scripts/benchmark.sh")};
    command.insert(command.end(), row.arguments.begin(), row.arguments.end());
    const ProcessResult result = runProcess(command, 90.0, {{"BUILD_DIR=" + folder.filePath("build")}, ""});

    EXPECT_EQ(result.exitStatus, row.exitStatus) << result.standardError;
    if (row.refusal.empty()) {
        EXPECT_EQ(result.standardOutput.rfind("usage: scripts/benchmark.sh [REPORT.md]", 0), 0u)
            << result.standardOutput;
        EXPECT_EQ(result.standardError, "");
    } else {
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_NE(result.standardError.find(row.refusal), std::string::npos) << result.standardError;
        EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
            << result.standardError;
    }
    EXPECT_FALSE(std::filesystem::exists(repositoryPath(row.arguments.front())));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BenchmarkOptionsTest,
    testing::Values(BenchmarkOptionsRow{"Help", {"--help"}, 0, ""},
                    BenchmarkOptionsRow{"UnknownOption", {"--frames", "3"}, 2, "unknown option '--frames'"},
                    BenchmarkOptionsRow{"MissingArgument", {"--pictures"}, 2, "--pictures takes one argument"},
                    BenchmarkOptionsRow{"FramesNotANumber", {"--memory", "abc"}, 2, "not 'abc'"}),
    [](const testing::TestParamInfo<BenchmarkOptionsRow>& info) { return info.param.name; });

} // namespace
