/*
 * Compares glm vectors and matrices element by element and returns a gtest result that carries the
 * failure text. An element passes when its difference is at most the tolerance, and the first one
 * that does not ends the check.
 */
#pragma once

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

// gtest checks for glm values that print both sides when they fail.
// Use with EXPECT_TRUE(vec3Near(actual, expected, tolerance)); tolerance 0 asks for equality.

inline std::string describeVec3(const glm::vec3& v)
{
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return text.str();
}

inline ::testing::AssertionResult vec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    // The negated comparison matters: NaN compares false with everything, so it counts as a
    // failure here, while a plain greater-than test would let it pass.
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << describeVec3(actual) << " differs from " << describeVec3(expected)
                                                 << " by more than " << tolerance;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult mat4Near(const glm::mat4& actual, const glm::mat4& expected, float tolerance)
{
    // glm indexes the column first, so column 3 in a message means the translation. NaN fails here
    // too.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!(std::abs(actual[column][row] - expected[column][row]) <= tolerance))
                return ::testing::AssertionFailure()
                       << "element [" << column << "][" << row << "] is " << actual[column][row] << ", expected "
                       << expected[column][row] << " within " << tolerance;
    return ::testing::AssertionSuccess();
}
