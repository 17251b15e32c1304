#include "core/Rounding.h"

#include <gtest/gtest.h>

namespace {

// The cases where the rule parts from std::lround: negative values round toward zero, and the
// largest double below 0.5 plus 0.5 is exactly 1.
TEST(IntegerPartOfHalfUp, TruncatesValuePlusOneHalf)
{
    const struct {
        double value;
        int expected;
    } cases[] = {
        {16.6, 17}, {16.4, 16}, {2.5, 3}, {0.0, 0}, {0.49999999999999994, 1}, {-0.7, 0}, {-2.5, -2}, {-3.7, -3},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(integerPartOfHalfUp(testCase.value), testCase.expected) << testCase.value;
}

} // namespace
