#pragma once

#include <string>

// What the running program holds, for finding leaks: the GL objects its own code has created
// and not deleted, counted by kind; the heap in use (the GL driver's allocations included) and
// the part of it handed out through operator new; resident memory.

// Wraps the entry points that create and delete GL objects so that each call is counted: call
// once, after GLEW is initialised and before the scene creates anything.
void startCountingGlObjects();

// "heap in use 123456 kB (by new 10740 kB), resident 234567 kB; GL objects: textures 40, ..."
// after the driver has finished the frames sent to it (its memory for frames in flight is then
// given back).
std::string heldResourcesLine();
