#pragma once

#include <functional>

// The clock of the sun's day, which stands still while the game is paused. The program reads
// it from the GLFW timer less the time spent paused; it subtracts the paused frames rather
// than setting the timer back, which would make the frame loop see the pause as one long frame.
// The tools run frames of a fixed length however long each takes to draw: they count the day
// in those frames instead, so that what they draw (the overlay's countdown) does not depend on
// the machine's speed.

// Seconds the sun takes for one day: its cycle of morning, noon, evening and night.
extern const float dayLength;

// Seconds of the day so far.
double dayClock();
// The day begins now: the GLFW time, the paused time and the counted frames at 0.
void startDayClock();
// A paused frame of the given length: the day does not advance by it.
void holdDayClock(double frameTime);
// A frame of the given length advanced the scene, and with it the day.
void advanceDayClock(double frameTime);
// The clock reads that many seconds from now on and runs on from there, in either way of
// counting; then dayClockSet, when set, puts what follows the day (the sun) at that time.
void setDayClock(double seconds);
extern std::function<void(double seconds)> dayClockSet;
// Whether the clock is the sum of the advanced frames (the tools) or the timer (the program).
void countDayInFrames(bool counted);
