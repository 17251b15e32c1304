#pragma once

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// The whole scene on the hidden test window (one sample: what is drawn is read as it stands),
// built once for a suite of tests that look inside its frames; every setting is back at its
// default before each test.
class SceneFrameTest : public testing::Test {
protected:
    using Pixels = std::vector<unsigned char>;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A change as the tools write it, NAME=VALUE; the lines its key would print are swallowed.
    static void set(const char* assignment);
    // The free camera at the eye, looking at the target. It turns with the test window's cursor:
    // placed after any update.
    static void lookFrom(const glm::vec3& eye, const glm::vec3& target);

    // The window's RGBA bytes, bottom row first.
    static Pixels windowPixels();
    // As in the program, a frame ends with the swap: zink hands the drawing to the driver only
    // then, and a frame composed before it would be read as the one before.
    static void endFrame();
    // One whole frame as it is presented.
    static Pixels composedFrame();

    static bool black(const Pixels& pixels, size_t pixel);
};
