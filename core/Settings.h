#pragma once

#include <string>
#include <string_view>
#include <vector>

// The one table of everything a user can change while the scene runs: the switches of
// RenderSettings, the time of day and the tunables. The key table, the lines the keys print,
// the panel and the tools' options all read it. It keeps no values of its own: each row reads
// and writes the one home of its setting (a global of RenderSettings, the day clock, a member
// of the tunables), where its readers find it, and takes its default from that home's start
// value.

enum class SettingKind {
    Switch, // off or on: 0 or 1
    Whole,  // a whole number in [minimum, maximum]
    Real,   // a number in [minimum, maximum]
    Choice  // one of `choices`, by index
};

struct SettingRow {
    const char* name;  // the tools' name: lower case, dot-grouped ("shadows.mode")
    const char* group; // the panel's group heading ("Shadows")
    const char* label; // the panel's label
    // What it changes and where to look, in a sentence or a few: the panel's tooltip and the
    // README's list of settings.
    const char* help;
    SettingKind kind;
    double minimum; // Switch: 0; Choice: 0
    double maximum; // Switch: 1; Choice: the last choice's index
    double defaultValue;
    std::vector<const char*> choices; // Choice only: the names the tools accept and the panel shows
    const char* keyName;              // the key that steps it ("F9"), or nullptr
    // The line its key prints for each value (Switch: off, on; Choice: one per choice); empty
    // when the key prints nothing.
    std::vector<const char*> lines;
    double (*read)();      // the current value, from its storage
    void (*write)(double); // stores a value already checked against the row
};

// Every row, in a fixed order, grouped.
const std::vector<SettingRow>& settingsTable();
// The row of that name, or nullptr.
const SettingRow* findSetting(std::string_view name);
// The row its key steps, or nullptr.
const SettingRow* findSettingOfKey(std::string_view keyName);

// Text to value by the row's kind: a switch takes on/off/true/false/1/0, a choice its name or
// index, a number must parse whole and lie in [minimum, maximum]. False with a one-line reason.
bool parseSettingValue(const SettingRow& row, std::string_view text, double& value, std::string& reason);

// A setting and its new value, as the tools read them.
struct SettingChange {
    const SettingRow* row = nullptr;
    double value = 0.0;
};
// "NAME=VALUE" to a change; false with a one-line reason (unknown name, no "=", bad value).
bool parseSettingAssignment(std::string_view assignment, SettingChange& change, std::string& reason);

// Stores the value; then, for each keyed row whose value changed (several rows may share one
// piece of storage), prints on standard output the line its key prints for the new value.
void changeSetting(const SettingRow& row, double value);
// What a row's key does: the next value, from the last back to the first. A value outside the
// row's range (only a direct write to the storage makes one) stays as it is.
void stepSettingByKey(const SettingRow& row);
// Every row back to its default, printing like changeSetting.
void resetSettingsToDefaults();
