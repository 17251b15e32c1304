// The capture tool's frame ranges: which files a range writes, and which ranges it refuses; the
// command lines, settings and batch files the tools refuse, their help, and key names in any case.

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

// The build must define both macros as string literals, the paths of the two executables.
// RefusalTest compares a row's tool with captureTool to decide which output options to add, so
// rows name their tool through these constants.
const std::string captureTool = VELDRANE_CAPTURE_EXECUTABLE;
const std::string benchmarkTool = VELDRANE_BENCHMARK_EXECUTABLE;

// One run of the capture tool. Whether refusal is empty decides which checks apply: an empty one
// expects status 0 and a report line for each file, any other expects status 2 and a single error
// line. The files list is compared in both cases, so a refused row must leave it empty.
struct ShotRangeRow {
    std::string name;
    std::string frames;              // --frames
    std::vector<std::string> ranges; // --shot-range values, with the prefix "shots/frame-" appended
    std::vector<std::string> files;  // the files written under shots/, in name order; none for a refused range
    std::string refusal;             // the end of the refusal line; empty for a range that runs
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failure message would show the row as raw bytes.
void PrintTo(const ShotRangeRow& row, std::ostream* out)
{
    *out << row.name;
}

class ShotRangeTest : public testing::TestWithParam<ShotRangeRow> {};

// Runs the tool once with the row's ranges, then compares the folder's contents, the exit status
// and the text of one output stream with the row.
TEST_P(ShotRangeTest, WritesEveryStepthFrameOfTheRange)
{
    const ShotRangeRow& row = GetParam();
    // A fresh folder for each row, so files of another row cannot be counted. The test does not
    // create shots/ inside it: a range that runs has to make that folder itself.
    TemporaryDirectory folder;
    std::vector<std::string> command = {captureTool, "--size", "160x100", "--frames", row.frames};
    // The prefix is glued straight onto the row's text, which is why the valid ranges end in a
    // colon: "0:4:2:" becomes "0:4:2:" followed by the path of shots/frame-. The row "0:3:1" has
    // no such colon, so its path runs into the third number and no PREFIX field is left to read.
    for (const std::string& range : row.ranges)
        command.insert(command.end(), {"--shot-range", range + folder.filePath("shots/frame-")});
    const ProcessResult result = runProcess(command, 120.0);

    EXPECT_FALSE(result.timedOut);
    // Status 2 is the refusal status, distinct from 0 for a run that finished; the error text is
    // printed on a mismatch because it usually names the cause.
    EXPECT_EQ(result.exitStatus, row.refusal.empty() ? 0 : 2) << result.standardError;
    std::vector<std::string> written;
    // Iterating a folder that does not exist would throw. A refused range leaves no shots/ behind,
    // so the list stays empty and matches the row's empty files.
    if (fs::is_directory(folder.filePath("shots")))
        for (const fs::directory_entry& file : fs::directory_iterator(folder.filePath("shots")))
            written.push_back(file.path().filename().string());
    // A directory iterator gives entries in no particular order. The frame numbers are padded with
    // zeros to five digits, so sorting by name also sorts by frame.
    std::sort(written.begin(), written.end());
    // Comparing whole lists catches a file too many as well as one missing, for example a frame
    // written between two steps.
    EXPECT_EQ(written, row.files);
    if (row.refusal.empty()) {
        // The tool also has to report what it saved. The ": " before the path and the " sun
        // colour" after it pin both ends, so a longer or shorter path does not match.
        for (const std::string& file : row.files)
            EXPECT_NE(result.standardOutput.find(": " + folder.filePath("shots/" + file) + " sun colour"),
                      std::string::npos)
                << file;
    } else {
        const std::string& line = result.standardError;
        // rfind with position 0 can match only at the very start, so this tests for a prefix
        // without searching the rest of the text.
        EXPECT_EQ(line.rfind("--shot-range", 0), 0U) << line;
        // Guards the subtraction below: with a shorter text the unsigned difference would wrap
        // round to a huge position and substr would throw. ASSERT leaves the test here instead.
        ASSERT_GE(line.size(), row.refusal.size() + 1) << line;
        // Only the end is compared, because the middle of the line holds the temporary folder's
        // path, which differs from run to run. The extra 1 makes room for the newline.
        EXPECT_EQ(line.substr(line.size() - row.refusal.size() - 1), row.refusal + "\n");
        // The check above found a newline at the very end; a count of one therefore means there is
        // no other line before it.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
}

// Frames count from 0 and LAST is included: 0:4:2 over 5 frames gives 0, 2 and 4. A step beyond
// LAST still keeps FIRST: 1:3:5 gives 1, as the next would be 6. LAST is not cut down to the run's
// length: with 4 frames the last is 3, so 0:4:1 is refused outright and not even frames 0 to 3 are
// written. The row names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    CaptureTool, ShotRangeTest,
    testing::Values(
        ShotRangeRow{"StepTwoFromTheFirstToTheLastFrame",
                     "5",
                     {"0:4:2:"},
                     {"frame-00000.png", "frame-00002.png", "frame-00004.png"},
                     ""},
        ShotRangeRow{"StepPastTheEndKeepsTheFirst", "4", {"1:3:5:"}, {"frame-00001.png"}, ""},
        ShotRangeRow{
            "TwoRanges", "4", {"0:0:1:", "2:3:1:"}, {"frame-00000.png", "frame-00002.png", "frame-00003.png"}, ""},
        ShotRangeRow{"LastFrameNotRun",
                     "4",
                     {"0:4:1:"},
                     {},
                     ": frame 4 is past the last frame, 3 (--frames 4; frames count from 0)"},
        ShotRangeRow{"LastBeforeFirst", "4", {"3:1:1:"}, {}, ": LAST is before FIRST"},
        ShotRangeRow{"StepZero", "4", {"0:3:0:"}, {}, ": STEP must be at least 1"},
        ShotRangeRow{"NoColonBeforeThePrefix",
                     "4",
                     {"0:3:1"},
                     {},
                     ": expected FIRST:LAST:STEP:PREFIX, three whole numbers from 0 and a prefix"}),
    [](const testing::TestParamInfo<ShotRangeRow>& info) { return info.param.name; });

// A refused command line, setting or batch file ends the tool with status 2 and one line naming
// the option (and the file, the place) and the reason, before the scene starts (no "OpenGL" line)
// or anything is written.
struct RefusalRow {
    // Becomes part of the test's name through refusalRowName, so it must be unique within its
    // instantiation and free of spaces and punctuation.
    std::string name;
    std::string tool;
    std::string fileText;               // written to FILE.json; empty: no file is written
    std::vector<std::string> arguments; // "FILE" stands for that file's path
    std::string line; // the start of the line on standard error, FILE for the path; ending in "\n": all of it
};

void PrintTo(const RefusalRow& row, std::ostream* out)
{
    *out << row.name;
}

// Puts the real path into a row's text, which is fixed before the temporary folder exists. The
// same function serves the arguments and the expected line, so both name the same file: "1:FILE"
// becomes "1:" and the path.
std::string withFilePath(std::string text, const std::string& path)
{
    // Only the first "FILE" is replaced, and a text without one comes back unchanged. The search
    // is for the bare letters, so a row cannot use them in capitals for anything else before the
    // place meant for the path.
    const size_t place = text.find("FILE");
    return place == std::string::npos ? text : text.replace(place, 4, path);
}

class RefusalTest : public testing::TestWithParam<RefusalRow> {};

// Builds the command from the row, gives the capture tool a place to write, and then checks that
// the run ended with one error line and left that place untouched.
TEST_P(RefusalTest, EndsWithOneLineBeforeAnythingIsDrawn)
{
    const RefusalRow& row = GetParam();
    TemporaryDirectory folder;
    // The path is set even when no file is written there. MissingBatch depends on this: its FILE
    // names a path where nothing exists.
    const std::string file = folder.filePath("settings.json");
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before the tool starts.
    if (!row.fileText.empty())
        std::ofstream(file) << row.fileText;
    std::vector<std::string> command = {row.tool};
    for (const std::string& argument : row.arguments)
        command.push_back(withFilePath(argument, file));
    const std::string pictures = folder.filePath("pictures");
    // The capture tool is told where to save, so that a missing pictures folder at the end means
    // something. Benchmark rows are left as written: that tool refuses --shot, and in
    // BenchmarkMissingValue the option --frames must stay the last argument to lack its value.
    if (row.tool == captureTool) {
        // A batch takes --out, because --shot beside --batch is a refusal of its own and would
        // hide the one under test. Other rows get a shot of frame 0, which exists in any run of at
        // least one frame and so adds no refusal.
        const bool batch = std::find(command.begin(), command.end(), "--batch") != command.end();
        command.insert(command.end(), {batch ? "--out" : "--shot", batch ? pictures : "0:" + pictures + "/frame.png"});
    }
    const ProcessResult result = runProcess(command, 60.0);

    EXPECT_EQ(result.exitStatus, 2);
    const std::string line = withFilePath(row.line, file);
    // substr stops at the end of a shorter text, so an output that is too short or empty fails the
    // comparison instead of throwing.
    EXPECT_EQ(result.standardError.substr(0, line.size()), line) << result.standardError;
    // Needed beside the prefix check: a row whose expected line does not end in a newline says
    // nothing about what follows, so this is what rules out a second line.
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
    EXPECT_EQ(result.standardOutput.find("OpenGL"), std::string::npos);
    EXPECT_FALSE(fs::exists(pictures));
}

// Shared by both instantiations below, so a refusal's test name is its row's name in either group.
const auto refusalRowName = [](const testing::TestParamInfo<RefusalRow>& info) { return info.param.name; };

// The reason for an option on a frame that a run of that many frames does not reach.
std::string pastTheLastFrame(const std::string& option, int frame, int frames)
{
    // For option "--shot", frame 3 and 3 frames this gives "--shot: frame 3 is past the last
    // frame, 2 (--frames 3; frames count from 0)". There is no newline at the end: a row that
    // wants the whole line checked adds it.
    return option + ": frame " + std::to_string(frame) + " is past the last frame, " + std::to_string(frames - 1) +
           " (--frames " + std::to_string(frames) + "; frames count from 0)";
}

// UnknownKey compares its whole line, this list included, so a key added, removed or moved in the
// tool's message has to be changed here too. The other rows about keys stop before the list.
const std::string keyNames =
    "N, P, CTRL+R, TAB, BACKSPACE, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11 and F12, in any case";

// Mistakes made on the command line itself. Rows whose text breaks off, such as "expected six
// numbers EX,", leave the rest of the message free to change. KeyPastTheLastFrame gives --key
// before --frames and still expects "--frames 2" in the reason, so frames must be checked after
// the whole command line is read, not as each option arrives.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusalTest,
    testing::Values(
        RefusalRow{
            "UnknownOption", captureTool, "", {"--frame", "3"}, "--frame: unknown option; --help lists the options\n"},
        RefusalRow{"Positional", captureTool, "", {"320x200"}, "320x200: not an option; --help lists the options\n"},
        RefusalRow{"BenchmarkMissingValue", benchmarkTool, "", {"--frames"}, "--frames: needs a value, N\n"},
        RefusalRow{"FramesNotANumber", captureTool, "", {"--frames", "abc"}, "--frames abc: not a whole number\n"},
        RefusalRow{"NoFrames", captureTool, "", {"--frames", "0"}, "--frames 0: must be at least 1\n"},
        RefusalRow{"TimeNotANumber", captureTool, "", {"--time", "abc"}, "--time abc: not a number\n"},
        RefusalRow{"NegativeTime", captureTool, "", {"--time", "-5"}, "--time -5: must be at least 0\n"},
        RefusalRow{"DtNotANumber", captureTool, "", {"--dt", "abc"}, "--dt abc: not a number\n"},
        RefusalRow{
            "SizeWithoutHeight", captureTool, "", {"--size", "320"}, "--size 320: expected WxH, such as 1440x900\n"},
        RefusalRow{"ViewOfThree", captureTool, "", {"--view", "1,2,3"}, "--view 1,2,3: expected six numbers EX,"},
        RefusalRow{"UnknownKey",
                   captureTool,
                   "",
                   {"--key", "1:F13"},
                   "--key 1:F13: no key \"F13\"; the keys are " + keyNames + "\n"},
        RefusalRow{"KeyWithoutFrame", captureTool, "", {"--key", "F9"}, "--key F9: expected FRAME:KEY, the frame a"},
        // With the default single frame, frame 1 is never drawn.
        RefusalRow{
            "ShotPastTheLastFrame", captureTool, "", {"--shot", "1:FILE"}, pastTheLastFrame("--shot", 1, 1) + "\n"},
        RefusalRow{"ShotAtTheFrameCount",
                   captureTool,
                   "",
                   {"--frames", "3", "--shot", "3:FILE"},
                   pastTheLastFrame("--shot", 3, 3)},
        RefusalRow{"KeyPastTheLastFrame",
                   captureTool,
                   "",
                   {"--key", "2:F9", "--frames", "2"},
                   pastTheLastFrame("--key", 2, 2)},
        RefusalRow{
            "ResizePastTheLastFrame", captureTool, "", {"--resize", "1:320x200"}, pastTheLastFrame("--resize", 1, 1)},
        RefusalRow{"WipeChangesWithoutAColumn",
                   captureTool,
                   "",
                   {"--wipe-set", "shadows.mode=pcf"},
                   "--wipe-set: the changes of a wipe's right side need --wipe COLUMN\n"},
        RefusalRow{"NegativeWipeColumn", captureTool, "", {"--wipe", "-1"}, "--wipe -1: must be at least 0\n"},
        RefusalRow{"EmptyBatchPath", captureTool, "", {"--batch", ""}, "--batch: expected a path, not an empty text\n"},
        RefusalRow{"ShotBesideABatch",
                   captureTool,
                   R"({"cases": [{"name": "a"}]})",
                   {"--batch", "FILE", "--shot", "0:a.png"},
                   "--shot: a batch saves each case's last frame and nothing else\n"},
        RefusalRow{"BenchmarkUnknownOption", benchmarkTool, "", {"--shot", "0:a.png"}, "--shot: unknown option;"},
        RefusalRow{"BenchmarkNoFrameTime", benchmarkTool, "", {"--dt", "0"}, "--dt 0: must be above 0\n"},
        RefusalRow{
            "BenchmarkNegativeWarmUp", benchmarkTool, "", {"--warmup", "-1"}, "--warmup -1: must be at least 0\n"},
        RefusalRow{
            "BenchmarkParticles", benchmarkTool, "", {"--particles", "many"}, "--particles many: not a whole number\n"},
        RefusalRow{"BenchmarkKeyWithAFrame",
                   benchmarkTool,
                   "",
                   {"--key", "1:F9"},
                   "--key 1:F9: no key \"1:F9\"; the keys are"}),
    refusalRowName);

