#pragma once

#include <chrono>

// The time the program spends in each kind of loading work, summed over the run: the
// benchmark splits start-up with it. The loaders time their own work with a LoadTimer, so the
// figures follow the code wherever it moves.
enum class LoadWork { modelImport, imageDecoding, shaderCompilation };

// Milliseconds spent in the work so far.
double loadMilliseconds(LoadWork work);

// Adds the time from its construction to the end of its scope to the work.
class LoadTimer {
public:
    explicit LoadTimer(LoadWork work) : work(work), started(std::chrono::steady_clock::now()) {}
    ~LoadTimer();
    LoadTimer(const LoadTimer&) = delete;
    LoadTimer& operator=(const LoadTimer&) = delete;

private:
    LoadWork work;
    std::chrono::steady_clock::time_point started;
};

// Runs the work, adding its time to the kind of work, and returns what the work returns.
template <typename Work>
auto timeLoad(LoadWork kind, Work&& work)
{
    const LoadTimer timer(kind);
    return work();
}
