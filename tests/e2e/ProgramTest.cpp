#include "render/FrameComposition.h"
#include "support/ProcessRunner.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// Waits for the program to finish loading and returns its window's X id ("" when it did not
// come up).
std::string loadedWindow(ChildProcess& child)
{
    if (!child.waitForOutput("FINISHED MODEL LOADING\n", 60.0))
        return "";
    return findWindow("^VELDRANE \\[[0-9]+ FPS\\]$");
}

void sendKey(const std::string& windowId, const std::string& key)
{
    xdotool("windowfocus --sync " + windowId);
    xdotool("key " + key);
}

// Ends the program as a user does, with one tap of Escape, and checks it ended well: status 0,
// no GL error reported.
void quitWithEscape(ChildProcess& child, const std::string& windowId)
{
    sendKey(windowId, "Escape");
    ASSERT_TRUE(child.waitForExit(30.0));
    EXPECT_EQ(child.exitStatus(), 0) << child.standardError();
    EXPECT_EQ(child.standardError().find("ERROR: OpenGL Error"), std::string::npos) << child.standardError();
}

// The lines of the output after its first `from` characters.
std::vector<std::string> linesAfter(const std::string& output, size_t from)
{
    std::vector<std::string> lines;
    std::istringstream text(output.substr(from));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// Waits until the program has printed `count` lines equal to `line` after the first `from`
// characters of its output, and returns all lines printed since.
std::vector<std::string> waitForLines(ChildProcess& child, size_t from, const std::string& line, long count)
{
    child.waitUntil(
        [&](const std::string& output) {
            const std::vector<std::string> lines = linesAfter(output, from);
            return std::count(lines.begin(), lines.end(), line) >= count;
        },
        30.0);
    return linesAfter(child.standardOutput(), from);
}

// True when the program still answers a key: its loop, which polls the keys once a frame, runs.
bool answersKeys(ChildProcess& child, const std::string& windowId)
{
    const size_t from = child.standardOutput().size();
    sendKey(windowId, "F6");
    return child.waitUntil(
        [from](const std::string& output) {
            return output.find("SUN DAYTIME COLOR CHANGE", from) != std::string::npos;
        },
        30.0);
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

    // Ctrl+R reloads the shaders; R alone is no key.
    const size_t beforeReload = child.standardOutput().size();
    for (const char* key : {"ctrl+r", "r", "F10"})
        sendKey(windowId, key);
    ASSERT_TRUE(child.waitForOutput("VIEW FRUSTUM CULLING ENABLED\n", 20.0)) << child.standardError();
    EXPECT_EQ(child.standardOutput().substr(beforeReload), "SHADERS RELOADED\nVIEW FRUSTUM CULLING ENABLED\n");

    xdotool("windowsize " + windowId + " 800 600");
    EXPECT_TRUE(child.waitForOutput("FRAMEBUFFER RESIZED: 800, 600\n", 20.0));

    quitWithEscape(child, windowId);
}

// At the default window the scene draws about a frame a second here, so the tap (press and
// release) falls within one frame.
TEST(ProgramTest, OneTapOfEscapeEndsASlowProgram)
{
    ChildProcess child({program});
    const std::string windowId = loadedWindow(child);
    ASSERT_FALSE(windowId.empty()) << child.standardError();
    quitWithEscape(child, windowId);
}

TEST(ProgramTest, FullScreenCoversTheScreen)
{
    ChildProcess child({program, "1920", "1080", "1"});
    const std::string windowId = loadedWindow(child);
    ASSERT_FALSE(windowId.empty()) << child.standardError();
    const std::string geometry = xdotool("getwindowgeometry " + windowId);
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1920x1080"), std::string::npos) << geometry;
    quitWithEscape(child, windowId);
}

// A hundred resizes in quick succession, down to a single pixel and back: every one is
// reported, the last size is the one that holds, and the program runs on.
TEST(ProgramTest, StormOfResizesEndsAtTheLastSize)
{
    ChildProcess child({program, "640", "400", "0"});
    const std::string windowId = loadedWindow(child);
    ASSERT_FALSE(windowId.empty()) << child.standardError();
    std::string commands;
    for (int i = 0; i < 100; ++i) {
        const int width = i % 10 == 9 ? 1 : 200 + (i * 37) % 500;
        const int height = i % 10 == 9 ? 1 : 150 + (i * 53) % 400;
        commands += " windowsize " + windowId + " " + std::to_string(width) + " " + std::to_string(height);
    }
    xdotool(commands + " windowsize " + windowId + " 720 450");
    EXPECT_TRUE(child.waitForOutput("FRAMEBUFFER RESIZED: 720, 450\n", 60.0));
    EXPECT_TRUE(answersKeys(child, windowId));
    const std::string geometry = xdotool("getwindowgeometry " + windowId);
    EXPECT_NE(geometry.find("Geometry: 720x450"), std::string::npos) << geometry;
    quitWithEscape(child, windowId);
}

// Keys as a restless user presses them: F9 and Backspace repeated as fast as the keyboard sends
// them, Tab right after a restart, every key of the table held down at once.
TEST(ProgramTest, HeldAndRepeatedKeysKeepTheProgramRunning)
{
    ChildProcess child({program, "640", "400", "0"});
    const std::string windowId = loadedWindow(child);
    ASSERT_FALSE(windowId.empty()) << child.standardError();
    xdotool("windowfocus --sync " + windowId);

    {
        SCOPED_TRACE("fast repeats of F9 cycle the shadow modes in order, one step a press");
        const size_t from = child.standardOutput().size();
        std::string presses;
        for (int i = 0; i < 30; ++i)
            presses += " F9";
        xdotool("key --delay 5" + presses);
        // The tenth time round the cycle ends at the default mode again.
        const std::vector<std::string> lines = waitForLines(child, from, "VSM SHADOWS ENABLED", 10);
        ASSERT_EQ(lines.size(), 30u);
        const std::string cycle[] = {"SHADOWS DISABLED", "PCF SHADOWS ENABLED", "VSM SHADOWS ENABLED"};
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], cycle[i % 3]) << "press " << i;
    }
    {
        SCOPED_TRACE("fast restarts, then Tab during the last one");
        const size_t from = child.standardOutput().size();
        xdotool("key --delay 5 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace Tab");
        const std::vector<std::string> lines = waitForLines(child, from, "GAME RESTARTED", 8);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "GAME RESTARTED"), 8);
        EXPECT_TRUE(answersKeys(child, windowId));
    }
    {
        // Held together, the keys pressed before F12 act with the panel shown (restarts among
        // them), those after it with the panel shown and hidden by turns.
        SCOPED_TRACE("every key of the table held at once, the settings panel shown");
        sendKey(windowId, "F12");
        const std::string keys = "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 Tab BackSpace p n Control_L r F12";
        xdotool("keydown --delay 20 " + keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        xdotool("keyup --delay 20 " + keys);
        EXPECT_TRUE(answersKeys(child, windowId));
    }
    quitWithEscape(child, windowId);
}

