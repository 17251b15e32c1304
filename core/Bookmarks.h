#pragma once

#include "core/Settings.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// Named spots to learn from: a view, a time of day and settings. They are kept in one JSON file,
// which is also a batch file of the capture tool (each bookmark one case):
//
//   {"cases": [{"name": "trunks", "note": "...", "view": "EX,EY,EZ,TX,TY,TZ", "time": 25,
//               "settings": {"shadows.depth_bias": 1.5}}, ...]}
//
// Only "name" is required; comments (// and /* */) are allowed.
struct Bookmark {
    std::string name;
    std::string note;
    bool hasView = false;
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
    bool hasTime = false;
    double time = 0.0;
    std::vector<SettingChange> settings;
};

// The program's bookmarks, read from its working directory.
extern const char* const bookmarksPath;

// "EX,EY,EZ,TX,TY,TZ": the camera at the eye looking at the target, which must not lie straight
// above or below it (the camera's up is +Y). False with the reason.
bool parseView(const std::string& text, glm::vec3& eye, glm::vec3& target, std::string& reason);
// The same text for a view: the inverse of parseView.
std::string viewText(const glm::vec3& eye, const glm::vec3& target);

// The bookmarks of a file; false with "<place>: <reason>" for the first thing that does not fit
// (the place a JSON pointer or a line and column), and then none.
bool readBookmarks(const std::string& path, std::vector<Bookmark>& bookmarks, std::string& problem);

// The bookmarks of the program's file; one line on standard error naming the file and the reason
// when it is missing or malformed, and then none.
std::vector<Bookmark> loadBookmarks(const std::string& path = bookmarksPath);

// A bookmark as the file holds it, in a few lines: the settings listed are the current values of
// every row of the table but the time of day (its "time").
std::string bookmarkOfCurrentState(const std::string& name, const glm::vec3& eye, const glm::vec3& target);
