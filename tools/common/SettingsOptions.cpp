/*
 * Links the settings table to a tool's command line. Reading --set and --settings changes no
 * setting: both append to one list of changes, which applySettings carries out later, when the
 * tool calls it. Since they share the list, "--set" and "--settings" mix in command-line order and
 * the last change of a row decides. The list is held by reference and must live as long as the
 * parser is used.
 */
#include "tools/common/SettingsOptions.h"

#include "tools/common/OptionParser.h"

#include <nlohmann/json.hpp>

#include <iostream>

void addSettingOptions(OptionParser& parser, std::vector<SettingChange>& changes, bool& listWanted)
{
    parser.addList<SettingChange>("--set", "NAME=VALUE",
                                  "change a row of the settings table after the scene has started", changes,
                                  [](const std::string& value, SettingChange& change, std::string& reason) {
                                      return parseSettingAssignment(value, change, reason);
                                  });
    // Registered with add and not addList, because one file can append several changes.
    parser.add("--settings", "FILE.json", "the same for each member of a JSON object of names and values",
               [&changes](const std::string& path, std::string& problem) {
                   // The ordered form keeps the members as the file lists them; plain
                   // nlohmann::json would sort them by name.
                   nlohmann::ordered_json document;
                   return readJsonFile(path, document, problem) && readSettingsObject(document, "", changes, problem);
               });
    parser.addFlag("--list-settings", "print every row of the settings table and end", listWanted);
}

void listSettings()
{
    for (const SettingRow& row : settingsTable()) {
        std::cout << row.name << ": ";
        // A choice is stored as a number, its index into the row's choices: 1.0 names the second.
        // The index is not checked, so the value must lie within the list.
        const auto choice = [&row](double value) { return std::string(row.choices[static_cast<size_t>(value)]); };
        switch (row.kind) {
        case SettingKind::Switch:
            std::cout << "on or off; " << (row.defaultValue != 0.0 ? "on" : "off");
            break;
        case SettingKind::Choice:
            // Three choices print as "a, b or c"; the default follows after the semicolon.
            for (size_t index = 0; index < row.choices.size(); ++index)
                std::cout << (index == 0 ? "" : index + 1 == row.choices.size() ? " or " : ", ") << row.choices[index];
            std::cout << "; " << choice(row.defaultValue);
            break;
        case SettingKind::Whole:
        case SettingKind::Real:
            std::cout << row.minimum << " to " << row.maximum << "; " << row.defaultValue;
            break;
        }
        std::cout << " (" << row.group << ": " << row.label << ")\n";
    }
}

void applySettings(const std::vector<SettingChange>& changes)
{
    // Each change must point to a row, as the pointer is followed without a test.
    for (const SettingChange& change : changes)
        changeSetting(*change.row, change.value);
}