// Syntax errors give a place counted from 1: in MalformedBatch column 25 is the brace after the
// stray comma, in BenchmarkMalformedSettingsFile column 17 is the brace where a value belongs.
// Other mistakes give a path whose indices count from 0, so /cases/0/key/1 is the second key of
// the first case. KeyPastTheCasesLastFrame shows the base merged into each case: key 1:F9 fits
// case "a" with its 2 frames, but "b" has the default single frame, so the line names "b".
INSTANTIATE_TEST_SUITE_P(
    SettingsAndBatches, RefusalTest,
    testing::Values(
        RefusalRow{"MalformedBatch",
                   captureTool,
                   R"({"cases": [{"name": "a",}]})",
                   {"--batch", "FILE"},
                   "--batch FILE: line 1, column 25: syntax error while parsing object key"},
        RefusalRow{"MissingBatch",
                   captureTool,
                   "",
                   {"--batch", "FILE"},
                   "--batch FILE: cannot be read (No such file or directory)\n"},
        RefusalRow{"UnknownBatchKey",
                   captureTool,
                   R"({"case": []})",
                   {"--batch", "FILE"},
                   R"(--batch FILE: /case: unknown key; a batch holds "base" and "cases" or "cross")"},
        RefusalRow{"CaseWithoutName",
                   captureTool,
                   R"({"cases": [{"time": 2}]})",
                   {"--batch", "FILE"},
                   R"(--batch FILE: /cases/0: a case needs a "name")"},
        RefusalRow{"OptionOfTheWrongType",
                   captureTool,
                   R"({"cases": [{"name": "a", "time": "noon"}]})",
                   {"--batch", "FILE"},
                   "--batch FILE: /cases/0/time: expected a number\n"},
        RefusalRow{"OptionThatDoesNotRead",
                   captureTool,
                   R"({"base": {"view": "1,2,3"}, "cases": [{"name": "a"}]})",
                   {"--batch", "FILE"},
                   "--batch FILE: /base/view: expected six numbers EX,EY,EZ,TX,TY,TZ\n"},
        RefusalRow{"NumberOutOfRange",
                   captureTool,
                   R"({"cases": [{"name": "a", "dt": -0.5}]})",
                   {"--batch", "FILE"},
                   "--batch FILE: /cases/0/dt: must be at least 0\n"},
        RefusalRow{"UnknownKeyInAList",
                   captureTool,
                   R"({"cases": [{"name": "a", "frames": 2, "key": ["0:f9", "1:F13"]}]})",
                   {"--batch", "FILE"},
                   R"(--batch FILE: /cases/0/key/1: no key "F13"; the keys are)"},
        RefusalRow{"UnknownSettingOfAWipe",
                   captureTool,
                   R"({"cases": [{"name": "a", "wipe": 10, "wipe-set": ["shadows.mode=pcf", "shadow.mode=off"]}]})",
                   {"--batch", "FILE"},
                   R"(--batch FILE: /cases/0/wipe-set/1: unknown setting "shadow.mode")"},
        RefusalRow{"KeyPastTheCasesLastFrame",
                   captureTool,
                   R"({"base": {"key": "1:F9"}, "cases": [{"name": "a", "frames": 2}, {"name": "b"}]})",
                   {"--batch", "FILE"},
                   "--batch FILE: case \"b\": " + pastTheLastFrame("--key", 1, 1) + "\n"},
        RefusalRow{"UnknownSettingInACrossProduct",
                   captureTool,
                   R"({"cross": [[{"name": "a"}], [{"name": "b", "settings": {"shadow.mode": "off"}}]]})",
                   {"--batch", "FILE"},
                   R"(--batch FILE: /cross/1/0/settings/shadow.mode: unknown setting "shadow.mode")"},
        RefusalRow{"SettingOutOfRangeInACase",
                   captureTool,
                   R"({"cases": [{"name": "a", "settings": {"day.time": 99}}]})",
                   {"--batch", "FILE"},
                   R"(--batch FILE: /cases/0/settings/day.time: "99" is outside)"},
        RefusalRow{"TwoCasesOfOneName",
                   captureTool,
                   R"({"cases": [{"name": "a"}, {"name": "a"}]})",
                   {"--batch", "FILE"},
                   R"(--batch FILE: case "a": a second case of this name)"},
        RefusalRow{"NoFramesFromTheBase",
                   captureTool,
                   R"({"base": {"frames": 0}, "cases": [{"name": "a"}]})",
                   {"--batch", "FILE"},
                   "--batch FILE: /base/frames: must be at least 1\n"},
        RefusalRow{
            "UnknownSettingSet", captureTool, "", {"--set", "nope=1"}, R"(--set nope=1: unknown setting "nope")"},
        RefusalRow{"SetOutOfRange", captureTool, "", {"--set", "day.time=-1"}, R"(--set day.time=-1: day.time: "-1")"},
        RefusalRow{"SettingsFileValueOfTheWrongType",
                   captureTool,
                   R"({"display.sky": [1]})",
                   {"--settings", "FILE"},
                   "--settings FILE: /display.sky: expected a string, a number or true/false, found array\n"},
        RefusalRow{"BenchmarkSetOutOfRange",
                   benchmarkTool,
                   "",
                   {"--set", "shadows.mode=soft"},
                   R"(--set shadows.mode=soft: shadows.mode: "soft" is not one of)"},
        RefusalRow{"BenchmarkMalformedSettingsFile",
                   benchmarkTool,
                   R"({"display.sky": })",
                   {"--settings", "FILE"},
                   "--settings FILE: line 1, column 17: syntax error while parsing value"}),
    refusalRowName);

