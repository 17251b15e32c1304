#pragma once

#include <limits>
#include <string>

// The values the tools' options take, read from the whole text: each reader returns false with
// a one-line reason ("expected a whole number", "must be at least 1") and leaves its target as
// it was. The command line and the capture tool's batch files read their values through them.

// Whole numbers from `minimum` to `maximum`, written in decimal digits with an optional "-".
bool readWholeNumber(const std::string& text, int minimum, int maximum, int& number, std::string& reason);

// The numbers a real-valued option accepts: finite, from `minimum` (or above it, when the
// minimum itself is excluded) to `maximum`.
struct NumberRange {
    double minimum = -std::numeric_limits<double>::max();
    bool minimumIncluded = true;
    double maximum = std::numeric_limits<double>::max();
};
bool readNumber(const std::string& text, const NumberRange& range, double& number, std::string& reason);

// "WxH", both at least 1.
bool readSize(const std::string& text, int& width, int& height, std::string& reason);

// "FRAME:VALUE" with FRAME a whole number from 0 and VALUE not empty; `form` is what the reason
// says was expected ("FRAME:KEY").
bool readFrameAndValue(const std::string& text, const std::string& form, int& frame, std::string& value,
                       std::string& reason);

// A name of the key table in any case ("F9", "f9", "ctrl+r"), to the bound key; the reason
// lists the names.
bool readKeyName(const std::string& text, int& key, std::string& reason);
// The key table's names as the help and the refusals list them: "TAB, BACKSPACE, ... and CTRL+R,
// in any case".
std::string keyNames();