// The GL calls of a traced run of the capture tool with the given options, as apitrace dumps
// them; fails the test when the run or the dump fails.
void traceCapture(const std::vector<std::string>& captureOptions, ProcessResult& dump)
{
    const TemporaryDirectory folder;
    const std::string trace = folder.filePath("run.trace");
    const std::string apitrace = "/usr/bin/apitrace";
    // apitrace preloads its GL wrapper, and the sanitizer build's runtime refuses to start unless
    // it comes first in the library list; the order does not matter to this run.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerEnvironment =
        "ASAN_OPTIONS=" + (sanitizerOptions ? std::string(sanitizerOptions) + ":" : std::string()) +
        "verify_asan_link_order=0";
    std::vector<std::string> arguments = {apitrace, "trace", "--output", trace, VELDRANE_CAPTURE_EXECUTABLE};
    arguments.insert(arguments.end(), captureOptions.begin(), captureOptions.end());
    const ProcessResult run = runProcess(arguments, 120.0, ProcessOptions{{sanitizerEnvironment}, ""});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    dump = runProcess({apitrace, "dump", "--color=never", trace}, 120.0);
    ASSERT_EQ(dump.exitStatus, 0) << dump.standardError;
}

// A traced run of the scene's setup, a frame and its shutdown (the capture tool runs the
// program's own): once the context is destroyed, no GL call follows.
TEST(ProgramTest, NoGlCallAfterTheContextIsDestroyed)
{
    ProcessResult dump;
    ASSERT_NO_FATAL_FAILURE(traceCapture({"--size", "160x100"}, dump));

    // Calls read "<number> <function>(<arguments>)".
    const std::regex call("^[0-9]+ (gl[A-Za-z0-9]*)\\(");
    std::istringstream lines(dump.standardOutput);
    bool destroyed = false;
    std::vector<std::string> callsAfter;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, call))
            continue;
        if (destroyed)
            callsAfter.push_back(match[1]);
        destroyed = destroyed || match[1] == "glXDestroyContext";
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(callsAfter, std::vector<std::string>());
}

