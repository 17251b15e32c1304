/*
 * Sums milliseconds in one slot per kind of work, added to as each LoadTimer is destroyed.
 */
#include "core/LoadTimes.h"

#include <array>

namespace {

// Needs a slot for every LoadWork value, as at() throws beyond the end.
std::array<double, 3> spentMilliseconds{};

} // namespace

double loadMilliseconds(LoadWork work)
{
    return spentMilliseconds.at(static_cast<size_t>(work));
}

LoadTimer::~LoadTimer()
{
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - started;
    spentMilliseconds.at(static_cast<size_t>(work)) += spent.count();
}
