// Measures the real scene frame by frame and prints the figures as Markdown.
//
//   veldrane_benchmark [--size WxH] [--warmup N] [--frames N] [--dt SECONDS] [--time SECONDS]
//                      [--key KEY]... [--set NAME=VALUE]... [--settings FILE.json] [--list-settings]
//                      [--particles N] [--floors] [--memory-frames N] [--row LABEL] [--import-in-process]
//                      [--help]
//
// --help lists the options; a command line it refuses ends the tool with status 2 and one line.
// Start-up, update and frame are the capture tool's: a fixed frame time from the start of the
// day (or --time seconds into it), with every switch as at start except the settings (--set and
// --settings, read as the capture tool reads them; --list-settings prints the names) and then the
// --key actions applied before the first frame. After --warmup frames, --frames frames are
// measured: the wall time from swap to swap, the CPU time of update and submission, and the time
// of each pass from GL timer queries read back a few frames later, with the process's CPU time and
// the vertex and fragment shader invocations the driver counts for it. --floors then times, in
// the same run, the cheapest program that writes each pass's target, and a frame of clear and
// swap only. --particles fills the smoke with that many lasting particles. --memory-frames runs
// that many further frames and reports the change of resident memory. --row prints one table row
// (size, particles, frame time) in place of the full report. --import-in-process imports the
// models in the benchmark's own process instead of through the importer helper, as the fuzzer
// does: start-up's model import row then compares the two. Start-up is split by the time the
// loaders record (core/LoadTimes.h); a model's import is timed as the program waits for it.

#include "app/Application.h"
#include "app/Controls.h"
#include "app/FrameStep.h"
#include "core/ApplicationState.h"
#include "core/DayClock.h"
#include "core/FramePass.h"
#include "core/LoadTimes.h"
#include "core/SceneObjects.h"
#include "core/Tunables.h"
#include "effects/ParticleSystem.h"
#include "scene/Geometry.h"
#include "tools/benchmark/Floors.h"
#include "tools/benchmark/Measures.h"
#include "tools/benchmark/PassTimers.h"
#include "tools/benchmark/Report.h"
#include "tools/common/OptionParser.h"
#include "tools/common/SettingsOptions.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct BenchmarkOptions {
    int width = 1440;
    int height = 900;
    int warmupFrames = 5;
    int measuredFrames = 30;
    double frameTime = 1.0 / 60.0;
    double startTime = 0.0;
    std::vector<int> keys;
    std::vector<SettingChange> settings;
    bool listSettings = false;
    int particles = 0;
    bool floors = false;
    int memoryFrames = 0;
    std::string rowLabel;
    bool importInProcess = false;
};

OptionParser::Result parseOptions(int argc, char** argv, BenchmarkOptions& options, OptionParser& parser)
{
    parser.addSize("--size", "the window's size", options.width, options.height);
    parser.addInteger("--warmup", "N", "frames run before the measured ones", options.warmupFrames, 0);
    parser.addInteger("--frames", "N", "frames measured", options.measuredFrames, 1);
    // Above 0: the smoke's emission rate is worked out per second of frame time.
    parser.addNumber("--dt", "SECONDS", "the fixed frame time", options.frameTime, NumberRange{0.0, false});
    parser.addNumber("--time", "SECONDS", "start that far into the day", options.startTime, NumberRange{0.0});
    parser.addList<int>(
        "--key", "KEY", "apply a key of the key table (any case) before the first frame", options.keys,
        [](const std::string& value, int& key, std::string& reason) { return readKeyName(value, key, reason); });
    addSettingOptions(parser, options.settings, options.listSettings);
    parser.addInteger("--particles", "N", "fill the smoke with that many lasting particles", options.particles, 0);
    parser.addFlag("--floors", "time the cheapest program that writes each pass's target", options.floors);
    parser.addInteger("--memory-frames", "N", "run that many further frames and report resident memory",
                      options.memoryFrames, 0);
    parser.add("--row", "LABEL", "print one table row (size, particles, frame time) in place of the report",
               [&options](const std::string& value, std::string&) {
                   options.rowLabel = value;
                   return true;
               });
    parser.addFlag("--import-in-process", "import the models in this process, not through the importer helper",
                   options.importInProcess);
    parser.setFooter("KEY: " + keyNames() + ".");
    return parser.parse(argc, argv);
}

// Keeps that many particles, up to the system's capacity, alive for the whole run: all are
// emitted in the next update.
void fillSmoke(int particles, double frameTime)
{
    tunables.smoke.lifetime = 1.0e6f;
    tunables.smoke.emissionRate = static_cast<float>(std::min(particles, smokeParticles->maxParticles) / frameTime);
}

struct FrameTimes {
    std::vector<double> wallMs;       // swap to swap
    std::vector<double> updateMs;     // scene update
    std::vector<double> submissionMs; // composing the frame's GL calls
};

