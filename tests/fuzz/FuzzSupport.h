#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Opens the hidden GL window once and silences the program's own lines, which every rejected
// input would print.
void prepareFuzzing();

// Writes the input to a file of the given name in a private folder; returns its path.
std::string writeInput(const std::string& name, const uint8_t* data, size_t size);

// Ends the run (a finding) when the GL error queue holds an error.
void abortOnGlError(const char* afterWhat);
