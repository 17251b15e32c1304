// The capture tool's frame ranges: which files a range writes, and which ranges it refuses; the
// settings and batch files the tools refuse.

#include "support/ProcessRunner.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// RefusalTest decides which output arguments to add by comparing a row's tool with captureTool as
// text, so rows should name one of these two constants and not spell out a path.
const std::string captureTool = VELDRANE_CAPTURE_EXECUTABLE;
const std::string benchmarkTool = VELDRANE_BENCHMARK_EXECUTABLE;

// Rows are filled by position, so reordering or inserting a field means changing every row below.
// The name becomes the end of the GoogleTest test name, so it must be unique in the suite and hold
// only letters, digits and underscores.
struct ShotRangeRow {
    std::string name;
    std::string frames;              // --frames
    // The trailing colon belongs to the value: "0:4:2:" becomes "0:4:2:" followed by the prefix
    // path, which makes the prefix a fourth field.
    std::vector<std::string> ranges; // --shot-range values, with the prefix "shots/frame-" appended
    std::vector<std::string> files;  // the files written under shots/, in name order; none for a refused range
    int exitStatus;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the row's own
// namespace. Without it a failure would show the row as raw bytes.
void PrintTo(const ShotRangeRow& row, std::ostream* out)
{
    *out << row.name;
}

class ShotRangeTest : public testing::TestWithParam<ShotRangeRow> {};

// Runs the tool once with all ranges of the row, then compares the folder's whole contents with
// the expected list, so a surplus picture fails as surely as a missing one.
TEST_P(ShotRangeTest, WritesEveryStepthFrameOfTheRange)
{
    const ShotRangeRow& row = GetParam();
    TemporaryDirectory folder;
    std::vector<std::string> command = {captureTool, "--size", "160x100", "--frames", row.frames};
    // Each range gets its own --shot-range option, and all share one prefix, so the pictures of
    // two ranges land side by side in shots/.
    for (const std::string& range : row.ranges)
        command.insert(command.end(), {"--shot-range", range + folder.filePath("shots/frame-")});
    const ProcessResult result = runProcess(command, 120.0);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, row.exitStatus) << result.standardError;
    std::vector<std::string> written;
    // The test never creates shots/ itself. For a refused range the folder may be absent, and
    // iterating over an absent folder would throw, whereas skipping it leaves the empty list that
    // such a row expects.
    if (fs::is_directory(folder.filePath("shots")))
        for (const fs::directory_entry& file : fs::directory_iterator(folder.filePath("shots")))
            written.push_back(file.path().filename().string());
    // A directory iterator gives entries in no specified order. The frame numbers are padded to
    // five digits, so sorting by name also sorts by frame.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, row.files);
    if (row.exitStatus == 0) {
        // The tool must also report each picture on standard output with its full path, between a
        // colon and the sun colour.
        for (const std::string& file : row.files)
            EXPECT_NE(result.standardOutput.find(": " + folder.filePath("shots/" + file) + " sun colour"),
                      std::string::npos)
                << file;
    } else {
        // A refusal has to show the expected form of the option, whichever part of the range was
        // wrong.
        EXPECT_NE(result.standardError.find("--shot-range FIRST:LAST:STEP:PREFIX"), std::string::npos);
    }
}

// Both ends of a range are included: 0:4:2 gives frames 0, 2 and 4, and 1:3:5 gives only 1, since
// 6 lies past 3. Frames count from 0, so a run of 4 ends at frame 3 and 0:4:1 is refused, while
// 0:4:2 is accepted with 5 frames.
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

// A refused setting or batch file ends the tool with status 2 and one line naming the file, the
// place and the reason, before the scene starts (no "OpenGL" line) or anything is written.
struct RefusalRow {
    std::string name;
    std::string tool;
    // With no text the path is still passed to the tool, which is how the missing-file case is
    // made.
    std::string fileText;               // written to FILE.json; empty: no file is written
    std::vector<std::string> arguments; // "FILE" stands for that file's path
    std::string line;                   // the start of the line on standard error, FILE for the path
};

void PrintTo(const RefusalRow& row, std::ostream* out)
{
    *out << row.name;
}

// Replaces only the first FILE, and returns text without one unchanged, so it can be applied to
// every argument and to expected lines that begin with an option.
std::string withFilePath(std::string text, const std::string& path)
{
    const size_t place = text.find("FILE");
    return place == std::string::npos ? text : text.replace(place, 4, path);
}

class RefusalTest : public testing::TestWithParam<RefusalRow> {};

