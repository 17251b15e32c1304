#pragma once

#include "scene/ModelImport.h"

#include <string>

// The importer helper, veldrane_importer, imports model files for the program in a process of
// its own, so that a file on which the importer crashes, loops or runs out of memory costs one
// refused model and not the program. One helper serves every import until it fails; the next
// import after a failure starts a new one.

// The longest the program waits for one model's answer. The island takes under a second in the
// release build and a few seconds in the sanitizer build on a loaded machine.
constexpr int importTimeLimitSeconds = 20;
// The helper's address space; the island's import peaks near 300 MiB.
constexpr int importerMemoryLimitMiB = 2048;
constexpr const char* importerExecutableName = "veldrane_importer";

// Imports the file in the helper. Whatever goes wrong there (a crash, a malformed answer, no
// answer within the time limit) ends the helper and comes back as a refusal naming what
// happened.
ImportedModel importModelInHelper(const std::string& path);

// Ends the helper, if one runs, and waits for it. The scene shutdown calls it.
void stopModelImporter();

// A request for one model as the helper reads it on its standard input, after the paths of its
// command line (it sends one answer a request on its standard output): the path's length
// (32 bits) and the path's bytes.
std::string importRequest(const std::string& path);

// Writes all the bytes, through short writes and interruptions; false when the descriptor stops
// taking them.
bool writeWhole(int fd, const char* bytes, size_t size);
