#pragma once

#include "core/Settings.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// The JSON files the program and the tools read: settings as objects of names and values.

// The JSON document of a file, comments allowed. False with the problem when it cannot be read
// or is malformed ("line L, column C: <reason>"); the caller names the file.
bool readJsonFile(const std::string& path, nlohmann::ordered_json& document, std::string& problem);

// An object of name: value (a string, a number or true/false) at the JSON pointer `place`.
// False with "<pointer>: <reason>" for the first member that does not fit.
bool readSettingsObject(const nlohmann::ordered_json& object, const std::string& place,
                        std::vector<SettingChange>& changes, std::string& problem);

// A row's current value as such an object holds it: true/false for a switch, the choice's name,
// a number that reads back to the same value.
nlohmann::ordered_json settingValueJson(const SettingRow& row);