TEST_P(RefusalTest, EndsWithOneLineBeforeAnythingIsDrawn)
{
    const RefusalRow& row = GetParam();
    TemporaryDirectory folder;
    const std::string file = folder.filePath("settings.json");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool reads it.
    if (!row.fileText.empty())
        std::ofstream(file) << row.fileText;
    std::vector<std::string> command = {row.tool};
    for (const std::string& argument : row.arguments)
        command.push_back(withFilePath(argument, file));
    const std::string pictures = folder.filePath("pictures");
    // The capture tool is given somewhere to write, so that the missing pictures folder shows it
    // stopped early. A batch takes an output folder; other runs take a single shot of frame 0.
    if (row.tool == captureTool) {
        const bool batch = std::find(command.begin(), command.end(), "--batch") != command.end();
        command.insert(command.end(), {batch ? "--out" : "--shot", batch ? pictures : "0:" + pictures + "/frame.png"});
    }
    const ProcessResult result = runProcess(command, 60.0);

    EXPECT_EQ(result.exitStatus, 2);
    const std::string line = withFilePath(row.line, file);
    // Only the start is compared, so a row may leave off the tail of a long message. If the output
    // is shorter than the expected line, substr returns what there is and the comparison fails
    // without throwing.
    EXPECT_EQ(result.standardError.substr(0, line.size()), line) << result.standardError;
    // One newline in all means that neither a usage text nor a second message may follow the
    // reason.
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
    EXPECT_EQ(result.standardOutput.find("OpenGL"), std::string::npos);
    EXPECT_FALSE(fs::exists(pictures));
}

// Columns count from 1: in the malformed batch the brace after the stray comma is character 25.
// Places inside a file are written as paths with indices from 0, so /cross/1/0 is the first entry
// of the second list.
INSTANTIATE_TEST_SUITE_P(
    SettingsAndBatches, RefusalTest,
    testing::Values(
        RefusalRow{"MalformedBatch",
                   captureTool,
                   R"({"cases": [{"name": "a",}]})",
                   {"--batch", "FILE"},
                   "FILE: line 1, column 25: syntax error while parsing object key"},
        RefusalRow{
            "MissingBatch", captureTool, "", {"--batch", "FILE"}, "FILE: cannot be read (No such file or directory)"},
        RefusalRow{"UnknownBatchKey",
                   captureTool,
                   R"({"case": []})",
                   {"--batch", "FILE"},
                   R"(FILE: /case: unknown key; a batch holds "base" and "cases" or "cross")"},
        RefusalRow{"CaseWithoutName",
                   captureTool,
                   R"({"cases": [{"time": 2}]})",
                   {"--batch", "FILE"},
                   R"(FILE: /cases/0: a case needs a "name")"},
        RefusalRow{"OptionOfTheWrongType",
                   captureTool,
                   R"({"cases": [{"name": "a", "time": "noon"}]})",
                   {"--batch", "FILE"},
                   "FILE: /cases/0/time: expected a number"},
        RefusalRow{"OptionThatDoesNotRead",
                   captureTool,
                   R"({"base": {"view": "1,2,3"}, "cases": [{"name": "a"}]})",
                   {"--batch", "FILE"},
                   R"(FILE: /base/view: "1,2,3" is not EX,EY,EZ,TX,TY,TZ)"},
        RefusalRow{"UnknownSettingInACrossProduct",
                   captureTool,
                   R"({"cross": [[{"name": "a"}], [{"name": "b", "settings": {"shadow.mode": "off"}}]]})",
                   {"--batch", "FILE"},
                   R"(FILE: /cross/1/0/settings/shadow.mode: unknown setting "shadow.mode")"},
        RefusalRow{"SettingOutOfRangeInACase",
                   captureTool,
                   R"({"cases": [{"name": "a", "settings": {"day.time": 99}}]})",
                   {"--batch", "FILE"},
                   R"(FILE: /cases/0/settings/day.time: "99" is outside)"},
        RefusalRow{"TwoCasesOfOneName",
                   captureTool,
                   R"({"cases": [{"name": "a"}, {"name": "a"}]})",
                   {"--batch", "FILE"},
                   R"(FILE: case "a": a second case of this name)"},
        RefusalRow{"NoFramesFromTheBase",
                   captureTool,
                   R"({"base": {"frames": 0}, "cases": [{"name": "a"}]})",
                   {"--batch", "FILE"},
                   R"(FILE: case "a": frames must be at least 1)"},
        RefusalRow{
            "UnknownSettingSet", captureTool, "", {"--set", "nope=1"}, R"(--set nope=1: unknown setting "nope")"},
        RefusalRow{"SetOutOfRange", captureTool, "", {"--set", "day.time=-1"}, R"(--set day.time=-1: day.time: "-1")"},
        RefusalRow{"SettingsFileValueOfTheWrongType",
                   captureTool,
                   R"({"display.sky": [1]})",
                   {"--settings", "FILE"},
                   "FILE: /display.sky: expected a string, a number or true/false, found array"},
        RefusalRow{"BenchmarkSetOutOfRange",
                   benchmarkTool,
                   "",
                   {"--set", "shadows.mode=soft"},
                   R"(--set shadows.mode=soft: shadows.mode: "soft" is not one of)"},
        RefusalRow{"BenchmarkMalformedSettingsFile",
                   benchmarkTool,
                   R"({"display.sky": })",
                   {"--settings", "FILE"},
                   "FILE: line 1, column 17: syntax error while parsing value"}),
    [](const testing::TestParamInfo<RefusalRow>& info) { return info.param.name; });

} // namespace
