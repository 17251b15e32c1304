/*
 * Turns bookmark JSON into Bookmark values and the running state back into such JSON. Reading goes
 * down in steps: readBookmarks checks the top level, readBookmark one entry of the list,
 * readMember one key, and parseView the six numbers of a view. The first thing that does not fit
 * ends the whole reading, with its place and reason passed up in problem. bookmarkOfCurrentState
 * goes the other way and writes the same keys from the settings table and the given view.
 */
#include "core/Bookmarks.h"

#include "core/SettingsJson.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;
using Pointer = Json::json_pointer;

// The row that a bookmark holds as its "time"; bookmarkOfCurrentState leaves it out of "settings".
const char* const timeOfDayRow = "day.time";

// Takes the text only when all of it is one finite number within a float's range: "1.5" passes,
// while "", " 1", "1.5x", "nan" and "1e39" fail and leave number as it was.
bool parseFloat(std::string_view text, float& number)
{
    // Read as a double first, so that the range is tested before the cast; casting a value too
    // large for a float is undefined.
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end || error != std::errc() || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max())
        return false;
    number = static_cast<float>(value);
    return true;
}

// Stores one key's value in its bookmark field, or returns false with the place and reason in
// problem.
bool readMember(const std::string& key, const Json& value, const std::string& place, Bookmark& bookmark,
                std::string& problem)
{
    std::string reason;
    if (key == "name" || key == "note") {
        if (value.is_string() && !(key == "name" && value.get<std::string>().empty())) {
            (key == "name" ? bookmark.name : bookmark.note) = value.get<std::string>();
            return true;
        }
        reason = key == "name" ? "expected a name: a string, not empty" : "expected a string";
    } else if (key == "view") {
        // This reason stands when the value is no string; parseView puts its own in its place.
        reason = "expected six numbers EX,EY,EZ,TX,TY,TZ";
        if (value.is_string() && parseView(value.get<std::string>(), bookmark.eye, bookmark.target, reason)) {
            bookmark.hasView = true;
            return true;
        }
    } else if (key == "time") {
        if (value.is_number() && value.get<double>() >= 0.0) {
            bookmark.time = value.get<double>();
            bookmark.hasTime = true;
            return true;
        }
        reason = "expected a number of seconds from 0";
    } else if (key == "settings") {
        // The settings reader gets the place and problem itself, so its result goes straight back
        // without the prefix added below.
        return readSettingsObject(value, place, bookmark.settings, problem);
    } else {
        reason = "unknown key; a bookmark takes name, note, view, time and settings";
    }
    problem = place + ": " + reason;
    return false;
}

bool readBookmark(const Json& object, const std::string& place, Bookmark& bookmark, std::string& problem)
{
    if (!object.is_object()) {
        problem = place + ": expected an object";
        return false;
    }
    // Checked before the members are read, since a missing key would never come up in the loop
    // below.
    if (!object.contains("name")) {
        problem = place + ": a bookmark needs a \"name\"";
        return false;
    }
    // The JSON pointer escapes the key, so the place stays exact: "a/b" in the first bookmark is
    // reported at /cases/0/a~1b.
    for (const auto& [key, value] : object.items())
        if (!readMember(key, value, (Pointer(place) / key).to_string(), bookmark, problem))
            return false;
    return true;
}

} // namespace

const char* const bookmarksPath = "data/bookmarks.json";

bool parseView(const std::string& text, glm::vec3& eye, glm::vec3& target, std::string& reason)
{
    float numbers[6] = {};
    size_t start = 0;
    bool allRead = true;
    // The first five numbers end at a comma and the sixth takes the rest of the text. Too few
    // numbers, as in "1,2,3", find no comma and stop the loop; one too many leaves "6,7" as the
    // last piece, which parseFloat refuses.
    for (int index = 0; allRead && index < 6; ++index) {
        const size_t comma = index < 5 ? text.find(',', start) : text.size();
        allRead = comma != std::string::npos &&
                  parseFloat(std::string_view(text).substr(start, comma - start), numbers[index]);
        start = comma + 1;
    }
    if (!allRead) {
        reason = "expected six numbers EX,EY,EZ,TX,TY,TZ";
        return false;
    }
    const glm::vec3 readEye(numbers[0], numbers[1], numbers[2]);
    const glm::vec3 readTarget(numbers[3], numbers[4], numbers[5]);
    // The camera's up is +Y: a view straight up or down has no sideways direction.
    if (readEye.x == readTarget.x && readEye.z == readTarget.z) {
        reason = "the eye must not stand straight above or below the target, nor at it";
        return false;
    }
    // Set only once every check has passed, so a refused view leaves the caller's eye and target
    // alone.
    eye = readEye;
    target = readTarget;
    return true;
}

std::string viewText(const glm::vec3& eye, const glm::vec3& target)
{
    std::ostringstream text;
    text << eye.x << ',' << eye.y << ',' << eye.z << ',' << target.x << ',' << target.y << ',' << target.z;
    return text.str();
}

bool readBookmarks(const std::string& path, std::vector<Bookmark>& bookmarks, std::string& problem)
{
    Json document;
    if (!readJsonFile(path, document, problem))
        return false;
    if (!document.is_object() || !document.contains("cases") || !document["cases"].is_array()) {
        problem = "the top level: expected an object with a list of bookmarks in \"cases\"";
        return false;
    }
    // Any other key at the top level is refused, so a misspelt one is reported rather than passed
    // over.
    for (const auto& [key, value] : document.items()) {
        if (key != "cases") {
            problem = (Pointer() / key).to_string() + ": unknown key; the file holds \"cases\" only";
            return false;
        }
    }
    // Collected apart and moved out at the end: on failure the caller's list keeps what it held,
    // not the first few bookmarks of a bad file.
    std::vector<Bookmark> read;
    const Json& list = document["cases"];
    for (size_t index = 0; index < list.size(); ++index) {
        Bookmark bookmark;
        if (!readBookmark(list[index], (Pointer("/cases") / index).to_string(), bookmark, problem))
            return false;
        read.push_back(std::move(bookmark));
    }
    bookmarks = std::move(read);
    return true;
}

std::vector<Bookmark> loadBookmarks(const std::string& path)
{
    std::vector<Bookmark> bookmarks;
    std::string problem;
    if (!readBookmarks(path, bookmarks, problem))
        std::cerr << "ERROR: bookmarks '" << path << "': " << problem << std::endl;
    // Still empty after a failure, because readBookmarks fills the list only on success.
    return bookmarks;
}

std::string bookmarkOfCurrentState(const std::string& name, const glm::vec3& eye, const glm::vec3& target)
{
    // The table must have this row: its value becomes "time", and its address tells the loop below
    // which row to skip.
    const SettingRow* time = findSetting(timeOfDayRow);
    // The name and the view go through Json, which adds the quotes and escapes any quotes inside
    // them.
    std::string text = "{\"name\": " + Json(name).dump() + ", \"view\": " + Json(viewText(eye, target)).dump() +
                       ", \"time\": " + settingValueJson(*time).dump() + ", \"settings\": {";
    // One line per setting: a bookmark to read and to paste into the file.
    const char* separator = "\n  ";
    for (const SettingRow& row : settingsTable()) {
        if (&row == time)
            continue;
        text += separator + Json(row.name).dump() + ": " + settingValueJson(row).dump();
        // Only the first setting goes without a comma in front, so none trails after the last.
        separator = ",\n  ";
    }
    return text + "}}";
}