// The capture tool's start-up, with the benchmark's keys and smoke.
bool startBenchmarkScene(const BenchmarkOptions& options)
{
    LaunchOptions launch;
    launch.width = options.width;
    launch.height = options.height;
    if (!startScene(launch, [&options] {
            if (options.importInProcess)
                modelImportPlace = ModelImportPlace::thisProcess;
        }))
        return false;
    countDayInFrames(true);
    applySettings(options.settings);
    for (const int key : options.keys)
        applyKeyAction(key);
    if (options.particles > 0)
        fillSmoke(options.particles, options.frameTime);
    fastForwardDay(options.startTime, options.frameTime);
    return true;
}

class FrameRunner {
public:
    FrameRunner(const BenchmarkOptions& options, SlotTimers& timers) : options(options), timers(timers) {}

    // One frame as the program and the capture tool run it, at the fixed frame time.
    void run(bool recording)
    {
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

    void runFrames(int count, bool recording)
    {
        for (int frame = 0; frame < count; ++frame)
            run(recording);
    }

    FrameTimes times;

private:
    const BenchmarkOptions& options;
    SlotTimers& timers;
    Clock::time_point lastSwap = Clock::now();
};

// The passes are timed in frames of their own, since their flushes change the frame's time.
void timePasses(FrameRunner& runner, SlotTimers& timers, int frames)
{
    PassTimers passTimers(timers);
    framePassObserver = &passTimers;
    runner.runFrames(frames, true);
    timers.finish();
    framePassObserver = nullptr;
}

// Resident size after each tenth of the frames, the first sample before them.
std::vector<double> sampleResidentMemory(FrameRunner& runner, int frames, int sampleEvery)
{
    std::vector<double> samples = {residentMiB("VmRSS")};
    for (int frame = 1; frame <= frames; ++frame) {
        runner.run(false);
        if (frame % sampleEvery == 0)
            samples.push_back(residentMiB("VmRSS"));
    }
    return samples;
}

void printRow(const BenchmarkOptions& options, const FrameTimes& times)
{
    std::cout << "REPORT|\n| " << options.rowLabel << " | " << options.width << " × " << options.height << " | "
              << options.width * options.height << " | " << smokeParticles->particles.size() << " | "
              << formatSpread(spreadOf(times.wallMs)) << " | " << formatMs(spreadOf(times.updateMs).median) << " | "
              << formatMs(spreadOf(times.submissionMs).median) << " |" << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    BenchmarkOptions options;
    OptionParser parser("veldrane_benchmark", "Measures the real scene frame by frame and prints the figures as "
                                              "Markdown.");
    const OptionParser::Result commandLineRead = parseOptions(argc, argv, options, parser);
    if (commandLineRead.outcome != OptionParser::Outcome::run)
        return endStatusOf(commandLineRead);
    if (options.listSettings) {
        listSettings();
        return 0;
    }
    const Clock::time_point mainEntered = Clock::now();
    const double ageAtMainMs = processAgeMs();
    // The scene prints its loading lines on standard output; the report follows a "REPORT|" line.
    if (!startBenchmarkScene(options))
        return 1;

    SlotTimers timers(framePassCount);
    FrameRunner runner(options, timers);
    runner.run(false);
    const StartupFigures startup{ageAtMainMs + millisecondsSince(mainEntered), processCpuMs(),
                                 loadMilliseconds(LoadWork::modelImport), loadMilliseconds(LoadWork::imageDecoding),
                                 loadMilliseconds(LoadWork::shaderCompilation)};
    runner.runFrames(options.warmupFrames - 1, false);
    const double residentAfterWarmupMiB = residentMiB("VmRSS");
    runner.runFrames(options.measuredFrames, true);
    const FrameTimes plainFrames = runner.times;
    if (!options.rowLabel.empty()) {
        printRow(options, plainFrames);
        endScene();
        return 0;
    }
    timePasses(runner, timers, options.measuredFrames);

    // Floors, in the same run and state, over as many frames.
    SlotTimers floorTimers(framePassCount);
    std::vector<double> clearSwapMs;
    if (options.floors) {
        timeFloors(timers, floorTimers, options.measuredFrames);
        clearSwapMs = timeClearAndSwap(options.measuredFrames);
    }

    std::cout << "REPORT|" << std::endl;
    std::cout << "Frame " << options.width << " × " << options.height << ", " << options.measuredFrames
              << " measured frames after " << options.warmupFrames << ", medians in ms (10th–90th percentile)."
              << std::endl
              << std::endl;
    // GALLIUM_NOOP=1 makes Mesa load its no-op driver, which draws nothing.
    printPassTable(timers, floorTimers, spreadOf(plainFrames.wallMs), clearSwapMs,
                   std::getenv("GALLIUM_NOOP") == nullptr);
    printCpuTable(spreadOf(plainFrames.updateMs), spreadOf(plainFrames.submissionMs));
    printStartup(startup, options.importInProcess ? "in this process" : "round trip through the importer helper");
    const int sampleEvery = std::max(1, options.memoryFrames / 10);
    const std::vector<double> memory = options.memoryFrames > 0
                                           ? sampleResidentMemory(runner, options.memoryFrames, sampleEvery)
                                           : std::vector<double>{};
    printMemory(residentAfterWarmupMiB, sampleEvery, options.memoryFrames, memory);

    endScene();
    return 0;
}
