// Runs the real scene for a number of frames at a fixed frame time and saves chosen frames
// of the window as PNG files. Keys are applied through the program's own key actions.
//
//   veldrane_capture [--size WxH] [--frames N] [--dt SECONDS] [--time SECONDS]
//                    [--view EX,EY,EZ,TX,TY,TZ] [--key FRAME:KEY]... [--shot FRAME:FILE.png]...
//                    [--shot-range FIRST:LAST:STEP:PREFIX]... [--resize FRAME:WxH]... [--debug-output]
//
// KEY is one of TAB BACKSPACE F1..F12 P. A key is applied before the update of its frame,
// as if pressed between frames. The day's clock (the overlay's countdown) counts the frames at
// their fixed time, however long each takes to draw; --time advances the scene and its clock by
// whole frames to that far into the day.
// --view puts the free camera at the eye point E looking at T. --shot-range saves every STEP-th
// frame from FIRST to LAST (below --frames) as PREFIX followed by the frame number in five
// digits and ".png", for the frames of an animation. --resize asks the window system for a new
// window size before that frame and waits until the program has followed it. Each saved frame
// is reported with the sun's colour and the eagle's position. --debug-output asks for a debug
// context, prints the driver's renderer name, each GL debug message of the error type or of high
// severity and, at the end, the count of messages by severity and of errors, the frames run and
// the clock of the day.

#include "app/Application.h"
#include "app/Controls.h"
#include "app/FrameStep.h"
#include "core/DayClock.h"
#include "core/SceneGlobals.h"
#include "core/WindowPixels.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Light.h"
#include "tools/common/OptionParser.h"

#include <FreeImage.h>
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

struct ScheduledKey {
    int frame;
    int key;
};

struct Shot {
    int frame;
    std::string path;
};

struct ShotRange {
    int first;
    int last;
    int step;
    std::string prefix;
};

struct ScheduledResize {
    int frame;
    int width;
    int height;
};

struct CaptureOptions {
    int width = 1440;
    int height = 900;
    int frames = 1;
    double frameTime = 1.0 / 60.0;
    double startTime = 0.0;
    bool hasView = false;
    glm::vec3 viewEye{0.0f};
    glm::vec3 viewTarget{0.0f};
    std::vector<ScheduledKey> keys;
    std::vector<Shot> shots;
    std::vector<ShotRange> shotRanges;
    std::vector<ScheduledResize> resizes;
    bool debugOutput = false;
};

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

bool splitFrameValue(const std::string& text, int& frame, std::string& value)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    try {
        frame = std::stoi(text.substr(0, colon));
    } catch (const std::exception&) {
        return false;
    }
    value = text.substr(colon + 1);
    return frame >= 0 && !value.empty();
}

bool parseShotRange(const std::string& text, ShotRange& range)
{
    int prefixStart = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d:%n", &range.first, &range.last, &range.step, &prefixStart) != 3 ||
        prefixStart == 0)
        return false;
    range.prefix = text.substr(static_cast<size_t>(prefixStart));
    return range.first >= 0 && range.last >= range.first && range.step > 0 && !range.prefix.empty();
}

// The files of the ranges become single shots once the frame count is known; a range reaching
// past the last frame is refused rather than cut short.
bool addRangeShots(CaptureOptions& options)
{
    for (const ShotRange& range : options.shotRanges) {
        if (range.last >= options.frames)
            return false;
        for (int frame = range.first;; frame += range.step) {
            char number[16];
            std::snprintf(number, sizeof number, "%05d", frame);
            options.shots.push_back({frame, range.prefix + number + ".png"});
            if (range.last - frame < range.step) // also keeps the sum from overflowing
                break;
        }
    }
    return true;
}

bool parseOptions(int argc, char** argv, CaptureOptions& options, OptionParser& parser)
{
    parser.addSize("--size", options.width, options.height);
    parser.addInteger("--frames", "N", options.frames);
    parser.addNumber("--dt", "SECONDS", options.frameTime);
    parser.addNumber("--time", "SECONDS", options.startTime);
    parser.add("--view", "EX,EY,EZ,TX,TY,TZ", [&options](const std::string& value) {
        glm::vec3& eye = options.viewEye;
        glm::vec3& target = options.viewTarget;
        options.hasView = std::sscanf(value.c_str(), "%f,%f,%f,%f,%f,%f", &eye.x, &eye.y, &eye.z, &target.x, &target.y,
                                      &target.z) == 6;
        return options.hasView;
    });
    parser.addList<ScheduledKey>("--key", "FRAME:KEY", options.keys, [](const std::string& value, ScheduledKey& key) {
        std::string keyName;
        if (!splitFrameValue(value, key.frame, keyName))
            return false;
        key.key = boundKeyNamed(keyName);
        return key.key >= 0;
    });
    parser.addList<Shot>("--shot", "FRAME:FILE.png", options.shots, [](const std::string& value, Shot& shot) {
        return splitFrameValue(value, shot.frame, shot.path);
    });
    parser.addList<ShotRange>("--shot-range", "FIRST:LAST:STEP:PREFIX", options.shotRanges, parseShotRange);
    parser.addList<ScheduledResize>("--resize", "FRAME:WxH", options.resizes,
                                    [](const std::string& value, ScheduledResize& resize) {
                                        std::string size;
                                        return splitFrameValue(value, resize.frame, size) &&
                                               std::sscanf(size.c_str(), "%dx%d", &resize.width, &resize.height) == 2 &&
                                               resize.width > 0 && resize.height > 0;
                                    });
    parser.addFlag("--debug-output", options.debugOutput);
    return parser.parse(argc, argv) && options.width > 0 && options.height > 0 && options.frames > 0 &&
           options.frameTime >= 0.0 && addRangeShots(options);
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

} // namespace

int main(int argc, char** argv)
{
    CaptureOptions options;
    OptionParser parser("veldrane_capture");
    if (!parseOptions(argc, argv, options, parser)) {
        std::cerr << parser.usage() << std::endl;
        return 2;
    }
    std::cout << std::unitbuf;

    LaunchOptions launch;
    launch.width = options.width;
    launch.height = options.height;
    launch.debugContext = options.debugOutput;
    const bool started = startScene(launch, [&options] {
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
    fastForwardDay(options.startTime, options.frameTime);

    bool allSaved = true;
    for (int frame = 0; frame < options.frames; ++frame) {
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