// A traced frame with every pass switched on (the beam passes by the debug view, at night)
// reads as the frame's story: each GL object the
// run creates carries a label, and the passes' debug groups open and close in the frame's
// order.
TEST(ProgramTest, TracedFrameShowsLabelledObjectsAndNamedPasses)
{
    ProcessResult dump;
    ASSERT_NO_FATAL_FAILURE(
        traceCapture({"--size", "160x100", "--key", "0:F1", "--key", "0:F8", "--key", "0:F11"}, dump));

    // "<n> glGenTextures(n = 1, textures = &7)", "<n> glCreateProgram() = 3", "<n> glCreateShader(type =
    // GL_VERTEX_SHADER) = 4", "<n> glObjectLabel(identifier = GL_TEXTURE, name = 7, length = 10, label =
    // "shadow map")", "<n> glPushDebugGroup(source = ..., id = 0, length = -1, message = "shadow map")".
    const std::regex generated("^[0-9]+ glGen(Textures|Buffers|VertexArrays|Framebuffers|Renderbuffers)\\(n = 1, "
                               "[a-z]+ = &([0-9]+)\\)");
    const std::regex created("^[0-9]+ glCreate(Program|Shader)\\(.*\\) = ([0-9]+)$");
    const std::regex label("^[0-9]+ glObjectLabel\\(identifier = GL_([A-Z_]+), name = ([0-9]+), length = "
                           "[0-9-]+, label = \"(.*)\"\\)$");
    const std::regex push("^[0-9]+ glPushDebugGroup\\(.*message = \"(.*)\"\\)$");
    const std::regex pop("^[0-9]+ glPopDebugGroup\\(\\)");
    const std::map<std::string, std::string> identifierOfKind = {{"Textures", "TEXTURE"},
                                                                 {"Buffers", "BUFFER"},
                                                                 {"VertexArrays", "VERTEX_ARRAY"},
                                                                 {"Framebuffers", "FRAMEBUFFER"},
                                                                 {"Renderbuffers", "RENDERBUFFER"},
                                                                 {"Program", "PROGRAM"},
                                                                 {"Shader", "SHADER"}};

    std::vector<std::pair<std::string, std::string>> unlabelled; // (identifier, name) made since
    std::map<std::pair<std::string, std::string>, std::string> labels;
    std::vector<std::string> groups;
    int depth = 0;
    int deepest = 0;
    bool popWithoutPush = false;
    std::istringstream lines(dump.standardOutput);
    const auto callsOneOf = [](const std::string& line, std::initializer_list<const char*> names) {
        const size_t call = line.find(' ') + 1;
        return std::any_of(names.begin(), names.end(),
                           [&](const char* name) { return line.compare(call, std::strlen(name), name) == 0; });
    };
    for (std::string line; std::getline(lines, line);) {
        // Most of the dump is other calls; the expressions run only on the lines they read.
        if (!callsOneOf(line, {"glGen", "glCreate", "glObjectLabel", "glPushDebugGroup", "glPopDebugGroup"}))
            continue;
        std::smatch match;
        if (std::regex_search(line, match, generated) || std::regex_search(line, match, created)) {
            unlabelled.emplace_back(identifierOfKind.at(match[1]), match[2]);
        } else if (std::regex_search(line, match, label)) {
            const std::pair<std::string, std::string> object(match[1], match[2]);
            labels[object] = match[3];
            unlabelled.erase(std::remove(unlabelled.begin(), unlabelled.end(), object), unlabelled.end());
        } else if (std::regex_search(line, match, push)) {
            groups.push_back(match[1]);
            deepest = std::max(deepest, ++depth);
        } else if (std::regex_search(line, match, pop)) {
            popWithoutPush = popWithoutPush || depth == 0;
            --depth;
        }
    }

    EXPECT_EQ(unlabelled, (std::vector<std::pair<std::string, std::string>>()));
    std::vector<std::string> labelTexts;
    for (const auto& [object, text] : labels)
        labelTexts.push_back(object.first + " " + text);
    for (const char* expected :
         {"FRAMEBUFFER shadow map", "TEXTURE shadow map", "FRAMEBUFFER water reflection", "TEXTURE water refraction",
          "FRAMEBUFFER beam occlusion", "BUFFER scene uniforms", "TEXTURE texture: data/particles/smoke.png",
          "PROGRAM program: shaders/water.vert + shaders/water.frag",
          "VERTEX_ARRAY data/models/island/island.dae: mesh 0"})
        EXPECT_NE(std::find(labelTexts.begin(), labelTexts.end(), expected), labelTexts.end()) << expected;

    std::vector<std::string> passes;
    for (int pass = 0; pass < framePassCount; ++pass)
        passes.push_back(framePassName(static_cast<FramePass>(pass)));
    EXPECT_EQ(groups, passes);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(deepest, 1);
    EXPECT_FALSE(popWithoutPush);
}

