/*
 * Prints collected timings and memory samples to standard output as Markdown tables. The pass
 * table takes its rows from two SlotTimers indexed by the same pass number, one for the passes and
 * one for their floors, and reduces each list of times to a spread as it prints. The other tables
 * format figures the caller has already gathered, except the peak memory, which is read at the
 * moment of printing.
 */
#include "tools/benchmark/Report.h"

#include "tools/benchmark/Floors.h"

#include <cstdio>
#include <iostream>

namespace {

// Ratios keep two decimals at any size, unlike formatMs, which drops one from 10 upwards.
std::string formatRatio(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

} // namespace

// Both timers must be finished first: SlotTimers reads queries three frames late, so without
// finish() the last three frames would be missing from the timer query column. The frame spread
// comes from the caller, not from the passes.
void printPassTable(const SlotTimers& passTimers, const SlotTimers& floorTimers, const Spread& frame,
                    const std::vector<double>& clearSwapMs, bool driverCounts)
{
    std::cout << "| pass | time | floor | floor program | ratio | timer query | CPU time | CPU floor | CPU ratio "
                 "| vertices | fragments shaded |\n"
                 "|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|"
              << std::endl;
    double passTotal = 0.0;
    for (int pass = 0; pass < framePassCount; ++pass) {
        // A pass that never ran while recording has no times and gets no row. SlotTimers::end()
        // fills the wall and CPU lists together, so this one test covers both.
        if (passTimers.finishedTimesMs(pass).empty())
            continue;
        const Spread passTime = spreadOf(passTimers.finishedTimesMs(pass));
        // Adds up medians, so the total is not the median of the frames' own sums. Each pass time
        // also includes waiting for the driver to finish, so the total need not match the frame
        // row.
        passTotal += passTime.median;
        std::cout << "| " << framePassName(static_cast<FramePass>(pass)) << " | " << formatSpread(passTime) << " | ";
        // floorProgramName can return null, so it is asked for only when the pass has floor times.
        // Otherwise three empty cells keep the later columns in place; each row must fill all
        // eleven.
        if (!floorTimers.finishedTimesMs(pass).empty()) {
            const double floorTime = spreadOf(floorTimers.finishedTimesMs(pass)).median;
            std::cout << formatMs(floorTime) << " | " << floorProgramName(static_cast<FramePass>(pass)) << " | "
                      << formatRatio(passTime.median / floorTime) << " | ";
        } else {
            std::cout << " | | | ";
        }
        std::cout << (driverCounts ? formatMs(spreadOf(passTimers.queryTimesMs(pass)).median) : "–") << " | ";
        // CPU time covers all threads, so it can exceed the pass's wall time when the driver works
        // on several cores.
        const double passCpu = spreadOf(passTimers.cpuTimesMs(pass)).median;
        std::cout << formatMs(passCpu) << " | ";
        if (!floorTimers.cpuTimesMs(pass).empty()) {
            const double floorCpu = spreadOf(floorTimers.cpuTimesMs(pass)).median;
            std::cout << formatMs(floorCpu) << " | " << formatRatio(passCpu / floorCpu) << " | ";
        } else {
            std::cout << " | | ";
        }
        // These are the counts of the last recorded pass alone, not a median over the frames like
        // the other columns.
        const std::array<GLuint64, 2>& counts = passTimers.lastWorkCounts(pass);
        if (driverCounts)
            std::cout << counts[0] << " | " << counts[1] << " |" << std::endl;
        else
            std::cout << "– | – |" << std::endl;
    }
    std::cout << "| sum of passes | " << formatMs(passTotal) << " | | | | | | | | | |" << std::endl;
    std::cout << "| **frame, swap to swap** | " << formatSpread(frame) << " | ";
    // An empty list means clear and swap was not timed; the row then ends in nine empty cells
    // instead of three filled and six empty ones.
    if (!clearSwapMs.empty()) {
        const double floorTime = spreadOf(clearSwapMs).median;
        std::cout << formatMs(floorTime) << " | clear and swap | " << formatRatio(frame.median / floorTime)
                  << " | | | | | | |";
    } else {
        std::cout << " | | | | | | | | |";
    }
    std::cout << std::endl << std::endl;
}

void printCpuTable(const Spread& update, const Spread& submission)
{
    std::cout << "| CPU per frame | ms |\n|---|---:|" << std::endl;
    std::cout << "| scene update | " << formatSpread(update) << " |" << std::endl;
    std::cout << "| frame submission (composeFrame) | " << formatSpread(submission) << " |" << std::endl;
    std::cout << std::endl;
}

// The import, decoding and shader rows are parts of the loading work and need not add up to the
// first row. The CPU row counts all threads and can be larger than the wall time.
void printStartup(const StartupFigures& startup, const char* importPlace)
{
    std::cout << "| start-up | ms |\n|---|---:|" << std::endl;
    std::cout << "| process start to first presented frame | " << formatMs(startup.wallMs) << " |" << std::endl;
    std::cout << "| CPU time of all threads until then | " << formatMs(startup.cpuMs) << " |" << std::endl;
    std::cout << "| model import (" << importPlace << ") | " << formatMs(startup.modelImportMs) << " |" << std::endl;
    std::cout << "| image decoding | " << formatMs(startup.imageDecodingMs) << " |" << std::endl;
    std::cout << "| shader compilation and linking | " << formatMs(startup.shaderCompilationMs) << " |" << std::endl;
    std::cout << std::endl;
}

void printMemory(double residentAfterWarmupMiB, int sampleEvery, int frames, const std::vector<double>& samples)
{
    std::cout << "| memory | MiB |\n|---|---:|" << std::endl;
    // Without samples there is no first or last one to compare, so the table holds just the peak.
    if (!samples.empty()) {
        std::cout << "| resident after warm-up | " << formatMs(residentAfterWarmupMiB) << " |" << std::endl;
        std::cout << "| resident every " << sampleEvery << " frames |";
        for (const double sample : samples)
            std::cout << " " << formatMs(sample);
        std::cout << " |" << std::endl;
        std::cout << "| change over all " << frames << " frames | " << formatMs(samples.back() - samples.front())
                  << " |" << std::endl;
        // The heap and the driver's pools settle over the first few hundred frames, so growth
        // is judged on the second half.
        std::cout << "| change over the second half | " << formatMs(samples.back() - samples[samples.size() / 2])
                  << " |" << std::endl;
    }
    // The kernel's high-water mark covers the whole process up to now, start-up and any sampled
    // frames included.
    std::cout << "| peak resident (VmHWM) | " << formatMs(residentMiB("VmHWM")) << " |" << std::endl;
}
