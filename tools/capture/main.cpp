// Runs the real scene for a number of frames at a fixed frame time and saves chosen frames
// of the window as PNG files. Keys are applied through the program's own key actions.
//
//   veldrane_capture [--size WxH] [--frames N] [--dt SECONDS] [--time SECONDS]
//                    [--view EX,EY,EZ,TX,TY,TZ] [--key FRAME:KEY]... [--set NAME=VALUE]...
//                    [--settings FILE.json] [--list-settings] [--shot FRAME:FILE.png]... [--shot-range
//                    FIRST:LAST:STEP:PREFIX]...
//                    [--resize FRAME:WxH]... [--debug-output] [--held-every N] [--batch FILE.json]
//                    [--out FOLDER] [--help]
//
// --help lists the options (tools/common/OptionParser reads them). KEY is one of the key table's
// names (TAB BACKSPACE F1..F12 P CTRL+R) in any case. A key is applied before the update of its
// frame, as if pressed between frames. The day's clock (the overlay's countdown)
// counts the frames at their fixed time, however long each takes to draw; --time advances the
// scene and its clock by whole frames to that far into the day.
// --view puts the free camera at the eye point E looking at T. --set and --settings (a JSON
// object of setting names and values) change rows of the settings table, in their order on the
// command line, after the scene has started and before --time advances it. A value that does not
// read, a name the table does not know, a value it refuses, or a key, shot or resize on a frame
// the run does not reach ends the tool with status 2 and one line before anything is drawn.
// --shot-range saves every STEP-th frame from FIRST to LAST (below --frames) as PREFIX followed
// by the frame number in five digits and ".png", for the frames of an animation. --resize asks
// the window system for a new window size before that frame and waits until the program has
// followed it. Each saved frame is reported with the sun's colour and the eagle's position.
// --debug-output asks for a debug context, prints the driver's renderer name, each GL debug
// message of the error type or of high severity and, at the end, the count of messages by
// severity and of errors, the frames run and the clock of the day.
// --wipe COLUMN saves each shot as a wipe: the frame left of the column and, right of it, the
// same moment drawn again after the --wipe-set changes (NAME=VALUE, repeatable), which are
// then undone; the comparison is the settings panel's own (Take A and the wipe).
// --held-every N prints what the program holds (tools/capture/HeldResources.h) before frame 0,
// before every N-th frame after it and after the last frame when N divides the frame count:
// "held at frame F: heap in use ... kB; GL objects: ...". Taken before the keys of that frame.
// --batch runs every case of a JSON file (tools/capture/Batch.h gives its form) and saves each
// case's last frame as FOLDER/NAME.png (--out, by default out/); the other options are where
// every case starts.

#include "app/Application.h"
#include "app/Controls.h"
#include "app/FrameStep.h"
#include "core/ApplicationState.h"
#include "core/DayClock.h"
#include "core/SceneObjects.h"
#include "core/WindowPixels.h"
#include "render/FrameComparison.h"
#include "render/FrameComposition.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Light.h"
#include "tools/capture/Batch.h"
#include "tools/capture/HeldResources.h"
#include "tools/common/OptionParser.h"

#include <FreeImage.h>
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Messages of the GL debug output by severity (high, medium, low, notification), and those
// of the error type among them.
std::map<GLenum, int> debugMessageCounts = {{GL_DEBUG_SEVERITY_HIGH, 0},
                                            {GL_DEBUG_SEVERITY_MEDIUM, 0},
                                            {GL_DEBUG_SEVERITY_LOW, 0},
                                            {GL_DEBUG_SEVERITY_NOTIFICATION, 0}};
int debugErrorCount = 0;

void GLAPIENTRY countDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                  const void*)
{
    ++debugMessageCounts[severity];
    if (type == GL_DEBUG_TYPE_ERROR)
        ++debugErrorCount;
    if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH)
        std::cerr << "GL DEBUG: " << message << std::endl;
}

struct CommandLine {
    CaptureOptions options;
    std::string batchPath;
    std::string pictureFolder = "out";
    bool listSettings = false;
};

