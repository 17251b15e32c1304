// Measures the real scene frame by frame and prints the figures as Markdown.
//
//   veldrane_benchmark [--size WxH] [--warmup N] [--frames N] [--dt SECONDS] [--time SECONDS]
//                      [--key KEY]... [--particles N] [--floors] [--memory-frames N] [--row LABEL]
//                      [--import-in-process]
//
// Set-up, update and frame are the capture tool's: a fixed frame time from the start of the
// day (or --time seconds into it), with every switch as at start except the --key actions
// applied before the first frame. After --warmup frames, --frames frames are measured: the
// wall time from swap to swap, the CPU time of update and submission, and the time of each
// pass from GL timer queries read back a few frames later, with the process's CPU time and
// the vertex and fragment shader invocations the driver counts for it. --floors then times, in
// the same run, the cheapest program that writes each pass's target, and a frame of clear and
// swap only. --particles fills the smoke with that many lasting particles. --memory-frames runs
// that many further frames and reports the change of resident memory. --row prints one table row
// (size, particles, frame time) in place of the full report. --import-in-process imports the
// models in the benchmark's own process instead of through the importer helper, as the fuzzer
// does: start-up's model import row then compares the two.

#include "app/Application.h"
#include "app/Controls.h"
#include "app/FrameStep.h"
#include "app/SceneSetup.h"
#include "app/SceneUpdate.h"
#include "core/RenderSettings.h"
#include "core/ScreenQuad.h"
#include "effects/LightbeamsEffect.h"
#include "effects/ParticleSystem.h"
#include "effects/WaterEffect.h"
#include "render/FrameComposition.h"
#include "render/MainPass.h"
#include "render/ShadowMapping.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/ModelImport.h"
#include "scene/SceneDrawing.h"
#include "tools/common/OptionParser.h"

#include <FreeImagePlus.h>
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double millisecondsSince(Clock::time_point start)
{
    return millisecondsBetween(start, Clock::now());
}

// CPU time of all the process's threads, the rasteriser's included: it changes less than the
// wall time when other jobs share the cores.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// Time spent inside the loaders during start-up, accumulated by the wrappers below.
double modelImportMs = 0.0;
double imageDecodingMs = 0.0;
double shaderCompilationMs = 0.0;

} // namespace

// The build links the benchmark with --wrap for these loaders, so every call the scene makes
// lands here first. A model's import is timed as the program waits for it: the round trip
// through the importer helper, or the import in this process.
bool realLoadImageForUpload(const std::string& path, fipImage& image) __asm__(
    "__real__Z18loadImageForUploadRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEER8fipImage");
bool timedLoadImageForUpload(const std::string& path, fipImage& image) __asm__(
    "__wrap__Z18loadImageForUploadRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEER8fipImage");
bool timedLoadImageForUpload(const std::string& path, fipImage& image)
{
    const Clock::time_point start = Clock::now();
    const bool loaded = realLoadImageForUpload(path, image);
    imageDecodingMs += millisecondsSince(start);
    return loaded;
}

