/*
 * Checks the text, order, position, scale and colour of the overlay lines that debugInfoLines
 * builds from a surface count, a frame time in seconds, a clock time and two flags. The returned
 * vector is inspected directly and nothing is drawn. Its order is part of the contract: with
 * statistics shown, the tests expect the frame time at index 1, the rate at index 2 and the
 * countdown or pause notice at index 3.
 */
#include "render/DebugOverlay.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

std::vector<std::string> textsOf(const std::vector<OverlayLine>& lines)
{
    std::vector<std::string> texts;
    for (const OverlayLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

TEST(DebugOverlayIntToString, WritesPlainDecimalWithSign)
{
    // INT_MIN has no positive counterpart in int, so code that negates the value before writing
    // its digits would overflow on the last row.
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {-42, "-42"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(intToString(testCase.value), testCase.text) << testCase.value;
}

TEST(DebugOverlayLines, StatisticsLinesHaveTheirTextAndPlace)
{
    const std::vector<OverlayLine> lines = debugInfoLines(12, 0.0166, 0.5, true, false);
    // A wrong count has to stop the test here, because the loop uses the index into lines to read
    // the four rows of expected.
    ASSERT_EQ(lines.size(), 4u);
    const struct {
        const char* text;
        float y;
    } expected[] = {
        {"drawn surface count: 12", 440.0f},
        {"delta time: 17 ms", 460.0f},
        {"fps: 60", 480.0f},
        {"time until end of day: 59", 520.0f},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].x, 25.0f);
        EXPECT_EQ(lines[i].y, expected[i].y);
        EXPECT_EQ(lines[i].scale, 0.35f);
        EXPECT_EQ(lines[i].color, glm::vec3(1.0f));
    }
}

TEST(DebugOverlayLines, FrameTimeAndRateRoundToNearest)
{
    // The rate is the rounded reciprocal of the frame time: 0.0166 s is 16.6 ms, shown as 17, and
    // 60.24 frames per second, shown as 60. A frame time of zero must still give a finite rate.
    const struct {
        double frameTime;
        const char* milliseconds;
        const char* rate;
    } cases[] = {
        {0.0166, "delta time: 17 ms", "fps: 60"},
        {0.0, "delta time: 0 ms", "fps: 1000000"},
        {1.0 / 3.0, "delta time: 333 ms", "fps: 3"},
        {0.0004, "delta time: 0 ms", "fps: 2500"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.frameTime);
        const std::vector<OverlayLine> lines = debugInfoLines(0, testCase.frameTime, 0.0, true, false);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1].text, testCase.milliseconds);
        EXPECT_EQ(lines[2].text, testCase.rate);
    }
}

TEST(DebugOverlayLines, CountdownTruncatesTowardZeroAndRunsOnBelowIt)
{
    // The number is 60 minus the clock time with its fraction dropped: 60.999 leaves -0.999 and
    // shows 0, while 62.5 leaves -2.5 and shows -2, where rounding down would show -3.
    const struct {
        double clockTime;
        const char* text;
    } cases[] = {
        {0.001, "time until end of day: 59"},  {0.999, "time until end of day: 59"},
        {58.5, "time until end of day: 1"},    {59.001, "time until end of day: 0"},
        {60.0, "time until end of day: 0"},    {60.999, "time until end of day: 0"},
        {61.001, "time until end of day: -1"}, {62.5, "time until end of day: -2"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.clockTime);
        const std::vector<OverlayLine> lines = debugInfoLines(0, 0.02, testCase.clockTime, true, false);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3].text, testCase.text);
    }
}

TEST(DebugOverlayLines, PauseReplacesTheCountdownWithItsNoticeShownOrNot)
{
    const std::vector<std::string> statistics = {"drawn surface count: 3", "delta time: 20 ms", "fps: 50"};
    const std::string countdown = "time until end of day: 50";
    const struct {
        bool showStatistics;
        bool isPaused;
        std::vector<std::string> texts;
    } cases[] = {
        {false, false, {}},
        {true, false, {statistics[0], statistics[1], statistics[2], countdown}},
        {true, true, {statistics[0], statistics[1], statistics[2], "PAUSED"}},
        {false, true, {"PAUSED"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << testCase.showStatistics << ", paused " << testCase.isPaused);
        const std::vector<OverlayLine> lines =
            debugInfoLines(3, 0.02, 10.0, testCase.showStatistics, testCase.isPaused);
        EXPECT_EQ(textsOf(lines), testCase.texts);
        // The notice comes last and keeps its own fixed place, with or without statistics above
        // it.
        if (testCase.isPaused) {
            ASSERT_FALSE(lines.empty());
            const OverlayLine& notice = lines.back();
            EXPECT_EQ(notice.x, 25.0f);
            EXPECT_EQ(notice.y, 150.0f);
            EXPECT_EQ(notice.scale, 0.7f);
            EXPECT_EQ(notice.color, glm::vec3(1.0f, 0.35f, 0.7f));
        }
    }
}

} // namespace
