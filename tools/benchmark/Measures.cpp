/*
 * Reads the process's own times and memory from Linux clocks and /proc, and reduces lists of
 * samples to a median with percentiles and to text.
 */
#include "tools/benchmark/Measures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <unistd.h>

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double processAgeMs()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The fields after the command name, which ends with the last ')'; starttime is field 22.
    std::string field;
    // Skips the bracket and the space after it, to land on field 3. The command name may itself
    // hold spaces or brackets, so counting from the start could go wrong.
    size_t position = stat.rfind(')') + 2;
    for (int fieldNumber = 3; fieldNumber <= 22; ++fieldNumber) {
        const size_t end = stat.find(' ', position);
        field = stat.substr(position, end - position);
        position = end + 1;
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // The field counts clock ticks since boot, hence the boot clock above: at 100 ticks a second,
    // 250 ticks are 2500 ms.
    const double startMs = std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6 - startMs;
}

double residentMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives the figure in kB, so 2048 becomes 2.0; a key that is not found gives 0.
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0.0;
}

Spread spreadOf(std::vector<double> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    // Takes the nearest sample without interpolating: of 30 sorted values, the median is index 15
    // (14.5 rounds up), low is 3 and high is 26.
    const auto at = [&](double share) {
        return values[static_cast<size_t>(std::lround(share * static_cast<double>(values.size() - 1)))];
    };
    spread.median = at(0.5);
    spread.low = at(0.1);
    spread.high = at(0.9);
    return spread;
}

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