ImportedModel realImportModelInHelper(const std::string& path) __asm__(
    "__real__Z19importModelInHelperRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
ImportedModel timedImportModelInHelper(const std::string& path) __asm__(
    "__wrap__Z19importModelInHelperRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
ImportedModel timedImportModelInHelper(const std::string& path)
{
    const Clock::time_point start = Clock::now();
    ImportedModel model = realImportModelInHelper(path);
    modelImportMs += millisecondsSince(start);
    return model;
}

ImportedModel realImportModel(const std::string& path) __asm__(
    "__real__Z11importModelRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
ImportedModel timedImportModel(const std::string& path) __asm__(
    "__wrap__Z11importModelRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
ImportedModel timedImportModel(const std::string& path)
{
    const Clock::time_point start = Clock::now();
    ImportedModel model = realImportModel(path);
    modelImportMs += millisecondsSince(start);
    return model;
}

namespace {

PFNGLCOMPILESHADERPROC driverCompileShader = nullptr;
PFNGLLINKPROGRAMPROC driverLinkProgram = nullptr;

void GLAPIENTRY timedCompileShader(GLuint shader)
{
    const Clock::time_point start = Clock::now();
    driverCompileShader(shader);
    shaderCompilationMs += millisecondsSince(start);
}

void GLAPIENTRY timedLinkProgram(GLuint program)
{
    const Clock::time_point start = Clock::now();
    driverLinkProgram(program);
    shaderCompilationMs += millisecondsSince(start);
}

// Routes the program's compile and link calls through the timers above.
void timeShaderCompilation()
{
    driverCompileShader = glCompileShader;
    driverLinkProgram = glLinkProgram;
    glCompileShader = timedCompileShader;
    glLinkProgram = timedLinkProgram;
}

// Milliseconds since the process started, at the clock tick's resolution.
double processAgeMs()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The fields after the command name, which ends with the last ')'; starttime is field 22.
    std::string field;
    size_t position = stat.rfind(')') + 2;
    for (int fieldNumber = 3; fieldNumber <= 22; ++fieldNumber) {
        const size_t end = stat.find(' ', position);
        field = stat.substr(position, end - position);
        position = end + 1;
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double startMs = std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6 - startMs;
}

// A "VmHWM" or "VmRSS" line of /proc/self/status, in MiB.
double residentMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0.0;
}

struct Spread {
    double median = 0.0;
    double low = 0.0;  // 10th percentile
    double high = 0.0; // 90th percentile
};

Spread spreadOf(std::vector<double> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const auto at = [&](double share) {
        return values[static_cast<size_t>(std::lround(share * static_cast<double>(values.size() - 1)))];
    };
    spread.median = at(0.5);
    spread.low = at(0.1);
    spread.high = at(0.9);
    return spread;
}

// Timer queries for named slots, a ring of them per slot so that a frame's results are read a
// few frames later, when the driver has them, without waiting.
class SlotTimers {
public:
    static constexpr int ringSize = 4;

    explicit SlotTimers(int slotCount)
        : queries(slotCount),
          used(slotCount),
          times(slotCount),
          finishedTimes(slotCount),
          cpuTimes(slotCount),
          workCounts(slotCount)
    {
        for (auto& ring : queries)
            glGenQueries(ringSize, ring.data());
        glGenQueries(static_cast<GLsizei>(workQueries.size()), workQueries.data());
    }
    ~SlotTimers()
    {
        for (auto& ring : queries)
            glDeleteQueries(ringSize, ring.data());
        glDeleteQueries(static_cast<GLsizei>(workQueries.size()), workQueries.data());
    }
    SlotTimers(const SlotTimers&) = delete;
    SlotTimers& operator=(const SlotTimers&) = delete;

    // The software rasteriser bins a framebuffer's draws and runs them all at once, so the
    // pass is also timed on the clock between two waits for the driver to finish.
    void begin(int slot)
    {
        glFinish();
        openSlot = slot;
        openedAt = Clock::now();
        openedAtCpuMs = processCpuMs();
        glBeginQuery(GL_TIME_ELAPSED, queries[slot][frame % ringSize]);
        used[slot][frame % ringSize] = true;
        glBeginQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB, workQueries[0]);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, workQueries[1]);
    }
    void end()
    {
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        glEndQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB);
        glEndQuery(GL_TIME_ELAPSED);
        glFinish();
        if (recording) {
            finishedTimes[openSlot].push_back(millisecondsSince(openedAt));
            cpuTimes[openSlot].push_back(processCpuMs() - openedAtCpuMs);
            // The pass has finished, so its counts are there without a wait.
            GLuint64 vertices = 0;
            GLuint64 fragments = 0;
            glGetQueryObjectui64v(workQueries[0], GL_QUERY_RESULT, &vertices);
            glGetQueryObjectui64v(workQueries[1], GL_QUERY_RESULT, &fragments);
            workCounts[openSlot] = {vertices, fragments};
        }
    }

    // Opens a frame whose times are kept or dropped.
    void startFrame(bool record)
    {
        recording = record;
        recordedFrames[frame % ringSize] = record;
    }
    // Closes the frame and collects the query results of the frame ringSize - 1 frames back.
    void endFrame()
    {
        ++frame;
        collect(frame % ringSize);
    }
    // Collects what is still in flight, waiting for it.
    void finish()
    {
        for (int i = 0; i < ringSize - 1; ++i) {
            startFrame(false);
            endFrame();
        }
    }

    const std::vector<double>& queryTimesMs(int slot) const { return times[slot]; }
    const std::vector<double>& finishedTimesMs(int slot) const { return finishedTimes[slot]; }
    const std::vector<double>& cpuTimesMs(int slot) const { return cpuTimes[slot]; }
    // Vertex and fragment shader invocations of the slot's last recorded pass.
    const std::array<GLuint64, 2>& lastWorkCounts(int slot) const { return workCounts[slot]; }

private:
    void collect(int ringIndex)
    {
        for (size_t slot = 0; slot < queries.size(); ++slot) {
            if (!used[slot][ringIndex])
                continue;
            used[slot][ringIndex] = false;
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(queries[slot][ringIndex], GL_QUERY_RESULT, &nanoseconds);
            if (recordedFrames[ringIndex])
                times[slot].push_back(static_cast<double>(nanoseconds) / 1.0e6);
        }
    }

    std::vector<std::array<GLuint, ringSize>> queries;
    std::vector<std::array<bool, ringSize>> used;
    std::vector<std::vector<double>> times;
    std::vector<std::vector<double>> finishedTimes;
    std::vector<std::vector<double>> cpuTimes;
    std::vector<std::array<GLuint64, 2>> workCounts;
    std::array<GLuint, 2> workQueries{};
    std::array<bool, ringSize> recordedFrames{};
    int frame = 0;
    bool recording = false;
    int openSlot = 0;
    Clock::time_point openedAt;
    double openedAtCpuMs = 0.0;
};

class PassTimers : public FramePassObserver {
public:
    explicit PassTimers(SlotTimers& timers) : timers(timers) {}
    void passBegins(FramePass pass) override { timers.begin(static_cast<int>(pass)); }
    void passEnds(FramePass) override { timers.end(); }

private:
    SlotTimers& timers;
};

// What each floor stands for, one entry per pass (a sized array would pad a missing one with null).
// clang-format off
const char* const floorNames[] = {
    "constant colour", "2 copies",         "",     "constant colour",
    "constant colour", "constant colour",  "copy", "constant colour",
    "constant colour", "",                 "same 100 fetches", "copy",
    "",
};
// clang-format on
static_assert(std::size(floorNames) == static_cast<size_t>(framePassCount));

// The cheapest programs that write each pass's target, drawn with the pass's own geometry,
// framebuffer and viewport.
class Floors {
public:
    Floors()
        : copy("tools/benchmark/shaders/floor_quad.vert", "tools/benchmark/shaders/floor_copy.frag"),
          rays("tools/benchmark/shaders/floor_quad.vert", "tools/benchmark/shaders/floor_rays.frag"),
          constant("tools/benchmark/shaders/floor_constant.vert", "tools/benchmark/shaders/floor_constant.frag")
    {
    }

    // Draws the floor of the pass, timed in the pass's slot.
    void draw(FramePass pass, SlotTimers& timers)
    {
        const glm::mat4 cameraVolume = cameraViewProjection();
        const float waterHeight = waterModel->modelMatrix[3].y;
        timers.begin(static_cast<int>(pass));
        switch (pass) {
        case FramePass::ShadowMap:
            beginTarget(shadowFramebuffer, shadowMapSize, shadowMapSize);
            drawConstantScene(lightViewProjection(sun->worldPosition()), glm::vec4(0.0f), false);
            break;
        case FramePass::ShadowBlur:
            glDisable(GL_DEPTH_TEST);
            copyInto(shadowBlurFramebuffer, shadowMapSize, shadowMapSize, shadowTexture);
            copyInto(shadowFramebuffer, shadowMapSize, shadowMapSize, shadowBlurTexture);
            glEnable(GL_DEPTH_TEST);
            break;
        case FramePass::WaterReflection: {
            beginTarget(waterEffect->reflectionFramebuffer, waterEffect->reflectionWidth,
                        waterEffect->reflectionHeight);
            glFrontFace(GL_CW);
            drawConstantScene(mirroredCameraViewProjection(waterHeight), glm::vec4(0.0f, -1.0f, 0.0f, waterHeight),
                              true);
            glFrontFace(GL_CCW);
            break;
        }
        case FramePass::WaterRefraction:
            beginTarget(waterEffect->refractionFramebuffer, waterEffect->refractionWidth,
                        waterEffect->refractionHeight);
            drawConstantScene(cameraVolume, glm::vec4(0.0f, 1.0f, 0.0f, -waterHeight), true);
            break;
        case FramePass::BeamOcclusion:
            beginTarget(lightbeamsEffect->occlusionFramebuffer, lightbeamsEffect->occlusionWidth,
                        lightbeamsEffect->occlusionHeight);
            drawConstantScene(cameraVolume, glm::vec4(0.0f), false);
            drawModel(*sun, cameraVolume);
            break;
        case FramePass::Sky:
            glDepthMask(GL_FALSE);
            copyInto(0, windowWidth, windowHeight, lightbeamsEffect->occlusionTexture);
            glDepthMask(GL_TRUE);
            break;
        case FramePass::MainPass:
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, windowWidth, windowHeight);
            drawConstantScene(cameraVolume, mainPassClippingPlane(), false);
            drawModel(*sun, cameraVolume);
            break;
        case FramePass::WaterSurface:
            useConstant(cameraVolume, glm::vec4(0.0f));
            waterModel->draw(&constant, frustumCulling ? &cameraVolume : nullptr, textureFilterMode);
            break;
        case FramePass::BeamComposite:
            drawRays(cameraVolume);
            break;
        case FramePass::ShadowDebug:
            glDisable(GL_DEPTH_TEST);
            copyInto(0, windowWidth, windowHeight, shadowTexture);
            glEnable(GL_DEPTH_TEST);
            break;
        case FramePass::AmbientOcclusion:
        case FramePass::Smoke:
        case FramePass::Overlay:
            break;
        }
        timers.end();
    }

private:
    static void beginTarget(GLuint framebuffer, int width, int height)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void useConstant(const glm::mat4& viewProjection, const glm::vec4& clippingPlane)
    {
        currentShader = &constant;
        glUseProgram(constant.programHandle);
        glUniformMatrix4fv(constant.getUniformLocation("viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform4fv(constant.getUniformLocation("clippingPlane"), 1, glm::value_ptr(clippingPlane));
    }

    // The scene geometry in one colour, after a full-screen quad in place of the sky when the
    // pass draws one.
    void drawConstantScene(const glm::mat4& viewProjection, const glm::vec4& clippingPlane, bool withSky)
    {
        if (withSky && drawSkybox) {
            useConstant(glm::mat4(1.0f), glm::vec4(0.0f));
            glUniformMatrix4fv(constant.getUniformLocation("modelMat"), 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
            glDepthMask(GL_FALSE);
            drawScreenQuad();
            glDepthMask(GL_TRUE);
        }
        useConstant(viewProjection, clippingPlane);
        drawSceneGeometry(viewProjection);
    }

    void copyInto(GLuint framebuffer, int width, int height, GLuint texture)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glUseProgram(copy.programHandle);
        glUniform1i(copy.getUniformLocation("image"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        drawScreenQuad();
    }

    void drawRays(const glm::mat4& cameraViewProjection)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glUseProgram(rays.programHandle);
        glUniform1i(rays.getUniformLocation("image"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, lightbeamsEffect->occlusionTexture);
        const glm::vec2 sunOnScreen = sunScreenPosition(sun->worldPosition(), cameraViewProjection);
        glUniform2f(rays.getUniformLocation("sunPosScreenSpace"), sunOnScreen.x, sunOnScreen.y);
        glUniform1f(rays.getUniformLocation("sampleDensityBias"), lightbeamsEffect->sampleDensityBias);
        glUniform1i(rays.getUniformLocation("numSamples"), lightbeamsEffect->numSamples);
        drawScreenQuad();
    }

    Shader copy;
    Shader rays;
    Shader constant;
};

struct BenchmarkOptions {
    int width = 1440;
    int height = 900;
    int warmupFrames = 5;
    int measuredFrames = 30;
    double frameTime = 1.0 / 60.0;
    double startTime = 0.0;
    std::vector<int> keys;
    int particles = 0;
    bool floors = false;
    int memoryFrames = 0;
    std::string rowLabel;
    bool importInProcess = false;
};

bool parseOptions(int argc, char** argv, BenchmarkOptions& options, OptionParser& parser)
{
    parser.addSize("--size", options.width, options.height);
    parser.addInteger("--warmup", "N", options.warmupFrames);
    parser.addInteger("--frames", "N", options.measuredFrames);
    parser.addNumber("--dt", "SECONDS", options.frameTime);
    parser.addNumber("--time", "SECONDS", options.startTime);
    parser.addList<int>("--key", "KEY", options.keys, [](const std::string& value, int& key) {
        key = boundKeyNamed(value);
        return key >= 0;
    });
    parser.addInteger("--particles", "N", options.particles);
    parser.addFlag("--floors", options.floors);
    parser.addInteger("--memory-frames", "N", options.memoryFrames);
    parser.add("--row", "LABEL", [&options](const std::string& value) {
        options.rowLabel = value;
        return true;
    });
    parser.addFlag("--import-in-process", options.importInProcess);
    return parser.parse(argc, argv) && options.width > 0 && options.height > 0 && options.measuredFrames > 0 &&
           options.warmupFrames >= 0 && options.frameTime > 0.0 && options.particles >= 0 && options.memoryFrames >= 0;
}

// Keeps that many particles, up to the system's capacity, alive for the whole run: all are
// emitted in the next update.
void fillSmoke(int particles, double frameTime)
{
    smokeParticles->lifetime = 1.0e6f;
    smokeParticles->emissionRate = static_cast<float>(std::min(particles, smokeParticles->maxParticles) / frameTime);
}

struct FrameTimes {
    std::vector<double> wallMs;       // swap to swap
    std::vector<double> updateMs;     // scene update
    std::vector<double> submissionMs; // composing the frame's GL calls
};

class FrameRunner {
public:
    FrameRunner(const BenchmarkOptions& options, SlotTimers& timers) : options(options), timers(timers) {}

    // One frame as the program and the capture tool run it, on the fixed clock.
    void run(bool recording)
    {
        clock += options.frameTime;
        glfwSetTime(clock);
        timers.startFrame(recording);
        const FrameStepTimes step = runFrameStep(options.frameTime);
        timers.endFrame();
        if (recording) {
            times.wallMs.push_back(millisecondsBetween(lastSwap, step.presented));
            times.updateMs.push_back(millisecondsBetween(step.started, step.updated));
            times.submissionMs.push_back(millisecondsBetween(step.updated, step.composed));
        }
        lastSwap = step.presented;
    }

    double clock = 0.0;
    FrameTimes times;

private:
    const BenchmarkOptions& options;
    SlotTimers& timers;
    Clock::time_point lastSwap = Clock::now();
};

std::string formatMs(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, ms < 10.0 ? "%.2f" : "%.1f", ms);
    return text;
}

std::string formatSpread(const Spread& spread)
{
    return formatMs(spread.median) + " (" + formatMs(spread.low) + "–" + formatMs(spread.high) + ")";
}

} // namespace

int main(int argc, char** argv)
{
    BenchmarkOptions options;
    OptionParser parser("veldrane_benchmark");
    if (!parseOptions(argc, argv, options, parser)) {
        std::cerr << parser.usage() << std::endl;
        return 2;
    }
    const Clock::time_point mainEntered = Clock::now();
    const double ageAtMainMs = processAgeMs();

    // The scene prints its loading lines on standard output; the report follows a "REPORT|" line.
    LaunchOptions launch;
    launch.width = windowWidth = options.width;
    launch.height = windowHeight = options.height;
    if (!glfwInit() || !openWindow(launch))
        return 1;
    timeShaderCompilation();
    if (options.importInProcess)
        modelImportPlace = ModelImportPlace::thisProcess;
    initScene();
    for (const int key : options.keys)
        applyKeyAction(key);
    if (options.particles > 0)
        fillSmoke(options.particles, options.frameTime);
    fastForwardDay(options.startTime, options.frameTime);

    SlotTimers timers(framePassCount);
    FrameRunner runner(options, timers);
    runner.clock = options.startTime;
    runner.run(false);
    const double startupMs = ageAtMainMs + millisecondsSince(mainEntered);
    const double startupCpuMs = processCpuMs();

    for (int frame = 1; frame < options.warmupFrames; ++frame)
        runner.run(false);
    const double residentAfterWarmupMiB = residentMiB("VmRSS");
    for (int frame = 0; frame < options.measuredFrames; ++frame)
        runner.run(true);
    const FrameTimes plainFrames = runner.times;

    // The passes are timed in further frames, since their flushes change the frame's time.
    if (options.rowLabel.empty()) {
        PassTimers passTimers(timers);
        framePassObserver = &passTimers;
        for (int frame = 0; frame < options.measuredFrames; ++frame)
            runner.run(true);
        timers.finish();
        framePassObserver = nullptr;
    }

    const Spread wall = spreadOf(plainFrames.wallMs);
    const Spread update = spreadOf(plainFrames.updateMs);
    const Spread submission = spreadOf(plainFrames.submissionMs);
    const int liveParticles = static_cast<int>(smokeParticles->particles.size());

    if (!options.rowLabel.empty()) {
        std::cout << "REPORT|\n| " << options.rowLabel << " | " << options.width << " × " << options.height << " | "
                  << options.width * options.height << " | " << liveParticles << " | " << formatSpread(wall) << " | "
                  << formatMs(update.median) << " | " << formatMs(submission.median) << " |" << std::endl;
        cleanupScene();
        glfwTerminate();
        return 0;
    }

    // Floors, in the same run and state, over as many frames.
    SlotTimers floorTimers(framePassCount);
    std::vector<double> clearSwapMs;
    if (options.floors) {
        Floors floors;
        for (int frame = 0; frame < options.measuredFrames + 1; ++frame) {
            // The first frame compiles the floor programs' code in the driver.
            floorTimers.startFrame(frame > 0);
            for (int pass = 0; pass < framePassCount; ++pass) {
                if (!timers.finishedTimesMs(pass).empty() && floorNames[pass][0] != '\0')
                    floors.draw(static_cast<FramePass>(pass), floorTimers);
            }
            glfwSwapBuffers(window);
            floorTimers.endFrame();
        }
        floorTimers.finish();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        Clock::time_point lastSwap = Clock::now();
        for (int frame = 0; frame < options.measuredFrames + 1; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glfwSwapBuffers(window);
            if (frame > 0)
                clearSwapMs.push_back(millisecondsSince(lastSwap));
            lastSwap = Clock::now();
        }
    }

    std::cout << "REPORT|" << std::endl;
    std::cout << "Frame " << options.width << " × " << options.height << ", " << options.measuredFrames
              << " measured frames after " << options.warmupFrames << ", medians in ms (10th–90th percentile)."
              << std::endl
              << std::endl;
    std::cout << "| pass | time | floor | floor program | ratio | timer query | CPU time | CPU floor | CPU ratio "
                 "| vertices | fragments shaded |\n"
                 "|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|"
              << std::endl;
    double passTotal = 0.0;
    for (int pass = 0; pass < framePassCount; ++pass) {
        if (timers.finishedTimesMs(pass).empty())
            continue;
        const Spread passTime = spreadOf(timers.finishedTimesMs(pass));
        passTotal += passTime.median;
        std::cout << "| " << framePassName(static_cast<FramePass>(pass)) << " | " << formatSpread(passTime) << " | ";
        if (!floorTimers.finishedTimesMs(pass).empty()) {
            const Spread floorTime = spreadOf(floorTimers.finishedTimesMs(pass));
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, "%.2f", passTime.median / floorTime.median);
            std::cout << formatMs(floorTime.median) << " | " << floorNames[pass] << " | " << ratio << " | ";
        } else {
            std::cout << " | | | ";
        }
        std::cout << formatMs(spreadOf(timers.queryTimesMs(pass)).median) << " | ";
        const double passCpu = spreadOf(timers.cpuTimesMs(pass)).median;
        std::cout << formatMs(passCpu) << " | ";
        if (!floorTimers.cpuTimesMs(pass).empty()) {
            const double floorCpu = spreadOf(floorTimers.cpuTimesMs(pass)).median;
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, "%.2f", passCpu / floorCpu);
            std::cout << formatMs(floorCpu) << " | " << ratio << " | ";
        } else {
            std::cout << " | | ";
        }
        const std::array<GLuint64, 2>& counts = timers.lastWorkCounts(pass);
        std::cout << counts[0] << " | " << counts[1] << " |" << std::endl;
    }
    std::cout << "| sum of passes | " << formatMs(passTotal) << " | | | | | | | | | |" << std::endl;
    std::cout << "| **frame, swap to swap** | " << formatSpread(wall) << " | ";
    if (!clearSwapMs.empty()) {
        const Spread floorTime = spreadOf(clearSwapMs);
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", wall.median / floorTime.median);
        std::cout << formatMs(floorTime.median) << " | clear and swap | " << ratio << " | | | | | | |";
    } else {
        std::cout << " | | | | | | | | |";
    }
    std::cout << std::endl << std::endl;

    std::cout << "| CPU per frame | ms |\n|---|---:|" << std::endl;
    std::cout << "| scene update | " << formatSpread(update) << " |" << std::endl;
    std::cout << "| frame submission (composeFrame) | " << formatSpread(submission) << " |" << std::endl;
    std::cout << std::endl;

    std::cout << "| start-up | ms |\n|---|---:|" << std::endl;
    std::cout << "| process start to first presented frame | " << formatMs(startupMs) << " |" << std::endl;
    std::cout << "| CPU time of all threads until then | " << formatMs(startupCpuMs) << " |" << std::endl;
    std::cout << "| model import ("
              << (options.importInProcess ? "in this process" : "round trip through the importer helper") << ") | "
              << formatMs(modelImportMs) << " |" << std::endl;
    std::cout << "| image decoding | " << formatMs(imageDecodingMs) << " |" << std::endl;
    std::cout << "| shader compilation and linking | " << formatMs(shaderCompilationMs) << " |" << std::endl;
    std::cout << std::endl;

    std::cout << "| memory | MiB |\n|---|---:|" << std::endl;
    if (options.memoryFrames > 0) {
        // Resident size after each tenth of the frames: the heap and the driver's pools settle
        // over the first few hundred frames, so growth is judged on the second half.
        std::vector<double> samples = {residentMiB("VmRSS")};
        const int sampleEvery = std::max(1, options.memoryFrames / 10);
        for (int frame = 1; frame <= options.memoryFrames; ++frame) {
            runner.run(false);
            if (frame % sampleEvery == 0)
                samples.push_back(residentMiB("VmRSS"));
        }
        std::cout << "| resident after warm-up | " << formatMs(residentAfterWarmupMiB) << " |" << std::endl;
        std::cout << "| resident every " << sampleEvery << " frames |";
        for (const double sample : samples)
            std::cout << " " << formatMs(sample);
        std::cout << " |" << std::endl;
        std::cout << "| change over all " << options.memoryFrames << " frames | "
                  << formatMs(samples.back() - samples.front()) << " |" << std::endl;
        std::cout << "| change over the second half | " << formatMs(samples.back() - samples[samples.size() / 2])
                  << " |" << std::endl;
    }
    std::cout << "| peak resident (VmHWM) | " << formatMs(residentMiB("VmHWM")) << " |" << std::endl;

    cleanupScene();
    glfwTerminate();
    return 0;
}