// --help lists every option on standard output, with nothing on standard error, and ends with 0.
TEST(ToolHelpTest, ListsEveryOptionAndEndsWithZero)
{
    // For each tool, the pieces its help must contain. Where a piece carries a default, as in
    // "--frames N=1" for the capture tool and "--frames N=30" for the benchmark, changing that
    // default fails the test as well. The pieces are searched for one by one, so their order and
    // the layout around them are free.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tools = {
        {captureTool,
         {"Usage: veldrane_capture",
          "--size WxH=1440x900",
          "--frames N=1",
          "--dt SECONDS",
          "--time SECONDS=0",
          "--view EX,EY,EZ,TX,TY,TZ",
          "--key FRAME:KEY",
          "--set NAME=VALUE",
          "--settings FILE.json",
          "--list-settings",
          "--shot FRAME:FILE.png",
          "--shot-range FIRST:LAST:STEP:PREFIX",
          "--resize FRAME:WxH",
          "--wipe COLUMN",
          "--wipe-set NAME=VALUE",
          "--debug-output",
          "--batch FILE.json",
          "--out FOLDER=out",
          "KEY: N, P, CTRL+R, TAB",
          "in any case",
          "\"cross\""}},
        {benchmarkTool,
         {"Usage: veldrane_benchmark", "--size WxH=1440x900", "--warmup N=5", "--frames N=30", "--dt SECONDS",
          "--time SECONDS=0", "--key KEY", "--set NAME=VALUE", "--settings FILE.json", "--list-settings",
          "--particles N=0", "--floors", "--memory-frames N=0", "--row LABEL", "--import-in-process",
          "KEY: N, P, CTRL+R, TAB"}}};
    for (const auto& [tool, parts] : tools) {
        const ProcessResult result = runProcess({tool, "--help"}, 60.0);
        EXPECT_EQ(result.exitStatus, 0) << tool;
        EXPECT_EQ(result.standardError, "") << tool;
        // EXPECT rather than ASSERT, so one run reports every missing piece.
        for (const std::string& part : parts)
            EXPECT_NE(result.standardOutput.find(part), std::string::npos) << part << " in\n" << result.standardOutput;
    }
}

