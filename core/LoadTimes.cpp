/*
 * Keeps a running sum of milliseconds per kind of loading work, which each LoadTimer adds to as it
 * is destroyed.
 */
#include "core/LoadTimes.h"

#include "core/Milliseconds.h"

#include <array>

namespace {

// One sum per LoadWork value, in the enum's order; a fourth kind needs a fourth place, or at()
// throws.
std::array<double, 3> spentMilliseconds{};

} // namespace

double loadMilliseconds(LoadWork work)
{
    return spentMilliseconds.at(static_cast<size_t>(work));
}

LoadTimer::~LoadTimer()
{
    spentMilliseconds.at(static_cast<size_t>(work)) += millisecondsSince(started);
}
