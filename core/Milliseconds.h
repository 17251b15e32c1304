#pragma once

#include <chrono>

// Time on the steady clock in milliseconds, as the loaders, the live pass timings and the
// benchmark report it.

inline double millisecondsBetween(std::chrono::steady_clock::time_point start,
                                  std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return millisecondsBetween(start, std::chrono::steady_clock::now());
}