// Key names are read in any case: "f9" and "p" act as F9 and P, printing their lines.
TEST(KeyNameTest, AnyCaseAppliesTheKey)
{
    TemporaryDirectory folder;
    // Frames 0 and 1 are the whole run: the lower-case f9 acts on the first and p on the second,
    // and the picture is taken on that last frame.
    const ProcessResult capture = runProcess({captureTool, "--size", "160x100", "--frames", "2", "--key", "0:f9",
                                              "--key", "1:p", "--shot", "1:" + folder.filePath("frame.png")},
                                             120.0);
    EXPECT_EQ(capture.exitStatus, 0) << capture.standardError;
    // The printed line is the evidence that the key was applied and not merely accepted, since a
    // key that did nothing would also end with status 0.
    EXPECT_NE(capture.standardOutput.find("SHADOWS DISABLED\n"), std::string::npos) << capture.standardOutput;
    EXPECT_NE(capture.standardOutput.find("GAME PAUSED\n"), std::string::npos) << capture.standardOutput;
    EXPECT_TRUE(fs::exists(folder.filePath("frame.png")));

    // The benchmark's --key takes a bare key name with no frame before it; the row
    // BenchmarkKeyWithAFrame covers the refusal of "1:F9".
    const ProcessResult benchmark = runProcess(
        {benchmarkTool, "--size", "160x100", "--warmup", "1", "--frames", "1", "--key", "f9", "--row", "row"}, 120.0);
    EXPECT_EQ(benchmark.exitStatus, 0) << benchmark.standardError;
    EXPECT_NE(benchmark.standardOutput.find("SHADOWS DISABLED\n"), std::string::npos) << benchmark.standardOutput;
}

} // namespace

namespace {

// The program's bookmarks file is a batch: one picture per bookmark, each case with its
// settings (their keys' lines show they were applied).
TEST(CaptureToolTest, TheBookmarksFileIsABatchOfOnePicturePerBookmark)
{
    TemporaryDirectory folder;
    // The batch path is relative, so it is found only when the tool's working directory is the one
    // that holds data/.
    const ProcessResult result =
        runProcess({captureTool, "--batch", "data/bookmarks.json", "--size", "160x100", "--out", folder.path}, 300.0);
    // ASSERT, because after a failed run the checks for pictures below would only repeat the same
    // failure.
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    // A case's name becomes its picture's file name. A bookmark renamed or removed in the data
    // file has to be changed here; one that is added passes unnoticed, as the folder is not
    // checked for other files.
    for (const char* name : {"trunks-shadow-bias", "campfire-occlusion", "sunset-beams", "shore-refraction"})
        EXPECT_TRUE(fs::exists(folder.filePath(std::string(name) + ".png"))) << name;
    EXPECT_NE(result.standardOutput.find("SSAO ENABLED\n"), std::string::npos);
}

} // namespace
