#pragma once

// The clock of the sun's day, which stands still while the game is paused. The GLFW timer
// keeps running through a pause; the clock subtracts the paused frames rather than setting the
// timer back, which would make the frame loop see the pause as one long frame.

// Seconds of the day so far: the GLFW time less the time spent paused since the day began.
double dayClock();
// The day begins now: GLFW time and paused time at 0.
void startDayClock();
// A paused frame of the given length: the day does not advance by it.
void holdDayClock(double frameTime);
