/*
 * Checks how command-line arguments become launch options and how a frame time becomes the frame
 * rate in the window title. Each table row goes through parseArguments as an argv with a program
 * name in front. The parsed fields are compared only for accepted rows, so a refused row says
 * nothing about the options left behind.
 */
#include "app/Application.h"
#include "render/DebugOverlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ArgumentCase {
    std::vector<const char*> arguments; // without the program name
    bool accepted;
    LaunchOptions expected;
};

class ArgumentsTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentsTest, ParsesOrRejects)
{
    const ArgumentCase& testCase = GetParam();
    std::vector<const char*> argv = {"veldrane"};
    argv.insert(argv.end(), testCase.arguments.begin(), testCase.arguments.end());

    LaunchOptions options;
    ASSERT_EQ(parseArguments(static_cast<int>(argv.size()), argv.data(), options), testCase.accepted);
    if (testCase.accepted) {
        EXPECT_EQ(options.width, testCase.expected.width);
        EXPECT_EQ(options.height, testCase.expected.height);
        EXPECT_EQ(options.fullscreen, testCase.expected.fullscreen);
    }
}

// Either no arguments or all three are accepted. A number may carry trailing characters, so 800x
// reads as 800, but abc and the too large 99999999999 are refused, as is 2 for the last argument.
INSTANTIATE_TEST_SUITE_P(CommandLine, ArgumentsTest,
                         testing::Values(ArgumentCase{{}, true, {1440, 900, false}},
                                         ArgumentCase{{"800", "600", "1"}, true, {800, 600, true}},
                                         ArgumentCase{{"1024", "768", "0"}, true, {1024, 768, false}},
                                         ArgumentCase{{"800x", "600", "0"}, true, {800, 600, false}},
                                         ArgumentCase{{"800"}, false, {}}, ArgumentCase{{"800", "600"}, false, {}},
                                         ArgumentCase{{"800", "600", "0", "1"}, false, {}},
                                         ArgumentCase{{"800", "600", "2"}, false, {}},
                                         ArgumentCase{{"abc", "600", "0"}, false, {}},
                                         ArgumentCase{{"800", "abc", "0"}, false, {}},
                                         ArgumentCase{{"99999999999", "600", "0"}, false, {}}));

TEST(FrameRateTest, RoundsAndStaysBounded)
{
    // 1 / 0.016 is 62.5, which rounds up to 63; 1 / 0.0166 is about 60.2 and gives 60.
    EXPECT_EQ(framesPerSecond(0.016), 63);
    EXPECT_EQ(framesPerSecond(0.0166), 60);
    EXPECT_EQ(framesPerSecond(1.0), 1);
    // A frame time of zero gives the upper bound.
    EXPECT_EQ(framesPerSecond(0.0), 1000000);
    EXPECT_EQ(windowTitle(0.016), "VELDRANE [63 FPS]");
}

} // namespace
