#pragma once

#include "core/Milliseconds.h"

#include <chrono>
#include <string>
#include <vector>

// Clocks, process figures and the statistics the benchmark reports.

using Clock = std::chrono::steady_clock;

// CPU time of all the process's threads, the rasteriser's included: it changes less than the
// wall time when other jobs share the cores.
double processCpuMs();

// Milliseconds since the process started, at the clock tick's resolution.
double processAgeMs();

// A "VmHWM" or "VmRSS" line of /proc/self/status, in MiB.
double residentMiB(const std::string& key);

struct Spread {
    double median = 0.0;
    double low = 0.0;  // 10th percentile
    double high = 0.0; // 90th percentile
};

Spread spreadOf(std::vector<double> values);

// Milliseconds with two decimals below 10, one above.
std::string formatMs(double ms);
// The median with the 10th and 90th percentiles in brackets.
std::string formatSpread(const Spread& spread);
