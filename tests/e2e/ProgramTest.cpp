#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

namespace {

const std::string program = VELDRANE_EXECUTABLE;
const std::string usage = "USAGE: <resolution width> <resolution height> <fullscreen? 0/1>\n";

std::string xdotool(const std::string& arguments)
{
    return runProcess({"/bin/sh", "-c", "xdotool " + arguments + " 2>/dev/null"}, 10.0).standardOutput;
}

// Waits for the program's window and returns its X id.
std::string findWindow(const std::string& titlePattern)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string found = xdotool("search --name '" + titlePattern + "'");
        if (!found.empty())
            return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

void sendKey(const std::string& windowId, const std::string& key)
{
    xdotool("windowfocus --sync " + windowId);
    xdotool("key " + key);
}

TEST(ProgramTest, WrongArgumentsPrintUsageAndOpenNoWindow)
{
    const std::vector<std::vector<std::string>> cases = {
        {"800", "600"}, {"800", "600", "2"}, {"abc", "600", "0"}, {"800"}, {"1", "2", "3", "4"}};
    for (const auto& arguments : cases) {
        std::vector<std::string> command = {program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const ProcessResult result = runProcess(command, 20.0);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput, usage);
        EXPECT_EQ(result.standardError, "");
    }
}

TEST(ProgramTest, ImpossibleWindowSizeFailsWithItsLine)
{
    const ProcessResult result = runProcess({program, "0", "600", "0"}, 20.0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "ERROR: Failed to open GLFW window.\n");
}

// One run of the whole program: the centred window, its title, keys, a resize and Escape.
TEST(ProgramTest, RunsKeysResizeAndQuits)
{
    ChildProcess child({program});
    ASSERT_TRUE(child.waitForOutput("FINISHED MODEL LOADING\n", 60.0)) << child.standardError();
    EXPECT_EQ(child.standardOutput().rfind("OpenGL ", 0), 0u);
    EXPECT_NE(child.standardOutput().find("\nGLSL "), std::string::npos);

    const std::string windowId = findWindow("^VELDRANE \\[[0-9]+ FPS\\]$");
    ASSERT_FALSE(windowId.empty()) << "no window titled VELDRANE [N FPS]";
    const std::string geometry = xdotool("getwindowgeometry " + windowId);
    EXPECT_NE(geometry.find("Geometry: 1440x900"), std::string::npos) << geometry;
    // Centred on the 1920 x 1080 virtual screen.
    EXPECT_NE(geometry.find("Position: 240,90"), std::string::npos) << geometry;

    const size_t before = child.standardOutput().size();
    for (const char* key : {"F2", "F9", "F9", "F4", "F2"})
        sendKey(windowId, key);
    ASSERT_TRUE(child.waitForOutput("DEBUG INFO DISABLED\n", 20.0));
    EXPECT_EQ(child.standardOutput().substr(before),
              "DEBUG INFO ENABLED\nSHADOWS DISABLED\nPCF SHADOWS ENABLED\nTEXTURE FILTER NEAREST\n"
              "DEBUG INFO DISABLED\n");

    xdotool("windowsize " + windowId + " 800 600");
    EXPECT_TRUE(child.waitForOutput("FRAMEBUFFER RESIZED: 800, 600\n", 20.0));

    // The loop reads Escape's state after each frame, so the key is held, not tapped.
    xdotool("windowfocus --sync " + windowId);
    xdotool("keydown Escape");
    const bool ended = child.waitForExit(30.0);
    xdotool("keyup Escape");
    ASSERT_TRUE(ended);
    EXPECT_EQ(child.exitStatus(), 0);
    EXPECT_EQ(child.standardError().find("ERROR: OpenGL Error"), std::string::npos) << child.standardError();
}

} // namespace
