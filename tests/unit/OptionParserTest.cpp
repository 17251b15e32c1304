/*
 * Drives the command line parser through one shared set of options bound to the fields of a
 * ToolOptions, and checks the stored values as well as the exact wording of refusals. Accepted and
 * refused command lines are tables of cases that go through parseLine, which builds a new parser
 * for each call, so no case sees another's values. The help and readOption tests register the same
 * options on a parser of their own. The last tests cover free functions that need no parser: the
 * refusal line, the frame-and-value reader and the key name reader, which is held against the
 * application's key table.
 */
#include "tools/common/OptionParser.h"
#include "app/Controls.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// A tool's options of every kind, read into plain fields.
struct ToolOptions {
    // The initial values double as the options' defaults: the help must show them, as in "--size
    // WxH=1440x900", and an option left off the line must leave its field at them.
    int width = 1440;
    int height = 900;
    int frames = 1;
    double frameTime = 0.5;
    std::vector<std::string> keys;
    bool verbose = false;
};

// The parser keeps hold of the fields registered here and parse writes to them later, so `options`
// has to outlive the parser's use.
void addOptions(OptionParser& parser, ToolOptions& options)
{
    parser.addSize("--size", "the window's size", options.width, options.height);
    // The last argument is the least value accepted: "0" is refused with "must be at least 1".
    parser.addInteger("--frames", "N", "frames to run", options.frames, 1);
    // The false leaves the lower bound itself out, while the upper one belongs to the range: "0"
    // must be above 0, "10" is accepted and "10.5" is refused.
    parser.addNumber("--dt", "SECONDS", "the frame time", options.frameTime, NumberRange{0.0, false, 10.0});
    parser.addList<std::string>("--key", "KEY", "a key", options.keys,
                                [](const std::string& value, std::string& key, std::string& reason) {
                                    // Key and reason are filled in before the verdict, even for a
                                    // good value. The accepted cases expect an empty result text,
                                    // so the parser must go by the returned bool and not by
                                    // whether a reason was written.
                                    key = value;
                                    reason = "not F1 or F2";
                                    return value == "F1" || value == "F2";
                                });
    parser.addFlag("--verbose", "say more", options.verbose);
}

