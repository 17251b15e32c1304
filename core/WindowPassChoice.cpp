/*
 * Maps a frame pass to its place in the window's drawing order, Sky 0 to Overlay 6.
 */
#include "core/WindowPassChoice.h"

#include <algorithm>

WindowPassChoice windowPassChoice;

int windowPassIndex(FramePass pass)
{
    const auto found = std::find(windowPasses.begin(), windowPasses.end(), pass);
    return found == windowPasses.end() ? -1 : static_cast<int>(found - windowPasses.begin());
}
