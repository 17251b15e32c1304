/*
 * Feeds argument lists to an OptionParser and compares the fields it fills with expected ones. The
 * options are registered with references to the fields of a local ToolOptions, so parse() writes
 * straight into that object, which must outlive the parser's work. Each case starts from fresh
 * fields, and an option that is not given must leave its default in place. A refused command line
 * is checked by the result of parse() alone.
 */
#include "tools/common/OptionParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tool's options of every kind, read into plain fields.
struct ToolOptions {
    // The cases list these fields by position, as in {320, 200, 3, 0.25, {}, false}, so a
    // reordered or inserted field changes their meaning; a bare {} stands for the defaults.
    int width = 1440;
    int height = 900;
    int frames = 1;
    double frameTime = 0.5;
    std::vector<std::string> keys;
    bool verbose = false;
};

struct OptionCase {
    std::vector<const char*> arguments; // without the program name
    bool accepted;
    ToolOptions expected;
};

class OptionParserTest : public testing::TestWithParam<OptionCase> {
protected:
    static void addOptions(OptionParser& parser, ToolOptions& options)
    {
        parser.addSize("--size", options.width, options.height);
        parser.addInteger("--frames", "N", options.frames);
        parser.addNumber("--dt", "SECONDS", options.frameTime);
        // The callback converts one value and decides whether it is accepted: F1 and F2 are added
        // to the list, F3 makes parse() fail.
        parser.addList<std::string>("--key", "KEY", options.keys, [](const std::string& value, std::string& key) {
            key = value;
            return value == "F1" || value == "F2";
        });
        parser.addFlag("--verbose", options.verbose);
    }
};

TEST_P(OptionParserTest, ReadsOrRefuses)
{
    const OptionCase& testCase = GetParam();
    // parse() gets the arguments as main() would, so the program name has to come first; a case
    // without arguments still passes a count of 1.
    std::vector<const char*> argv = {"tool"};
    argv.insert(argv.end(), testCase.arguments.begin(), testCase.arguments.end());

    ToolOptions options;
    OptionParser parser("tool");
    addOptions(parser, options);
    // Stops on a wrong verdict, since comparing the fields would then only add noise.
    ASSERT_EQ(parser.parse(static_cast<int>(argv.size()), argv.data()), testCase.accepted);
    if (testCase.accepted) {
        EXPECT_EQ(options.width, testCase.expected.width);
        EXPECT_EQ(options.height, testCase.expected.height);
        EXPECT_EQ(options.frames, testCase.expected.frames);
        EXPECT_DOUBLE_EQ(options.frameTime, testCase.expected.frameTime);
        EXPECT_EQ(options.keys, testCase.expected.keys);
        EXPECT_EQ(options.verbose, testCase.expected.verbose);
    }
}

// Repeated --key values add up in order, while a repeated flag stays true and does not toggle.
// "--size 320" lacks a height, "--size --verbose" lacks a value because the flag is not taken for
// one, and a bare "320x200" belongs to no option.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionParserTest,
    testing::Values(
        OptionCase{{}, true, {}},
        OptionCase{{"--size", "320x200", "--frames", "3", "--dt", "0.25"}, true, {320, 200, 3, 0.25, {}, false}},
        // A number's leading digits count, as a C conversion reads them; none read as 0.
        OptionCase{{"--frames", "12x", "--dt", "abc"}, true, {1440, 900, 12, 0.0, {}, false}},
        OptionCase{{"--key", "F1", "--verbose", "--key", "F2"}, true, {1440, 900, 1, 0.5, {"F1", "F2"}, true}},
        // A flag is a flag wherever it stands, also where a value was expected.
        OptionCase{{"--verbose", "--verbose"}, true, {1440, 900, 1, 0.5, {}, true}},
        OptionCase{{"--size", "320"}, false, {}}, OptionCase{{"--size"}, false, {}},
        OptionCase{{"--size", "--verbose"}, false, {}}, OptionCase{{"--key", "F3"}, false, {}},
        OptionCase{{"--unknown", "1"}, false, {}}, OptionCase{{"--unknown"}, false, {}},
        OptionCase{{"320x200"}, false, {}}));

TEST(OptionParserUsageTest, ListsTheOptionsInTheirOrder)
{
    ToolOptions options;
    OptionParser parser("tool");
    parser.addSize("--size", options.width, options.height);
    parser.addFlag("--verbose", options.verbose);
    // This test never parses, so the callback is there just to complete the registration; the
    // "..." in the usage text marks an option that may be repeated.
    parser.addList<std::string>("--key", "KEY", options.keys, [](const std::string&, std::string&) { return true; });
    parser.addNumber("--dt", "SECONDS", options.frameTime);
    EXPECT_EQ(parser.usage(), "usage: tool [--size WxH] [--verbose] [--key KEY]... [--dt SECONDS]");
}

} // namespace
