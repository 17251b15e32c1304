#pragma once

#include "core/Settings.h"
#include "core/SettingsJson.h"

#include <string>
#include <vector>

class OptionParser;

// Settings the tools take from the command line and from JSON files are checked against the
// settings table before the scene starts and applied to it afterwards, in the order given.

// --set NAME=VALUE (repeatable) and --settings FILE.json, read in their command-line order into
// `changes`, and --list-settings, which sets `listWanted`.
void addSettingOptions(OptionParser& parser, std::vector<SettingChange>& changes, bool& listWanted);

// Every row of the table on standard output, one a line: its name, what it takes, its default,
// its group and label ("shadows.mode: off, pcf or vsm; vsm (Shadows: Shadows)").
void listSettings();

// Through the table, so each change prints what its key prints.
void applySettings(const std::vector<SettingChange>& changes);
