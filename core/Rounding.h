#pragma once

// The integer part of value + 0.5, the rounding of the overlay's figures and of the smoke's
// count of particles due: halves go up, and a negative value below -0.5 goes toward zero,
// where std::lround would round away from it.
inline int integerPartOfHalfUp(double value)
{
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): this truncation of value + 0.5 is the rule itself.
    return static_cast<int>(value + 0.5);
}
