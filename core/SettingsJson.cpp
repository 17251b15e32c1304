/*
 * Turns JSON text into checked setting changes, and current settings back into JSON values.
 * readJsonFile fills a document whose objects can go to readSettingsObject, which checks each
 * member against the settings table and appends a change. Nothing here stores a setting, so
 * applying the changes is left to the caller. settingValueJson goes the other way, from a row's
 * storage.
 */
#include "core/SettingsJson.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

// Records the first syntax error's place and reason; the document itself is built by
// Json::parse, which reports only that there was one.
class SyntaxErrorFinder : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // "[json.exception.parse_error.101] parse error at line 2, column 7: syntax error ..."
        const std::string message = error.what();
        const size_t lineStart = message.find("line ");
        const size_t reasonStart = message.find(": ", lineStart);
        if (lineStart == std::string::npos || reasonStart == std::string::npos) {
            found = message;
            return false;
        }
        found = message.substr(lineStart, reasonStart - lineStart) + message.substr(reasonStart);
        return false;
    }

    std::string found; // "line L, column C: reason"
};

} // namespace

bool readSettingsObject(const Json& object, const std::string& place, std::vector<SettingChange>& changes,
                        std::string& problem)
{
    if (!object.is_object()) {
        problem = (place.empty() ? "the top level" : place) + ": expected an object of setting names and values";
        return false;
    }
    for (const auto& [name, value] : object.items()) {
        // Appending through json_pointer escapes the name: a top-level "a/b" gives "/a~1b", not
        // two levels.
        const std::string memberPlace = (Json::json_pointer(place) / name).to_string();
        // Numbers and booleans become text again, so parseSettingValue applies one set of rules to
        // them and to strings.
        std::string text;
        if (value.is_string())
            text = value.get<std::string>();
        else if (value.is_number() || value.is_boolean())
            text = value.dump();
        else {
            problem = memberPlace + ": expected a string, a number or true/false, found " + value.type_name();
            return false;
        }
        SettingChange change;
        change.row = findSetting(name);
        // Holds for a name findSetting does not know; a bad value's reason comes from
        // parseSettingValue instead.
        std::string reason = "unknown setting \"" + name + "\"";
        if (!change.row || !parseSettingValue(*change.row, text, change.value, reason)) {
            problem = memberPlace + ": ";
            problem += reason;
            return false;
        }
        // Changes appended before a failing member stay, so a false return can leave the list
        // partly filled.
        changes.push_back(change);
    }
    return true;
}

bool readJsonFile(const std::string& path, Json& document, std::string& problem)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!(file && text << file.rdbuf())) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    const std::string content = text.str();
    // With exceptions off, bad syntax gives a discarded value; only then is the text parsed a
    // second time, for the place and reason.
    document = Json::parse(content, nullptr, false, true);
    if (!document.is_discarded())
        return true;
    SyntaxErrorFinder finder;
    Json::sax_parse(content, &finder, nlohmann::json::input_format_t::json, true, true);
    problem = finder.found;
    return false;
}

Json settingValueJson(const SettingRow& row)
{
    const double value = row.read();
    switch (row.kind) {
    case SettingKind::Switch:
        return value != 0.0;
    case SettingKind::Choice:
        // An index outside the choices has no name and is written as a number below.
        if (value >= 0.0 && value < static_cast<double>(row.choices.size()))
            return row.choices[static_cast<size_t>(value)];
        break;
    case SettingKind::Whole:
    case SettingKind::Real:
        break;
    }
    // 2048.0 is written as 2048; the bound keeps the cast well inside long long.
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return static_cast<long long>(value);
    // The shortest text that reads back to the same number: the tunables are floats, whose
    // doubles would print with a tail of digits no one typed.
    char text[32];
    // 0.05f widens to about 0.0500000007 and survives the trip through float, so 0.05 is written;
    // a double no float equals keeps its own digits.
    const float asFloat = static_cast<float>(value);
    const auto written = static_cast<double>(asFloat) == value ? std::to_chars(text, text + sizeof text, asFloat)
                                                               : std::to_chars(text, text + sizeof text, value);
    return Json::parse(std::string(text, written.ptr));
}
