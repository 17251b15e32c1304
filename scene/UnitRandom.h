#pragma once

#include <cstdlib>

// A value in [0, 1] from the standard library's rand(), which the program never seeds, so
// every run repeats the same sequence. Only the low 15 bits are used: that is the range
// 0 to 32767 the scene's random figures were tuned for, and glibc's rand() reaches 2^31 - 1.
inline float unitRandom()
{
    return static_cast<float>(std::rand() % 32768) / 32767.0f;
}
