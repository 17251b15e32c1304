#pragma once

#include "core/Settings.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

class OptionParser;

// Settings the tools take from the command line and from JSON files are checked against the
// settings table before the scene starts and applied to it afterwards, in the order given.

// An object of name: value (a string, a number or true/false) at the JSON pointer `place`.
// False with "<pointer>: <reason>" for the first member that does not fit.
bool readSettingsObject(const nlohmann::ordered_json& object, const std::string& place,
                        std::vector<SettingChange>& changes, std::string& problem);

// The JSON document of a file, comments allowed. False with the problem when it cannot be read
// or is malformed ("line L, column C: <reason>"); the caller names the file.
bool readJsonFile(const std::string& path, nlohmann::ordered_json& document, std::string& problem);

// --set NAME=VALUE (repeatable) and --settings FILE.json, read in their command-line order into
// `changes`, and --list-settings, which sets `listWanted`.
void addSettingOptions(OptionParser& parser, std::vector<SettingChange>& changes, bool& listWanted);

// Every row of the table on standard output, one a line: its name, what it takes, its default,
// its group and label ("shadows.mode: off, pcf or vsm; vsm (Shadows: Shadows)").
void listSettings();

// Through the table, so each change prints what its key prints.
void applySettings(const std::vector<SettingChange>& changes);