OptionParser::Result parseLine(const std::vector<const char*>& arguments, ToolOptions& options)
{
    // The first element stands for the program name, which the parser does not read as an
    // argument; the cases list only what follows it.
    std::vector<const char*> argv = {"tool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    OptionParser parser("tool", "A tool.");
    addOptions(parser, options);
    // Unlike the argv of main, no null pointer follows the last argument, so the parser has to
    // stop by the count. The case that ends in a bare "--size" depends on this.
    return parser.parse(static_cast<int>(argv.size()), argv.data());
}

struct AcceptedCase {
    // Becomes the last part of the test's name, so it must be unique within its suite and made of
    // letters and digits only.
    std::string name;
    std::vector<const char*> arguments; // without the program name
    // An empty {} keeps ToolOptions' initial values. The other cases spell out every field,
    // untouched ones included, so a changed default has to be carried into them too.
    ToolOptions expected;
};

class OptionParserAcceptsTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(OptionParserAcceptsTest, ReadsEveryValue)
{
    const AcceptedCase& testCase = GetParam();
    ToolOptions options;
    const OptionParser::Result result = parseLine(testCase.arguments, options);
    // Stops at a refusal and prints its text, since comparing the fields would then only add
    // noise.
    ASSERT_EQ(result.outcome, OptionParser::Outcome::run) << result.text;
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(options.width, testCase.expected.width);
    EXPECT_EQ(options.height, testCase.expected.height);
    EXPECT_EQ(options.frames, testCase.expected.frames);
    // Allows a few units in the last place, so "1e-1" need not give the very bits of the literal
    // 0.1.
    EXPECT_DOUBLE_EQ(options.frameTime, testCase.expected.frameTime);
    EXPECT_EQ(options.keys, testCase.expected.keys);
    EXPECT_EQ(options.verbose, testCase.expected.verbose);
}

// UpperBounds takes both limits exactly: 10 is the inclusive end of --dt, and 2147483647 is the
// largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionParserAcceptsTest,
    testing::Values(
        AcceptedCase{"Nothing", {}, {}},
        AcceptedCase{
            "SpaceSeparated", {"--size", "320x200", "--frames", "3", "--dt", "0.25"}, {320, 200, 3, 0.25, {}, false}},
        AcceptedCase{"EqualsSeparated", {"--size=320x200", "--dt=1e-1"}, {320, 200, 1, 0.1, {}, false}},
        // A repeated list keeps every value in its order; a single option keeps the later one.
        AcceptedCase{
            "ListsInOrder", {"--key", "F2", "--verbose", "--key", "F1"}, {1440, 900, 1, 0.5, {"F2", "F1"}, true}},
        AcceptedCase{"LaterSingleWins",
                     {"--frames", "3", "--size", "10x10", "--frames", "7", "--size", "20x30"},
                     {20, 30, 7, 0.5, {}, false}},
        AcceptedCase{"FlagTwice", {"--verbose", "--verbose"}, {1440, 900, 1, 0.5, {}, true}},
        AcceptedCase{
            "UpperBounds", {"--dt", "10", "--frames", "2147483647"}, {1440, 900, 2147483647, 10.0, {}, false}}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

struct RefusedCase {
    std::string name;
    std::vector<const char*> arguments;
    std::string line; // the whole refusal line
};

class OptionParserRefusesTest : public testing::TestWithParam<RefusedCase> {};

// The text is compared whole: the option, the value if there is one, a colon and the reason.
// "--frames=" has an empty value, so its line goes straight from the name to the colon.
TEST_P(OptionParserRefusesTest, NamesTheOptionAndTheReasonInOneLine)
{
    const RefusedCase& testCase = GetParam();
    ToolOptions options;
    const OptionParser::Result result = parseLine(testCase.arguments, options);
    EXPECT_EQ(result.outcome, OptionParser::Outcome::refused);
    EXPECT_EQ(result.text, testCase.line);
}

// Whole numbers too large for an int are reported by the bound they pass, not as malformed:
// 99999999999 is "at most 2147483647" and -99999999999 is "at least 1". A double has a message of
// its own for this, shown by 1e999, while "nan" and "inf" count as no number at all.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionParserRefusesTest,
    testing::Values(
        RefusedCase{"UnknownOption", {"--unknown", "1"}, "--unknown: unknown option; --help lists the options"},
        RefusedCase{
            "UnknownOptionAlone", {"--verbose", "--unknown"}, "--unknown: unknown option; --help lists the options"},
        RefusedCase{"OptionNamesHaveCase",
                    {"--size", "10x10", "--Size", "5x5"},
                    "--Size: unknown option; --help lists the options"},
        RefusedCase{"Positional", {"320x200"}, "320x200: not an option; --help lists the options"},
        RefusedCase{"MissingValueAtTheEnd", {"--size"}, "--size: needs a value, WxH"},
        RefusedCase{"EmptyValueAfterEquals", {"--verbose", "--frames="}, "--frames: needs a value, N"},
        // A value is whatever follows, even when it looks like an option.
        RefusedCase{
            "ValueThatLooksLikeAnOption", {"--size", "--verbose"}, "--size --verbose: expected WxH, such as 1440x900"},
        RefusedCase{"SizeWithoutHeight", {"--size", "320"}, "--size 320: expected WxH, such as 1440x900"},
        RefusedCase{"SizeWithThreeParts", {"--size", "320x200x1"}, "--size 320x200x1: expected WxH, such as 1440x900"},
        RefusedCase{"ZeroWidth", {"--size", "0x200"}, "--size 0x200: the width must be at least 1"},
        RefusedCase{"HeightPastInt",
                    {"--size", "320x99999999999"},
                    "--size 320x99999999999: the height must be at most 2147483647"},
        RefusedCase{"FramesNotANumber", {"--frames", "abc"}, "--frames abc: not a whole number"},
        RefusedCase{"FramesWithTrailingText", {"--frames", "12x"}, "--frames 12x: not a whole number"},
        RefusedCase{"FramesNotWhole", {"--frames", "1.5"}, "--frames 1.5: not a whole number"},
        RefusedCase{"FramesBelowTheLeast", {"--frames", "0"}, "--frames 0: must be at least 1"},
        RefusedCase{"FramesPastIntBelow", {"--frames", "-99999999999"}, "--frames -99999999999: must be at least 1"},
        RefusedCase{"DtNotANumber", {"--dt", "abc"}, "--dt abc: not a number"},
        RefusedCase{"DtWithUnit", {"--dt", "0.5s"}, "--dt 0.5s: not a number"},
        RefusedCase{"DtNan", {"--dt", "nan"}, "--dt nan: not a number"},
        RefusedCase{"DtInfinite", {"--dt", "inf"}, "--dt inf: not a number"},
        RefusedCase{"DtPastDouble", {"--dt", "1e999"}, "--dt 1e999: outside the numbers a double holds"},
        RefusedCase{"DtAtTheExcludedLeast", {"--dt", "0"}, "--dt 0: must be above 0"},
        RefusedCase{"DtAboveTheMost", {"--dt", "10.5"}, "--dt 10.5: must be at most 10"},
        RefusedCase{"ListElementRefused", {"--key", "F1", "--key", "F3"}, "--key F3: not F1 or F2"},
        // The first refusal is the one named.
        RefusedCase{"FirstRefusalNamed", {"--frames", "0", "--dt", "abc"}, "--frames 0: must be at least 1"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(OptionParserHelpTest, ListsEachOptionWithItsValueAndDefault)
{
    ToolOptions options;
    OptionParser parser("tool", "A tool.");
    addOptions(parser, options);
    parser.setFooter("KEY: F1 or F2.");
    // "--frames 3" stands ahead of the help option, yet the help must still show "--frames N=1"
    // below: it gives the default as registered, not a value from the line.
    for (const char* help : {"--help", "-h"}) {
        std::vector<const char*> argv = {"tool", "--frames", "3", help};
        const OptionParser::Result result = parser.parse(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(result.outcome, OptionParser::Outcome::help);
        EXPECT_EQ(result.text, parser.help());
    }
    const std::string help = parser.help();
    // "(repeatable)" is the parser's own addition for a list, as addOptions passes only "a key".
    for (const char* part : {"A tool.", "Usage: tool", "--size WxH=1440x900", "--frames N=1", "--dt SECONDS=0.5",
                             "--key KEY", "a key (repeatable)", "--verbose", "say more", "KEY: F1 or F2."})
        EXPECT_NE(help.find(part), std::string::npos) << part << " in\n" << help;
    // Options must be listed in the order they were registered, which the first position of each
    // name shows.
    EXPECT_LT(help.find("--size"), help.find("--frames"));
    EXPECT_LT(help.find("--key"), help.find("--verbose"));
}

// readOption takes one option and its value without a command line, but applies the same reader
// and writes to the same field as parse.
TEST(OptionParserReadOptionTest, ReadsOneValueThroughTheOptionsReader)
{
    ToolOptions options;
    OptionParser parser("tool", "A tool.");
    addOptions(parser, options);
    std::string reason;
    EXPECT_TRUE(parser.readOption("--frames", "12", reason));
    EXPECT_EQ(options.frames, 12);
    EXPECT_TRUE(parser.readOption("--key", "F2", reason));
    EXPECT_EQ(options.keys, std::vector<std::string>{"F2"});
    EXPECT_FALSE(parser.readOption("--frames", "12x", reason));
    EXPECT_EQ(reason, "not a whole number");
    // The refused "12x" must leave the 12 read earlier, not a partly read number or the default.
    EXPECT_EQ(options.frames, 12);
    // A flag has no value to read, so naming one here is refused even though the option exists.
    EXPECT_FALSE(parser.readOption("--verbose", "1", reason));
    EXPECT_EQ(reason, "no option --verbose takes a value");
    EXPECT_FALSE(parser.readOption("--unknown", "1", reason));
}

TEST(RefusalLineTest, NamesTheOptionAndItsValue)
{
    // The reason may hold a colon of its own; it is appended as it stands.
    EXPECT_EQ(refusalLine("--batch", "cases.json", "/cases: expected a list"),
              "--batch cases.json: /cases: expected a list");
    // With an empty value its separating space goes too, giving "--shot:" and not "--shot :".
    EXPECT_EQ(refusalLine("--shot", "", "frame 3 is past the last frame"), "--shot: frame 3 is past the last frame");
}

struct FrameValueCase {
    std::string text;
    // When false, the two fields below are placeholders that the test does not compare.
    bool accepted;
    int frame;
    std::string value;
};

// The text is split at its first colon, so "12:out/a:b.png" gives frame 12 and "out/a:b.png" with
// the later colon kept. The frame takes digits alone, which refuses "+1" as well as "-1", and
// neither side may be empty.
TEST(OptionReadersTest, FrameAndValue)
{
    for (const FrameValueCase& row :
         {FrameValueCase{"0:a.png", true, 0, "a.png"}, FrameValueCase{"12:out/a:b.png", true, 12, "out/a:b.png"},
          FrameValueCase{"-1:a.png", false, 0, ""}, FrameValueCase{"+1:a.png", false, 0, ""},
          FrameValueCase{"1:", false, 0, ""}, FrameValueCase{"a.png", false, 0, ""},
          FrameValueCase{":a.png", false, 0, ""}, FrameValueCase{"1x:a", false, 0, ""}}) {
        int frame = 0;
        std::string value;
        std::string reason;
        ASSERT_EQ(readFrameAndValue(row.text, "FRAME:FILE.png", frame, value, reason), row.accepted) << row.text;
        if (row.accepted) {
            EXPECT_EQ(frame, row.frame) << row.text;
            EXPECT_EQ(value, row.value) << row.text;
        } else {
            // The form passed in as the second argument is quoted back in the reason, so each
            // caller's message names its own form.
            EXPECT_EQ(reason, "expected FRAME:FILE.png, the frame a whole number from 0") << row.text;
        }
    }
}

TEST(OptionReadersTest, KeyNamesInAnyCase)
{
    for (const auto& [name, key] : std::vector<std::pair<std::string, int>>{{"F9", GLFW_KEY_F9},
                                                                            {"f9", GLFW_KEY_F9},
                                                                            {"Tab", GLFW_KEY_TAB},
                                                                            {"backspace", GLFW_KEY_BACKSPACE},
                                                                            {"p", GLFW_KEY_P},
                                                                            {"ctrl+r", GLFW_KEY_R},
                                                                            {"Ctrl+R", GLFW_KEY_R}}) {
        // -1 is none of the expected key codes, so a reader that returned true without storing a
        // key would be caught.
        int read = -1;
        std::string reason;
        EXPECT_TRUE(readKeyName(name, read, reason)) << name;
        EXPECT_EQ(read, key) << name;
    }
    // Names must match the table's as a whole: "R" is refused though "ctrl+r" is accepted, because
    // the modifier is part of the name. F13 and ESCAPE are keys GLFW knows but the table does not
    // list.
    for (const char* unknown : {"F13", "ESCAPE", "R", "ctrl r", ""}) {
        int read = -1;
        std::string reason;
        EXPECT_FALSE(readKeyName(unknown, read, reason)) << unknown;
        // A refused name must leave the caller's value untouched.
        EXPECT_EQ(read, -1);
        EXPECT_EQ(reason, "no key \"" + std::string(unknown) + "\"; the keys are " + keyNames());
    }
    // Every key of the table is named, the rule about case once.
    const std::string names = keyNames();
    for (const KeyBinding& binding : keyBindings())
        EXPECT_NE(names.find(binding.name), std::string::npos) << binding.name;
    // 13 is the length of ", in any case"; the two have to change together.
    EXPECT_EQ(names.substr(names.size() - 13), ", in any case");
}

} // namespace
