// The preview of scripts/run.sh and scripts/package.sh without a display: the screenshot once the
// first frame has been shown, and none for a program that ended before it.

#include "support/ProcessRunner.h"
#include "support/TemporaryDirectory.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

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

} // namespace
