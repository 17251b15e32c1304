#pragma once

#include "tools/benchmark/Measures.h"
#include "tools/benchmark/PassTimers.h"

#include <vector>

// The report's tables, in Markdown.

// Each pass that ran beside its floor, then the sum of the passes and the whole frame beside a
// frame of clear and swap (when timed). Without driverCounts the columns of the driver's query
// results (timer query, vertices, fragments) show a dash: the no-op driver answers queries
// with values that mean nothing.
void printPassTable(const SlotTimers& passTimers, const SlotTimers& floorTimers, const Spread& frame,
                    const std::vector<double>& clearSwapMs, bool driverCounts);

void printCpuTable(const Spread& update, const Spread& submission);

// Start-up up to the first presented frame, split by the kinds of loading work.
struct StartupFigures {
    double wallMs = 0.0;
    double cpuMs = 0.0;
    double modelImportMs = 0.0;
    double imageDecodingMs = 0.0;
    double shaderCompilationMs = 0.0;
};
// importPlace says where the models were imported.
void printStartup(const StartupFigures& startup, const char* importPlace);

// Resident memory over a run: samples taken at even steps, the first before it.
void printMemory(double residentAfterWarmupMiB, int sampleEvery, int frames, const std::vector<double>& samples);