OptionParser::Result parseCommandLine(int argc, char** argv, CommandLine& commandLine, OptionParser& parser)
{
    CaptureOptions& options = commandLine.options;
    addCaseOptions(parser, options);
    addSettingOptions(parser, options.settings, commandLine.listSettings);
    addSavingOptions(parser, options);
    const auto readPath = [](std::string& path) {
        return [&path](const std::string& value, std::string& reason) {
            reason = "expected a path, not an empty text";
            path = value.empty() ? path : value;
            return !value.empty();
        };
    };
    parser.add("--batch", "FILE.json", "run every case of a batch file, each saving its last frame",
               readPath(commandLine.batchPath));
    parser.add("--out", "FOLDER", "where --batch saves its pictures, as FOLDER/NAME.png",
               readPath(commandLine.pictureFolder), commandLine.pictureFolder);
    parser.setFooter("KEY: " + keyNames() + ".\n" + batchUsage);
    OptionParser::Result result = parser.parse(argc, argv);
    if (result.outcome != OptionParser::Outcome::run)
        return result;
    std::string reason;
    // A batch saves each case's last frame, and nothing else.
    if (!commandLine.batchPath.empty() && !(options.shots.empty() && options.shotRanges.empty()))
        reason = std::string(options.shots.empty() ? "--shot-range" : "--shot") +
                 ": a batch saves each case's last frame and nothing else";
    else
        checkFramesReached(options, reason);
    if (!reason.empty())
        return {OptionParser::Outcome::refused, reason};
    addRangeShots(options);
    return result;
}

// The window system answers a size request with an event; the resize callback runs when it
// arrives. False when it does not come within a few seconds.
bool resizeWindow(int width, int height)
{
    glfwSetWindowSize(window, width, height);
    const double deadline = glfwGetTime() + 5.0;
    while (windowWidth != width || windowHeight != height) {
        if (glfwGetTime() > deadline)
            return false;
        glfwWaitEventsTimeout(0.05);
    }
    return true;
}

// The finished frame in the back buffer becomes the wipe's left side; the same moment drawn
// again with the wipe's changes, its right side. The settings are put back afterwards.
void drawWipe(const CaptureOptions& options)
{
    takeComparisonFrame();
    std::vector<SettingChange> previous;
    for (const SettingChange& change : options.wipeSettings)
        previous.insert(previous.begin(), {change.row, change.row->read()});
    applySettings(options.wipeSettings);
    composeFrame();
    drawFrameComparison(ComparisonView::wipe, options.wipeColumn, 1.0f);
    applySettings(previous);
}

bool savePng(const std::string& path, int width, int height)
{
    // The file's folder is made first, so a fresh checkout can write to out/ at once.
    std::error_code folderError;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, folderError);
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    readWindowPixels(0, 0, width, height, GL_BGR, rgb.data());
    // Both GL and the image library keep the bottom row first.
    FIBITMAP* image = FreeImage_ConvertFromRawBits(rgb.data(), width, height, width * 3, 24, FI_RGBA_RED_MASK,
                                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    const bool saved = image && FreeImage_Save(FIF_PNG, image, path.c_str(), PNG_DEFAULT);
    FreeImage_Unload(image);
    return saved;
}

