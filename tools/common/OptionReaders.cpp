/*
 * Converts the text of an option into a number, a size, a frame with its value or a key code. Each
 * reader parses into local variables and writes its targets only after the last check has passed,
 * so a refusal changes nothing but the reason. The readers of compound forms split the text first,
 * then hand the digit parts to readWholeNumber for the range check. Numbers go through
 * std::from_chars, which ignores the locale, and must use up the whole text.
 */
#include "tools/common/OptionReaders.h"

#include "app/Controls.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

namespace {

// Writes the limits named in refusals with the stream's six significant digits: 0.5 stays "0.5",
// and a double of 100000000 becomes "1e+08".
template <typename Number>
std::string numberText(Number number)
{
    std::ostringstream text;
    text << number;
    return text.str();
}

// Empty text, signs and blanks all fail. The character is taken as unsigned because std::isdigit
// is undefined for negative values other than EOF.
bool allDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

bool readWholeNumber(const std::string& text, int minimum, int maximum, int& number, std::string& reason)
{
    if (text.empty()) {
        reason = "not a whole number";
        return false;
    }
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Out of range, from_chars leaves the value alone: the sign tells which end was passed.
    const bool tooLarge = error == std::errc::result_out_of_range ? text.front() != '-' : value > maximum;
    const bool tooSmall = error == std::errc::result_out_of_range ? text.front() == '-' : value < minimum;
    // Malformed text is refused before any limit is named. "12a" stops at the "a" and "+5" is not
    // accepted by from_chars, so both are "not a whole number"; "99999999999" is read to its end
    // but overflows, starts without "-", and so "must be at most" the maximum.
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
        reason = "not a whole number";
    else if (tooLarge)
        reason = "must be at most " + std::to_string(maximum);
    else if (tooSmall)
        reason = "must be at least " + std::to_string(minimum);
    else {
        number = value;
        return true;
    }
    return false;
}

bool readNumber(const std::string& text, const NumberRange& range, double& number, std::string& reason)
{
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The order of the tests matters. "1e999" is well formed but overflows, so it gets a reason of
    // its own, while "1e999x" is not a number. from_chars also accepts "inf" and "nan" without an
    // error; isfinite has to catch them here, since a NaN would pass both limit comparisons below.
    // With an excluded minimum of 0, the text "0" is refused with "must be above 0".
    if (!text.empty() && stop == end && error == std::errc::result_out_of_range)
        reason = "outside the numbers a double holds";
    else if (text.empty() || stop != end || error != std::errc() || !std::isfinite(value))
        reason = "not a number";
    else if (value > range.maximum)
        reason = "must be at most " + numberText(range.maximum);
    else if (value < range.minimum || (value == range.minimum && !range.minimumIncluded))
        reason = (range.minimumIncluded ? "must be at least " : "must be above ") + numberText(range.minimum);
    else {
        number = value;
        return true;
    }
    return false;
}

bool readSize(const std::string& text, int& width, int& height, std::string& reason)
{
    // The first "x" splits the text: "1440x900" gives "1440" and "900". Without an "x" the height
    // is empty, and in "1x2x3" it is "2x3"; both then fail the digit check.
    const size_t cross = text.find('x');
    const std::string widthText = text.substr(0, cross);
    const std::string heightText = cross == std::string::npos ? "" : text.substr(cross + 1);
    if (!allDigits(widthText) || !allDigits(heightText)) {
        reason = "expected WxH, such as 1440x900";
        return false;
    }
    int readWidth = 0;
    int readHeight = 0;
    std::string partReason;
    // Only digits are left at this point, so a failure here is one of range: "0x900" gives "the
    // width must be at least 1".
    if (!readWholeNumber(widthText, 1, std::numeric_limits<int>::max(), readWidth, partReason)) {
        reason = "the width " + partReason;
        return false;
    }
    if (!readWholeNumber(heightText, 1, std::numeric_limits<int>::max(), readHeight, partReason)) {
        reason = "the height " + partReason;
        return false;
    }
    // Written together, so that a refused height does not leave a new width beside the old height.
    width = readWidth;
    height = readHeight;
    return true;
}

bool readFrameAndValue(const std::string& text, const std::string& form, int& frame, std::string& value,
                       std::string& reason)
{
    const size_t colon = text.find(':');
    int readFrame = 0;
    std::string ignored;
    // Only the first colon separates, so "10:a:b.png" is frame 10 with the value "a:b.png". The
    // digit check refuses "-1:F9", and a frame too large for an int gets the same answer about the
    // form; the number reader's own reason is dropped.
    if (colon == std::string::npos || colon + 1 == text.size() || !allDigits(text.substr(0, colon)) ||
        !readWholeNumber(text.substr(0, colon), 0, std::numeric_limits<int>::max(), readFrame, ignored)) {
        reason = "expected " + form + ", the frame a whole number from 0";
        return false;
    }
    frame = readFrame;
    value = text.substr(colon + 1);
    return true;
}

bool readKeyName(const std::string& text, int& key, std::string& reason)
{
    std::string name = text;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    // A negative result means that no binding has the name; 0 would count as a key. The refusal
    // quotes the text as it was typed, not in capitals.
    const int bound = boundKeyNamed(name);
    if (bound >= 0) {
        key = bound;
        return true;
    }
    reason = "no key \"" + text + "\"; the keys are " + keyNames();
    return false;
}

std::string keyNames()
{
    // In the order of their key codes: the letters, then TAB, BACKSPACE and F1 to F12.
    std::vector<KeyBinding> bindings = keyBindings();
    // The sort works on a local copy, so the table's own order is untouched; bindings with equal
    // key codes keep their order from the table.
    std::stable_sort(bindings.begin(), bindings.end(),
                     [](const KeyBinding& one, const KeyBinding& other) { return one.key < other.key; });
    std::string names;
    // Three names A, B and C become "A, B and C". The first index is tested before the last, so a
    // single name gets no separator.
    for (size_t index = 0; index < bindings.size(); ++index)
        names += std::string(index == 0 ? "" : index + 1 == bindings.size() ? " and " : ", ") + bindings[index].name;
    return names + ", in any case";
}
