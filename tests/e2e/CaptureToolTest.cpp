// The capture tool's frame ranges: which files a range writes, and which ranges it refuses.

#include "support/ProcessRunner.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string captureTool = VELDRANE_CAPTURE_EXECUTABLE;

struct ShotRangeRow {
    std::string name;
    std::string frames;              // --frames
    std::vector<std::string> ranges; // --shot-range values, with the prefix "shots/frame-" appended
    std::vector<std::string> files;  // the files written under shots/, in name order; none for a refused range
    int exitStatus;
};

void PrintTo(const ShotRangeRow& row, std::ostream* out)
{
    *out << row.name;
}

class ShotRangeTest : public testing::TestWithParam<ShotRangeRow> {};

TEST_P(ShotRangeTest, WritesEveryStepthFrameOfTheRange)
{
    const ShotRangeRow& row = GetParam();
    TemporaryDirectory folder;
    std::vector<std::string> command = {captureTool, "--size", "160x100", "--frames", row.frames};
    for (const std::string& range : row.ranges)
        command.insert(command.end(), {"--shot-range", range + folder.filePath("shots/frame-")});
    const ProcessResult result = runProcess(command, 120.0);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, row.exitStatus) << result.standardError;
    std::vector<std::string> written;
    if (fs::is_directory(folder.filePath("shots")))
        for (const fs::directory_entry& file : fs::directory_iterator(folder.filePath("shots")))
            written.push_back(file.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, row.files);
    if (row.exitStatus == 0) {
        for (const std::string& file : row.files)
            EXPECT_NE(result.standardOutput.find(": " + folder.filePath("shots/" + file) + " sun colour"),
                      std::string::npos)
                << file;
    } else {
        EXPECT_NE(result.standardError.find("--shot-range FIRST:LAST:STEP:PREFIX"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CaptureTool, ShotRangeTest,
    testing::Values(
        ShotRangeRow{"StepTwoFromTheFirstToTheLastFrame",
                     "5",
                     {"0:4:2:"},
                     {"frame-00000.png", "frame-00002.png", "frame-00004.png"},
                     0},
        ShotRangeRow{"StepPastTheEndKeepsTheFirst", "4", {"1:3:5:"}, {"frame-00001.png"}, 0},
        ShotRangeRow{
            "TwoRanges", "4", {"0:0:1:", "2:3:1:"}, {"frame-00000.png", "frame-00002.png", "frame-00003.png"}, 0},
        ShotRangeRow{"LastFrameNotRun", "4", {"0:4:1:"}, {}, 2},
        ShotRangeRow{"LastBeforeFirst", "4", {"3:1:1:"}, {}, 2}, ShotRangeRow{"StepZero", "4", {"0:3:0:"}, {}, 2},
        ShotRangeRow{"NoColonBeforeThePrefix", "4", {"0:3:1"}, {}, 2}),
    [](const testing::TestParamInfo<ShotRangeRow>& info) { return info.param.name; });

} // namespace