// One run of the scene: start, the frames with their keys and shots, end. The status the
// process ends with.
int runCapture(const CaptureOptions& options)
{
    LaunchOptions launch;
    launch.width = options.width;
    launch.height = options.height;
    launch.debugContext = options.debugOutput;
    const bool started = startScene(launch, [&options] {
        if (options.heldResourcesInterval > 0)
            startCountingGlObjects();
        if (!options.debugOutput)
            return;
        glEnable(GL_DEBUG_OUTPUT);
        // Synchronous: a message arrives inside the call that caused it.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(countDebugMessage, nullptr);
        std::cout << "GL renderer: " << glGetString(GL_RENDERER) << std::endl;
    });
    if (!started)
        return 1;
    if (options.hasView)
        camera->setModelMatrix(glm::inverse(glm::lookAt(options.viewEye, options.viewTarget, glm::vec3(0, 1, 0))));

    countDayInFrames(true);
    applySettings(options.settings);
    fastForwardDay(options.startTime, options.frameTime);

    const auto reportHeldResources = [&options](int frame) {
        if (options.heldResourcesInterval > 0 && frame % options.heldResourcesInterval == 0)
            std::cout << "held at frame " << frame << ": " << heldResourcesLine() << std::endl;
    };
    bool allSaved = true;
    for (int frame = 0; frame < options.frames; ++frame) {
        reportHeldResources(frame);
        for (const ScheduledResize& resize : options.resizes) {
            if (resize.frame == frame && !resizeWindow(resize.width, resize.height)) {
                std::cerr << "the window did not take the size " << resize.width << "x" << resize.height << std::endl;
                allSaved = false;
            }
        }
        for (const ScheduledKey& scheduled : options.keys) {
            if (scheduled.frame == frame)
                applyKeyAction(scheduled.key);
        }

        runFrameStep(options.frameTime, [&] {
            for (const Shot& shot : options.shots) {
                if (shot.frame != frame)
                    continue;
                if (options.wipeColumn >= 0)
                    drawWipe(options);
                if (savePng(shot.path, windowWidth, windowHeight)) {
                    const glm::vec3 eaglePosition = eagle->worldPosition();
                    std::cout << "captured frame " << frame << ": " << shot.path << " sun colour " << sun->color.r
                              << " " << sun->color.g << " " << sun->color.b << " eagle " << eaglePosition.x << " "
                              << eaglePosition.y << " " << eaglePosition.z << std::endl;
                } else {
                    std::cerr << "could not write " << shot.path << std::endl;
                    allSaved = false;
                }
            }
        });
    }
    reportHeldResources(options.frames);

    if (options.debugOutput) {
        std::cout << "debug messages: high " << debugMessageCounts[GL_DEBUG_SEVERITY_HIGH] << ", medium "
                  << debugMessageCounts[GL_DEBUG_SEVERITY_MEDIUM] << ", low "
                  << debugMessageCounts[GL_DEBUG_SEVERITY_LOW] << ", notification "
                  << debugMessageCounts[GL_DEBUG_SEVERITY_NOTIFICATION] << "; errors " << debugErrorCount << std::endl;
        std::cout << "frames run: " << options.frames << ", day clock: " << dayClock() << " s" << std::endl;
    }
    endScene();
    return allSaved ? 0 : 1;
}

// Each case runs in a process of its own, forked before any window or GL context exists, so
// that it starts from the state a command line of its own would give it (the scene's random
// draws included). A failed case leaves the others to run.
int runBatch(const std::vector<BatchCase>& cases, const std::string& pictureFolder)
{
    bool allRan = true;
    for (BatchCase batchCase : cases) {
        batchCase.options.shots.push_back(
            {batchCase.options.frames - 1, pictureFolder + "/" + batchCase.name + ".png"});
        std::cout.flush();
        const pid_t child = fork();
        if (child == 0)
            std::exit(runCapture(batchCase.options));
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << "case \"" << batchCase.name << "\" failed" << std::endl;
            allRan = false;
        }
    }
    return allRan ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine;
    OptionParser parser("veldrane_capture",
                        "Runs the real scene at a fixed frame time and saves chosen frames as PNG files.");
    const OptionParser::Result commandLineRead = parseCommandLine(argc, argv, commandLine, parser);
    if (commandLineRead.outcome != OptionParser::Outcome::run)
        return endStatusOf(commandLineRead);
    if (commandLine.listSettings) {
        listSettings();
        return 0;
    }
    std::cout << std::unitbuf;
    if (commandLine.batchPath.empty())
        return runCapture(commandLine.options);
    std::vector<BatchCase> cases;
    std::string problem;
    if (!readBatch(commandLine.batchPath, commandLine.options, cases, problem))
        return endStatusOf({OptionParser::Outcome::refused, refusalLine("--batch", commandLine.batchPath, problem)});
    return runBatch(cases, commandLine.pictureFolder);
}
