#pragma once

#include "tools/capture/CaptureOptions.h"

#include <string>
#include <vector>

// A batch file: many runs of the scene, each saving its last frame as one named picture.
//
//   { "base": { ... }, "cases": [ { "name": "noon", ... }, ... ] }
//   { "base": { ... }, "cross": [ [ { "name": "vsm", ... }, ... ], [ { "name": "noon", ... }, ... ] ] }
//
// The base and every case hold the capture options "size" ("WxH"), "frames" (a whole number),
// "dt" and "time" (numbers), "view" ("EX,EY,EZ,TX,TY,TZ"), "key" ("FRAME:KEY" or a list of
// them), "wipe" (a column) and "wipe-set" ("NAME=VALUE" or a list of them), and "settings" (an
// object of setting names and values); a case also holds its "name".
// A case starts from the command line's options, then the base's, then its own: keys and
// settings (both kinds) add to those before them, the other options replace them. "cross" makes one case of
// every combination of one entry from each list, named by the entries' names joined with "-".
// Comments (// and /* */) are allowed.
struct BatchCase {
    std::string name;
    CaptureOptions options;
};

// The form above in a few lines, for the tool's usage text.
extern const char* const batchUsage;

// False with "<place>: <reason>" for the first thing in the file that does not fit (the place
// is a JSON pointer, a line and column, or the case's name); nothing is run before all of it
// is read.
bool readBatch(const std::string& path, const CaptureOptions& start, std::vector<BatchCase>& cases,
               std::string& problem);
