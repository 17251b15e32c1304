// The settings' help texts are the panel's tooltips and the README's list of settings: the list
// is made from the table here, and the README must hold it word for word.

#include "core/Settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr size_t readmeColumns = 100;
const char* const listStart = "<!-- settings list: made from the settings table's help texts, checked by a test -->\n";
const char* const listEnd = "<!-- end of the settings list -->\n";

// Words filled into lines of at most readmeColumns, the first after `lead`, the rest indented.
std::string wrapped(const std::string& lead, const std::string& text, const std::string& indent)
{
    std::istringstream words(text);
    std::string result;
    std::string line = lead;
    std::string word;
    bool lineEmpty = true;
    while (words >> word) {
        if (!lineEmpty && line.size() + 1 + word.size() > readmeColumns) {
            result += line + "\n";
            line = indent;
            lineEmpty = true;
        }
        line += (lineEmpty ? "" : " ") + word;
        lineEmpty = false;
    }
    return result + line + "\n";
}

// Per group its heading, then per row its name, its label and its help.
std::string settingsList()
{
    std::string list;
    const char* group = nullptr;
    for (const SettingRow& row : settingsTable()) {
        if (!group || std::strcmp(group, row.group) != 0) {
            group = row.group;
            list += std::string(list.empty() ? "" : "\n") + "**" + group + "**\n\n";
        }
        const std::string key = row.keyName ? std::string(", ") + row.keyName : "";
        list += wrapped("- ", "`" + std::string(row.name) + "` (" + row.label + key + "): " + row.help, "  ");
    }
    return list;
}

std::string readmeList()
{
    std::ifstream file("README.md");
    std::ostringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    const size_t start = readme.find(listStart);
    const size_t end = readme.find(listEnd);
    if (start == std::string::npos || end == std::string::npos || end < start)
        return "";
    const size_t listBegins = start + std::strlen(listStart) + 1; // a blank line after the marker
    return readme.substr(listBegins, end - listBegins - 1);       // and one before the end's
}

TEST(SettingsHelpTest, EveryRowSaysWhatItChangesInSentences)
{
    for (const SettingRow& row : settingsTable()) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.help, nullptr);
        const std::string help = row.help;
        ASSERT_GE(help.size(), 10u);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(help.front())) || help.front() == '`');
        EXPECT_EQ(help.back(), '.');
        EXPECT_EQ(help.find('\n'), std::string::npos);
    }
}

TEST(SettingsHelpTest, TheReadmeListsTheTablesHelpTexts)
{
    const std::string expected = settingsList();
    EXPECT_EQ(readmeList(), expected) << "README.md's settings list, between its markers, should read:\n\n" << expected;
}

} // namespace