// The off-screen passes of a traced frame (variance shadows, their blur and the occlusion on) at
// 160 x 100: what each binds, which viewport, depth test, program and clear it sets and in
// which order, as its pass fixes them, and each ends on the window's framebuffer.
TEST(ProgramTest, TracedOffscreenPassesBindViewportAndClearInTheirOrder)
{
    ProcessResult dump;
    // The beam occlusion runs by night for the beams' debug view only.
    ASSERT_NO_FATAL_FAILURE(traceCapture({"--size", "160x100", "--key", "0:F1", "--key", "0:F8"}, dump));

    // "<n> glObjectLabel(identifier = GL_FRAMEBUFFER, name = 1, length = 10, label = "shadow map")";
    // a program's label is "program: shaders/<vertex file> + shaders/<fragment file>".
    const std::regex label("^[0-9]+ glObjectLabel\\(identifier = GL_(FRAMEBUFFER|PROGRAM), name = ([0-9]+), length = "
                           "[0-9-]+, label = \"(program: shaders/.* \\+ shaders/)?(.*?)(\\.frag)?\"\\)$");
    const std::regex push("^[0-9]+ glPushDebugGroup\\(.*message = \"(.*)\"\\)$");
    const std::regex viewport("^[0-9]+ glViewport\\(x = 0, y = 0, width = ([0-9]+), height = ([0-9]+)\\)");
    const std::regex bind("^[0-9]+ glBindFramebuffer\\(target = GL_FRAMEBUFFER, framebuffer = ([0-9]+)\\)");
    const std::regex use("^[0-9]+ glUseProgram\\(program = ([0-9]+)\\)");
    const std::regex depthTest("^[0-9]+ gl(Enable|Disable)\\(cap = GL_DEPTH_TEST\\)");
    const std::regex drawBuffers("^[0-9]+ glDrawBuffers\\(n = ([0-9]+),");
    const std::regex readClearColor("^[0-9]+ glGetFloatv\\(pname = GL_COLOR_CLEAR_VALUE,");
    const std::regex clearColor("^[0-9]+ glClearColor\\(");
    const std::regex clear("^[0-9]+ glClear\\(");
    const std::regex draw("^[0-9]+ glDraw(Arrays|Elements)[A-Za-z]*\\(");

    std::map<std::string, std::string> framebuffers = {{"0", "window"}};
    std::map<std::string, std::string> programs;
    std::map<std::string, std::vector<std::string>> calls; // by pass
    std::string pass;
    std::istringstream lines(dump.standardOutput);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        std::string call;
        if (std::regex_search(line, match, label)) {
            (match[1] == "FRAMEBUFFER" ? framebuffers : programs)[match[2]] = match[4];
        } else if (std::regex_search(line, match, push)) {
            pass = match[1];
        } else if (line.find("glPopDebugGroup") != std::string::npos) {
            pass.clear();
        } else if (pass.empty()) {
            continue;
        } else if (std::regex_search(line, match, viewport)) {
            call = "viewport " + match[1].str() + "x" + match[2].str();
        } else if (std::regex_search(line, match, bind)) {
            call = "target " + framebuffers[match[1]];
        } else if (std::regex_search(line, match, use)) {
            call = "program " + programs[match[1]];
        } else if (std::regex_search(line, match, depthTest)) {
            call = match[1] == "Enable" ? "depth test on" : "depth test off";
        } else if (std::regex_search(line, match, drawBuffers)) {
            call = "draw buffers " + match[1].str();
        } else if (std::regex_search(line, readClearColor)) {
            call = "read clear colour";
        } else if (std::regex_search(line, clearColor)) {
            call = "clear colour";
        } else if (std::regex_search(line, clear)) {
            call = "clear";
        } else if (std::regex_search(line, draw)) {
            call = "draw";
        }
        std::vector<std::string>& passCalls = calls[pass];
        // Draws in a row read as one.
        if (!call.empty() && !(call == "draw" && !passCalls.empty() && passCalls.back() == "draw"))
            passCalls.push_back(call);
    }

    using Calls = std::vector<std::string>;
    const std::vector<std::pair<std::string, Calls>> expected = {
        {"shadow map",
         {"viewport 2048x2048", "target shadow map", "program depth_shader_vsm", "read clear colour", "clear colour",
          "clear", "clear colour", "draw", "target window", "viewport 160x100"}},
        {"VSM blur (2 passes)",
         {"depth test off", "viewport 2048x2048", "program blur_vsm", "target shadow map blur", "draw",
          "target shadow map", "draw", "depth test on", "target window", "viewport 160x100"}},
        {"ambient occlusion",
         {"depth test on",
          "target ambient occlusion scene",
          "draw buffers 2",
          "clear colour",
          "clear",
          "program textured_blinnphong",
          "draw",
          "target window",
          "program ssao",
          "target ambient occlusion",
          "clear",
          "depth test off",
          "draw",
          "depth test on",
          "target window",
          "program blur",
          "target ambient occlusion blur",
          "depth test off",
          "draw",
          "depth test on",
          "target ambient occlusion",
          "depth test off",
          "draw",
          "depth test on",
          "target window",
          "program textured_blinnphong"}},
        {"water reflection",
         {"depth test on", "target water reflection", "viewport 80x50", "clear colour", "clear",
          "program textured_blinnphong", "program skybox", "draw", "program textured_blinnphong", "draw",
          "target window", "viewport 160x100"}},
        {"water refraction",
         {"depth test on", "target water refraction", "viewport 128x80", "clear colour", "clear", "program skybox",
          "draw", "program textured_blinnphong", "draw", "target window", "viewport 160x100"}},
        {"beam occlusion",
         {"program flat_singlecolor", "depth test on", "target beam occlusion", "viewport 160x100", "clear colour",
          "clear", "draw", "target window", "viewport 160x100"}},
    };
    for (const auto& [name, passCalls] : expected)
        EXPECT_EQ(calls[name], passCalls) << name;
}

} // namespace
